// The native methods a Java host calls: com.makeover.host.GameBridge drives the
// game, and the host activity's BannerAdLoaded notification.
#include <cxxabi.h>
#include <jni.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <typeinfo>

#include "Classes/GameRegistry.h"
#include "JniHost.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Host.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "hosts/common/Boot.h"

namespace {

constexpr std::size_t kLogKept = 10000;

bool g_started = false;
std::mutex g_logMutex;
std::deque<std::string> g_log;  // lines not yet taken by the host

void keepLogLine(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_log.size() >= kLogKept) g_log.pop_front();
    g_log.push_back(line);
}

// A Java string as UTF-8; "" for null. The characters are released here.
std::string utf8(JNIEnv* env, jstring text) {
    if (!text) return {};
    const char* chars = env->GetStringUTFChars(text, nullptr);
    if (!chars) {
        env->ExceptionClear();  // out of memory: treat as empty
        return {};
    }
    std::string out(chars);
    env->ReleaseStringUTFChars(text, chars);
    return out;
}

std::string demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                               std::free);
    return status == 0 && out ? out.get() : name;
}

// Nothing may unwind into the VM: a C++ exception here is logged and stops there.
template <class F>
auto guarded(const char* what, F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const std::exception& e) {
        engine::log("host bridge: %s failed: %s", what, e.what());
    } catch (...) {
        engine::log("host bridge: %s failed", what);
    }
    return decltype(f())();
}

extern "C" void Java_com_makeover_host_AppActivity_BannerAdLoaded(JNIEnv* env, jobject, jstring text);

// A host activity of another class path gets its BannerAdLoaded native bound
// here, since the exported name only fits the default class. A class that
// declares no such native is left as it is.
void bindNotification(JNIEnv* env) {
    const std::string cls = makeover::jni::hostClass();
    jclass klass = env->FindClass(cls.c_str());
    if (!klass) {
        env->ExceptionClear();
        return;
    }
    JNINativeMethod method{const_cast<char*>("BannerAdLoaded"), const_cast<char*>("(Ljava/lang/String;)V"),
                           reinterpret_cast<void*>(&Java_com_makeover_host_AppActivity_BannerAdLoaded)};
    if (env->RegisterNatives(klass, &method, 1) != 0) env->ExceptionClear();
    env->DeleteLocalRef(klass);
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    makeover::jni::setVm(vm);
    return JNI_VERSION_1_6;
}

JNIEXPORT jboolean JNICALL Java_com_makeover_host_GameBridge_start(JNIEnv* env, jclass, jint width,
                                                                   jint height, jstring writable,
                                                                   jstring resources) {
    return guarded("start", [&]() -> jboolean {
        if (g_started) {
            engine::logText("host bridge: the game is already started");
            return JNI_FALSE;
        }
        if (width <= 0 || height <= 0) {
            engine::log("host bridge: cannot start on a %d x %d view", width, height);
            return JNI_FALSE;
        }
        makeover::Options options;
        options.frameWidth = width;
        options.frameHeight = height;
        options.writable = utf8(env, writable);
        if (auto dir = utf8(env, resources); !dir.empty()) options.resources.push_back(dir);
        std::string error;
        if (!makeover::prepareGame(options, error)) {
            engine::logText("host bridge: " + error);
            return JNI_FALSE;
        }
        engine::setLogSink(keepLogLine);
        engine::Host::setBackend(std::make_unique<makeover::jni::JniHost>());
        bindNotification(env);
        g_started = makeover::launchGame(options);
        return g_started ? JNI_TRUE : JNI_FALSE;
    });
}

JNIEXPORT void JNICALL Java_com_makeover_host_GameBridge_frame(JNIEnv*, jclass) {
    guarded("frame", [] {
        if (g_started) engine::Director::instance().tick(engine::kFrameMicros);
    });
}

JNIEXPORT void JNICALL Java_com_makeover_host_GameBridge_touch(JNIEnv*, jclass, jint phase, jint id, jfloat x,
                                                               jfloat y) {
    guarded("touch", [&] {
        using engine::TouchPhase;
        static const TouchPhase phases[] = {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended,
                                            TouchPhase::Cancelled};
        if (phase < 0 || phase > 3) {
            engine::log("host bridge: unknown touch phase %d ignored", phase);
            return;
        }
        engine::Director::instance().queueTouch(phases[phase], id, {x, y});
    });
}

JNIEXPORT void JNICALL Java_com_makeover_host_GameBridge_keyReleased(JNIEnv*, jclass, jint code) {
    guarded("keyReleased", [&] { engine::Director::instance().queueKeyRelease(code); });
}

JNIEXPORT void JNICALL Java_com_makeover_host_GameBridge_background(JNIEnv*, jclass) {
    guarded("background", [] { engine::Director::instance().queueBackground(); });
}

JNIEXPORT void JNICALL Java_com_makeover_host_GameBridge_foreground(JNIEnv*, jclass) {
    guarded("foreground", [] { engine::Director::instance().queueForeground(); });
}

JNIEXPORT void JNICALL Java_com_makeover_host_GameBridge_setHostClass(JNIEnv* env, jclass,
                                                                      jstring classPath) {
    guarded("setHostClass", [&] {
        makeover::jni::setHostClass(utf8(env, classPath));
        bindNotification(env);
    });
}

JNIEXPORT jlong JNICALL Java_com_makeover_host_GameBridge_frameCount(JNIEnv*, jclass) {
    return static_cast<jlong>(engine::Director::instance().frameCount());
}

JNIEXPORT jstring JNICALL Java_com_makeover_host_GameBridge_sceneName(JNIEnv* env, jclass) {
    std::string name = guarded("sceneName", []() -> std::string {
        engine::Scene* scene = engine::Director::instance().runningScene();
        if (!scene) return {};
        const auto& children = scene->children();
        const engine::Node& layer = children.empty() ? *scene : *children.front();
        return demangle(typeid(layer).name());
    });
    return env->NewStringUTF(name.c_str());
}

JNIEXPORT jobjectArray JNICALL Java_com_makeover_host_GameBridge_takeLog(JNIEnv* env, jclass) {
    std::deque<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(g_logMutex);
        lines.swap(g_log);
    }
    jclass stringClass = env->FindClass("java/lang/String");
    if (!stringClass) return nullptr;
    jobjectArray out = env->NewObjectArray(static_cast<jsize>(lines.size()), stringClass, nullptr);
    env->DeleteLocalRef(stringClass);
    if (!out) return nullptr;
    jsize i = 0;
    for (const auto& line : lines) {
        jstring s = env->NewStringUTF(line.c_str());
        if (!s) return out;  // out of memory is pending for the caller
        env->SetObjectArrayElement(out, i++, s);
        env->DeleteLocalRef(s);
    }
    return out;
}

JNIEXPORT void JNICALL Java_com_makeover_host_GameBridge_testRequest(JNIEnv* env, jclass, jstring method) {
    guarded("testRequest", [&] {
        std::string name = utf8(env, method);
        if (!name.empty()) engine::Host::request(name);
    });
}

// The host activity's notification. Static or not on the Java side, the
// second argument is only passed along by the VM and unused here. The text is
// never used as a log format and may be null.
JNIEXPORT void JNICALL Java_com_makeover_host_AppActivity_BannerAdLoaded(JNIEnv* env, jobject, jstring text) {
    guarded("BannerAdLoaded", [&] {
        if (!text) {
            makeover::BannerAdLoaded(nullptr);
            return;
        }
        const char* chars = env->GetStringUTFChars(text, nullptr);
        if (!chars) {
            env->ExceptionClear();
            makeover::BannerAdLoaded(nullptr);
            return;
        }
        makeover::BannerAdLoaded(chars);
        env->ReleaseStringUTFChars(text, chars);
    });
}

JNIEXPORT void JNICALL Java_com_makeover_host_GameBridge_testRequestFromNativeThread(JNIEnv* env, jclass,
                                                                                     jstring method) {
    guarded("testRequestFromNativeThread", [&] {
        std::string name = utf8(env, method);
        if (name.empty()) return;
        std::thread([name] { engine::Host::request(name); }).join();
    });
}

}  // extern "C"

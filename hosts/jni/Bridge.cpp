// The native methods a Java host calls: com.makeover.host.GameBridge starts,
// drives, draws and stops the game, and the host activity's BannerAdLoaded
// notification. Any of the host's threads may call any of them: the calls run
// one at a time, under one lock (see serialised()).
#include <cxxabi.h>
#include <dlfcn.h>
#include <jni.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <typeinfo>

#include "Classes/GameGlobals.h"
#include "Classes/GameRegistry.h"
#include "FrameClock.h"
#include "JniAudio.h"
#include "JniHost.h"
#include "JniPackage.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Files.h"
#include "engine/platform/Host.h"
#include "engine/platform/UserDefaults.h"
#include "engine/render/Canvas.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "hosts/common/Boot.h"
#include "hosts/common/Options.h"

namespace {

namespace fs = std::filesystem;
using makeover::jni::utf8;

constexpr std::size_t kLogKept = 10000;
// Every sound file the game names (assets/manifest.tsv), for a host that loads sounds before playing them.
constexpr const char* kSoundFiles[] = {
#include "SoundFiles.inc"
};
// The placeholder pack's directory beside an installed libmakeover_jni.so.
constexpr const char* kPackBesideLibrary = "makeover-pack";

std::mutex g_logMutex;
std::deque<std::string> g_log;  // lines not yet taken by the host

// The engine's log sink, installed in JNI_OnLoad. Lines go to stderr and into a queue that takeLog
// empties; once 10000 are waiting, each new one pushes out the oldest, so a host that never asks
// does not make the queue grow without end. The lock is needed because lines also come from other
// threads, such as the one calling BannerAdLoaded.
void keepLogLine(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_log.size() >= kLogKept) g_log.pop_front();
    g_log.push_back(line);
}

// Every native below but takeLog, soundFiles and BannerAdLoaded holds this
// while it runs, so a stop from the UI thread waits for the frame that the
// render thread is running, and two render threads take turns. Recursive: the
// game's own call to the host may call back in on its thread (refused below,
// or read-only), and must not deadlock doing so. A host method the game calls
// must therefore not wait for another thread that calls the bridge.
std::recursive_mutex g_gameMutex;

std::unique_lock<std::recursive_mutex> serialised() {
    return std::unique_lock<std::recursive_mutex>(g_gameMutex);
}

// > 0 while this thread runs a call into the game, which may call the host
// back: a call the host makes from inside it is on this thread.
thread_local int t_inGame = 0;

// The running game; touched only under g_gameMutex.
struct Game {
    bool started = false;
    bool stopAfter = false;  // stop was asked for from inside a call into the game
    // Why the last start failed, empty after a successful one; a stop leaves it as it is.
    std::string startError;
    std::set<std::string> told;  // ignored calls logged since the last start or stop
    engine::RefPtr<engine::Texture> frame;
    makeover::jni::FrameClock clock;
};
Game g_game;

// BannerAdLoaded comes from any thread; it is taken only while the game runs.
std::mutex g_notifyMutex;
// Guarded by g_notifyMutex, so other threads can ask it; Game::started is for the game thread
// alone.
bool g_accepting = false;

// Settings the host makes before start; taken at each start.
struct Settings {
    std::shared_ptr<makeover::jni::JniPackage> reader;
    // Tells a pack the host named from none at all: only without one does packDir look beside the
    // library.
    bool packGiven = false;
    std::string pack;
};
Settings g_settings;

std::string demangle(const char* name) {
    int status = 0;
    // __cxa_demangle returns a buffer from malloc, hence free as the deleter. A name it cannot
    // read is returned raw.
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
    // A failed call answers with the empty value of its return type: false, 0 or an empty string.
    // The host can tell it from a refused call only by the log.
    return decltype(f())();
}

void throwJava(JNIEnv* env, const char* exceptionClass, const std::string& message) {
    jclass klass = env->FindClass(exceptionClass);
    if (!klass) return;  // its NoClassDefFoundError is pending instead
    // This only marks the exception as pending and the native code runs on, so callers return
    // straight after it.
    env->ThrowNew(klass, message.c_str());
    env->DeleteLocalRef(klass);
}

// True while the game runs; otherwise `what` is ignored, logged once until the next start or stop.
bool running(const char* what) {
    if (g_game.started) return true;
    // insert reports false for a name already there, which keeps a host that goes on calling frame
    // after a stop from filling the log.
    if (g_game.told.insert(what).second)
        engine::log("host bridge: %s ignored: the game is not running (start it first)", what);
    return false;
}

// True (logged) when the call comes from inside the game's own call to the host.
bool nested(const char* what) {
    if (t_inGame == 0) return false;
    engine::log("host bridge: %s ignored: called from inside the game's own call to the host", what);
    return true;
}

void stopGame();

// Marks a call into the game; a stop asked for inside it runs when the outermost one returns.
struct InGame {
    InGame() { ++t_inGame; }
    ~InGame() {
        if (--t_inGame == 0 && g_game.stopAfter) {
            g_game.stopAfter = false;
            stopGame();
        }
    }
    InGame(const InGame&) = delete;
    InGame& operator=(const InGame&) = delete;
};

// The game ends: the scene is freed, the host's sound stops, the user
// defaults are flushed, and nothing of this run is left for the next start:
// the globals, the pictures and the sound settings start as in a new process.
void stopGame() {
    if (!g_game.started) return;
    makeover::jni::FromJava fromJava;  // only ever reached from one of the natives below
    g_game.started = false;
    g_game.told.clear();
    {
        std::lock_guard<std::mutex> lock(g_notifyMutex);
        g_accepting = false;
    }
    {
        InGame in;  // the scene's exit may still call the host
        engine::Director::instance().reset();
        engine::AutoreleasePool::instance().drain();
        auto& audio = engine::Audio::instance();
        audio.stopAllEffects();
        audio.stopMusic();
        if (!engine::UserDefaults::instance().flush())
            engine::logText("host bridge: the user defaults could not be saved at stop");
    }
    engine::TextureCache::instance().clear();
    engine::Audio::instance().setBackend(nullptr);
    engine::Audio::instance().reset();
    engine::Host::setBackend(nullptr);
    engine::Files::instance().setPackageReader(nullptr);
    engine::UserDefaults::instance().clear();  // read again from its file at the next start
    makeover::resetGlobals();
    g_game.frame.reset();
    g_game.clock.reset();
    engine::logText("host bridge: the game is stopped");
}

// The file this code was loaded from (libmakeover_jni.so), or "".
std::string libraryPath() {
    Dl_info info{};
    // dladdr maps an address inside the library to the file it was loaded from; any function
    // defined here would do. canonical resolves links, so the pack is sought beside the real file;
    // if that fails, the loader's own path is used.
    if (dladdr(reinterpret_cast<void*>(&keepLogLine), &info) == 0 || !info.dli_fname) return {};
    std::error_code ec;
    fs::path path = fs::canonical(info.dli_fname, ec);
    return ec ? std::string(info.dli_fname) : path.string();
}

// The placeholder pack: the host's, else the one installed beside the library, else none.
std::string packDir() {
    // A pack named by the host is returned without a look at the disk, so a wrong path does not
    // fall back to the installed one.
    if (g_settings.packGiven) return g_settings.pack;
    const std::string library = libraryPath();
    if (!library.empty()) {
        // For example, /opt/game/libmakeover_jni.so leads to /opt/game/makeover-pack.
        fs::path beside = fs::path(library).parent_path() / kPackBesideLibrary;
        std::error_code ec;
        if (fs::is_directory(beside, ec)) return beside.string();
    }
    engine::log(
        "host bridge: no placeholder pack (no %s beside %s, none given): pictures the host does not "
        "have stay empty",
        kPackBesideLibrary, library.empty() ? "the library" : library.c_str());
    return {};
}

extern "C" void Java_com_makeover_host_AppActivity_BannerAdLoaded(JNIEnv* env, jobject, jstring text);

// A host activity of another class path gets its BannerAdLoaded native bound
// here, since the exported name only fits the default class. A class that
// declares no such native is left as it is.
void bindNotification(JNIEnv* env) {
    const std::string cls = makeover::jni::hostClass();
    jclass klass = env->FindClass(cls.c_str());
    if (!klass) {
        // A failed FindClass leaves an exception pending, and most JNI calls are not allowed until
        // it is cleared. The same holds for RegisterNatives below, which fails when the class has
        // no such native.
        env->ExceptionClear();
        return;
    }
    JNINativeMethod method{const_cast<char*>("BannerAdLoaded"), const_cast<char*>("(Ljava/lang/String;)V"),
                           reinterpret_cast<void*>(&Java_com_makeover_host_AppActivity_BannerAdLoaded)};
    if (env->RegisterNatives(klass, &method, 1) != 0) env->ExceptionClear();
    env->DeleteLocalRef(klass);
}

engine::Status startGame(JNIEnv* env, jint width, jint height, jstring writable, jstring resources) {
    if (t_inGame > 0) return engine::fail("start was called from inside the game's own call to the host");
    if (g_game.started) return engine::fail("the game is already running (stop it first)");
    if (width <= 0 || height <= 0 || width > makeover::kMaxFrameSide || height > makeover::kMaxFrameSide) {
        return engine::fail("cannot start on a " + std::to_string(width) + " x " + std::to_string(height) +
                            " view (each side from 1 to " + std::to_string(makeover::kMaxFrameSide) +
                            " pixels)");
    }
    makeover::Options options;
    options.frameWidth = width;
    options.frameHeight = height;
    options.writable = utf8(env, writable);
    if (options.writable.empty()) {
        return engine::fail(std::string("the writable directory is ") + (writable ? "empty" : "null") +
                            ": the game needs one for its user defaults and saved pictures");
    }
    if (std::string dir = utf8(env, resources); !dir.empty()) {
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) {
            return engine::fail("the resources directory '" + dir + "' does not exist");
        }
        options.resources.push_back(dir);
    }
    options.pack = packDir();
    if (engine::Status prepared = makeover::prepareGame(options); !prepared) return prepared;

    g_game.frame = engine::Texture::create(width, height);
    if (!g_game.frame) {
        return engine::fail("no memory for a " + std::to_string(width) + " x " + std::to_string(height) +
                            " frame");
    }
    engine::Files::instance().setPackageReader(g_settings.reader);
    engine::Host::setBackend(std::make_unique<makeover::jni::JniHost>());
    engine::Audio::instance().reset();
    engine::Audio::instance().setBackend(std::make_unique<makeover::jni::JniAudio>());
    bindNotification(env);
    g_game.clock.reset();
    g_game.started = true;
    g_game.told.clear();
    {
        std::lock_guard<std::mutex> lock(g_notifyMutex);
        g_accepting = true;
    }
    bool launched = false;
    {
        InGame in;
        launched = makeover::launchGame(options);
    }
    if (!launched) {
        stopGame();
        return engine::fail("the game's launch failed");
    }
    return {};
}

// The frame's premultiplied ARGB words as the bytes of an Android ARGB_8888
// bitmap: R, G, B, A, premultiplied, rows from the top.
void copyAsBitmap(const engine::Texture& frame, std::uint8_t* out) {
    const std::uint32_t* in = frame.pixels();
    const std::size_t count =
        static_cast<std::size_t>(frame.width()) * static_cast<std::size_t>(frame.height());
    for (std::size_t i = 0; i < count; ++i, out += 4) {
        // Shifts instead of a plain memory copy make the byte order independent of the machine's:
        // 0x80402010 (A 80, R 40, G 20, B 10) is written as 40 20 10 80. out must hold 4 bytes per
        // pixel, which draw has checked through refusedBuffer.
        const std::uint32_t p = in[i];
        out[0] = static_cast<std::uint8_t>(p >> 16);
        out[1] = static_cast<std::uint8_t>(p >> 8);
        out[2] = static_cast<std::uint8_t>(p);
        out[3] = static_cast<std::uint8_t>(p >> 24);
    }
}

// Where the frame's bytes go in `pixels`, as a java.nio bulk put at the
// buffer's position would put them (position and limit are left as they are);
// fails with why when the buffer cannot take them.
engine::Result<std::uint8_t*> frameBytesAt(JNIEnv* env, jobject pixels, const engine::Texture& frame) {
    const long long need = 4LL * frame.width() * frame.height();
    const std::string shape = std::to_string(frame.width()) + " x " + std::to_string(frame.height()) +
                              " view needs a direct, writable ByteBuffer with " + std::to_string(need) +
                              " bytes remaining (width x height x 4)";
    auto* address = static_cast<std::uint8_t*>(env->GetDirectBufferAddress(pixels));
    if (!address || env->GetDirectBufferCapacity(pixels) < 0) {
        return engine::fail("draw: the buffer is not direct; the " + shape);
    }
    jclass buffer = env->FindClass("java/nio/Buffer");
    jmethodID isReadOnly = buffer ? env->GetMethodID(buffer, "isReadOnly", "()Z") : nullptr;
    jmethodID position = buffer ? env->GetMethodID(buffer, "position", "()I") : nullptr;
    jmethodID remaining = buffer ? env->GetMethodID(buffer, "remaining", "()I") : nullptr;
    bool readOnly = false, checked = false;
    jint at = 0, left = 0;
    if (isReadOnly && position && remaining) {
        readOnly = env->CallBooleanMethod(pixels, isReadOnly);
        if (!env->ExceptionCheck()) at = env->CallIntMethod(pixels, position);
        if (!env->ExceptionCheck()) left = env->CallIntMethod(pixels, remaining);
        checked = !env->ExceptionCheck();
    }
    if (buffer) env->DeleteLocalRef(buffer);
    if (makeover::jni::clearPending(env) || !checked) {
        return engine::fail("draw: the buffer could not be checked");
    }
    if (readOnly) return engine::fail("draw: the buffer is read-only; the " + shape);
    if (left < need) {
        return engine::fail("draw: the buffer has " + std::to_string(left) +
                            " bytes remaining (from position " + std::to_string(at) + "); the " + shape);
    }
    return address + at;
}

// Java's String[] of `lines`; null with an exception pending when out of memory.
template <class Lines>
jobjectArray stringArray(JNIEnv* env, const Lines& lines) {
    jclass stringClass = env->FindClass("java/lang/String");
    if (!stringClass) return nullptr;
    jobjectArray out = env->NewObjectArray(static_cast<jsize>(std::size(lines)), stringClass, nullptr);
    env->DeleteLocalRef(stringClass);
    if (!out) return nullptr;
    jsize i = 0;
    for (const auto& line : lines) {
        jstring s = env->NewStringUTF(std::string(line).c_str());
        if (!s) return out;  // out of memory is pending for the caller
        env->SetObjectArrayElement(out, i++, s);
        env->DeleteLocalRef(s);
    }
    return out;
}

// The background or foreground just queued is handled now, with whatever
// input came before it, so the sound is paused or resumed before the host's
// call returns; the time until the next frame is not the game's. From inside
// the game's own call to the host it waits for the next frame instead.
void switchedForeground() {
    g_game.clock.resume();
    if (t_inGame > 0) return;
    InGame in;
    engine::Director::instance().handleInput();
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    // The VM runs this while loading the library, before the host calls the other natives, so the
    // VM pointer and the log sink are in place for them.
    makeover::jni::setVm(vm);
    engine::setLogSink(keepLogLine);
    return JNI_VERSION_1_6;
}

JNIEXPORT jboolean JNICALL Java_com_makeover_host_GameBridge_start(JNIEnv* env, jclass, jint width,
                                                                   jint height, jstring writable,
                                                                   jstring resources) {
    auto lock = serialised();
    std::string error;
    bool ok = false;
    try {
        const engine::Status started = startGame(env, width, height, writable, resources);
        ok = started.ok();
        error = started.error();
    } catch (const std::exception& e) {
        error = std::string("the start failed: ") + e.what();
    } catch (...) {
        error = "the start failed";
    }
    g_game.startError = ok ? std::string() : error;
    if (!ok) engine::logText("host bridge: cannot start: " + error);
    return ok ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jstring JNICALL Java_com_makeover_host_GameBridge_startError(JNIEnv* env, jclass) {
    auto lock = serialised();
    return env->NewStringUTF(g_game.startError.c_str());
}

JNIEXPORT void JNICALL Java_com_makeover_host_GameBridge_stop(JNIEnv*, jclass) {
    auto lock = serialised();
    guarded("stop", [] {
        if (!running("stop")) return;
        if (t_inGame > 0) {
            g_game.stopAfter = true;
            engine::logText(
                "host bridge: stop asked for inside the game's call to the host: it stops when "
                "that call returns");
            return;
        }
        stopGame();
    });
}

JNIEXPORT jboolean JNICALL Java_com_makeover_host_GameBridge_running(JNIEnv*, jclass) {
    auto lock = serialised();
    return g_game.started ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_makeover_host_GameBridge_frame(JNIEnv*, jclass) {
    auto lock = serialised();
    guarded("frame", [] {
        if (!running("frame") || nested("frame")) return;
        InGame in;
        engine::Director::instance().tick(engine::kFrameMicros);
    });
}

JNIEXPORT void JNICALL Java_com_makeover_host_GameBridge_frameAt(JNIEnv*, jclass, jlong frameTimeNanos) {
    auto lock = serialised();
    guarded("frameAt", [&] {
        if (!running("frameAt") || nested("frameAt")) return;
        InGame in;
        engine::Director::instance().tick(g_game.clock.step(frameTimeNanos));
    });
}

JNIEXPORT jboolean JNICALL Java_com_makeover_host_GameBridge_draw(JNIEnv* env, jclass, jobject pixels) {
    auto lock = serialised();
    return guarded("draw", [&]() -> jboolean {
        if (!running("draw") || nested("draw")) return JNI_FALSE;
        engine::Texture& frame = *g_game.frame;
        if (!pixels) {
            throwJava(env, "java/lang/NullPointerException", "draw: the buffer is null");
            return JNI_FALSE;
        }
        const engine::Result<std::uint8_t*> out = frameBytesAt(env, pixels, frame);
        if (!out) {
            throwJava(env, "java/lang/IllegalArgumentException", out.error());
            return JNI_FALSE;
        }
        InGame in;
        engine::Canvas canvas(&frame);
        engine::Director::instance().render(canvas);
        copyAsBitmap(frame, *out);
        return JNI_TRUE;
    });
}

JNIEXPORT void JNICALL Java_com_makeover_host_GameBridge_touch(JNIEnv*, jclass, jint phase, jint id, jfloat x,
                                                               jfloat y) {
    auto lock = serialised();
    guarded("touch", [&] {
        using engine::TouchPhase;
        static const TouchPhase phases[] = {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended,
                                            TouchPhase::Cancelled};
        if (!running("touch")) return;
        if (phase < 0 || phase > 3) {
            engine::log("host bridge: unknown touch phase %d ignored", phase);
            return;
        }
        engine::Director::instance().queueTouch(phases[phase], id, {x, y});
    });
}

JNIEXPORT void JNICALL Java_com_makeover_host_GameBridge_keyReleased(JNIEnv*, jclass, jint code) {
    auto lock = serialised();
    guarded("keyReleased", [&] {
        if (running("keyReleased")) engine::Director::instance().queueKeyRelease(code);
    });
}

JNIEXPORT void JNICALL Java_com_makeover_host_GameBridge_background(JNIEnv*, jclass) {
    auto lock = serialised();
    guarded("background", [] {
        if (!running("background")) return;
        engine::Director::instance().queueBackground();
        switchedForeground();
    });
}

JNIEXPORT void JNICALL Java_com_makeover_host_GameBridge_foreground(JNIEnv*, jclass) {
    auto lock = serialised();
    guarded("foreground", [] {
        if (!running("foreground")) return;
        engine::Director::instance().queueForeground();
        switchedForeground();
    });
}

JNIEXPORT void JNICALL Java_com_makeover_host_GameBridge_setHostClass(JNIEnv* env, jclass,
                                                                      jstring classPath) {
    auto lock = serialised();
    guarded("setHostClass", [&] {
        makeover::jni::setHostClass(utf8(env, classPath));
        bindNotification(env);
    });
}

JNIEXPORT void JNICALL Java_com_makeover_host_GameBridge_setAudioClass(JNIEnv* env, jclass,
                                                                       jstring classPath) {
    auto lock = serialised();
    guarded("setAudioClass", [&] { makeover::jni::setAudioClass(utf8(env, classPath)); });
}

JNIEXPORT void JNICALL Java_com_makeover_host_GameBridge_setFileReader(JNIEnv* env, jclass, jobject reader) {
    auto lock = serialised();
    makeover::jni::FromJava fromJava;
    guarded("setFileReader", [&] {
        g_settings.reader = makeover::jni::JniPackage::create(env, reader);
        if (g_game.started) engine::logText("host bridge: the file reader is taken at the next start");
    });
}

JNIEXPORT void JNICALL Java_com_makeover_host_GameBridge_setPlaceholderPack(JNIEnv* env, jclass,
                                                                            jstring dir) {
    auto lock = serialised();
    guarded("setPlaceholderPack", [&] {
        g_settings.packGiven = dir != nullptr;
        g_settings.pack = utf8(env, dir);
        if (g_game.started) engine::logText("host bridge: the placeholder pack is taken at the next start");
    });
}

JNIEXPORT jlong JNICALL Java_com_makeover_host_GameBridge_frameCount(JNIEnv*, jclass) {
    auto lock = serialised();
    return static_cast<jlong>(engine::Director::instance().frameCount());
}

JNIEXPORT jlong JNICALL Java_com_makeover_host_GameBridge_clockMicros(JNIEnv*, jclass) {
    auto lock = serialised();
    return static_cast<jlong>(engine::Director::instance().now());
}

JNIEXPORT jstring JNICALL Java_com_makeover_host_GameBridge_sceneName(JNIEnv* env, jclass) {
    auto lock = serialised();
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
    return stringArray(env, lines);
}

JNIEXPORT jobjectArray JNICALL Java_com_makeover_host_GameBridge_soundFiles(JNIEnv* env, jclass) {
    return stringArray(env, kSoundFiles);
}

JNIEXPORT void JNICALL Java_com_makeover_host_GameBridge_testRequest(JNIEnv* env, jclass, jstring method) {
    auto lock = serialised();
    guarded("testRequest", [&] {
        std::string name = utf8(env, method);
        if (!running("testRequest") || name.empty()) return;
        InGame in;
        engine::Host::request(name);
    });
}

JNIEXPORT void JNICALL Java_com_makeover_host_GameBridge_testRequestFromNativeThread(JNIEnv* env, jclass,
                                                                                     jstring method) {
    auto lock = serialised();
    guarded("testRequestFromNativeThread", [&] {
        std::string name = utf8(env, method);
        if (!running("testRequestFromNativeThread") || name.empty()) return;
        std::thread([name] { engine::Host::request(name); }).join();
    });
}

JNIEXPORT jboolean JNICALL Java_com_makeover_host_GameBridge_testSetGlobal(JNIEnv* env, jclass, jstring name,
                                                                           jstring value) {
    auto lock = serialised();
    return guarded("testSetGlobal", [&]() -> jboolean {
        return running("testSetGlobal") && makeover::setGlobal(utf8(env, name), utf8(env, value)) ? JNI_TRUE
                                                                                                   : JNI_FALSE;
    });
}

JNIEXPORT jstring JNICALL Java_com_makeover_host_GameBridge_testGlobal(JNIEnv* env, jclass, jstring name) {
    auto lock = serialised();
    std::string value = guarded("testGlobal", [&]() -> std::string {
        const std::string wanted = utf8(env, name);
        for (const auto& g : makeover::globals()) {
            if (wanted != g.name) continue;
            if (g.kind == makeover::GlobalVar::Kind::Bool) return *static_cast<bool*>(g.address) ? "true" : "false";
            return std::to_string(*static_cast<int*>(g.address));
        }
        return {};
    });
    return env->NewStringUTF(value.c_str());
}

JNIEXPORT jint JNICALL Java_com_makeover_host_GameBridge_testPlayEffect(JNIEnv* env, jclass, jstring file,
                                                                        jboolean loop, jfloat pitch,
                                                                        jfloat pan, jfloat gain) {
    auto lock = serialised();
    return guarded("testPlayEffect", [&]() -> jint {
        if (!running("testPlayEffect")) return 0;
        InGame in;
        return engine::Audio::instance().playEffect(utf8(env, file), loop == JNI_TRUE, pitch, pan, gain);
    });
}

JNIEXPORT void JNICALL Java_com_makeover_host_GameBridge_testStopEffect(JNIEnv*, jclass, jint id) {
    auto lock = serialised();
    guarded("testStopEffect", [&] {
        if (!running("testStopEffect")) return;
        InGame in;
        engine::Audio::instance().stopEffect(id);
    });
}

// The host activity's notification, from any of the host's threads. Static
// or not on the Java side, the second argument is only passed along by the VM
// and unused here. The text is never used as a log format and may be null.
JNIEXPORT void JNICALL Java_com_makeover_host_AppActivity_BannerAdLoaded(JNIEnv* env, jobject, jstring text) {
    guarded("BannerAdLoaded", [&] {
        // Held until the game's handler returns, so stopGame cannot tear the game down under it.
        // The handler runs on the caller's thread, not on the game's.
        std::lock_guard<std::mutex> lock(g_notifyMutex);
        if (!g_accepting) {
            engine::logText("host bridge: BannerAdLoaded ignored: the game is not running");
            return;
        }
        if (!text) {
            makeover::BannerAdLoaded(nullptr);
            return;
        }
        const char* chars = env->GetStringUTFChars(text, nullptr);
        if (!chars) {
            // The text could not be fetched; the notification still goes through, without it.
            env->ExceptionClear();
            makeover::BannerAdLoaded(nullptr);
            return;
        }
        makeover::BannerAdLoaded(chars);
        // chars is valid only up to here, so the handler must not keep the pointer.
        env->ReleaseStringUTFChars(text, chars);
    });
}

}  // extern "C"

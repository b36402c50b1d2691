/*
 * Holds the process's Java VM pointer and turns a named request into a call of a static Java
 * method. setVm has to come first: env() reads the pointer it stored, attaches the calling thread
 * when needed, and hands JniHost::call its environment. FromJava keeps a count per thread, which
 * releaseGlobal consults before it deletes anything. takePending reports and clears a Java
 * exception, so the next JNI call starts without one.
 */
#include "JniHost.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "engine/core/Log.h"

namespace makeover::jni {
namespace {

std::atomic<JavaVM*> g_vm{nullptr};
ClassSetting g_hostClass("MAKEOVER_HOST_CLASS", "com/makeover/host/AppActivity");

// Detaches a thread that we attached, when it ends, so the VM can shut down.
struct Attachment {
    bool attached = false;
    ~Attachment() {
        // env() sets the flag only after its own attach succeeded, so a thread the VM already knew
        // is not detached here.
        if (JavaVM* v = g_vm.load(); attached && v) v->DetachCurrentThread();
    }
};
thread_local Attachment t_attachment;
// A count rather than a flag, because native code can call Java, which calls native code again;
// the inner mark's end must not end the outer one.
thread_local int t_fromJava = 0;

}  // namespace

FromJava::FromJava() {
    ++t_fromJava;
}
FromJava::~FromJava() {
    --t_fromJava;
}
bool FromJava::active() {
    return t_fromJava > 0;
}

void releaseGlobal(jobject ref) {
    if (!ref || !FromJava::active()) return;
    if (JNIEnv* e = env()) e->DeleteGlobalRef(ref);
}

std::string slashed(std::string path) {
    for (auto& c : path)
        if (c == '.') c = '/';
    return path;
}

std::string takePending(JNIEnv* e) {
    if (!e->ExceptionCheck()) return {};
    jthrowable thrown = e->ExceptionOccurred();
    // Looking up and calling toString is not allowed while an exception is pending, so it is
    // cleared first and described from the local reference.
    e->ExceptionClear();
    std::string text;
    if (thrown) {
        jclass klass = e->GetObjectClass(thrown);
        jmethodID toString = klass ? e->GetMethodID(klass, "toString", "()Ljava/lang/String;") : nullptr;
        auto described = toString ? static_cast<jstring>(e->CallObjectMethod(thrown, toString)) : nullptr;
        if (e->ExceptionCheck())
            e->ExceptionClear();  // its toString failed too: the bare fact is all there is
        else
            text = utf8(e, described);
        if (described) e->DeleteLocalRef(described);
        if (klass) e->DeleteLocalRef(klass);
        e->DeleteLocalRef(thrown);
    }
    // Empty means "none pending" to the callers, so an exception whose text is null or empty still
    // needs some words.
    return text.empty() ? "an exception" : text;
}

std::string utf8(JNIEnv* e, jstring text) {
    if (!text) return {};
    const char* chars = e->GetStringUTFChars(text, nullptr);
    if (!chars) {
        e->ExceptionClear();  // out of memory: treat as empty
        return {};
    }
    std::string out(chars);
    e->ReleaseStringUTFChars(text, chars);
    return out;
}

std::string ClassSetting::get() const {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!set_.empty()) return set_;
    }
    const char* fromEnv = std::getenv(variable_);
    // The variable is read at each call and an empty one counts as unset. Only the fallback is
    // returned as given, so it must already use slashes.
    if (fromEnv && *fromEnv) return slashed(fromEnv);
    return fallback_;
}

void ClassSetting::set(std::string classPath) {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = slashed(std::move(classPath));
}

void setVm(JavaVM* v) {
    g_vm.store(v);
}
JavaVM* vm() {
    return g_vm.load();
}

JNIEnv* env() {
    JavaVM* v = g_vm.load();
    if (!v) return nullptr;
    JNIEnv* e = nullptr;
    jint rc = v->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6);
    if (rc == JNI_OK) return e;
    // Only a detached thread is worth attaching; another error, such as an unsupported JNI
    // version, gives null.
    if (rc != JNI_EDETACHED) return nullptr;
    JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>("makeover"), nullptr};
    if (v->AttachCurrentThread(reinterpret_cast<void**>(&e), &args) != JNI_OK) return nullptr;
    t_attachment.attached = true;
    return e;
}

std::string hostClass() {
    return g_hostClass.get();
}

void setHostClass(std::string classPath) {
    g_hostClass.set(std::move(classPath));
}

bool JniHost::call(const std::string& method) {
    JNIEnv* e = env();
    if (!e) {
        engine::log("host bridge: no Java VM; request %s dropped", method.c_str());
        return false;
    }
    // A request never starts with someone else's exception pending.
    clearPending(e);
    const std::string cls = hostClass();
    jclass klass = e->FindClass(cls.c_str());
    if (!klass) {
        clearPending(e);
        engine::log("host bridge: no host class %s; request %s dropped", cls.c_str(), method.c_str());
        return false;
    }
    jmethodID id = e->GetStaticMethodID(klass, method.c_str(), "()V");
    if (!id) {
        e->ExceptionClear();  // the NoSuchMethodError is the expected answer here
        engine::log("host bridge: %s has no static method %s()V; request dropped", cls.c_str(),
                    method.c_str());
        e->DeleteLocalRef(klass);
        return false;
    }
    e->CallStaticVoidMethod(klass, id);
    if (std::string thrown = takePending(e); !thrown.empty())
        engine::log("host bridge: %s.%s threw %s; cleared", cls.c_str(), method.c_str(), thrown.c_str());
    e->DeleteLocalRef(klass);
    // True means the method was found and called, even if it threw.
    return true;
}

}  // namespace makeover::jni

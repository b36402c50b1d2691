#pragma once
// The Java side of the host bridge: the VM the host loaded us into, the host
// activity class that receives requests, and the backend that calls its
// static methods.
#include <jni.h>

#include <mutex>
#include <string>

#include "engine/platform/Host.h"

namespace makeover::jni {

void setVm(JavaVM* vm);
JavaVM* vm();
// The calling thread's environment, attaching the thread when the VM does not
// know it yet (it is detached again when the thread ends). Null without a VM.
JNIEnv* env();

// Marks a native call from Java on this thread. Global references are
// released only inside one: the destructors that run as the process exits
// leave them to the VM, which may be shutting down.
class FromJava {
public:
    FromJava();
    ~FromJava();
    FromJava(const FromJava&) = delete;
    FromJava& operator=(const FromJava&) = delete;
    static bool active();
};
// Deletes a global reference when inside a native call from Java.
void releaseGlobal(jobject ref);

// A Java string as UTF-8; "" for null.
std::string utf8(JNIEnv* env, jstring text);
// A class path as JNI writes it: dots become slashes ("com.x.Y" -> "com/x/Y").
std::string slashed(std::string path);
// Clears a pending Java exception and says what it was in one line
// ("java.lang.IllegalStateException: why"); "" when none was pending. The VM
// never prints it as a thread's death.
std::string takePending(JNIEnv* env);
// The same, for when only whether there was one matters.
inline bool clearPending(JNIEnv* env) {
    return !takePending(env).empty();
}
// A class path the host can set ("com.x.Y" or "com/x/Y"), else the one an
// environment variable names, else a default. Safe from any thread.
class ClassSetting {
public:
    ClassSetting(const char* variable, const char* fallback) : variable_(variable), fallback_(fallback) {}
    std::string get() const;
    void set(std::string classPath);  // "" goes back to the variable or the default

private:
    mutable std::mutex mutex_;
    std::string set_;
    const char* variable_;
    const char* fallback_;
};

// The host activity's class path ("com/makeover/host/AppActivity"): the one
// set by the host, else MAKEOVER_HOST_CLASS, else that default.
std::string hostClass();
void setHostClass(std::string classPath);  // "" goes back to the default

// Each request: look the static method up by name with "()V", call it, clear
// and log whatever went wrong, release the class reference.
class JniHost : public engine::HostBackend {
public:
    bool call(const std::string& method) override;
};

}  // namespace makeover::jni

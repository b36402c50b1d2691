#pragma once
// The Java side of the host bridge: the VM the host loaded us into, the host
// activity class that receives requests, and the backend that calls its
// static methods.
#include <jni.h>

#include <string>

#include "engine/platform/Host.h"

namespace makeover::jni {

void setVm(JavaVM* vm);
JavaVM* vm();
// The calling thread's environment, attaching the thread when the VM does not
// know it yet (it is detached again when the thread ends). Null without a VM.
JNIEnv* env();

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

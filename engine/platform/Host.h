#pragma once
// Requests to the host activity: a static method without arguments, called by
// name with signature "()V". The backend is the host's (JNI, desktop, runner);
// without one a request is only logged.
#include <memory>
#include <string>

namespace engine {

class HostBackend {
public:
    virtual ~HostBackend() = default;
    virtual void call(const std::string& method) = 0;
};

class Host {
public:
    static void request(const std::string& method);
    static void setBackend(std::unique_ptr<HostBackend> backend);
    static HostBackend* backend();
};

}  // namespace engine

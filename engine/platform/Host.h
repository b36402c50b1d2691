#pragma once
// Requests to the host activity: a static method without arguments, called by
// name with signature "()V". The backend is the host's (JNI, desktop, runner);
// without one a request is only logged. A request reports whether the host had
// the method and it was called (a failed lookup drops the request).
#include <memory>
#include <string>

namespace engine {

class HostBackend {
public:
    virtual ~HostBackend() = default;
    // True when the method was found and called.
    virtual bool call(const std::string& method) = 0;
};

class Host {
public:
    static bool request(const std::string& method);
    static void setBackend(std::unique_ptr<HostBackend> backend);
    static HostBackend* backend();
};

}  // namespace engine

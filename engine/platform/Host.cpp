/*
 * Keeps one process-wide backend and hands it each request by name, returning its answer.
 */
#include "engine/platform/Host.h"

#include "engine/core/Log.h"

namespace engine {

namespace {
std::unique_ptr<HostBackend>& slot() {
    static std::unique_ptr<HostBackend> backend;
    return backend;
}
}  // namespace

bool Host::request(const std::string& method) {
    if (HostBackend* b = slot().get()) return b->call(method);
    log("host request %s (no host)", method.c_str());
    return false;
}

void Host::setBackend(std::unique_ptr<HostBackend> backend) {
    // Destroys the previous backend, so a pointer obtained earlier from backend() must not be used
    // afterwards.
    slot() = std::move(backend);
}

HostBackend* Host::backend() {
    return slot().get();
}

}  // namespace engine

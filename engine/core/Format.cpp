#include "engine/core/Format.h"

#include <cstdarg>
#include <cstdio>

namespace engine {

std::string vformat(const char* fmt, va_list args) {
    if (!fmt) return {};
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<std::size_t>(n));
        // C++17 strings own their terminator slot, so n + 1 bytes are writable.
        std::vsnprintf(out.data(), out.size() + 1, fmt, args);
    }
    return out;
}

std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string out = vformat(fmt, args);
    va_end(args);
    return out;
}

}  // namespace engine

#include "engine/core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>
#include <vector>

namespace engine {

namespace {

struct LogState {
    // Recursive, so a sink that itself logs does not deadlock.
    std::recursive_mutex mutex;
    LogSink sink;
    std::set<std::string> onceKeys;
};

LogState& state() {
    static LogState s;
    return s;
}

void emit(const std::string& line) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.sink) {
        s.sink(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
}

}  // namespace

void log(const char* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (n > 0) {
        std::vector<char> buf(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), format, args);
        line.assign(buf.data(), static_cast<std::size_t>(n));
    }
    va_end(args);
    emit(line);
}

void logText(const std::string& text) {
    emit(text);
}

void logOnce(const std::string& key, const std::string& text) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.onceKeys.insert(key).second) return;
    emit(text);
}

void setLogSink(LogSink sink) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.sink = std::move(sink);
}

}  // namespace engine

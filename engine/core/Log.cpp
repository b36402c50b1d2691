/*
 * Turns each call into one line and passes it to emit, which hands it to the sink or, with none
 * set, to stderr. One LogState, built on first use, holds the sink and the keys already logged,
 * both touched only under its mutex.
 */
#include "engine/core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>
#include <vector>

#include "engine/core/Format.h"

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
    std::string line = vformat(format, args);
    va_end(args);
    emit(line);
}

void logText(const std::string& text) {
    emit(text);
}

void logOnce(const std::string& key, const std::string& text) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    // insert yields false for a known key. The emit below locks the mutex again on this thread,
    // which its recursive type allows.
    if (!s.onceKeys.insert(key).second) return;
    emit(text);
}

void setLogSink(LogSink sink) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.sink = std::move(sink);
}

}  // namespace engine

#pragma once
// The engine's printf-style log: one line per call, no levels. The sink can be
// replaced by hosts and tests; calls from any thread are serialised.
#include <functional>
#include <string>

namespace engine {

using LogSink = std::function<void(const std::string& line)>;

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Logs `text` as it stands (never as a format).
void logText(const std::string& text);
// Logs once per key for the life of the process (missing files and the like).
void logOnce(const std::string& key, const std::string& text);

void setLogSink(LogSink sink);  // an empty sink restores the default (stderr)

}  // namespace engine

#pragma once
// The runner's event stream: one JSON object a line, each with the frame
// number "f" and its "type". Also notices the files the game writes into the
// writable directory, and reports each before the next event, so a test can
// see that a file was written before the request that shares it.
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Result.h"

namespace makeover {

class EventLog {
public:
    ~EventLog();
    // "" keeps no file; fails when the file cannot be opened.
    engine::Status open(const std::string& path);
    bool enabled() const { return out_ != nullptr; }
    void close();

    void setFrame(std::uint64_t frame);
    std::uint64_t frame() const;

    // Safe from any thread (the host's notification logs from its own).
    void emit(const std::string& type, const nlohmann::json& fields = nlohmann::json::object());

    // Remembers what the directory holds now; later changes become "file" events.
    void watch(const std::string& dir);
    void checkFiles();

private:
    struct Stamp {
        std::uintmax_t size = 0;
        std::int64_t mtime = 0;
        ino_t inode = 0;
        bool operator==(const Stamp&) const = default;
    };
    std::map<std::string, Stamp> scan() const;
    void write(const std::string& type, const nlohmann::json& fields);

    mutable std::recursive_mutex mutex_;
    std::FILE* out_ = nullptr;
    dev_t selfDevice_ = 0;  // the events file itself, never reported as one the game wrote
    ino_t selfInode_ = 0;
    std::uint64_t frame_ = 0;
    std::string dir_;
    std::map<std::string, Stamp> files_;
};

}  // namespace makeover

/*
 * Writes events as JSON lines and compares a directory with its last known state before each one.
 * emit() holds the lock while it calls checkFiles(), which locks again, so the mutex has to be
 * recursive. watch() sets the state to compare with, and each check replaces it.
 */
#include "hosts/runner/Events.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace makeover {

namespace {

// Files of the engine's own bookkeeping, not pictures the game saves: the
// user-default store and its temporary, and a PNG's temporary ("name.XXXXXX").
bool ignored(const std::string& name) {
    if (name.empty() || name[0] == '.') return true;
    if (name.rfind("defaults.json", 0) == 0) return true;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) return true;
    auto dot = name.rfind('.');
    // Six letters or digits after the last dot count as a temporary suffix only if an earlier dot
    // exists: "shot.png.a1B2c3" is ignored, "shot.backup" is not.
    if (dot != std::string::npos && name.size() - dot == 7 && name.find('.') < dot) {
        bool tempSuffix = true;
        for (std::size_t i = dot + 1; i < name.size(); ++i)
            if (!std::isalnum(static_cast<unsigned char>(name[i]))) tempSuffix = false;
        if (tempSuffix) return true;
    }
    return false;
}

}  // namespace

EventLog::~EventLog() {
    close();
}

engine::Status EventLog::open(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (path.empty()) return {};
    out_ = std::fopen(path.c_str(), "w");
    if (!out_) return engine::fail("cannot write the events file " + path + ": " + std::strerror(errno));
    // Inside the writable directory it would report its own growth after every line.
    struct stat st {};
    if (::fstat(fileno(out_), &st) == 0) {
        selfDevice_ = st.st_dev;
        selfInode_ = st.st_ino;
    }
    return {};
}

void EventLog::close() {
    std::lock_guard lock(mutex_);
    if (out_) std::fclose(out_);
    out_ = nullptr;
}

void EventLog::setFrame(std::uint64_t frame) {
    std::lock_guard lock(mutex_);
    frame_ = frame;
}

std::uint64_t EventLog::frame() const {
    std::lock_guard lock(mutex_);
    return frame_;
}

void EventLog::emit(const std::string& type, const nlohmann::json& fields) {
    std::lock_guard lock(mutex_);
    if (!out_) return;
    checkFiles();
    write(type, fields);
}

// Callers hold the lock and have checked that out_ is open.
void EventLog::write(const std::string& type, const nlohmann::json& fields) {
    nlohmann::ordered_json line;
    line["f"] = frame_;
    line["type"] = type;
    if (fields.is_object()) {
        // An audio event's op reads first, before its arguments.
        if (auto op = fields.find("op"); op != fields.end()) line["op"] = *op;
        // Setting op again keeps its place, as ordered_json leaves an existing key where it is. A
        // field named "f" or "type" would replace the value set above.
        for (const auto& [k, v] : fields.items()) line[k] = v;
    }
    // Invalid UTF-8 in a log line is replaced rather than stopping the run.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::fwrite(text.data(), 1, text.size(), out_);
    // Flushed line by line, so events already written survive a crash of the process.
    std::fflush(out_);
}

void EventLog::watch(const std::string& dir) {
    std::lock_guard lock(mutex_);
    dir_ = dir;
    files_ = scan();
}

std::map<std::string, EventLog::Stamp> EventLog::scan() const {
    std::map<std::string, Stamp> out;
    if (dir_.empty()) return out;
    DIR* d = ::opendir(dir_.c_str());
    if (!d) return out;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (ignored(name)) continue;
        struct stat st {};
        // A file that vanished since readdir is skipped, as are subdirectories.
        if (::stat((dir_ + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (out_ && st.st_dev == selfDevice_ && st.st_ino == selfInode_) continue;
        // The time is in nanoseconds, 2 s and 5 ns giving 2000000005. The inode also tells a file
        // replaced by another of equal size and time.
        out[name] =
            Stamp{static_cast<std::uintmax_t>(st.st_size),
                  static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, st.st_ino};
    }
    ::closedir(d);
    return out;
}

void EventLog::checkFiles() {
    std::lock_guard lock(mutex_);
    if (!out_ || dir_.empty()) return;
    auto now = scan();
    // Deleted files cause no event but drop out of the stored state, so one created again is
    // reported as new.
    for (const auto& [name, stamp] : now) {
        auto it = files_.find(name);
        if (it != files_.end() && it->second == stamp) continue;
        write("file", {{"name", name}, {"bytes", stamp.size}});
    }
    files_ = std::move(now);
}

}  // namespace makeover

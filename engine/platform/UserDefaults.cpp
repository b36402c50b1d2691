#include "engine/platform/UserDefaults.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>

#include "engine/core/JsonDepth.h"
#include "engine/core/Log.h"
#include "engine/platform/Files.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

constexpr const char* kFileName = "defaults.json";

std::string storePath() {
    return Files::instance().writableDir() + kFileName;
}

// The float as the shortest decimal that reads back as the same float, so
// 0.4f is stored as 0.4 and not as 0.4000000059604645.
double shortestDouble(float f) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    *res.ptr = '\0';
    return std::strtod(buf, nullptr);
}

// Moves `from` to `to` unless `to` exists, atomically where the file system
// can; false with errno set otherwise (EEXIST when `to` is taken).
bool moveIfFree(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // No exclusive rename here: a hard link cannot take a name that exists either.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

// Moves a damaged store aside under a name not yet taken, never onto an
// earlier copy, so nothing is lost.
void keepAside(const std::string& path) {
    std::string aside = path + ".damaged";
    bool moved = moveIfFree(path, aside);
    for (int n = 2; !moved && errno == EEXIST && n <= 10000; ++n) {
        aside = path + ".damaged." + std::to_string(n);
        moved = moveIfFree(path, aside);
    }
    if (!moved && errno == EEXIST) {
        // Thousands of copies already: a name of its own that no one else can take.
        std::string unique = path + ".damaged.XXXXXX";
        const int fd = ::mkostemp(unique.data(), O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            moved = ::rename(path.c_str(), unique.c_str()) == 0;  // over the empty file just made
            if (!moved) ::unlink(unique.c_str());
            aside = unique;
        }
    }
    if (moved)
        log("user defaults: damaged file kept as %s", aside.c_str());
    else
        log("user defaults: could not move %s aside (%s); the next save replaces it", path.c_str(),
            std::strerror(errno));
}

// Temporaries of a flush are "defaults.json.tmp.<pid>.XXXXXX"; those of a
// process that no longer runs (killed during a flush) are removed. The
// temporaries of a flush running now in another process are left alone.
void removeStaleTemporaries(const std::string& dir) {
    const std::string prefix = std::string(kFileName) + ".tmp.";
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        long pid = 0;
        const auto parsed = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        const bool withPid =
            parsed.ec == std::errc() && parsed.ptr != rest.data() && *parsed.ptr == '.' && pid > 0;
        if (withPid && pid != ::getpid() && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM))
            continue;
        std::error_code removeError;
        if (fs::remove(it->path(), removeError))
            log("user defaults: removed %s, left by an interrupted save", name.c_str());
    }
}

// The file's bytes, when it is a regular file of at most `limit` bytes;
// otherwise nullopt with `why`. Opened without blocking, so a FIFO in its
// place does not hang the start.
std::optional<std::string> readStore(const std::string& path, std::uintmax_t limit, std::string& why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        why = "not a regular file";
        return std::nullopt;
    }
    std::string text;
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        if (text.size() > limit) {
            why = "larger than " + std::to_string(limit) + " bytes";
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return text;
}

bool writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

void syncDir(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

UserDefaults& UserDefaults::instance() {
    static UserDefaults defaults;
    return defaults;
}

void UserDefaults::load() {
    values_.clear();
    stored_.clear();
    removeStaleTemporaries(Files::instance().writableDir());
    const std::string path = storePath();
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return;

    std::string why;
    const auto text = readStore(path, kMaxFileBytes, why);
    if (!text) {
        log("user defaults: cannot read %s (%s); starting empty", path.c_str(), why.c_str());
        keepAside(path);
        return;
    }
    const bool shallow = jsonDepthWithin(*text, kMaxDepth);
    nlohmann::json doc = shallow ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (!shallow || doc.is_discarded() || !doc.is_object()) {
        log("user defaults: %s is damaged%s; starting empty", path.c_str(),
            shallow ? "" : (" (nested deeper than " + std::to_string(kMaxDepth) + ")").c_str());
        keepAside(path);
        return;
    }
    for (const auto& [key, value] : doc.items()) {
        // Written back as it stands, whatever it is, until the game sets it.
        stored_[key] = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (value.is_number_unsigned()) {
            if (value.get<std::uint64_t>() <= INT_MAX)
                values_[key] = static_cast<int>(value.get<std::uint64_t>());
        } else if (value.is_number_integer()) {
            const std::int64_t v = value.get<std::int64_t>();
            if (v >= INT_MIN && v <= INT_MAX) values_[key] = static_cast<int>(v);
        } else if (value.is_number_float()) {
            const double v = value.get<double>();
            if (std::isfinite(v) && std::fabs(v) <= FLT_MAX) values_[key] = static_cast<float>(v);
        }
    }
}

int UserDefaults::getInt(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (const int* i = std::get_if<int>(&it->second)) return *i;
    float f = std::get<float>(it->second);
    if (!std::isfinite(f) || f >= 2147483648.0f || f < -2147483648.0f) return fallback;
    return static_cast<int>(f);
}

float UserDefaults::getFloat(const std::string& key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (const float* f = std::get_if<float>(&it->second)) return *f;
    return static_cast<float>(std::get<int>(it->second));
}

void UserDefaults::setInt(const std::string& key, int value) {
    values_[key] = value;
    stored_.erase(key);
    if (onWrite) onWrite(key, Value(value));
}

void UserDefaults::setFloat(const std::string& key, float value) {
    values_[key] = value;
    stored_.erase(key);
    if (onWrite) onWrite(key, Value(value));
}

bool UserDefaults::flush() {
    if (onFlush) onFlush();
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, text] : stored_) doc[key] = nlohmann::json::parse(text, nullptr, false);
    for (const auto& [key, value] : values_) {
        if (stored_.count(key)) continue;
        if (const int* i = std::get_if<int>(&value)) {
            doc[key] = *i;
        } else {
            float f = std::get<float>(value);
            // JSON has no infinity or NaN; such a value is not stored.
            if (std::isfinite(f))
                doc[key] = shortestDouble(f);
            else
                log("user defaults: %s is not a finite number and is not saved", key.c_str());
        }
    }
    // A key that is not valid UTF-8 is written with replacement characters rather than failing the flush.
    const std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    const std::string path = storePath();
    // A temporary of its own, so two processes sharing the directory never write into one file.
    // Named after this process, so the next start can tell a temporary left by a kill from one in use.
    std::string temp = path + ".tmp." + std::to_string(::getpid()) + ".XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        log("user defaults: cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    ::fchmod(fd, 0644);
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        savedErrno = errno;
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        savedErrno = errno;
        ok = false;
    }
    if (!ok) {
        log("user defaults: cannot write %s: %s", path.c_str(), std::strerror(savedErrno));
        ::unlink(temp.c_str());
        return false;
    }
    syncDir(Files::instance().writableDir());
    return true;
}

void UserDefaults::clear() {
    values_.clear();
    stored_.clear();
}

}  // namespace engine

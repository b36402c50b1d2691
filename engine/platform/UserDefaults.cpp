#include "engine/platform/UserDefaults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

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

// Moves a damaged store aside under a name not yet taken, so nothing is lost.
void keepAside(const std::string& path) {
    std::error_code ec;
    std::string aside = path + ".damaged";
    for (int n = 2; fs::exists(aside, ec) && n < 1000; ++n) aside = path + ".damaged." + std::to_string(n);
    fs::rename(path, aside, ec);
    if (ec)
        log("user defaults: could not move %s aside: %s", path.c_str(), ec.message().c_str());
    else
        log("user defaults: damaged file kept as %s", aside.c_str());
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
    const std::string path = storePath();
    std::error_code ec;
    if (!fs::exists(path, ec)) return;

    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad()) {
        log("user defaults: cannot read %s; starting empty", path.c_str());
        keepAside(path);
        return;
    }
    nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        log("user defaults: %s is damaged; starting empty", path.c_str());
        keepAside(path);
        return;
    }
    for (const auto& [key, value] : doc.items()) {
        if (value.is_number_integer() || value.is_number_unsigned()) {
            if (value.is_number_unsigned()
                    ? value.get<std::uint64_t>() <= INT_MAX
                    : (value.get<std::int64_t>() >= INT_MIN && value.get<std::int64_t>() <= INT_MAX)) {
                values_[key] = static_cast<int>(value.get<std::int64_t>());
                continue;
            }
        } else if (value.is_number_float()) {
            values_[key] = static_cast<float>(value.get<double>());
            continue;
        }
        log("user defaults: ignoring %s (not an int or a float)", key.c_str());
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
    if (onWrite) onWrite(key, Value(value));
}

void UserDefaults::setFloat(const std::string& key, float value) {
    values_[key] = value;
    if (onWrite) onWrite(key, Value(value));
}

bool UserDefaults::flush() {
    if (onFlush) onFlush();
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values_) {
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
    std::string temp = path + ".tmp.XXXXXX";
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
}

}  // namespace engine

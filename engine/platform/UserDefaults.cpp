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
#include <string_view>
#include <system_error>
#include <vector>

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

// The stored object read member by member, each value kept as the text it
// is in the file, so a value this store does not read goes back as it came
// (1.50 stays 1.50, a number past a double stays its digits). A member whose
// text JSON cannot carry (a lone surrogate escape, bytes that are not UTF-8)
// is marked, to be dropped alone.
class StoreScanner {
public:
    struct Member {
        std::string key;         // its raw text while `keepable` is false
        std::string_view value;  // as it stands in the file
        bool keepable = true;
    };

    explicit StoreScanner(std::string_view text) : s_(text) {}

    // The members, or nullopt when the text is not one JSON object.
    std::optional<std::vector<Member>> members() {
        std::vector<Member> out;
        space();
        if (!eat('{')) return std::nullopt;
        space();
        if (eat('}')) return end() ? std::optional(std::move(out)) : std::nullopt;
        for (;;) {
            Member m;
            const std::size_t keyAt = i_;
            if (!string(m.keepable)) return std::nullopt;
            const std::string_view keyText = s_.substr(keyAt, i_ - keyAt);
            space();
            if (!eat(':')) return std::nullopt;
            space();
            const std::size_t valueAt = i_;
            if (!value(m.keepable, 0)) return std::nullopt;
            m.value = s_.substr(valueAt, i_ - valueAt);
            const nlohmann::json key =
                m.keepable ? nlohmann::json::parse(keyText, nullptr, false) : nlohmann::json();
            m.keepable = key.is_string();
            m.key = m.keepable ? key.get<std::string>() : std::string(keyText);
            out.push_back(std::move(m));
            space();
            if (eat('}')) break;
            if (!eat(',')) return std::nullopt;
            space();
        }
        return end() ? std::optional(std::move(out)) : std::nullopt;
    }

private:
    bool end() {
        space();
        return i_ == s_.size();
    }
    void space() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
    }
    bool eat(char c) {
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    bool word(std::string_view w) {
        if (s_.substr(i_, w.size()) != w) return false;
        i_ += w.size();
        return true;
    }
    bool digits() {
        const std::size_t from = i_;
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
        return i_ > from;
    }
    bool number() {
        eat('-');
        if (!eat('0') && !digits()) return false;
        if (eat('.') && !digits()) return false;
        if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            ++i_;
            if (!eat('+')) eat('-');
            if (!digits()) return false;
        }
        return true;
    }
    int hex4() {
        if (s_.size() - i_ < 4) return -1;
        int v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = s_[i_++];
            const int d = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            if (d < 0) return -1;
            v = v * 16 + d;
        }
        return v;
    }
    // The length of the UTF-8 sequence at i_, or 0 when it is none.
    std::size_t utf8() const {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s_[i_ + k]); };
        const unsigned char c = byte(0);
        std::size_t n = c >= 0xf0 && c <= 0xf4 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c < 0xe0 ? 2 : 0;
        if (n == 0 || s_.size() - i_ < n) return 0;
        for (std::size_t k = 1; k < n; ++k)
            if ((byte(k) & 0xc0) != 0x80) return 0;
        const unsigned char d = byte(1);
        if ((c == 0xe0 && d < 0xa0) || (c == 0xed && d >= 0xa0) || (c == 0xf0 && d < 0x90) ||
            (c == 0xf4 && d >= 0x90))
            return 0;  // overlong, a surrogate, or past U+10FFFF
        return n;
    }
    bool string(bool& keepable) {
        if (!eat('"')) return false;
        while (i_ < s_.size()) {
            const unsigned char c = static_cast<unsigned char>(s_[i_]);
            if (c == '"') {
                ++i_;
                return true;
            }
            if (c < 0x20) return false;
            if (c == '\\') {
                ++i_;
                if (i_ >= s_.size()) return false;
                const char e = s_[i_++];
                if (e == 'u') {
                    const int unit = hex4();
                    if (unit < 0) return false;
                    if (unit >= 0xdc00 && unit <= 0xdfff) keepable = false;
                    if (unit >= 0xd800 && unit <= 0xdbff) {
                        const std::size_t at = i_;
                        const int low = word("\\u") ? hex4() : -1;
                        if (low < 0xdc00 || low > 0xdfff) {
                            keepable = false;
                            i_ = at;  // what follows is read on its own
                        }
                    }
                } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
                    return false;
                }
                continue;
            }
            if (c < 0x80) {
                ++i_;
                continue;
            }
            const std::size_t n = utf8();
            if (n == 0) keepable = false;
            i_ += n ? n : 1;
        }
        return false;
    }
    bool value(bool& keepable, int depth) {
        if (i_ >= s_.size() || depth > UserDefaults::kMaxDepth) return false;
        const char c = s_[i_];
        if (c == '"') return string(keepable);
        if (c == 't') return word("true");
        if (c == 'f') return word("false");
        if (c == 'n') return word("null");
        if (c == '[' || c == '{') {
            const char close = c == '[' ? ']' : '}';
            ++i_;
            space();
            if (eat(close)) return true;
            for (;;) {
                if (c == '{') {
                    if (!string(keepable)) return false;
                    space();
                    if (!eat(':')) return false;
                    space();
                }
                if (!value(keepable, depth + 1)) return false;
                space();
                if (eat(close)) return true;
                if (!eat(',')) return false;
                space();
            }
        }
        return number();
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

// What the store reads of a stored number: an int it holds, a float in
// range, or nothing (it stays stored as its digits).
std::optional<UserDefaults::Value> readNumber(std::string_view text) {
    if (text.empty() || (text[0] != '-' && (text[0] < '0' || text[0] > '9'))) return std::nullopt;
    const char* first = text.data();
    const char* last = first + text.size();
    if (text.find_first_of(".eE") == std::string_view::npos) {
        int v = 0;
        const auto r = std::from_chars(first, last, v);
        if (r.ec == std::errc() && r.ptr == last) return UserDefaults::Value(v);
        return std::nullopt;
    }
    double v = 0;
    const auto r = std::from_chars(first, last, v);
    if (r.ec != std::errc() || r.ptr != last || !std::isfinite(v) || std::fabs(v) > FLT_MAX)
        return std::nullopt;
    return UserDefaults::Value(static_cast<float>(v));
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

template <class Stamp>
std::optional<Stamp> stampOf(const struct stat& st) {
    if (!S_ISREG(st.st_mode)) return std::nullopt;
    return Stamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                 static_cast<std::int64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtim.tv_sec),
                 static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

template <class Stamp>
std::optional<Stamp> stampOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return stampOf<Stamp>(st);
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
    clear();
    Files& files = Files::instance();
    files.removeStaleTemporaries();
    const std::string path = storePath();
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return;
    const auto before = stampOf<FileStamp>(st);

    // A read that fails is tried again: a disk's error is often gone at once.
    constexpr int kTries = 3;
    auto bytes = files.readPath(path, kMaxFileBytes);
    for (int attempt = 1; !bytes && attempt < kTries; ++attempt) bytes = files.readPath(path, kMaxFileBytes);
    if (!bytes) {
        // Something not a regular file in its place (a directory, a FIFO, a link to nowhere), or a file
        // past the size, is not one this game wrote: moved aside, nothing is lost. Any other failure is
        // the disk's, not the file's: the file stays where it is, and is not saved over.
        const bool regular = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        if (!regular || static_cast<std::uintmax_t>(st.st_size) > kMaxFileBytes) {
            log("user defaults: cannot read %s (%s); starting empty", path.c_str(),
                regular ? bytes.error().c_str() : "not a regular file");
            keepAside(path);
            return;
        }
        unread_ = bytes.error();
        log("user defaults: cannot read %s (%s); starting with the defaults, and leaving the file to the "
            "next start",
            path.c_str(), unread_.c_str());
        return;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    const bool shallow = jsonDepthWithin(text, kMaxDepth);
    const auto members = shallow ? StoreScanner(text).members() : std::nullopt;
    if (!members) {
        log("user defaults: %s is damaged%s; starting empty", path.c_str(),
            shallow ? "" : (" (nested deeper than " + std::to_string(kMaxDepth) + ")").c_str());
        keepAside(path);
        return;
    }
    // The same file before and after the read: what was read is what it holds.
    if (before && stampOf<FileStamp>(path) == before) {
        savedFile_ = before;
        savedText_ = text;
    }
    for (const auto& m : *members) {
        if (!m.keepable) {
            log("user defaults: %s dropped: its key or value holds text that is not Unicode (a lone "
                "surrogate or bytes that are not UTF-8)",
                m.key.c_str());
            continue;
        }
        // Written back as it stands until the game sets it; of a key given twice, the last.
        stored_[m.key] = std::string(m.value);
        if (const auto v = readNumber(m.value))
            values_[m.key] = *v;
        else
            values_.erase(m.key);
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
    const std::string path = storePath();
    if (!unread_.empty()) {
        log("user defaults: not saved: %s could not be read at the start (%s) and is kept as it is",
            path.c_str(), unread_.c_str());
        return false;
    }
    // Every key once, sorted; a key that is not valid UTF-8 is written with replacement characters.
    std::map<std::string, std::string> out = stored_;
    for (const auto& [key, value] : values_) {
        if (stored_.count(key)) continue;
        if (const int* i = std::get_if<int>(&value)) {
            out[key] = std::to_string(*i);
        } else {
            float f = std::get<float>(value);
            // JSON has no infinity or NaN; such a value is not stored.
            if (std::isfinite(f))
                out[key] = nlohmann::json(shortestDouble(f)).dump();
            else
                log("user defaults: %s is not a finite number and is not saved", key.c_str());
        }
    }
    std::string text = "{";
    for (const auto& [key, value] : out) {
        text += text.size() > 1 ? ",\n  " : "\n  ";
        text += nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        text += ": ";
        text += value;
    }
    text += out.empty() ? "}\n" : "\n}\n";
    // Already saved, and durable since the save that wrote it: every launch
    // sets what the last one did, and need not wait for the disk to say so again.
    if (savedFile_ && text == savedText_ && stampOf<FileStamp>(path) == savedFile_) return true;

    // A temporary of its own, so two processes sharing the directory never write into one file.
    // Named after this process, so the next start can tell a temporary left by a kill from one in use.
    std::string temp = Files::temporaryFor(path);
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        log("user defaults: cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    ::fchmod(fd, 0644);
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    int savedErrno = errno;
    struct stat written {};
    const bool stamped = ok && ::fstat(fd, &written) == 0;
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
    savedFile_ = stamped ? stampOf<FileStamp>(written) : std::nullopt;
    savedText_ = std::move(text);
    return true;
}

void UserDefaults::clear() {
    values_.clear();
    stored_.clear();
    unread_.clear();
    savedFile_.reset();
    savedText_.clear();
}

}  // namespace engine

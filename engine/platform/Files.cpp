#include "engine/platform/Files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

// A resource name is a relative path that stays inside its directory: no root,
// no ".." segment, nothing empty.
bool safeName(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos) return false;
    fs::path p(name);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

// A safe name, or a refused one logged once.
bool lookable(const std::string& name) {
    if (safeName(name)) return true;
    logOnce("unsafe resource name " + name, "refused resource name: " + name);
    return false;
}

// What stands at `path` in place of a regular file, for the log; "" when
// nothing does.
std::string notAFile(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? "a directory" : "not a regular file";
    const int error = errno;
    if (error == ELOOP) return "a symlink loop";
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return "a dangling link";
    if (error == ENOENT || error == ENOTDIR) return {};
    return std::strerror(error);
}

// The first directory's file of that name, or "". Something else of that
// name (a directory, a link to nowhere) is passed over with a log line.
std::string onDisk(const std::vector<std::string>& dirs, const std::string& name) {
    for (const auto& dir : dirs) {
        if (dir.empty()) continue;
        fs::path candidate = fs::path(dir) / name;
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) return candidate.string();
        if (const std::string what = notAFile(candidate); !what.empty())
            logOnce("not a file " + candidate.string(),
                    "resource " + candidate.string() + " passed over: " + what);
    }
    return {};
}

}  // namespace

Result<std::vector<std::uint8_t>> DiskReader::read(const std::string& path, std::uintmax_t limit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return fail(std::strerror(errno));
    const auto closing = [fd](Error error) {
        ::close(fd);
        return error;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) return closing(fail(std::strerror(errno)));
    if (!S_ISREG(st.st_mode))
        return closing(fail(S_ISDIR(st.st_mode) ? "a directory" : "not a regular file"));
    const std::string tooLarge = "larger than " + std::to_string(limit) + " bytes";
    const auto size = static_cast<std::uintmax_t>(st.st_size);
    if (size > limit) return closing(fail(tooLarge));
    std::vector<std::uint8_t> bytes;
    // The size it has now, and one more byte to see the end; a file of size 0
    // (one the kernel makes as it is read) grows as it is read, to the limit.
    bytes.resize(static_cast<std::size_t>(size) + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == bytes.size()) {
            if (have > limit) return closing(fail(tooLarge));
            bytes.resize(static_cast<std::size_t>(
                std::min<std::uintmax_t>(std::max<std::size_t>(have * 2, 65536), limit + 1)));
        }
        const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return closing(fail(std::strerror(errno)));
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (have > limit) return fail(tooLarge);
    bytes.resize(have);
    return bytes;
}

Files& Files::instance() {
    static Files files;
    return files;
}

void Files::setResourceDirs(std::vector<std::string> dirs) {
    dirs_ = std::move(dirs);
    ++places_;
}

void Files::setPackageReader(std::shared_ptr<PackageReader> reader) {
    reader_ = std::move(reader);
    ++places_;
}

void Files::setFallbackDirs(std::vector<std::string> dirs) {
    fallback_ = std::move(dirs);
    ++places_;
}

Files::Location Files::locate(const std::string& name) const {
    if (!lookable(name)) return {};
    if (std::string path = onDisk(dirs_, name); !path.empty()) return {Location::Source::Directory, path};
    if (reader_ && reader_->has(name)) return {Location::Source::Package, {}};
    if (std::string path = onDisk(fallback_, name); !path.empty()) return {Location::Source::Directory, path};
    return {};
}

Result<std::vector<std::uint8_t>> Files::read(const std::string& name) const {
    if (!lookable(name)) return fail(kMissing);
    std::string path = onDisk(dirs_, name);
    // Read straight from the package rather than asking first: one trip, not two.
    if (path.empty() && reader_) {
        if (auto bytes = reader_->read(name)) return std::move(*bytes);
    }
    if (path.empty()) path = onDisk(fallback_, name);
    if (path.empty()) return fail(kMissing);
    return readPath(path);
}

Result<std::vector<std::uint8_t>> Files::readPath(const std::string& path, std::uintmax_t limit) const {
    if (disk_) return disk_->read(path, limit);
    DiskReader disk;
    return disk.read(path, limit);
}

void Files::setDiskReader(std::shared_ptr<DiskReader> reader) {
    disk_ = std::move(reader);
}

void Files::setWritableDir(std::string dir) {
    fs::path path = dir.empty() ? fs::path(".") : fs::path(std::move(dir));
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) log("cannot create the writable directory %s: %s", path.c_str(), ec.message().c_str());
    // Kept absolute, so the paths the game hands to the host do not depend on its working directory.
    std::error_code absError;
    fs::path absolute = fs::absolute(path, absError).lexically_normal();
    std::string text = absError ? path.string() : absolute.string();
    if (text.back() != '/') text.push_back('/');
    writable_ = std::move(text);
}

std::string Files::writableDir() const {
    return writable_.empty() ? std::string("./") : writable_;
}

std::string Files::temporaryFor(const std::string& path) {
    return path + ".tmp." + std::to_string(::getpid()) + ".XXXXXX";
}

void Files::removeStaleTemporaries() const {
    constexpr std::size_t kUnique = 6;  // what mkstemp puts in place of XXXXXX
    std::error_code ec;
    for (fs::directory_iterator it(writableDir(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const auto at = name.rfind(".tmp.");
        if (at == std::string::npos || at == 0) continue;
        const std::string rest = name.substr(at + 5);
        long pid = 0;
        const auto parsed = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        const bool withPid =
            parsed.ec == std::errc() && parsed.ptr != rest.data() && pid > 0 &&
            rest.size() - static_cast<std::size_t>(parsed.ptr - rest.data()) == kUnique + 1 &&
            *parsed.ptr == '.';
        // An older store's temporaries carry no process: "<name>.tmp.XXXXXX".
        const bool older = rest.size() == kUnique && rest.find('.') == std::string::npos;
        if (!withPid && !older) continue;
        if (withPid && (pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM))
            continue;
        std::error_code removeError;
        if (fs::remove(it->path(), removeError)) log("removed %s, left by an interrupted save", name.c_str());
    }
}

}  // namespace engine

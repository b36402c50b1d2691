#include "engine/platform/Files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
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

// The first directory's file of that name, or "".
std::string onDisk(const std::vector<std::string>& dirs, const std::string& name) {
    for (const auto& dir : dirs) {
        if (dir.empty()) continue;
        fs::path candidate = fs::path(dir) / name;
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) return candidate.string();
    }
    return {};
}

std::optional<std::vector<std::uint8_t>> readFile(const std::string& path, std::string* why) {
    // Nothing the game reads comes near this; a larger file is damaged, not read.
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (!ec && size > Files::kMaxFileBytes) {
        if (why) *why = "larger than " + std::to_string(Files::kMaxFileBytes) + " bytes";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::optional<std::vector<std::uint8_t>> bytes;
    if (in) bytes.emplace((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in || in.bad()) {
        if (why) *why = "cannot be read";
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

Files& Files::instance() {
    static Files files;
    return files;
}

void Files::setResourceDirs(std::vector<std::string> dirs) {
    dirs_ = std::move(dirs);
}

void Files::setPackageReader(std::shared_ptr<PackageReader> reader) {
    reader_ = std::move(reader);
}

void Files::setFallbackDirs(std::vector<std::string> dirs) {
    fallback_ = std::move(dirs);
}

Files::Location Files::locate(const std::string& name) const {
    if (!lookable(name)) return {};
    if (std::string path = onDisk(dirs_, name); !path.empty()) return {Location::Source::Directory, path};
    if (reader_ && reader_->has(name)) return {Location::Source::Package, {}};
    if (std::string path = onDisk(fallback_, name); !path.empty()) return {Location::Source::Directory, path};
    return {};
}

std::optional<std::vector<std::uint8_t>> Files::read(const std::string& name, bool* found, std::string* why) const {
    if (found) *found = false;
    if (!lookable(name)) return std::nullopt;
    std::string path = onDisk(dirs_, name);
    // Read straight from the package rather than asking first: one trip, not two.
    if (path.empty() && reader_) {
        if (auto bytes = reader_->read(name)) {
            if (found) *found = true;
            return bytes;
        }
    }
    if (path.empty()) path = onDisk(fallback_, name);
    if (path.empty()) return std::nullopt;
    if (found) *found = true;
    return readFile(path, why);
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

}  // namespace engine

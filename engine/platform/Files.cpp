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

}  // namespace

Files& Files::instance() {
    static Files files;
    return files;
}

void Files::setResourceDirs(std::vector<std::string> dirs) {
    dirs_ = std::move(dirs);
}

std::string Files::fullPath(const std::string& name) const {
    if (!safeName(name)) {
        logOnce("unsafe resource name " + name, "refused resource name: " + name);
        return {};
    }
    for (const auto& dir : dirs_) {
        if (dir.empty()) continue;
        fs::path candidate = fs::path(dir) / name;
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) return candidate.string();
    }
    return {};
}

std::optional<std::vector<std::uint8_t>> Files::read(const std::string& name) const {
    std::string path = fullPath(name);
    if (path.empty()) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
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

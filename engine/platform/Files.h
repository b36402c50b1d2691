#pragma once
// File utilities: resources are looked up by bare file name in the resource
// directories, in order; the writable directory holds what the game writes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Files {
public:
    static Files& instance();

    void setResourceDirs(std::vector<std::string> dirs);
    const std::vector<std::string>& resourceDirs() const { return dirs_; }
    // The full path of a resource, or "" when no directory has it. Names that
    // climb out of a directory ("..", absolute paths) are not looked up.
    std::string fullPath(const std::string& name) const;
    bool exists(const std::string& name) const { return !fullPath(name).empty(); }
    std::optional<std::vector<std::uint8_t>> read(const std::string& name) const;

    void setWritableDir(std::string dir);       // created when missing
    std::string writableDir() const;            // with a trailing separator

private:
    std::vector<std::string> dirs_;
    std::string writable_;
};

}  // namespace engine

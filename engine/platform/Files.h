#pragma once
// File utilities: resources are looked up by bare file name in the resource
// directories, then in the host's package (when it gives a reader), then in
// the fallback directories (the placeholder pack); the writable directory
// holds what the game writes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// The files inside the host's own package (an app's bundled assets), which
// need not be files on disk.
class PackageReader {
public:
    virtual ~PackageReader() = default;
    // The file's bytes, or nullopt when the package has no such file.
    virtual std::optional<std::vector<std::uint8_t>> read(const std::string& name) = 0;
    // Whether the package has the file; by default by reading it.
    virtual bool has(const std::string& name) { return read(name).has_value(); }
};

class Files {
public:
    // A file on disk larger than this is not read: it counts as unreadable.
    static constexpr std::uintmax_t kMaxFileBytes = 64 * 1024 * 1024;

    static Files& instance();

    void setResourceDirs(std::vector<std::string> dirs);
    const std::vector<std::string>& resourceDirs() const { return dirs_; }
    void setPackageReader(std::shared_ptr<PackageReader> reader);  // null: none
    void setFallbackDirs(std::vector<std::string> dirs);
    const std::vector<std::string>& fallbackDirs() const { return fallback_; }

    // Where a resource is found first: a directory's file (with its path), the
    // package (path ""), or nowhere. Names that climb out of a directory
    // ("..", absolute paths) are not looked up.
    struct Location {
        enum class Source { None, Directory, Package } source = Source::None;
        std::string path;
    };
    Location locate(const std::string& name) const;
    // The path of a resource found in a directory; "" when it is missing or
    // the package has it first.
    std::string fullPath(const std::string& name) const { return locate(name).path; }
    bool exists(const std::string& name) const { return locate(name).source != Location::Source::None; }
    // The bytes from the first place that has the file. `found` tells a file
    // that exists but cannot be read (no fall-through to later places) from a
    // missing one; `why` says why such a file was not read.
    std::optional<std::vector<std::uint8_t>> read(const std::string& name, bool* found = nullptr,
                                                  std::string* why = nullptr) const;

    void setWritableDir(std::string dir);  // created when missing
    std::string writableDir() const;       // with a trailing separator

private:
    std::vector<std::string> dirs_;
    std::shared_ptr<PackageReader> reader_;
    std::vector<std::string> fallback_;
    std::string writable_;
};

}  // namespace engine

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

#include "engine/core/Result.h"

namespace engine {

// Reads files on disk by path. Every read of the engine goes through one, so
// a test can put a failing disk in its place.
class DiskReader {
public:
    virtual ~DiskReader() = default;
    // The bytes of the regular file at `path`, at most `limit` of them; why
    // not otherwise (never an exception). Read by the file's real size, opened
    // without blocking, so a FIFO in its place does not hang the game.
    virtual Result<std::vector<std::uint8_t>> read(const std::string& path, std::uintmax_t limit);
};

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
    // Counts the changes of the places above: what was missing may be found after one.
    std::uint64_t places() const { return places_; }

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
    // The error of a read of a resource no place has.
    static constexpr const char* kMissing = "missing";
    // The bytes from the first place that has the file: kMissing when none
    // has it, why not when the first that has it cannot give it (no
    // fall-through to later places).
    Result<std::vector<std::uint8_t>> read(const std::string& name) const;
    // A file on disk by its path, through the disk reader.
    Result<std::vector<std::uint8_t>> readPath(const std::string& path,
                                               std::uintmax_t limit = kMaxFileBytes) const;
    void setDiskReader(std::shared_ptr<DiskReader> reader);  // null: the real disk

    void setWritableDir(std::string dir);  // created when missing
    std::string writableDir() const;       // with a trailing separator
    // A template for mkstemp of a temporary beside `path`, named after this
    // process: "<path>.tmp.<pid>.XXXXXX".
    static std::string temporaryFor(const std::string& path);
    // Removes from the writable directory the temporaries of processes that
    // no longer run (killed while they wrote), each with a log line; those of
    // a process running now are left alone.
    void removeStaleTemporaries() const;

private:
    std::vector<std::string> dirs_;
    std::shared_ptr<PackageReader> reader_;
    std::shared_ptr<DiskReader> disk_;
    std::vector<std::string> fallback_;
    std::string writable_;
    std::uint64_t places_ = 0;
};

}  // namespace engine

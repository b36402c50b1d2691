#pragma once
// The placeholder manifest: one tab-separated line per file the game names
// (file, width, height, kind, note). A name like "Thumb_[1-4].png" stands
// for Thumb_1.png to Thumb_4.png.
#include <optional>
#include <string>
#include <vector>

namespace pack {

enum class Kind { Image, Particle, Skeleton, Atlas, Sound };

struct Entry {
    std::string file;  // one expanded file name
    int width = 0;
    int height = 0;
    Kind kind = Kind::Image;
    std::string note;
    int line = 0;  // line of the manifest it came from
};

// Expands "Name[a-b].ext" into its files; a name without brackets is itself.
// nullopt for a malformed range.
std::optional<std::vector<std::string>> expandPattern(const std::string& name);

// Reads the whole manifest. On the first malformed line returns nullopt and
// sets `error` to a message naming the line.
std::optional<std::vector<Entry>> readManifest(const std::string& path, std::string& error);

}  // namespace pack

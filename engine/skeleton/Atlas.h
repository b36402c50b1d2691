#pragma once
// The text atlas of a skeleton's pictures: its pages and the regions packed
// into them, each found by name. Both key spellings are read (xy/size/orig/
// offset and bounds/offsets); unknown keys are skipped.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

struct AtlasPage {
    std::string file;           // the bare file name: pages lie beside the atlas
    int width = 0, height = 0;  // 0: not given, the picture's own size counts
};

struct AtlasRegion {
    std::string name;
    int page = 0;
    int x = 0, y = 0;           // top left in the page, y down
    int width = 0, height = 0;  // the stripped picture as drawn (not as it lies turned)
    int origWidth = 0, origHeight = 0;
    int offsetX = 0, offsetY = 0;  // where the stripped picture sits in orig, from its bottom left
    bool rotated = false;          // turned a quarter counter-clockwise in the page: h x w pixels there
    int index = -1;
};

struct Atlas {
    static constexpr std::size_t kMaxBytes = std::size_t{1} * 1024 * 1024;
    static constexpr std::size_t kMaxPages = 64;
    static constexpr std::size_t kMaxRegions = 16384;

    std::vector<AtlasPage> pages;
    std::vector<AtlasRegion> regions;

    const AtlasRegion* find(const std::string& name) const;  // null when absent

    std::unordered_map<std::string, std::size_t> byName;  // the first region of a name
};

Result<Atlas> readAtlas(std::string_view text);

}  // namespace engine

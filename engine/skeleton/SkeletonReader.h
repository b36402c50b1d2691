#pragma once
// Reads a skeleton JSON (the editor's 2.x, 3.x and 4.x spellings) against its
// atlas into SkeletonData, every length multiplied by `scale`. What is read
// but not applied (constraints, clipping, two-colour tint) is named in
// `notApplied`, for one log line per file.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine {

struct SkeletonLimits {
    static constexpr std::size_t kMaxBytes = std::size_t{8} * 1024 * 1024;
    static constexpr int kMaxDepth = 64;  // a parser handed 20,000 levels runs out of stack
    static constexpr std::size_t kMaxBones = 1024;
    static constexpr std::size_t kMaxSlots = 1024;
    static constexpr std::size_t kMaxMeshVertices = 65535;  // indices are 16 bits
    static constexpr std::size_t kMaxVertices = 262144;     // every mesh's together
    static constexpr std::size_t kMaxKeys = 200000;         // every timeline's together
    // Numbers held for deform and draw-order keys (a key holds its mesh's or its slots' whole list).
    static constexpr std::size_t kMaxKeyNumbers = std::size_t{1} << 22;
};

struct SkeletonFile {
    SkeletonData data;
    std::vector<std::string> notApplied;
};

Result<SkeletonFile> readSkeleton(std::string_view text, const Atlas& atlas, float scale);

}  // namespace engine

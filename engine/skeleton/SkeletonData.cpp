/*
 * Evaluates the curves between keys and looks up attachments and animations by name.
 */
#include "engine/skeleton/SkeletonData.h"

#include <algorithm>

namespace engine {

float Curve::at(float x) const {
    if (kind == Kind::Linear) return x;
    // 0 holds the earlier key's value until the next key is reached.
    if (kind == Kind::Stepped) return 0;
    // The Bézier's x is monotonic for control x in 0..1: find its parameter by halving.
    const float ax = std::clamp(cx1, 0.0f, 1.0f), bx = std::clamp(cx2, 0.0f, 1.0f);
    const auto bez = [](float p1, float p2, float t) {
        const float u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    // Each step halves the range that holds x; after 24 it is 2^-24 wide, about as fine as a float
    // near 1.
    float lo = 0, hi = 1;
    for (int i = 0; i < 24; ++i) {
        const float mid = (lo + hi) / 2;
        (bez(ax, bx, mid) < x ? lo : hi) = mid;
    }
    return bez(cy1, cy2, (lo + hi) / 2);
}

int SkeletonData::findAttachment(int slot, const std::string& name) const {
    // A slot outside the skin reads like a missing name.
    if (slot < 0 || static_cast<std::size_t>(slot) >= skin.size()) return -1;
    const auto& map = skin[static_cast<std::size_t>(slot)];
    const auto it = map.find(name);
    return it == map.end() ? -1 : it->second;
}

const AnimationData* SkeletonData::findAnimation(const std::string& name) const {
    const auto it = animationIndex.find(name);
    return it == animationIndex.end() ? nullptr : &animations[it->second];
}

}  // namespace engine

#include "engine/render/Damage.h"

#include <algorithm>
#include <limits>

#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

bool meet(const PixelBox& a, const PixelBox& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

PixelBox unite(const PixelBox& a, const PixelBox& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

PixelBox boxOf(const DrawCommand& c) {
    return {c.x0, c.y0, c.x1, c.y1};
}

bool sameSpan(const SpanDraw& a, const SpanDraw& b) {
    return a.width == b.width && a.height == b.height && a.stride == b.stride && a.xx == b.xx &&
           a.xy == b.xy && a.yx == b.yx && a.yy == b.yy && a.x0 == b.x0 && a.y0 == b.y0 && a.op == b.op &&
           a.texelTint == b.texelTint && a.opacity == b.opacity;
}

}  // namespace

void DamageRegion::add(PixelBox box) {
    if (box.empty()) return;
    // Whatever it meets becomes part of it, until it meets nothing.
    for (auto it = boxes_.begin(); it != boxes_.end();) {
        if (meet(*it, box)) {
            box = unite(box, *it);
            boxes_.erase(it);
            it = boxes_.begin();
        } else {
            ++it;
        }
    }
    boxes_.push_back(box);
    if (static_cast<int>(boxes_.size()) <= kMostBoxes) return;
    // Too many: the pair whose union covers the least extra goes together.
    std::size_t bestA = 0, bestB = 1;
    long bestGrowth = std::numeric_limits<long>::max();
    for (std::size_t a = 0; a < boxes_.size(); ++a)
        for (std::size_t b = a + 1; b < boxes_.size(); ++b) {
            const long growth = unite(boxes_[a], boxes_[b]).area() - boxes_[a].area() - boxes_[b].area();
            if (growth < bestGrowth) bestGrowth = growth, bestA = a, bestB = b;
        }
    const PixelBox merged = unite(boxes_[bestA], boxes_[bestB]);
    boxes_.erase(boxes_.begin() + static_cast<std::ptrdiff_t>(bestB));
    boxes_.erase(boxes_.begin() + static_cast<std::ptrdiff_t>(bestA));
    add(merged);
}

long DamageRegion::area() const {
    long sum = 0;
    for (const PixelBox& b : boxes_) sum += b.area();
    return sum;
}

bool sameDraw(const DrawCommand& a, const DrawList& aList, const DrawCommand& b, const DrawList& bList) {
    if (a.path != b.path || !(boxOf(a) == boxOf(b))) return false;
    if (a.path == DrawCommand::Path::Clear) return a.clearPixel == b.clearPixel;
    if (a.generation != b.generation || a.tintKey != b.tintKey || a.op != b.op || a.mask != b.mask ||
        a.opacity != b.opacity || !(a.blend == b.blend) || !sameSpan(a.span, b.span))
        return false;
    for (int i = 0; i < 4; ++i)
        if (a.corners[i][0] != b.corners[i][0] || a.corners[i][1] != b.corners[i][1]) return false;
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            if (a.transform.matrix[r][k] != b.transform.matrix[r][k]) return false;
    if ((a.triangle < 0) != (b.triangle < 0)) return false;
    return a.triangle < 0 || aList.triangles[static_cast<std::size_t>(a.triangle)] ==
                                 bList.triangles[static_cast<std::size_t>(b.triangle)];
}

bool startsWithFullClear(const DrawList& list, int width, int height) {
    if (list.commands.empty()) return false;
    const DrawCommand& c = list.commands.front();
    return c.path == DrawCommand::Path::Clear && boxOf(c) == PixelBox{0, 0, width, height};
}

DamageTracker::DamageTracker() = default;
DamageTracker::~DamageTracker() = default;

std::optional<DamageRegion> DamageTracker::compare(const DrawList& list, int width, int height,
                                                   std::uint64_t targetGeneration) const {
    if (!kept_ || width != width_ || height != height_ || targetGeneration != generation_ ||
        !startsWithFullClear(list, width, height))
        return std::nullopt;
    const std::vector<DrawCommand>& was = kept_->commands;
    const std::vector<DrawCommand>& now = list.commands;
    const long whole = static_cast<long>(width) * height;
    DamageRegion region;
    for (std::size_t i = 0; i < std::max(was.size(), now.size()); ++i) {
        const bool both = i < was.size() && i < now.size();
        if (both && sameDraw(was[i], *kept_, now[i], list)) continue;
        if (i < was.size()) region.add(boxOf(was[i]));
        if (i < now.size()) region.add(boxOf(now[i]));
        if (region.area() >= whole) return std::nullopt;  // all of it: a plain full draw
    }
    return region;
}

void DamageTracker::remember(DrawList& list, int width, int height, std::uint64_t targetGeneration) {
    if (!startsWithFullClear(list, width, height)) {
        forget();
        return;
    }
    if (!kept_) kept_ = std::make_unique<DrawList>();
    // The kept draws are only compared, never run: the pictures they point
    // at may go with the list's sources.
    std::swap(kept_->commands, list.commands);
    std::swap(kept_->triangles, list.triangles);
    width_ = width;
    height_ = height;
    generation_ = targetGeneration;
}

void DamageTracker::forget() {
    kept_.reset();
}

}  // namespace engine

/*
 * Works out which parts of a target need redrawing by matching a new list of recorded draws
 * against the one kept from the frame before. Each draw gets a hash, which rules out most unequal
 * pairs before the field by field comparison. Draws left without a partner add their boxes to a
 * region of disjoint boxes, and compare gives up with nullopt once that region is as large as the
 * target. The hashes made by compare are handed on by remember, so compare has to run first for
 * each frame.
 */
#include "engine/render/Damage.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

// Boxes are half open, so those that share just an edge do not meet: {0,0,4,4} and {4,0,8,4} stay
// apart.
bool meet(const PixelBox& a, const PixelBox& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

PixelBox boxOf(const DrawCommand& c) {
    return {c.x0, c.y0, c.x1, c.y1};
}

bool sameSpan(const SpanDraw& a, const SpanDraw& b) {
    return a.width == b.width && a.height == b.height && a.stride == b.stride && a.xx == b.xx &&
           a.xy == b.xy && a.yx == b.yx && a.yy == b.yy && a.x0 == b.x0 && a.y0 == b.y0 && a.op == b.op &&
           a.texelTint == b.texelTint && a.opacity == b.opacity;
}

// Mixes v into h (splitmix64's finaliser).
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ull;
    return h ^ (h >> 27);
}

// Equal for draws sameDraw finds the same, and rarely equal otherwise.
std::uint64_t drawHash(const DrawCommand& c, const DrawList& list) {
    std::uint64_t h = mix(static_cast<std::uint64_t>(c.path), c.clearPixel);
    for (int v : {c.x0, c.y0, c.x1, c.y1}) h = mix(h, static_cast<std::uint32_t>(v));
    if (c.path == DrawCommand::Path::Clear) return h;
    h = mix(h, c.generation);
    h = mix(h, c.tintKey);
    h = mix(h, (static_cast<std::uint64_t>(c.op) << 24) | (static_cast<std::uint64_t>(c.mask) << 16) |
                   (static_cast<std::uint64_t>(c.opacity) << 8) | (static_cast<std::uint64_t>(c.blend.src) << 4) |
                   static_cast<std::uint64_t>(c.blend.dst));
    const SpanDraw& s = c.span;
    for (std::int64_t v : {std::int64_t{s.xx}, std::int64_t{s.xy}, std::int64_t{s.yx}, std::int64_t{s.yy}, s.x0,
                           s.y0, std::int64_t{s.texelTint}, std::int64_t{s.opacity}, std::int64_t{s.width},
                           std::int64_t{s.height}, static_cast<std::int64_t>(s.op)})
        h = mix(h, static_cast<std::uint64_t>(v));
    for (const auto& row : c.transform.matrix)
        for (std::int32_t v : row) h = mix(h, static_cast<std::uint32_t>(v));
    for (const auto& corner : c.corners) h = mix(mix(h, std::bit_cast<std::uint64_t>(corner[0])), std::bit_cast<std::uint64_t>(corner[1]));
    // The triangle's contents are hashed, not its index, which depends on what else its list
    // holds. The box is enough here, since sameDraw compares the whole clip.
    if (c.triangle >= 0) {
        const TriangleClip& t = list.triangles[static_cast<std::size_t>(c.triangle)];
        for (int v : {t.x0, t.y0, t.x1, t.y1}) h = mix(h, static_cast<std::uint32_t>(v) + 1);
    }
    return h;
}

}  // namespace

void DamageRegion::add(PixelBox box) {
    if (box.empty()) return;
    // Whatever it meets becomes part of it, until it meets nothing.
    for (auto it = boxes_.begin(); it != boxes_.end();) {
        if (meet(*it, box)) {
            box = united(box, *it);
            boxes_.erase(it);
            // The grown box may now meet one already passed over, so the scan restarts. With
            // {0,0,2,2} and {1,4,6,6} held, adding {4,0,5,5} misses the first, joins the second as
            // {1,0,6,6}, and that meets the first.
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
            // Pixels the union covers that neither box does: {0,0,2,2} and {4,0,6,2} give 12 - 4 -
            // 4 = 4.
            const long growth = united(boxes_[a], boxes_[b]).area() - boxes_[a].area() - boxes_[b].area();
            if (growth < bestGrowth) bestGrowth = growth, bestA = a, bestB = b;
        }
    const PixelBox merged = united(boxes_[bestA], boxes_[bestB]);
    // bestB is the larger index, so erasing it first leaves bestA pointing at the right box.
    boxes_.erase(boxes_.begin() + static_cast<std::ptrdiff_t>(bestB));
    boxes_.erase(boxes_.begin() + static_cast<std::ptrdiff_t>(bestA));
    // The union may overlap other boxes, so it goes through add again. With two boxes gone the
    // list is back within the limit, and this call merges no further pair.
    add(merged);
}

long DamageRegion::area() const {
    long sum = 0;
    for (const PixelBox& b : boxes_) sum += b.area();
    // A plain sum counts no pixel twice because the boxes are disjoint.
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
    // Indices may differ between the lists, so what must agree is whether there is a clip, then
    // its contents, each looked up in its own list.
    if ((a.triangle < 0) != (b.triangle < 0)) return false;
    return a.triangle < 0 || aList.triangles[static_cast<std::size_t>(a.triangle)] ==
                                 bList.triangles[static_cast<std::size_t>(b.triangle)];
}

bool startsWithFullClear(const DrawList& list, int width, int height) {
    if (list.commands.empty()) return false;
    const DrawCommand& c = list.commands.front();
    return c.path == DrawCommand::Path::Clear && boxOf(c) == PixelBox{0, 0, width, height};
}

// Defined here, where DrawList is a complete type, as the unique_ptr to it needs for deletion.
DamageTracker::DamageTracker() = default;
DamageTracker::~DamageTracker() = default;

std::optional<DamageRegion> DamageTracker::compare(const DrawList& list, int width, int height,
                                                   std::uint64_t targetGeneration) {
    // Hashed before the early return: remember keeps these hashes even for a frame that could not
    // be compared, and the next compare indexes them alongside the kept draws.
    hashes_.resize(list.commands.size());
    for (std::size_t i = 0; i < list.commands.size(); ++i) hashes_[i] = drawHash(list.commands[i], list);
    if (!kept_ || width != width_ || height != height_ || targetGeneration != generation_ ||
        !startsWithFullClear(list, width, height))
        return std::nullopt;
    const std::vector<DrawCommand>& was = kept_->commands;
    const std::vector<DrawCommand>& now = list.commands;
    auto same = [&](std::size_t i, std::size_t j) {
        // The hash only rejects; equal hashes still need sameDraw, so a collision cannot leave a
        // changed draw undrawn.
        return keptHashes_[i] == hashes_[j] && sameDraw(was[i], *kept_, now[j], list);
    };
    // The two lists' draws are paired in order: where they part, the nearest
    // place they meet again (a draw put in, taken out or changed in place)
    // is looked for a few draws ahead. A pixel outside every damaged box
    // then sees only paired, identical draws, in the same order as before.
    const long whole = static_cast<long>(width) * height;
    DamageRegion region;
    auto damage = [&](const std::vector<DrawCommand>& from, std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) region.add(boxOf(from[k]));
        // False once the boxes cover as much as the target, when drawing by box would save
        // nothing.
        return region.area() < whole;
    };
    constexpr std::size_t kLookAhead = 24;
    std::size_t i = 0, j = 0;
    while (i < was.size() && j < now.size()) {
        if (same(i, j)) {
            ++i, ++j;
            continue;
        }
        std::size_t skipWas = 1, skipNow = 1;  // changed in place when they do not meet again
        bool met = false;
        // d is the number of draws skipped in both lists together, so the smallest gap wins. From
        // A B C to A X B C, d = 1 with a = 0 matches B and damages X alone; from A B C to A X C, d
        // = 2 with a = 1 matches C and damages B and X.
        for (std::size_t d = 1; d <= kLookAhead && !met; ++d)
            for (std::size_t a = 0; a <= d && !met; ++a) {
                const std::size_t b = d - a;
                if (i + a < was.size() && j + b < now.size() && same(i + a, j + b)) {
                    skipWas = a, skipNow = b;
                    met = true;
                }
            }
        if (!damage(was, i, i + skipWas) || !damage(now, j, j + skipNow)) return std::nullopt;
        i += skipWas;
        j += skipNow;
    }
    // Draws left at the end of either list have no partner. If there were no differences at all
    // the region is empty, which means nothing to redraw, unlike nullopt.
    if (!damage(was, i, was.size()) || !damage(now, j, now.size())) return std::nullopt;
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
    // Hashes move with their draws, so that keptHashes_[i] still belongs to kept_->commands[i].
    std::swap(keptHashes_, hashes_);
    width_ = width;
    height_ = height;
    generation_ = targetGeneration;
}

void DamageTracker::forget() {
    // A null kept_ is enough to make compare refuse; the old hashes and size are not read until
    // remember replaces them.
    kept_.reset();
}

}  // namespace engine

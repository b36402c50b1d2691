#pragma once
// Redrawing only what changed: a canvas whose target still holds the frame it
// drew last compares the new frame's draws with that frame's, position by
// position. Where the two lists differ, both draws' boxes are damaged; outside
// every damaged box each pixel sees the same draws in the same order as before,
// so it keeps its value and is not drawn again. Internal to the renderer.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

struct DrawCommand;
struct DrawList;

// A box of target pixels, [x0, x1) x [y0, y1).
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long area() const { return empty() ? 0 : static_cast<long>(x1 - x0) * (y1 - y0); }
    bool operator==(const PixelBox&) const = default;
};

// The box that holds both (either may be empty).
inline PixelBox united(const PixelBox& a, const PixelBox& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {a.x0 < b.x0 ? a.x0 : b.x0, a.y0 < b.y0 ? a.y0 : b.y0, a.x1 > b.x1 ? a.x1 : b.x1,
            a.y1 > b.y1 ? a.y1 : b.y1};
}

// A few boxes that never overlap: a box added is merged with those it meets,
// and past kMostBoxes the two whose union grows least are merged.
class DamageRegion {
public:
    static constexpr int kMostBoxes = 12;

    void add(PixelBox box);
    void clear() { boxes_.clear(); }
    const std::vector<PixelBox>& boxes() const { return boxes_; }
    long area() const;

private:
    std::vector<PixelBox> boxes_;
};

// Whether two recorded draws change the target's pixels the same way: every
// input of the draw (the picture and its content's generation, the map, the
// box and triangle, tint, opacity, blend, path), not the pointers it reads through.
bool sameDraw(const DrawCommand& a, const DrawList& aList, const DrawCommand& b, const DrawList& bList);

// What a canvas keeps of the frame it drew last. Its draws and a new list's
// are paired in order, a draw put in or taken out moving nothing after it.
class DamageTracker {
public:
    DamageTracker();
    ~DamageTracker();
    // The boxes to redraw for list over the frame drawn last, or nothing when
    // the whole target must be drawn: no frame kept, another size, a target
    // written by anyone else since (its generation moved), or a list that
    // does not start by clearing the whole target (its pixels would then
    // depend on what was there before the frame).
    std::optional<DamageRegion> compare(const DrawList& list, int width, int height,
                                        std::uint64_t targetGeneration);
    // Keeps list's draws (taken out of it) as the frame the target now holds,
    // when it is a whole frame; forgets the kept one otherwise. The list must
    // be the one compared last.
    void remember(DrawList& list, int width, int height, std::uint64_t targetGeneration);
    void forget();

private:
    std::unique_ptr<DrawList> kept_;
    // A hash of each draw, kept's and the list's last compared.
    std::vector<std::uint64_t> keptHashes_, hashes_;
    int width_ = 0, height_ = 0;
    std::uint64_t generation_ = 0;
};

// True when list starts with a clear of the whole width x height target.
bool startsWithFullClear(const DrawList& list, int width, int height);

}  // namespace engine

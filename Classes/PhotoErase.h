#pragma once
// PhotoErase, as the spa and the makeup studio paint with it: a snapshot of
// hidden copies of face parts is drawn into the window-sized render texture
// `photo`, and each drag segment erases it along the finger with "brush.png"
// stamps drawn with the erase blend, uncovering what lies below. The scenes
// decide what goes into the snapshot and what follows the stamps.
#include <functional>
#include <vector>

#include "engine/core/Geometry.h"

namespace engine {
class Node;
class RenderTexture;
}  // namespace engine

namespace makeover {

// The stamp points of one drag segment: from `cur` back towards `prev`, one a
// unit of length (floor(d) + 1 points, the first on cur, the last within a
// unit of prev). A segment longer than the window's diagonal (only a point
// outside the window gives one) gets that many points, evenly spaced from cur
// to prev, so a wild drag stays bounded while no stroke inside the window is
// ever cut short.
std::vector<engine::Vec2> strokePoints(engine::Vec2 cur, engine::Vec2 prev);

// Shows `copies`, draws them into `photo` in this order (a begin that keeps
// what the photo holds), hides them again and ends.
void snapshotInto(engine::RenderTexture* photo, const std::vector<engine::Node*>& copies);

struct EraseStroke {
    engine::Vec2 stampOffset;  // from the stroke point to the stamp
    engine::Vec2 stampScale;   // the stamps' scale (x, y)
    // Runs for every stamp before it is drawn: the scene moves its followers.
    std::function<void(engine::Vec2 point, engine::Vec2 stamp)> eachStamp;
    // Runs after the last stamp, before the end (the spa draws its overlay here).
    std::function<void(engine::RenderTexture* photo)> beforeEnd;
};

// One segment's stroke between one begin (keeping the content) and one end:
// a new erase-blend "brush.png" stamp per point at point + stampOffset. The
// drawing is done when this returns. Returns the last stamp's position (the
// first point + offset for a single point); `points` is never empty in use,
// an empty list draws nothing and returns the offset.
engine::Vec2 eraseStroke(engine::RenderTexture* photo, const std::vector<engine::Vec2>& points,
                         const EraseStroke& stroke);

}  // namespace makeover

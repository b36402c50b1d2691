#pragma once
// Draws textures into a target texture, whole or as textured triangles:
// affine transform, bilinear filtering, tint, opacity and GL's blend pairs.
// Draws are recorded, then executed together by the worker pool in row bands
// (flush, or any read of the target: its pixels, a save, a draw of it
// elsewhere). Canvas space has its origin at the bottom left, y up, one unit
// a pixel of the target.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/Damage.h"

struct pixman_transform;

namespace engine {

class Texture;
struct DrawList;
struct DrawCommand;
struct SpanDraw;
struct TriangleClip;
class DamageTracker;

// A corner of a textured triangle.
struct TexturedVertex {
    float x = 0, y = 0;  // canvas space
    float u = 0, v = 0;  // the texture's rectangle (0, 0, w, h), y up, in texels
};

class Canvas {
public:
    explicit Canvas(Texture* target);
    ~Canvas();  // executes what is still recorded
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    Texture* target() const { return target_.get(); }

    void clear(Color4F color);
    // textureToCanvas maps the texture's rectangle (0, 0, w, h), y up, into canvas space.
    void drawTexture(const Texture& texture, const AffineTransform& textureToCanvas, Color3B tint,
                     std::uint8_t opacity, BlendFunc blend, bool flipX = false, bool flipY = false);
    // Each three indices are a triangle; inside it, the texture is drawn under the affine map that
    // takes the three (u, v) onto the three (x, y), exactly as drawTexture draws it (bilinear, tint,
    // opacity, blend), clipped to the triangle. Triangles that share an edge cover each pixel once.
    // Degenerate triangles draw nothing, and so do those with an index past vertexCount; a call
    // counts as one draw.
    void drawTriangles(const Texture& texture, const TexturedVertex* vertices, int vertexCount,
                       const std::uint16_t* indices, int indexCount, Color3B tint, std::uint8_t opacity,
                       BlendFunc blend);
    // Executes every recorded draw into the target.
    void flush();
    // Room for this many more draws' records: a stroke of hundreds of stamps
    // records them without growing the list as it goes.
    void reserve(int draws);
    // Off by default. On, the target is taken to hold the frame this canvas
    // drew last: a frame that starts by clearing the whole target redraws
    // only the boxes where its draws differ from that frame's, with the
    // pixels a full draw gives. Anything else (the target written elsewhere
    // since, a frame flushed in parts) is drawn whole.
    void setDamageLimited(bool on);
    bool damageLimited() const { return damage_ != nullptr; }
    // The boxes the last flush that drew anything changed: the whole target
    // for a full draw, none when the frame was the same as the one before.
    const std::vector<PixelBox>& lastDamage() const { return lastDamage_; }
    int drawCount() const { return draws_; }
    // What is recorded and not yet executed (null when nothing ever was), for
    // tools that look at a frame's draws.
    const DrawList* recorded() const { return list_.get(); }

private:
    struct Affine;
    struct Pass;
    // False when the draw changes nothing whatever its geometry.
    bool beginPass(Pass& pass, const Texture& texture, Color3B tint, std::uint8_t opacity, BlendFunc blend);
    // Records the picture under m (texture pixels to target pixels, both rows
    // down), over the pixels of clip alone when there is one.
    void recordPiece(Pass& pass, const Affine& m, const TriangleClip* clip);
    // A picture drawn again unturned with the look of the last record (a
    // stroke's stamps): a copy of that record, moved, the same as recordPiece
    // makes. False when recordPiece must take it.
    bool recordedAgain(const Texture& texture, const Affine& m, Color3B tint, std::uint8_t opacity, BlendFunc blend);
    // The piece's footprint corners and target box into c (det: m's
    // determinant); false when it draws nothing whatever the box.
    bool placePiece(const Texture& texture, const Affine& m, DrawCommand& c, double& det) const;
    // The target-to-picture matrix of m in pixman's 16.16; false out of its range.
    static bool inverseFixed(const Affine& m, double det, pixman_transform& t);
    // The span draw reads the list's picture source: its texels (small ones
    // grouped in fours), or kept samples for a move when span.
    static void readSource(DrawList& l, int source, SpanDraw& s, bool span);
    DrawList& list();
    void willWrite();

    RefPtr<Texture> target_;
    std::unique_ptr<DrawList> list_;
    std::unique_ptr<DamageTracker> damage_;
    std::vector<PixelBox> lastDamage_;
    int draws_ = 0;
};

// On by default. For tests and benchmarks: off, an unturned draw's matrix is
// worked out as a turned one's is and no record is copied from the last (the
// same records, more slowly).
void setUnturnedFastPath(bool on);

}  // namespace engine

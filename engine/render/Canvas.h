#pragma once
// Draws textures into a target texture with pixman: affine transform,
// bilinear filtering, tint, opacity and blend. Canvas space has its origin at
// the bottom left, y up, one unit a pixel of the target.
#include <cstdint>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/render/BlendFunc.h"

namespace engine {

class Texture;

class Canvas {
public:
    explicit Canvas(Texture* target);
    Texture* target() const { return target_; }

    void clear(Color4F color);
    // textureToCanvas maps the texture's rectangle (0, 0, w, h), y up, into canvas space.
    void drawTexture(const Texture& texture, const AffineTransform& textureToCanvas, Color3B tint,
                     std::uint8_t opacity, BlendFunc blend, bool flipX = false, bool flipY = false);
    int drawCount() const { return draws_; }

private:
    Texture* target_;
    int draws_ = 0;
};

}  // namespace engine

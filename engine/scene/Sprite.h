#pragma once
// A node that shows a picture file (or a texture). Its content size is the
// picture's size; a missing or unreadable picture gives an empty sprite
// (content size 0 x 0) and one log line naming the file.
#include <string>

#include "engine/core/Ref.h"
#include "engine/render/BlendFunc.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture;

class Sprite : public Node {
public:
    static Sprite* create();                          // no texture
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(Texture* texture);

    // Swaps the picture; the content size follows the new picture.
    void setTexture(const std::string& file);
    void setTexture(Texture* texture);
    Texture* texture() const { return texture_.get(); }
    const std::string& file() const { return file_; }

    void setFlipX(bool f) { flipX_ = f; }
    void setFlipY(bool f) { flipY_ = f; }
    bool flipX() const { return flipX_; }
    bool flipY() const { return flipY_; }
    void setBlend(BlendFunc b) { blend_ = b; }
    BlendFunc blend() const { return blend_; }

    void draw(Canvas& canvas, const AffineTransform& nodeToCanvas) const override;
    bool drawsNothing() const override;
    std::optional<Rect> drawnBox() const override;
    void describe(nlohmann::json& out) const override;

protected:
    Sprite() = default;

private:
    RefPtr<Texture> texture_;
    std::string file_;
    bool flipX_ = false;
    bool flipY_ = false;
    BlendFunc blend_ = BlendFunc::premultiplied();
};

}  // namespace engine

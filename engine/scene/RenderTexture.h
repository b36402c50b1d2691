#pragma once
// An off-screen RGBA target that nodes are drawn into, shown in the scene as
// a picture of its own size (centre anchor). Draws are recorded as the node
// stands at the call and executed together before the picture is read,
// drawn or saved (or at flush()). saveToFile queues a PNG save that runs in a
// later frame's render; the target stays alive until its callback has returned.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/render/BlendFunc.h"
#include "engine/scene/Node.h"

namespace engine {

class Sprite;
class Texture;

class RenderTexture : public Node {
public:
    using SaveCallback = std::function<void(RenderTexture* target, const std::string& path, bool written)>;

    // Whole-number size, RGBA 8888, fully transparent. Null for a size that is not positive.
    static RenderTexture* create(int width, int height);

    void begin();                                   // keeps the content
    void beginWithClear(float r, float g, float b, float a);
    void clear(float r, float g, float b, float a);
    // Draws node's visible subtree with node's own node-to-parent transform,
    // as it stands at the call. A hidden node draws nothing.
    void draw(Node* node);
    // As draw(sprite) for a sprite without children (a stroke's stamps): the
    // same records without the walk's checks, which only save work.
    void drawStamp(Sprite* sprite);
    void end();
    void flush();
    // Room for this many more pictures drawn before the next flush (a stroke's stamps).
    void reserveDraws(int pictures);

    // Writes writable directory + fileName (PNG) in a later frame's render.
    void saveToFile(const std::string& fileName, SaveCallback callback);

    Texture* texture() const { return texture_.get(); }
    int clears() const { return clears_; }
    int draws() const { return draws_; }
    long opaquePixels() const;   // pixels whose alpha is above 0
    void setBlend(BlendFunc b) { blend_ = b; }

    void draw(Canvas& canvas, const AffineTransform& nodeToCanvas) const override;
    void describe(nlohmann::json& out) const override;

protected:
    RenderTexture();
    ~RenderTexture() override;

private:
    RefPtr<Texture> texture_;
    std::unique_ptr<Canvas> canvas_;
    int clears_ = 0;
    int draws_ = 0;
    bool drawing_ = false;
    BlendFunc blend_ = BlendFunc::premultiplied();
};

}  // namespace engine

#include "engine/scene/RenderTexture.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/render/Canvas.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"

namespace engine {

RenderTexture* RenderTexture::create(int width, int height) {
    Texture* texture = Texture::create(width, height);
    if (!texture) {
        log("render texture: size %d x %d is not usable", width, height);
        return nullptr;
    }
    RenderTexture* rt = made(new (std::nothrow) RenderTexture());
    if (!rt) return nullptr;
    texture->commitPixels();
    rt->texture_ = texture;
    rt->canvas_ = std::make_unique<Canvas>(texture);
    rt->setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    rt->setAnchor(Vec2(0.5f, 0.5f));
    return rt;
}

RenderTexture::RenderTexture() = default;
RenderTexture::~RenderTexture() = default;

void RenderTexture::begin() {
    drawing_ = true;
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    clear(r, g, b, a);
}

void RenderTexture::clear(float r, float g, float b, float a) {
    canvas_->clear(Color4F{r, g, b, a});
    ++clears_;
}

void RenderTexture::draw(Node* node) {
    // Recorded with the pictures and transforms of now, so the picture holds
    // the node as it is now, even if it is hidden, moved or dropped right after.
    if (!node || !node->visible()) return;
    // The identity parent transform makes the node's own position count from the target's origin,
    // wherever its parent stands in the scene.
    node->visit(*canvas_, AffineTransform::identity());
    ++draws_;
}

void RenderTexture::drawStamp(Sprite* sprite) {
    if (!sprite || !sprite->children().empty()) return draw(sprite);
    if (!sprite->visible()) return;
    // The walk would draw it under identity x nodeToParent, which differs at
    // most in a zero's sign (recorded the same), and leave it out only where
    // the canvas records nothing of it.
    sprite->draw(*canvas_, sprite->nodeToParent());
    ++draws_;
}

void RenderTexture::flush() {
    canvas_->flush();
}

void RenderTexture::reserveDraws(int pictures) {
    canvas_->reserve(pictures);
}

void RenderTexture::end() {
    drawing_ = false;
}

void RenderTexture::saveToFile(const std::string& fileName, SaveCallback callback) {
    // The task holds a reference, so an autoreleased target owned by nothing
    // lives until its callback has returned.
    RefPtr<RenderTexture> self(this);
    Director::instance().queueRenderTask([self, fileName, callback = std::move(callback)] {
        const std::string path = Files::instance().writableDir() + fileName;
        const Status written = fileName.empty() ? fail("no file name") : savePng(path, *self->texture_);
        if (!written) log("render texture: cannot save %s: %s", path.c_str(), written.error().c_str());
        if (callback) callback(self.get(), path, written.ok());
    });
}

long RenderTexture::opaquePixels() const {
    return texture_ ? texture_->opaquePixels() : 0;
}

void RenderTexture::draw(Canvas& canvas, const AffineTransform& nodeToCanvas) const {
    // Skips drawing the target into itself, which would read the texture while it is being
    // written.
    if (!texture_ || canvas.target() == texture_.get()) return;
    canvas.drawTexture(*texture_, nodeToCanvas, color(), opacity(), blend_);
}

void RenderTexture::describe(nlohmann::json& out) const {
    Node::describe(out);
    out["clears"] = clears_;
    out["draws"] = draws_;
    out["opaque"] = opaquePixels();
}

}  // namespace engine

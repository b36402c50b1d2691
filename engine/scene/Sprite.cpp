#include "engine/scene/Sprite.h"

#include <nlohmann/json.hpp>

#include "engine/render/Canvas.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {
}  // namespace

Sprite* Sprite::create() {
    Sprite* sprite = made(new (std::nothrow) Sprite());
    if (sprite) sprite->setAnchor({0.5f, 0.5f});
    return sprite;
}

Sprite* Sprite::create(const std::string& file) {
    Sprite* sprite = create();
    sprite->setTexture(file);
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    Sprite* sprite = create();
    sprite->setTexture(texture);
    return sprite;
}

void Sprite::setTexture(const std::string& file) {
    // The cache logs a missing or unreadable picture; the sprite is then empty
    // but keeps the name, so a dump shows what was asked for.
    Texture* texture = file.empty() ? nullptr : TextureCache::instance().get(file);
    texture_ = texture;
    file_ = file;
    setContentSize(texture ? Size(static_cast<float>(texture->width()), static_cast<float>(texture->height()))
                           : Size());
}

void Sprite::setTexture(Texture* texture) {
    texture_ = texture;
    // Null clears the name as well as the size, so describe then leaves out the texture entry.
    file_ = texture ? texture->file() : std::string();
    setContentSize(texture ? Size(static_cast<float>(texture->width()), static_cast<float>(texture->height()))
                           : Size());
}

bool Sprite::drawsNothing() const {
    const Size size = contentSize();
    return !texture_ || opacity() == 0 || !(size.width > 0) || !(size.height > 0);
}

std::optional<Rect> Sprite::drawnBox() const {
    if (!texture_ || texture_->width() <= 0 || texture_->height() <= 0) return std::nullopt;
    const Size size = contentSize();
    // The picture fills the content rectangle; the filter reaches half a texel beyond it.
    const float halfX = size.width / static_cast<float>(texture_->width()) / 2;
    const float halfY = size.height / static_cast<float>(texture_->height()) / 2;
    return Rect(-halfX, -halfY, size.width + 2 * halfX, size.height + 2 * halfY);
}

void Sprite::draw(Canvas& canvas, const AffineTransform& nodeToCanvas) const {
    if (drawsNothing()) return;
    const Size size = contentSize();
    // The picture fills the content rectangle. At the picture's own size (a
    // stroke's stamps, most sprites) the fit only multiplies by 1 and adds
    // zeros, which can change no more than the sign of a zero entry or an
    // infinite one into NaN: the canvas records such maps the same (and
    // drops any that is not finite), so the map goes as it is.
    const float sx = size.width / static_cast<float>(texture_->width());
    const float sy = size.height / static_cast<float>(texture_->height());
    if (sx == 1 && sy == 1)
        canvas.drawTexture(*texture_, nodeToCanvas, color(), opacity(), blend_, flipX_, flipY_);
    else
        canvas.drawTexture(*texture_, nodeToCanvas * AffineTransform::scaling(sx, sy), color(), opacity(), blend_,
                           flipX_, flipY_);
}

void Sprite::describe(nlohmann::json& out) const {
    Node::describe(out);
    if (!file_.empty()) out["texture"] = file_;
    out["blend"] = {glName(blend_.src), glName(blend_.dst)};
    out["flip"] = {flipX_, flipY_};
}

}  // namespace engine

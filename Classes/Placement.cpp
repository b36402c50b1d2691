/*
 * Turns design-space numbers into window positions with the factors POSX and POSY, and builds
 * named sprites from them.
 */
#include "Placement.h"

#include "GameGlobals.h"
#include "engine/core/Format.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"

namespace makeover {

engine::Size windowSize() {
    return engine::Director::instance().windowSize();
}

engine::Vec2 scaleXY() {
    return {POSX, POSY};
}

engine::Vec2 scaled(float x, float y) {
    return {x * POSX, y * POSY};
}

std::string indexedName(const std::string& member, int index) {
    return engine::format("%s[%d]", member.c_str(), index);
}

// `pos` and `scale` are used as given, so callers holding design numbers pass them through
// scaled() and scaleXY() first, as placeSidePanel does.
engine::Sprite* placeSprite(engine::Node* parent, const std::string& picture, const std::string& name,
                            engine::Vec2 pos, engine::Vec2 scale, int z) {
    engine::Sprite* sprite = engine::Sprite::create(picture);
    sprite->setName(name);
    sprite->setPosition(pos);
    sprite->setScale(scale.x, scale.y);
    if (parent) parent->addChild(sprite, z);
    return sprite;
}

}  // namespace makeover

#pragma once
// How the scenes place their pictures: the design-space factors as points,
// member names with indices, and one call for a sprite with its picture,
// member name, position, scale and z.
#include <string>

#include "engine/core/Geometry.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

namespace makeover {

// The frame the game runs in, in pixels.
engine::Size windowSize();
// (POSX, POSY): the scale most pictures get.
engine::Vec2 scaleXY();
// A design point in the 768 x 1024 portrait space, multiplied by (POSX, POSY).
engine::Vec2 scaled(float x, float y);
// "FrontHair[12]", "itemPages[3][2]": how a node kept in an array member is named.
std::string indexedName(const std::string& member, int index);

// A sprite of `picture` named `name`, at `pos` with `scale`, added to `parent`
// at `z` (a null parent leaves it unattached and autoreleased).
engine::Sprite* placeSprite(engine::Node* parent, const std::string& picture, const std::string& name,
                            engine::Vec2 pos, engine::Vec2 scale, int z);

}  // namespace makeover

#pragma once
// The item apply sequence every activity plays when a thumbnail is chosen:
// the thumbnail bounces, a star trail flies to the part, and when the scene's
// SetObject runs, the sparkle sound and a burst at the part. The scenes give
// the z orders and points; the effect nodes stay until the scene is replaced.
#include "engine/core/Geometry.h"

namespace engine {
class Node;
class ParticleSystem;
}  // namespace engine

namespace makeover {

// Scale to 0.8 x (POSX, POSY) in 0.2 s, then back to (POSX, POSY) in 0.2 s.
void tapBounce(engine::Node* node);

// A "star_tails.plist" system (unscaled) added to `parent` at `z`, placed at
// `from` and moved to `to` in 0.5 s. Named "starTrail".
engine::ParticleSystem* starTrail(engine::Node* parent, int z, engine::Vec2 from, engine::Vec2 to);

// A "bl.plist" system at `at`, scaled by designScale, added to `parent` at `z`.
// Named "sparkleBurst".
engine::ParticleSystem* sparkleBurst(engine::Node* parent, int z, engine::Vec2 at);

// "object_tap_sparkle.mp3", once.
void playSparkleSound();

}  // namespace makeover

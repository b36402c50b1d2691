/*
 * Each call starts its effect and returns at once, the actions running on over later frames, so a
 * caller that wants the burst after the trail must defer it by the trail's half second.
 */
#include "ItemApply.h"

#include "GameGlobals.h"
#include "SceneFrame.h"
#include "engine/actions/Interval.h"
#include "engine/scene/ParticleSystem.h"

namespace makeover {

void tapBounce(engine::Node* node) {
    if (!node) return;
    // Ends at the absolute scale (POSX, POSY), whatever scale the node had before, so use it on
    // nodes that rest there.
    node->runAction(engine::Sequence::create({
        engine::ScaleTo::create(0.2f, 0.8f * POSX, 0.8f * POSY),
        engine::ScaleTo::create(0.2f, POSX, POSY),
    }));
}

engine::ParticleSystem* starTrail(engine::Node* parent, int z, engine::Vec2 from, engine::Vec2 to) {
    engine::ParticleSystem* star = engine::ParticleSystem::create("star_tails.plist");
    star->setName("starTrail");
    star->setPosition(from);
    if (parent) parent->addChild(star, z);
    star->runAction(engine::MoveTo::create(0.5f, to));
    return star;
}

engine::ParticleSystem* sparkleBurst(engine::Node* parent, int z, engine::Vec2 at) {
    engine::ParticleSystem* burst = engine::ParticleSystem::create("bl.plist");
    burst->setName("sparkleBurst");
    burst->setPosition(at);
    burst->setScale(designScale);
    if (parent) parent->addChild(burst, z);
    return burst;
}

void playSparkleSound() {
    playEffectOnce("object_tap_sparkle.mp3");
}

}  // namespace makeover

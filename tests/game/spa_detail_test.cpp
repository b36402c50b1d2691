// The spa's detail treatments, dragged in process: tweezers, pimple tool,
// cucumber slices, steamer and eye pads, and the blink they decide.
#include <gtest/gtest.h>

#include <vector>

#include "SpaTables.h"
#include "engine/scene/Sprite.h"
#include "spa_stage.h"

namespace {

using gametest::spa::SpaStage;

void pickUp(SpaStage& s, float x, float y) {
    s.down(x, y);
    s.frames(1);
}

bool eyesHeldClosed(const Spa* spa) {
    return spa->eyeCloseSprite->visible() && !spa->eyeLashSprite->visible() &&
           spa->eyeCloseSprite->runningActionCount() == 0;
}

TEST(SpaTweezers, PluckEveryStrayHairThenFinishOnce) {
    SpaStage s;
    Spa* spa = s.spa;
    s.toPage(5);
    pickUp(s, 428.47f, 147.67f);
    ASSERT_EQ(spa->selectedTool, Spa::kTweezers);
    for (int k = 1; k <= 10; ++k) {
        SCOPED_TRACE(k);
        const engine::Vec2 hair = spa->strayHairs[k]->position();
        // The eraser, a 15-wide box, stands 160 left of the finger and 30 (plain) above it.
        s.step(hair.x + 160, hair.y - 30);
        EXPECT_EQ(spa->strayHairs[k]->tag(), 1);
        EXPECT_EQ(spa->strayHairs[k]->localZ(), 10);
        EXPECT_EQ(spa->strayHairCopies[k]->opacity(), 0);
        EXPECT_EQ(s.plays("plucker.mp3"), k);
        if (k == 1) {  // the pinch: the first frame, then back on the tweezers' own picture
            EXPECT_EQ(spa->tweezersSprite->file(), "Spa_Twizzer_use1.png");
            s.wait(0.5);
            EXPECT_EQ(spa->tweezersSprite->file(), "Spa_Twizzer_use2.png");
        }
        EXPECT_EQ(spa->pluckedCount, k % 10);
    }
    EXPECT_EQ(spa->pluckedCount, 0);
    EXPECT_EQ(s.finishes(), 1);
    EXPECT_EQ(s.plays("object_tap_sparkle.mp3"), 1);
    s.wait(1.1);
    for (int k = 1; k <= 10; ++k) {
        EXPECT_EQ(spa->strayHairs[k]->position().y, -200) << k;  // fallen out, still shown
        EXPECT_TRUE(spa->strayHairs[k]->visible());
    }
    // Plucked hairs are skipped: no second finish, no more sounds.
    const engine::Vec2 hair = spa->strayHairCopies[1]->position();
    s.step(hair.x + 160, hair.y - 30);
    EXPECT_EQ(s.plays("plucker.mp3"), 10);
    EXPECT_EQ(s.finishes(), 1);
}

TEST(SpaTweezers, TwoHairsInTheBoxComeOutInOneStep) {
    SpaStage s;
    Spa* spa = s.spa;
    s.toPage(5);
    const engine::Vec2 three = spa->strayHairs[3]->position();
    spa->strayHairs[2]->setPosition(three.x + 4, three.y);
    pickUp(s, 428.47f, 147.67f);
    s.step(three.x + 160, three.y - 30);
    EXPECT_EQ(spa->strayHairs[2]->tag(), 1);
    EXPECT_EQ(spa->strayHairs[3]->tag(), 1);
    EXPECT_EQ(spa->pluckedCount, 2);
    EXPECT_EQ(s.plays("plucker.mp3"), 2);
}

TEST(SpaPimpleTool, RemovesEveryPimpleThenFinishesOnce) {
    SpaStage s;
    Spa* spa = s.spa;
    s.toPage(5);
    pickUp(s, 602.66f, 150.7f);
    ASSERT_EQ(spa->selectedTool, Spa::kPimpleTool);
    for (int i = 1; i <= 10; ++i) {
        SCOPED_TRACE(i);
        const engine::Vec2 pimple = spa->pimples[i]->position();
        s.step(pimple.x + 200, pimple.y - 63);  // both offsets plain
        EXPECT_EQ(spa->pimples[i]->tag(), 1);
        EXPECT_FALSE(spa->pimples[i]->visible());
        EXPECT_EQ(spa->pimpleCopies[i]->opacity(), 0);
        EXPECT_EQ(s.plays("p4_pimle.mp3"), i);
        EXPECT_EQ(s.finishes(), i == 10 ? 1 : 0);
    }
    EXPECT_EQ(spa->pimpleCount, 0);
    const engine::Vec2 first = spa->pimples[1]->position();
    s.step(first.x + 200, first.y - 63);
    EXPECT_EQ(s.plays("p4_pimle.mp3"), 10);
    EXPECT_EQ(s.finishes(), 1);
}

// The slices go on free eyes, keep the eyes closed, and the steamer takes
// them off, steams the face to full drops and finishes once.
TEST(SpaCucumbersAndSteamer, SlicesOnTheEyesThenSteamedOff) {
    SpaStage s;
    Spa* spa = s.spa;
    s.toPage(6);
    const engine::Vec2 leftEye{289.8f, 589.46f};  // the eye boxes' centres
    const engine::Vec2 rightEye{507.33f, 592.49f};

    pickUp(s, 159.46f, 180.64f);
    ASSERT_EQ(spa->selectedTool, Spa::kCucumber1);
    s.step(400, 400);  // over neither eye: it only follows
    EXPECT_EQ(spa->cucumber1Eye, 0);
    s.step(leftEye.x, leftEye.y);
    EXPECT_EQ(spa->cucumber1Eye, 1);
    EXPECT_EQ(spa->selectedTool, 0);
    EXPECT_EQ(spa->cucumber1Thumb->tag(), 1);
    EXPECT_EQ(spa->cucumber1Sprite->localZ(), 15);
    EXPECT_EQ(spa->cucumber1Sprite->position(), engine::Vec2(274.8f, 574.46f));
    EXPECT_EQ(s.finishes(), 1);
    EXPECT_EQ(s.plays("cucumber.mp3"), 1);
    s.step(rightEye.x, rightEye.y);  // the drag is over: the slice stays
    s.up(rightEye.x, rightEye.y);
    s.frames(2);
    EXPECT_EQ(spa->cucumber1Sprite->position(), engine::Vec2(274.8f, 574.46f));
    EXPECT_TRUE(eyesHeldClosed(spa));

    // Its thumbnail refuses a pick-up; the second slice skips the taken eye.
    s.tap(159.46f, 180.64f);
    EXPECT_EQ(spa->selectedTool, 0);
    EXPECT_FALSE(spa->stepDone[18]);
    pickUp(s, 245.37f, 176.53f);
    ASSERT_EQ(spa->selectedTool, Spa::kCucumber2);
    s.step(leftEye.x, leftEye.y);
    EXPECT_EQ(spa->cucumber2Eye, 0);
    s.step(rightEye.x, rightEye.y);
    EXPECT_EQ(spa->cucumber2Eye, 2);
    EXPECT_EQ(spa->cucumber2Sprite->position(), engine::Vec2(491.9f, 577.49f));
    s.up(rightEye.x, rightEye.y);
    s.frames(2);
    EXPECT_EQ(s.finishes(), 2);

    // The steamer over the face: its loop, kept by id in loopSoundOn, and the drops rise.
    pickUp(s, 413, 196.95f);
    ASSERT_EQ(spa->selectedTool, Spa::kSteamer);
    EXPECT_TRUE(spa->steamParticle->visible());
    s.step(400, 350);  // the eraser 80 above: over the face, on no eye
    ASSERT_EQ(s.plays("p3_steam face.mp3"), 1);
    EXPECT_NE(spa->loopSoundOn, 0);
    EXPECT_EQ(spa->waterDrops[1]->opacity(), 1);
    EXPECT_EQ(spa->cucumber1Eye, 1);
    // Over the left eye both slices come off at once.
    s.step(leftEye.x, leftEye.y - 80);
    EXPECT_EQ(spa->cucumber1Eye, 0);
    EXPECT_EQ(spa->cucumber2Eye, 0);
    EXPECT_EQ(s.plays("cucumber.mp3"), 4);
    EXPECT_EQ(spa->cucumber1Thumb->tag(), 2);
    EXPECT_EQ(spa->cucumber2Thumb->tag(), 2);
    EXPECT_EQ(spa->cucumber2Thumb->localZ(), 10);
    EXPECT_EQ(s.finishes(), 2);  // the drops are not full yet
    s.wait(1.3);
    // The left slice dropped straight down; the right one towards its thumbnail's x.
    EXPECT_EQ(spa->cucumber1Sprite->position(), engine::Vec2(274.8f, -200));
    EXPECT_EQ(spa->cucumber2Sprite->position(), engine::Vec2(245.37f, -200));
    EXPECT_EQ(spa->cucumber1Sprite->scaleX(), 0);
    EXPECT_EQ(spa->cucumber1Thumb->scaleX(), 1);

    // Steaming on: at the 240th steaming step the drops fill and it finishes.
    int steps = 2;
    while (s.finishes() < 3 && steps < 300) {
        s.step(400, 350 + static_cast<float>(steps % 2));
        ++steps;
    }
    EXPECT_EQ(steps, 240);
    EXPECT_EQ(s.finishes(), 3);
    EXPECT_EQ(spa->waterDrops[1]->opacity(), 254);
    EXPECT_EQ(spa->waterDrops[10]->opacity(), 255);
    // No more steam: the loop stops, and no second finish.
    s.step(400, 350);
    s.step(400, 351);
    EXPECT_EQ(spa->loopSoundOn, 0);
    EXPECT_EQ(s.finishes(), 3);
    s.up(400, 350);
    s.frames(1);
    EXPECT_FALSE(spa->steamParticle->visible());
    EXPECT_EQ(spa->eyeCloseSprite->runningActionCount(), 1);  // blinking again
    // A slice taken off by the steamer can be picked up again.
    s.wait(0.5);
    pickUp(s, 159.46f, 180.64f);
    EXPECT_EQ(spa->selectedTool, Spa::kCucumber1);
}

TEST(SpaSteamer, FullDropsAndFreeEyesFinishAtOnceAnywhere) {
    SpaStage s;
    Spa* spa = s.spa;
    s.toPage(6);
    for (int n = 1; n <= 10; ++n) spa->waterDrops[n]->setOpacity(255);
    pickUp(s, 413, 196.95f);
    s.step(700, 900);
    EXPECT_EQ(s.finishes(), 1);
    EXPECT_EQ(spa->waterDrops[1]->opacity(), 254);
    EXPECT_EQ(s.plays("p3_steam face.mp3"), 0);
}

TEST(SpaEyePads, ThePadCleansTheEyeRestsAndLeaves) {
    SpaStage s;
    Spa* spa = s.spa;
    s.toPage(5);
    pickUp(s, 242.82f, 146.16f);
    ASSERT_EQ(spa->selectedTool, Spa::kLeftEyePad);
    EXPECT_EQ(spa->eyeCloseSprite->runningActionCount(), 1);  // the pads leave the blink alone
    const engine::Vec2 dirt = spa->eyeDirtLeft->position();
    s.step(dirt.x, dirt.y);
    EXPECT_EQ(spa->selectedTool, 0);
    EXPECT_EQ(spa->leftEyePadSprite->position(), engine::Vec2(283.67f, 510.5f));
    EXPECT_EQ(spa->leftEyePadSprite->localZ(), 2);
    EXPECT_EQ(spa->eyeDirtLeftCopy->opacity(), 0);
    EXPECT_EQ(s.finishes(), 1);
    EXPECT_EQ(s.plays("cucumber.mp3"), 1);
    s.up(dirt.x, dirt.y);
    s.wait(0.3);
    EXPECT_FALSE(spa->eyeDirtLeft->visible());
    EXPECT_EQ(spa->eyeDirtLeft->opacity(), 0);
    EXPECT_TRUE(spa->eyeDirtRight->visible());
    s.wait(3.25);  // the pad has gone 3.5 s after laying; its thumbnail comes back from 3.6 s
    EXPECT_EQ(spa->leftEyePadSprite->position(), engine::Vec2(283.67f, -100));
    EXPECT_EQ(spa->leftEyePadThumb->scaleX(), 0);
    s.wait(0.2);
    EXPECT_EQ(spa->leftEyePadThumb->scaleX(), 1);

    // Laid again on the clean eye: placed and gone as before, with no finish.
    pickUp(s, 242.82f, 146.16f);
    s.step(dirt.x, dirt.y);
    EXPECT_EQ(spa->selectedTool, 0);
    EXPECT_EQ(s.plays("cucumber.mp3"), 2);
    EXPECT_EQ(s.finishes(), 1);
}

TEST(SpaEyePads, ThePadOffTheDirtOnlyFollows) {
    SpaStage s;
    Spa* spa = s.spa;
    s.toPage(5);
    pickUp(s, 156.47f, 158.05f);
    ASSERT_EQ(spa->selectedTool, Spa::kRightEyePad);
    s.step(400, 800);
    EXPECT_EQ(spa->selectedTool, Spa::kRightEyePad);
    EXPECT_EQ(spa->rightEyePadSprite->position(), engine::Vec2(400, 800));
    s.up(400, 800);
    s.wait(0.3);
    EXPECT_EQ(spa->rightEyePadSprite->scaleX(), 0);  // back to its thumbnail
    EXPECT_TRUE(spa->eyeDirtRight->visible());
}

}  // namespace

// The skeleton node: animation durations, the track-0 queue, bounds, slots,
// drawing, and damaged files.
#include <nlohmann/json.hpp>

#include "engine/render/Canvas.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SkeletonNode.h"
#include "media_support.h"

namespace {

using namespace media_test;
using engine::RefPtr;
using engine::SkeletonNode;

// Runs a skeleton node built from a small data set through timing, bounds, drawing and failure
// checks. Each test gets a fresh node at scale 1 from the fixture, so no track state leaks between
// tests. Most timing tests queue entries on track 0, step the node by hand in frames of 1/60 s,
// then read back the current entry and the queue; one leaves the stepping to the director. The
// last test builds nodes from damaged or absent files and checks that they stay usable but empty.
struct SkeletonTest : MediaTest {
    RefPtr<SkeletonNode> girl;
    void SetUp() override {
        MediaTest::SetUp();
        girl = SkeletonNode::create("media_girl.json", "media_girl.atlas", 1.0f);
    }
    // Rounds to whole frames, since the 0.5 keeps a product just under an integer from losing one:
    // 0.15 s gives 9 updates. Many small steps, not one large one, so entries change over as they
    // would in play.
    void advance(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) girl->update(1.0f / 60);
    }
    // The placeholder lets a test compare names without dereferencing the null that an empty track
    // returns.
    std::string current() const { return girl->current() ? girl->current()->animation : "(none)"; }
};

TEST_F(SkeletonTest, ReadsNamesAndDurations) {
    ASSERT_TRUE(girl->loaded());
    EXPECT_EQ(girl->file(), "media_girl.json");
    EXPECT_EQ(girl->animationNames(), (std::vector<std::string>{"Tap", "Idle", "Idle_EB", "Still"}));
    EXPECT_EQ(girl->boneNames(), (std::vector<std::string>{"root", "body", "head"}));
    EXPECT_FLOAT_EQ(*girl->animationDuration("Tap"), 2.0f);
    EXPECT_FLOAT_EQ(*girl->animationDuration("Idle"), 1.0f);
    EXPECT_FLOAT_EQ(*girl->animationDuration("Idle_EB"), 1.2f)
        << "the last key time when no duration is given";
    // A known animation without length has a duration of zero, whereas an unknown name has no
    // duration at all; callers must test for that before dereferencing.
    EXPECT_FLOAT_EQ(*girl->animationDuration("Still"), 0.0f);
    EXPECT_FALSE(girl->animationDuration("Dance"));
    EXPECT_EQ(current(), "(none)") << "the set-up pose until something is queued";
}

TEST_F(SkeletonTest, QueuedEntriesFollowEachOtherInOrder) {
    ASSERT_TRUE(girl->addAnimation(0, "Tap", false));
    ASSERT_TRUE(girl->addAnimation(0, "Idle", false));
    ASSERT_TRUE(girl->addAnimation(0, "Idle_EB", false));
    EXPECT_EQ(current(), "Tap") << "starts at once on an empty track";
    EXPECT_EQ(girl->queued(), (std::vector<std::string>{"Idle", "Idle_EB"}));
    advance(1.9);
    EXPECT_EQ(current(), "Tap");
    advance(0.15);  // past 2 s
    EXPECT_EQ(current(), "Idle");
    // In microseconds: 114 + 9 frames make 2.05 s, less the 2 s of Tap leaves 50000. The tolerance
    // is about one frame.
    EXPECT_NEAR(girl->current()->elapsed, 50000, 17000) << "the time past the end carries over";
    advance(1.0);
    EXPECT_EQ(current(), "Idle_EB");
    EXPECT_TRUE(girl->queued().empty());
    advance(5);
    EXPECT_EQ(current(), "Idle_EB") << "the last entry holds";

    nlohmann::json out;
    girl->describe(out);
    EXPECT_EQ(out["file"], "media_girl.json");
    EXPECT_EQ(out["skeleton"]["current"], "Idle_EB");
    // In seconds here, unlike the entry's own field. It keeps counting past the 1.2 s length while
    // the last entry holds.
    EXPECT_GT(out["skeleton"]["elapsed"].get<double>(), 5.0);
    EXPECT_TRUE(out["skeleton"]["queue"].empty());
}

TEST_F(SkeletonTest, DelaysAndLoops) {
    // A delay counts from the start of the entry before.
    girl->addAnimation(0, "Tap", false);
    // The delay cuts Tap short: Idle starts at 0.5 s, not at Tap's end at 2 s.
    girl->addAnimation(0, "Idle", false, 0.5f);
    advance(0.55);
    EXPECT_EQ(current(), "Idle");

    // A looping entry repeats until something follows it, then ends at the end of its loop.
    girl->setAnimation(0, "Idle", true);
    EXPECT_TRUE(girl->queued().empty());
    // Halfway through the third 1 s loop, so Tap has to wait until 3.0 s: the steps below reach
    // 2.95 s, then 3.05 s.
    advance(2.5);
    EXPECT_EQ(current(), "Idle");
    girl->addAnimation(0, "Tap", false);
    advance(0.45);
    EXPECT_EQ(current(), "Idle");
    advance(0.1);
    EXPECT_EQ(current(), "Tap");
}

TEST_F(SkeletonTest, LongQueuesAndClearingTracks) {
    for (int i = 0; i < 500; ++i) girl->addAnimation(0, i % 2 ? "Idle" : "Idle_EB", false);
    // The first of the 500, an Idle_EB, is already playing and so is not counted as queued.
    EXPECT_EQ(girl->queued().size(), 499u);
    EXPECT_EQ(girl->queued().front(), "Idle");
    advance(1.25);
    EXPECT_EQ(current(), "Idle");
    EXPECT_EQ(girl->queued().size(), 498u);
    girl->clearTracks();
    EXPECT_EQ(girl->current(), nullptr);
    EXPECT_TRUE(girl->queued().empty());
    nlohmann::json out;
    girl->describe(out);
    EXPECT_TRUE(out["skeleton"]["current"].is_null());
    advance(1);
    EXPECT_EQ(girl->current(), nullptr);
    ASSERT_TRUE(girl->addAnimation(0, "Tap", false));
    EXPECT_EQ(current(), "Tap") << "an emptied track starts the next entry at once";
    // Queued after an entry that has long played out, the next starts from its beginning.
    advance(5);
    ASSERT_TRUE(girl->addAnimation(0, "Idle", false));
    advance(0.1);
    EXPECT_EQ(current(), "Idle");
    // Six frames give about 100000; had the 3 s since Tap's end been carried over, this would be
    // far larger.
    EXPECT_LT(girl->current()->elapsed, 150000);
}

TEST_F(SkeletonTest, UnknownAnimationsAndSlots) {
    LogCapture logs;
    EXPECT_FALSE(girl->addAnimation(0, "Dance", false));
    EXPECT_FALSE(girl->setAnimation(0, "Dance", true));
    EXPECT_EQ(girl->current(), nullptr);
    // The second refusal of the same name adds nothing to the log.
    EXPECT_EQ(logs.mentioning("Dance"), 1);
    EXPECT_EQ(girl->findSlot("hat"), nullptr);
    SkeletonNode::Slot* eye = girl->findSlot("eye");
    ASSERT_NE(eye, nullptr);
    EXPECT_EQ(eye->bone, "head");
    eye->color.a = 0;
    // A second lookup sees the change, so the pointer refers to the node's own slot and not to a
    // copy.
    EXPECT_EQ(girl->findSlot("eye")->color.a, 0);
}

TEST_F(SkeletonTest, BoundsFollowTheNodeAndTheCreateScale) {
    RefPtr<SkeletonNode> big = SkeletonNode::create("media_girl.json", "media_girl.atlas", 2.0f);
    big->setPosition(100, 50);
    // At scale 1 the bounds are 30 by 85, centred on x with the base at the node's position;
    // doubled, they reach from 100 - 30 to 100 + 30. The node's own scale then multiplies this.
    EXPECT_EQ(big->boundingBox(), engine::Rect(70, 50, 60, 170));
    big->setScale(0.5f, 2.0f);
    EXPECT_EQ(big->boundingBox(), engine::Rect(85, 50, 30, 340));
    big->setVisible(false);
    EXPECT_EQ(big->boundingBox(), engine::Rect(85, 50, 30, 340)) << "visibility does not count";
}

TEST_F(SkeletonTest, DrawsItsRegionWhereThePosePutsIt) {
    RefPtr<engine::Texture> screen = engine::Texture::create(64, 100);
    engine::Canvas canvas(screen.get());
    girl->setPosition(32, 5);
    girl->visit(canvas, engine::AffineTransform::identity());
    EXPECT_TRUE(near(pixelAt(*screen, 32, 80), {255, 0, 0, 255}, 0)) << "top of the page at the top";
    EXPECT_TRUE(near(pixelAt(*screen, 32, 10), {255, 0, 255, 0}, 0));
    EXPECT_TRUE(near(pixelAt(*screen, 10, 40), {0, 0, 0, 0}, 0));
    // The region covers x 17 to 47 and y 5 to 90; the tolerance allows for one row and one column
    // of edge pixels.
    EXPECT_NEAR(screen->opaquePixels(), 30 * 85, 30 + 85);
}

TEST_F(SkeletonTest, AdvancesByItselfInTheRunningScene) {
    RefPtr<engine::Scene> scene = engine::Scene::create();
    engine::Director::instance().runWithScene(scene.get());
    scene->addChild(girl.get());
    girl->addAnimation(0, "Idle", false);
    girl->addAnimation(0, "Tap", false);
    // Enough frames to pass the 1 s of Idle. Nothing here updates the node directly, so the change
    // to Tap must come from the scene.
    for (int i = 0; i < 61; ++i) engine::Director::instance().tick(engine::kFrameMicros);
    EXPECT_EQ(current(), "Tap");
}

TEST_F(SkeletonTest, DamagedOrMissingFilesGiveAnEmptyNodeAndOneLogLine) {
    struct Case {
        const char* json;
        const char* atlas;
    };
    const Case cases[] = {
        {"media_no_girl.json", "media_girl.atlas"},      {"media_girl.json", "media_no_girl.atlas"},
        {"media_bad_syntax.json", "media_girl.atlas"},   {"media_bad_bones.json", "media_girl.atlas"},
        {"media_bad_duration.json", "media_girl.atlas"}, {"media_bad_bounds.json", "media_girl.atlas"},
        {"media_bad_root.json", "media_girl.atlas"},     {"media_girl.json", "media_bad_page.atlas"},
        {"media_dot.png", "media_girl.atlas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.json) + " + " + c.atlas);
        // Declared inside the loop so that each case counts only its own lines.
        LogCapture logs;
        RefPtr<SkeletonNode> node = SkeletonNode::create(c.json, c.atlas, 1.0f);
        // Failure still returns a node, so callers must ask loaded() rather than test for null.
        ASSERT_TRUE(node);
        EXPECT_FALSE(node->loaded());
        EXPECT_EQ(node->contentSize(), engine::Size(0, 0));
        EXPECT_TRUE(node->boundingBox().empty());
        EXPECT_EQ(logs.lines.size(), 1u);
        // The line names the JSON file even when the atlas is the one at fault.
        EXPECT_EQ(logs.mentioning(c.json), 1);
        EXPECT_FALSE(node->addAnimation(0, "Tap", false));
        node->update(1);
        EXPECT_TRUE(node->animationNames().empty());
        nlohmann::json out;
        node->describe(out);
        EXPECT_EQ(out["file"], c.json);
    }
}

}  // namespace

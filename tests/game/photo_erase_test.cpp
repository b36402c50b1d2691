// PhotoErase: the stamp points of a drag segment, and the stroke that erases
// the snapshot along them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PhotoErase.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "stage.h"

namespace {

struct SegmentCase {
    engine::Vec2 cur, prev;
    std::size_t stamps;
    float lastFraction;  // of the way from cur to prev
};

// Stamps lie one unit apart, starting at cur, so a segment gets its whole length plus one. A
// length of 3.5 gives stamps at 0, 1, 2 and 3, the last one short of prev; a length of 3 ends
// exactly on it. The diagonal of 768 by 1024 is 1280, hence 1281.
TEST(PhotoEraseStroke, OneStampPerUnitFromTheCurrentPointBack) {
    gametest::Stage stage;
    const SegmentCase cases[] = {
        {{100, 100}, {100, 100}, 1, 0},
        {{100, 100}, {103.5f, 100}, 4, 3 / 3.5f},
        {{100, 100}, {100, 103}, 4, 1},
        {{0, 0}, {768, 1024}, 1281, 1},  // corner to corner: the window's whole diagonal
    };
    for (const SegmentCase& c : cases) {
        const std::vector<engine::Vec2> points = makeover::strokePoints(c.cur, c.prev);
        ASSERT_EQ(points.size(), c.stamps) << c.prev.x;
        EXPECT_FLOAT_EQ(points.front().x, c.cur.x);
        EXPECT_FLOAT_EQ(points.front().y, c.cur.y);
        EXPECT_NEAR(points.back().x, c.cur.x + (c.prev.x - c.cur.x) * c.lastFraction, 1e-3);
        EXPECT_NEAR(points.back().y, c.cur.y + (c.prev.y - c.cur.y) * c.lastFraction, 1e-3);
    }
}

// The length here is about 50 million units. The count stays at the 1281 of a full diagonal and
// the stamps spread out instead, so the last one still lands on prev. An infinite point leaves a
// single stamp.
TEST(PhotoEraseStroke, AFarSegmentIsBoundedAndEndsOnThePreviousPoint) {
    gametest::Stage stage;
    const engine::Vec2 cur{400, 500};
    const engine::Vec2 prev{4.0e7f, -3.0e7f};
    const std::vector<engine::Vec2> points = makeover::strokePoints(cur, prev);
    ASSERT_EQ(points.size(), 1281u);
    EXPECT_FLOAT_EQ(points.back().x, prev.x);
    EXPECT_FLOAT_EQ(points.back().y, prev.y);
    EXPECT_EQ(makeover::strokePoints(cur, {INFINITY, 0}).size(), 1u);
}

TEST(PhotoEraseStroke, StampsEraseTheSnapshotWhereTheFingerWent) {
    gametest::Stage stage;
    stage.run(engine::Scene::create());
    engine::RenderTexture* photo = engine::RenderTexture::create(768, 1024);
    photo->setPosition(384, 512);
    stage.scene()->addChild(photo, 1);
    engine::Sprite* copy = engine::Sprite::create("Character_body1.png");
    copy->setPosition(384, 512);
    copy->setVisible(false);
    stage.scene()->addChild(copy);

    makeover::snapshotInto(photo, {copy});
    // The sprite was hidden before the snapshot and has to be hidden after it, though its pixels
    // are in the photo.
    EXPECT_FALSE(copy->visible());
    const long whole = photo->opaquePixels();
    // An empty snapshot would make the final comparison meaningless, so the test stops here.
    ASSERT_GT(whole, 0);

    int followed = 0;
    makeover::EraseStroke stroke;
    stroke.stampScale = {1, 1};
    stroke.eachStamp = [&](engine::Vec2, engine::Vec2) { ++followed; };
    const auto points = makeover::strokePoints({384, 512}, {384, 532});
    const engine::Vec2 last = makeover::eraseStroke(photo, points, stroke);
    EXPECT_EQ(followed, 21);
    EXPECT_FLOAT_EQ(last.y, 532);
    // One draw for the snapshot and one per stamp: 20 units of drag give 21 stamps.
    EXPECT_EQ(photo->draws(), 1 + 21);
    EXPECT_LT(photo->opaquePixels(), whole) << "the stroke cut a hole into the snapshot";
}

}  // namespace

// The skeleton runtime on hand-worked fixtures: bone world transforms in every
// inherit mode, rotate timelines, turned and stripped atlas regions, weighted
// meshes and deform, curves, attachment and draw-order keys, the pose box,
// what a successor resets, drawn pixels, and damaged files.
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/render/Canvas.h"
#include "engine/scene/SkeletonNode.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonPose.h"
#include "media_support.h"

namespace {

using namespace media_test;
using engine::RefPtr;
using engine::SkeletonNode;

// A 16 x 8 page: "red" at (0, 0) 4 x 2 red; "turned" lying 2 x 4 at (4, 0),
// the left half of its picture blue and the right red; "stripped" 2 x 2 green
// at (8, 0) from a 4 x 4 original, 1 in from the left.
constexpr const char* kAtlas = R"(
pose.png
size: 16,8
format: RGBA8888
filter: Linear,Linear
repeat: none
red
  rotate: false
  xy: 0, 0
  size: 4, 2
  orig: 4, 2
  offset: 0, 0
  index: -1
turned
  rotate: 90
  xy: 4, 0
  size: 4, 2
  split: 0, 0, 0, 0
stripped
bounds: 8, 0, 2, 2
offsets: 1, 0, 4, 4
)";

// Each test starts with a freshly drawn pose.png and the pose.atlas that describes it. A test then
// hands its skeleton as JSON to load(), moves it with play() and reads the result through bone(),
// the pose box or drawn pixels. The painted areas must agree with the regions in kAtlas, since the
// pixel tests rely on both.
struct SkeletonPose : MediaTest {
    void SetUp() override {
        MediaTest::SetUp();
        engine::Files::instance().setResourceDirs({scratch.str()});
        // All four channels start at 0, so whatever is not painted below stays transparent and a
        // region read from the wrong place shows up as a missing colour.
        engine::Image page = solidImage(16, 8, 0, 0, 0, 0);
        auto paint = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
            // Four bytes a pixel and 16 pixels a row, counted from the top: pixel (5, 2) starts at
            // byte (2 * 16 + 5) * 4 = 148.
            std::uint8_t* p = &page.rgba[(static_cast<std::size_t>(y) * 16 + x) * 4];
            p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
        };
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) paint(x, y, 255, 0, 0);
        // Turned a quarter left: the picture's column i lies in page row 3 - i.
        for (int y = 0; y < 4; ++y)
            for (int x = 4; x < 6; ++x) y >= 2 ? paint(x, y, 0, 0, 255) : paint(x, y, 255, 0, 0);
        // The area of "stripped" holds just the 2 x 2 pixels that were kept. The rest of its 4 x 4
        // original exists only as the offsets in the atlas.
        for (int y = 0; y < 2; ++y)
            for (int x = 8; x < 10; ++x) paint(x, y, 0, 255, 0);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its page.
        ASSERT_TRUE(engine::savePng((scratch.path / "pose.png").string(), page));
        write("pose.atlas", kAtlas);
    }
    // Binary mode keeps the line ends as given. The stream is a temporary, closed at the end of
    // the statement, so the file is complete before a loader opens it. A file of the same name is
    // overwritten.
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(scratch.path / name, std::ios::binary) << text;
    }
    // Every call overwrites the same pose.json, so a test may load several skeletons one after the
    // other. The check does not stop the test: files that are meant to fail go through
    // SkeletonNode::create directly instead.
    RefPtr<SkeletonNode> load(const std::string& json, float scale = 1) {
        write("pose.json", json);
        RefPtr<SkeletonNode> node(SkeletonNode::create("pose.json", "pose.atlas", scale));
        EXPECT_TRUE(node->loaded());
        return node;
    }
    // The name is looked up in the skeleton's data and the index is used in the pose, so both must
    // list bones in the same order. An unknown name makes at() throw, which fails the test.
    static const engine::BonePose& bone(const SkeletonNode& n, const std::string& name) {
        return n.pose().bones[static_cast<std::size_t>(n.data().boneIndex.at(name))];
    }
    // Clearing the track first makes the animation start again from 0, so seconds is a time within
    // the animation and not an addition to the last call. That lets a table of cases jump back, as
    // from 2 to 0.5. The whole time passes in one update, without looping.
    static void play(SkeletonNode& n, const std::string& animation, float seconds) {
        n.clearTracks();
        n.addAnimation(0, animation, false);
        n.update(seconds);
    }
};

constexpr float kEps = 1e-3f;

// The loop that runs once makes the two checks a single statement, usable after an if without
// braces. The bone expression is evaluated twice, so it must have no side effects.
#define EXPECT_AT(b, x, y)                  \
    do {                                    \
        EXPECT_NEAR((b).worldX, (x), kEps); \
        EXPECT_NEAR((b).worldY, (y), kEps); \
    } while (0)

// The lower bone sits at the end of the upper one, 10 along it, so turning "upper" swings it on a
// circle of radius 10. The hand's picture is 4 long and centred 2 along the lower bone, so it
// reaches from 0 to 4 on it and 1 to either side.
const char* const kArm = R"({
  "bones": [{"name": "root"}, {"name": "upper", "parent": "root", "length": 10},
            {"name": "lower", "parent": "upper", "x": 10}],
  "slots": [{"name": "hand", "bone": "lower", "attachment": "red"}],
  "skins": {"default": {"hand": {"red": {"x": 2, "width": 4, "height": 2}}}},
  "animations": {"bend": {"bones": {"upper": {"rotate": [
      {"time": 0, "angle": 0}, {"time": 1, "angle": 45}, {"time": 2, "angle": 90}]}}}}
})";

TEST_F(SkeletonPose, ATwoBoneArmFollowsItsRotateTimeline) {
    RefPtr<SkeletonNode> arm = load(kArm);
    EXPECT_AT(bone(*arm, "lower"), 10, 0);
    // The picture's centre is at x 10 + 2 = 12, and half its size is 2 by 1, which gives x 10 to
    // 14 and y -1 to 1.
    EXPECT_EQ(arm->poseBox(), engine::Rect(10, -1, 4, 2)) << "the set-up pose before any animation";
    const float r = 10 / std::sqrt(2.0f);
    struct Case {
        float time, x, y;
    };
    // Half a second is half way to the 45 degree key: 22.5 degrees, or 0.3927 radians. Time 5 lies
    // past the last key, whose 90 degrees are held.
    for (const Case c : {Case{0, 10, 0}, Case{1, r, r}, Case{2, 0, 10}, Case{0.5f, 10 * std::cos(0.3927f), 10 * std::sin(0.3927f)},
                         Case{5, 0, 10}}) {
        SCOPED_TRACE(c.time);
        play(*arm, "bend", c.time);
        EXPECT_AT(bone(*arm, "lower"), c.x, c.y);
    }
    // At 90 degrees the hand's picture stands upright above the elbow.
    const engine::Rect box = arm->poseBox();
    EXPECT_NEAR(box.minX(), -1, kEps);
    EXPECT_NEAR(box.minY(), 10, kEps);
    EXPECT_NEAR(box.size.width, 2, kEps);
    EXPECT_NEAR(box.size.height, 4, kEps);
    // The box follows the node: scaled by 2 and moved, in the parent's space.
    arm->setPosition(100, 50);
    arm->setScale(2);
    // The box from above starts at (-1, 10). Doubled and moved by (100, 50) that is (98, 70), and
    // the height 4 becomes 8.
    const engine::Rect moved = arm->boundingBox();
    EXPECT_NEAR(moved.minX(), 98, 0.01);
    EXPECT_NEAR(moved.minY(), 70, 0.01);
    EXPECT_NEAR(moved.size.height, 8, 0.01);

    // Drawn at 4 pixels a unit: red where the hand is, nothing where it was at 0 degrees.
    RefPtr<engine::Texture> screen = engine::Texture::create(64, 64);
    {
        // Nothing calls flush() here, so the block matters: the canvas has to be gone before the
        // pixels are read.
        engine::Canvas canvas(screen.get());
        // The matrix passed in stands in place of the node's own, so the position (100, 50) and
        // scale 2 set above have no part in this picture.
        arm->draw(canvas, engine::AffineTransform::translation(32, 0) * engine::AffineTransform::scaling(4, 4));
    }
    // The hand covers x -1 to 1 and y 10 to 14, which is pixels 28 to 36 by 40 to 56, with (32,
    // 48) in the middle. Pixel values are written alpha first, then red, green and blue.
    EXPECT_TRUE(near(pixelAt(*screen, 32, 48), {255, 255, 0, 0}, 8));
    EXPECT_TRUE(near(pixelAt(*screen, 32 + 48, 2), {0, 0, 0, 0}, 0));
    // The hand is 8 by 16 pixels, 128 in all. The allowance of 24 is for pixels along the edges,
    // which may or may not come out opaque.
    EXPECT_NEAR(screen->opaquePixels(), 8 * 16, 8 + 16);
}

TEST_F(SkeletonPose, AChildTakesWhatItsModeInheritsOfAScaledParent) {
    // The parent turned a quarter and stretched twice along its length: [0 -1; 2 0].
    struct Case {
        const char* mode;
        float a, b, c, d;
    };
    // Three spellings must lead to the same modes: "transform", "inherit" and the pair of flags.
    // Both flags false mean onlyTranslation, no rotation alone means noRotationOrReflection, and
    // no scale alone means noScale. Without rotation the stretch of 2 stays on the child's own x
    // axis, giving [2 0; 0 1]; without scale the quarter turn remains, [0 -1; 1 0].
    const Case cases[] = {
        {R"("transform": "normal")", 0, -1, 2, 0},
        {R"("transform": "onlyTranslation")", 1, 0, 0, 1},
        {R"("inherit": "onlyTranslation")", 1, 0, 0, 1},
        {R"("inheritRotation": false, "inheritScale": false)", 1, 0, 0, 1},
        {R"("transform": "noRotationOrReflection")", 2, 0, 0, 1},
        {R"("inheritRotation": false)", 2, 0, 0, 1},
        {R"("transform": "noScale")", 0, -1, 1, 0},
        {R"("inheritScale": false)", 0, -1, 1, 0},
        {R"("transform": "noScaleOrReflection")", 0, -1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        RefPtr<SkeletonNode> n = load(std::string(R"({"bones": [{"name": "root"},
            {"name": "parent", "parent": "root", "rotation": 90, "scaleX": 2},
            {"name": "child", "parent": "parent", "x": 5, )") + c.mode + "}]}");
        const engine::BonePose& child = bone(*n, "child");
        // The child's x of 5 goes through [0 -1; 2 0] to (0 * 5, 2 * 5) = (0, 10). This holds in
        // every mode, because a mode changes the child's axes and not its place.
        EXPECT_AT(child, 0, 10);  // the parent's whole transform places the child
        EXPECT_NEAR(child.a, c.a, kEps);
        EXPECT_NEAR(child.b, c.b, kEps);
        EXPECT_NEAR(child.c, c.c, kEps);
        EXPECT_NEAR(child.d, c.d, kEps);
    }
    // A mirrored parent: noScale keeps the reflection, noScaleOrReflection drops it.
    RefPtr<SkeletonNode> m = load(R"({"bones": [{"name": "root", "scaleX": -3},
        {"name": "keeps", "parent": "root", "transform": "noScale"},
        {"name": "drops", "parent": "root", "transform": "noScaleOrReflection"}]})");
    // a * d - b * c is the determinant: its sign tells whether the bone is mirrored and its size
    // how much it is stretched. The root has -3, so -1 means that the 3 is gone and the mirroring
    // kept, and +1 that both are gone.
    EXPECT_NEAR(bone(*m, "keeps").a * bone(*m, "keeps").d - bone(*m, "keeps").b * bone(*m, "keeps").c, -1, kEps);
    EXPECT_NEAR(bone(*m, "drops").a * bone(*m, "drops").d - bone(*m, "drops").b * bone(*m, "drops").c, 1, kEps);
}

TEST_F(SkeletonPose, TurnedAndStrippedRegionsMapOntoTheirPictures) {
    RefPtr<SkeletonNode> n = load(R"({"bones": [{"name": "root"}],
      "slots": [{"name": "a", "bone": "root", "attachment": "turned"}, {"name": "b", "bone": "root", "attachment": "s"}],
      "skins": {"default": {"a": {"turned": {"x": 20, "y": 20, "width": 16, "height": 8}},
                            "b": {"s": {"path": "stripped", "x": -20, "width": 8, "height": 8}}}}})");
    const engine::Atlas atlas = *engine::readAtlas(kAtlas);
    std::vector<float> uv, corners;
    // Corners come as bottom left, bottom right, top right, top left, in page pixels with y
    // counted up from the bottom of the page. The turned area fills rows 0 to 4 from the top of a
    // page 8 high, hence y 8 down to 4.
    engine::attachmentUVs(n->data().attachments[0], atlas, 16, 8, uv);
    // The picture's bottom left lies at the turned area's bottom right.
    EXPECT_EQ(uv, (std::vector<float>{6, 4, 6, 8, 4, 8, 4, 4}));
    engine::attachmentUVs(n->data().attachments[1], atlas, 16, 8, uv);
    EXPECT_EQ(uv, (std::vector<float>{8, 6, 10, 6, 10, 8, 8, 8}));
    // The stripped picture covers its part of the 8 x 8 rectangle: 2 in from the left, the lower half.
    ASSERT_TRUE(n->pose().vertices(n->data(), atlas, 1, corners));
    // The rectangle is centred at x -20 and shows a 4 x 4 original at 8 x 8, so everything
    // doubles. It spans x -24 to -16 and y -4 to 4; the offset 1 becomes 2 and the kept 2 x 2
    // becomes 4 x 4, giving x -22 to -18 and y -4 to 0.
    EXPECT_EQ(corners, (std::vector<float>{-22, -4, -18, -4, -18, 0, -22, 0}));

    RefPtr<engine::Texture> screen = engine::Texture::create(40, 40);
    {
        engine::Canvas canvas(screen.get());
        n->draw(canvas, engine::AffineTransform::identity());
    }
    // The picture covers x 12 to 28 and y 16 to 24, so its halves meet at x 20. Ignoring the
    // quarter turn would split the colours top and bottom instead.
    EXPECT_TRUE(near(pixelAt(*screen, 14, 20), {255, 0, 0, 255}, 8)) << "the picture's left half is blue";
    EXPECT_TRUE(near(pixelAt(*screen, 24, 20), {255, 255, 0, 0}, 8));
    EXPECT_TRUE(near(pixelAt(*screen, 30, 30), {0, 0, 0, 0}, 0));
}

TEST_F(SkeletonPose, AWeightedVertexLiesBetweenItsBonesAndDeformMovesIt) {
    // Each vertex is a count of bones followed by that many groups of bone index, x, y and weight,
    // with x and y in the bone's own space. The third vertex is 0.25 of (2, 0) on b1, which is
    // (12, 0), plus 0.75 of (2, 0) on b2, which is (0, 12): together (3, 9).
    RefPtr<SkeletonNode> n = load(R"({"bones": [{"name": "root"}, {"name": "b1", "parent": "root", "x": 10},
        {"name": "b2", "parent": "root", "y": 10, "rotation": 90}],
      "slots": [{"name": "m", "bone": "root", "attachment": "mesh"}],
      "skins": {"default": {"m": {"mesh": {"type": "mesh", "path": "red", "uvs": [0, 1, 1, 1, 0, 0],
        "triangles": [0, 1, 2],
        "vertices": [1, 1, 0, 0, 1,  2, 1, 0, 0, 0.5, 2, 0, 0, 0.5,  2, 1, 2, 0, 0.25, 2, 2, 0, 0.75]}}}},
      "animations": {"move": {
        "bones": {"b2": {"translate": [{"time": 0, "x": 0, "y": 4}]}},
        "ffd": {"default": {"m": {"mesh": [{"time": 0}, {"time": 1, "offset": 0, "vertices": [2]}]}}}}}})");
    const engine::Atlas atlas = *engine::readAtlas(kAtlas);
    std::vector<float> v;
    ASSERT_TRUE(n->pose().vertices(n->data(), atlas, 0, v));
    const std::vector<float> want = {10, 0, 5, 5, 3, 9};
    // The loop below indexes the expected values by the size of the result, so a wrong size has to
    // end the test here.
    ASSERT_EQ(v.size(), want.size());
    for (std::size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(v[i], want[i], kEps) << i;
    // b2 moved up 4; the first group's x pushed 1 (half way to 2).
    play(*n, "move", 0.5f);
    ASSERT_TRUE(n->pose().vertices(n->data(), atlas, 0, v));
    // With b2 at (0, 14) the second vertex is half of (10, 0) plus half of (0, 14), or (5, 7), and
    // the third is (3, 0) plus 0.75 of (0, 16), or (3, 12). The deform key lists one number at
    // offset 0, so it reaches just the first vertex, whose x goes from 10 to 11.
    const std::vector<float> moved = {11, 0, 5, 7, 3, 12};
    for (std::size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(v[i], moved[i], kEps) << i;
}

TEST_F(SkeletonPose, CurvesAtKnownTimes) {
    // Control x at 1/3 and 2/3 make the curve's x its parameter: y(0.5) = 0.875 for control y 1 and 1.
    const char* bones = R"("bones": [{"name": "root"}, {"name": "b", "parent": "root"}, {"name": "r", "parent": "root"}],)";
    struct Case {
        const char* name;
        std::string version, keys;
        float time, x, y;
    };
    // The 3.x curves give their control points as fractions of the step between two keys, one
    // curve for x and y together, so 0.875 yields 8.75 of 10 and 17.5 of 20. The 4.x curve has its
    // own four numbers for each value, in real times and values: x gets 0.375 * 10 + 0.375 * 10 +
    // 0.125 * 10 = 8.75, and y gets 0.375 * 0 + 0.375 * 20 + 0.125 * 20 = 10. Before its first key
    // a timeline leaves the set-up value alone.
    const Case cases[] = {
        {"linear", "3.8.99", R"([{"time": 0}, {"time": 1, "x": 10, "y": 20}])", 0.5f, 5, 10},
        {"stepped holds", "3.8.99", R"([{"time": 0, "curve": "stepped"}, {"time": 1, "x": 10}])", 0.99f, 0, 0},
        {"stepped at the key", "3.8.99", R"([{"time": 0, "curve": "stepped"}, {"time": 1, "x": 10}])", 1, 10, 0},
        {"3.x array", "3.4.02", R"([{"time": 0, "curve": [0.3333333, 1, 0.6666667, 1]}, {"time": 1, "x": 10, "y": 20}])", 0.5f, 8.75f, 17.5f},
        {"3.8 keys", "3.8.99", R"([{"time": 0, "curve": 0.3333333, "c2": 1, "c3": 0.6666667, "c4": 1}, {"time": 1, "x": 10, "y": 20}])", 0.5f, 8.75f, 17.5f},
        {"4.x per value", "4.1.20", R"([{"curve": [0.6666667, 10, 1.3333333, 10, 0.6666667, 0, 1.3333333, 20]}, {"time": 2, "x": 10, "y": 20}])", 1, 8.75f, 10},
        {"before the first key", "3.8.99", R"([{"time": 1, "x": 10}, {"time": 2, "x": 20}])", 0.5f, 0, 0},
        {"after the last key", "3.8.99", R"([{"time": 1, "x": 10}, {"time": 2, "x": 20, "y": 3}])", 9, 20, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<SkeletonNode> n = load(R"({"skeleton": {"spine": ")" + c.version + "\"}, " + bones +
                                      R"("animations": {"a": {"bones": {"b": {"translate": )" + c.keys + "}}}}}");
        play(*n, "a", c.time);
        EXPECT_NEAR(bone(*n, "b").x, c.x, 0.02);
        EXPECT_NEAR(bone(*n, "b").y, c.y, 0.02);
    }
    // 3.x turns the short way from 170 to -170 degrees; 4.x as keyed, through 0.
    for (const char* version : {"3.8.99", "4.1.20"}) {
        SCOPED_TRACE(version);
        // Each key carries its angle under both names, "angle" and "value", so the same text
        // serves both formats and the version is the one thing that differs.
        RefPtr<SkeletonNode> n = load(std::string(R"({"skeleton": {"spine": ")") + version + "\"}, " + bones +
                                      R"("animations": {"a": {"bones": {"r": {"rotate": [{"time": 0, "angle": 170, "value": 170},
                                          {"time": 1, "angle": -170, "value": -170}]}}}}})");
        play(*n, "a", 0.5f);
        // Half way along the short turn of 20 degrees is 180, which may also come out as -180;
        // adding 360 before the remainder makes the two equal. The straight path from 170 to -170
        // is at 0 then.
        EXPECT_NEAR(std::fmod(bone(*n, "r").rotation + 360, 360), version[0] == '3' ? 180 : 0, 0.01);
    }
}

TEST_F(SkeletonPose, AttachmentAndDrawOrderKeys) {
    RefPtr<SkeletonNode> n = load(R"({"bones": [{"name": "root"}],
      "slots": [{"name": "a", "bone": "root", "attachment": "red"}, {"name": "b", "bone": "root"},
                {"name": "c", "bone": "root", "attachment": "red", "color": "ffffff80", "blend": "additive"}],
      "skins": {"default": {"a": {"red": {"width": 4, "height": 2}, "big": {"path": "red", "width": 40, "height": 20}},
                            "c": {"red": {"width": 4, "height": 2}}}},
      "animations": {"swap": {
        "slots": {"a": {"attachment": [{"time": 0.5, "name": "big"}, {"time": 1.5, "name": null}]},
                  "c": {"color": [{"time": 0, "color": "ff000000"}, {"time": 1, "color": "ff0000ff"}]}},
        "draworder": [{"time": 1, "offsets": [{"slot": "a", "offset": 2}]}, {"time": 2}]}}})");
    struct Case {
        float time;
        std::string attachment;  // of slot a
        std::vector<int> order;
        float alpha;     // of slot c
    };
    // Slot a keeps its set-up picture until the key at 0.5, and a null name empties it at 1.5. The
    // offset 2 moves a from place 0 to place 2 while b and c close up, giving 1, 2, 0; the key at
    // 2 has no offsets and restores the set-up order. The alpha of c rises from 0 to 1 in the
    // first second and stays there.
    const Case cases[] = {
        {0.25f, "red", {0, 1, 2}, 0.25f}, {0.5f, "big", {0, 1, 2}, 0.5f}, {1, "big", {1, 2, 0}, 1},
        {1.5f, "", {1, 2, 0}, 1}, {2, "", {0, 1, 2}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        play(*n, "swap", c.time);
        // A negative index stands for a slot that shows nothing, so it must be checked before it
        // is used to index the attachments.
        const int a = n->findSlot("a")->attachment;
        EXPECT_EQ(a < 0 ? "" : n->data().attachments[static_cast<std::size_t>(a)].name, c.attachment);
        EXPECT_EQ(n->pose().drawOrder, c.order);
        EXPECT_NEAR(n->findSlot("c")->color.a, c.alpha, 0.01);
    }
    play(*n, "swap", 0.5f);
    EXPECT_NEAR(n->poseBox().size.width, 40, kEps) << "the box of what is shown";
    play(*n, "swap", 1.5f);
    // By now a shows nothing and b never had a picture, so the box is that of c alone, 4 wide.
    EXPECT_NEAR(n->poseBox().size.width, 4, kEps);
}

TEST_F(SkeletonPose, EachSlotDrawsWithItsBlendModeOverTheSlotsBefore) {
    // Blue (the turned picture's left half) over red.
    struct Case {
        const char* blend;
        Pixel want;
    };
    // Both pictures fill the same rectangle, and the pixel read lies in the blue half. Adding
    // gives red and blue together, and screen gives the same because the two colours share no
    // channel. Multiplying leaves nothing in any channel but keeps the alpha: opaque black.
    const Case cases[] = {{"normal", {255, 0, 0, 255}}, {"additive", {255, 255, 0, 255}},
                          {"screen", {255, 255, 0, 255}}, {"multiply", {255, 0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blend);
        RefPtr<SkeletonNode> n = load(std::string(R"({"bones": [{"name": "root"}],
          "slots": [{"name": "under", "bone": "root", "attachment": "red"},
                    {"name": "over", "bone": "root", "attachment": "turned", "blend": ")") + c.blend + R"("}],
          "skins": {"default": {"under": {"red": {"x": 20, "y": 20, "width": 16, "height": 8}},
                                "over": {"turned": {"x": 20, "y": 20, "width": 16, "height": 8}}}}})");
        RefPtr<engine::Texture> screen = engine::Texture::create(40, 40);
        {
            engine::Canvas canvas(screen.get());
            n->draw(canvas, engine::AffineTransform::identity());
        }
        EXPECT_TRUE(near(pixelAt(*screen, 14, 20), c.want, 8));
    }
}

TEST_F(SkeletonPose, ASuccessorResetsWhatItDoesNotKeyAndClearingKeepsThePose) {
    RefPtr<SkeletonNode> n = load(R"({"bones": [{"name": "root"}, {"name": "b", "parent": "root", "rotation": 10}],
      "slots": [{"name": "s", "bone": "b", "attachment": "red"}],
      "skins": {"default": {"s": {"red": {"width": 4, "height": 2}}}},
      "animations": {
        "turn": {"bones": {"b": {"rotate": [{"time": 0, "angle": 30}]}},
                 "slots": {"s": {"color": [{"time": 0, "color": "ff0000ff"}]}}},
        "slide": {"bones": {"b": {"translate": [{"time": 0, "x": 5}]}}, "duration": 1}}})");
    n->addAnimation(0, "turn", false);
    n->update(0.1f);
    // Rotate keys count from the set-up pose: 10 from the bone plus 30 from the key.
    EXPECT_NEAR(bone(*n, "b").rotation, 40, kEps);
    n->clearTracks();
    n->update(1);
    EXPECT_NEAR(bone(*n, "b").rotation, 40, kEps) << "a cleared track leaves the pose as it stands";
    EXPECT_NEAR(n->findSlot("s")->color.g, 0, kEps);
    n->addAnimation(0, "slide", false);
    n->update(0.1f);
    EXPECT_NEAR(bone(*n, "b").rotation, 10, kEps) << "what the next does not key goes back to set-up";
    EXPECT_NEAR(n->findSlot("s")->color.g, 1, kEps);
    EXPECT_NEAR(bone(*n, "b").x, 5, kEps);
    // A slot hidden by hand stays hidden under an animation that does not key its colour.
    n->findSlot("s")->color.a = 0;
    // The reset to set-up belongs to the moment an animation takes over, not to each update;
    // otherwise this step would bring the alpha back to 1. The slot still has its attachment, so
    // the empty box below shows that a slot with alpha 0 is not counted.
    n->update(0.1f);
    EXPECT_EQ(n->findSlot("s")->color.a, 0);
    EXPECT_TRUE(n->poseBox().empty());
}

TEST_F(SkeletonPose, DamagedOrOversizedFilesGiveAnEmptyNodeAndOneLogLine) {
    std::string manyBones = R"({"bones": [{"name": "root"})";
    for (int i = 0; i < 1100; ++i) manyBones += R"(, {"name": "b)" + std::to_string(i) + R"(", "parent": "root"})";
    manyBones += "]}";
    struct Case {
        const char* what;
        std::string json, atlas;
    };
    // The outer braces are left off so that a case can append its own members before closing the
    // object.
    const std::string bones = R"("bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}])";
    // Each entry breaks one rule, often by the smallest step: triangle index 3 with vertices 0 to
    // 2, a draw-order offset of 1 with a single slot, a 4 x 4 region at (2, 2) reaching 6 on a
    // page of 4. The last atlas has kMaxBytes of filler after its header, so it is over the limit
    // by the header's length.
    const Case cases[] = {
        {"too many bones", manyBones, kAtlas},
        {"a parent after its child", R"({"bones": [{"name": "a", "parent": "b"}, {"name": "b"}]})", kAtlas},
        {"a slot on no bone", R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "x"}]})", kAtlas},
        {"a region the atlas lacks", "{" + bones + R"(, "skins": {"default": {"s": {"hat": {}}}}})", kAtlas},
        {"a triangle past the vertices", "{" + bones + R"(, "skins": {"default": {"s": {"m": {"type": "mesh", "path": "red",
            "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 3], "vertices": [0, 0, 1, 0, 1, 1]}}}}})", kAtlas},
        {"a weighted vertex on no bone", "{" + bones + R"(, "skins": {"default": {"s": {"m": {"type": "mesh", "path": "red",
            "uvs": [0, 0], "triangles": [], "vertices": [1, 7, 0, 0, 1]}}}}})", kAtlas},
        {"keys out of order", "{" + bones + R"(, "animations": {"a": {"bones": {"root": {"rotate": [{"time": 1}, {"time": 0}]}}}}})", kAtlas},
        {"an unknown curve", "{" + bones + R"(, "animations": {"a": {"bones": {"root": {"rotate": [{"curve": "wobbly"}]}}}}})", kAtlas},
        {"a draw order out of range", "{" + bones + R"(, "animations": {"a": {"drawOrder": [{"offsets": [{"slot": "s", "offset": 1}]}]}}})", kAtlas},
        {"an unknown blend", R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root", "blend": "glow"}]})", kAtlas},
        {"a region outside its page", "{}", "\npose.png\nsize: 4,4\nr\n  xy: 2, 2\n  size: 4, 4\n"},
        {"a turn of 45 degrees", "{}", "\npose.png\nr\n  rotate: 45\n  xy: 0, 0\n  size: 4, 4\n"},
        {"a region without a size", "{}", "\npose.png\nr\n  xy: 0, 0\n"},
        {"an atlas too large", "{}", "\npose.png\n" + std::string(engine::Atlas::kMaxBytes, '#')},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A file's failure is logged once for the process: each case has its own.
        const std::string name = "bad" + std::to_string(++i);
        write(name + ".json", c.json);
        write(name + ".atlas", c.atlas);
        // A new capture for each case, so the count below covers this load and nothing before it.
        LogCapture logs;
        RefPtr<SkeletonNode> node(SkeletonNode::create(name + ".json", name + ".atlas", 1.0f));
        // A failed load still gives a node, one that has no size and no animations, so a caller
        // gets an object and has to ask loaded() to tell the difference.
        ASSERT_TRUE(node);
        EXPECT_FALSE(node->loaded());
        EXPECT_TRUE(node->boundingBox().empty());
        EXPECT_TRUE(node->animationNames().empty());
        ASSERT_EQ(logs.lines.size(), 1u);
        // The line starts with the skeleton's name even when the atlas is the damaged file.
        EXPECT_EQ(logs.mentioning("skeleton " + name + ".json: "), 1) << logs.lines[0];
    }
}

TEST_F(SkeletonPose, WhatIsReadButNotAppliedIsLoggedOncePerFile) {
    // The file names three features that are reported: "dark" on the slot, the clipping attachment
    // and the ik entry. The empty "transform" list and the bounding box add nothing to the line.
    // None of this makes the load fail, which load() checks each time.
    const std::string json = R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root", "dark": "000000"}],
      "ik": [{"name": "k", "bones": ["root"], "target": "root"}], "transform": [],
      "skins": {"default": {"s": {"clip": {"type": "clipping", "end": "s", "vertices": [0, 0, 1, 0, 1, 1]},
                                  "box": {"type": "boundingbox", "vertices": [0, 0, 1, 0, 1, 1]}}}}})";
    LogCapture logs;
    load(json);
    load(json);
    ASSERT_EQ(logs.lines.size(), 1u);
    EXPECT_EQ(logs.lines[0], "skeleton pose.json: not applied: two-colour tint, clipping, ik constraints");
}

}  // namespace

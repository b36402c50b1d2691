// The makeup studio's paint tools as scripted strokes through the headless
// runner: the pick-up from an armed icon, the erase stamps along each drag
// segment, the snapshot and the global at the first contact with the paint
// layer, the release, and what a second stroke and a body colour do to it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mackup_support.h"

namespace {

using harness::node;
using gametest::mackup::global;
using gametest::mackup::runStudio;
using gametest::mackup::studio;
using nlohmann::json;

std::string down(float x, float y) {
    return "down " + std::to_string(x) + " " + std::to_string(y) + "\nframes 1\n";
}
std::string move(float x, float y) {
    return "move " + std::to_string(x) + " " + std::to_string(y) + "\nframes 1\n";
}
// floor(d) + 1 stamps for a segment of length d.
long stamps(float x1, float y1, float x2, float y2) {
    return static_cast<long>(std::floor(std::hypot(x2 - x1, y2 - y1))) + 1;
}

long photo(const json& dump, const char* key) {
    return node(dump, "photo").at(key).get<long>();
}

// Blush colour 1 armed: page 3, the blush list, its first thumbnail.
const std::string kArmBlush = "wait 0.3\n" + gametest::mackup::openCategory(7) + gametest::mackup::tapThumb(135) + "wait 0.6\n";
const gametest::mackup::Icon& kBrush = gametest::mackup::kBlushBrush;

// Picks the blush brush up and draws it up to the cheek in four segments; the
// third is the first whose stamp (60 above the finger) meets the blush layer.
std::string blushStroke(const std::string& tag) {
    return down(kBrush.x, kBrush.y) + "dump held" + tag + ".json\n" + move(300, 300) + move(384, 420) +
           "dump before" + tag + ".json\n" + move(384, 440) + "dump contact" + tag + ".json\n" +
           move(384, 460) + "dump erased" + tag + ".json\nup 384 460\nframes 1\ndump up" + tag +
           ".json\nwait 0.3\ndump released" + tag + ".json\n";
}

TEST(MackupPaint, TheBlushBrushUncoversItsColourFromTheFirstContactOn) {
    auto run = runStudio(kArmBlush + blushStroke(""));
    ASSERT_EQ(run.status, 0) << run.output;

    json held = run.dump("held.json");
    EXPECT_EQ(studio(held).at("selectedTool"), 1);
    EXPECT_NEAR(gametest::mackup::posX(held, "toolSprite[1]"), kBrush.x, 1e-3);
    EXPECT_NEAR(gametest::mackup::posY(held, "toolSprite[1]"), kBrush.y, 1e-3);
    EXPECT_EQ(node(held, "toolSprite[1]").at("scale"), json::array({1.0, 1.0}));
    const json& icon = node(held, "blushBrushIcon");
    EXPECT_EQ(icon.at("scale")[1], 0.0) << "hidden while in hand";
    EXPECT_EQ(icon.at("actions"), 0) << "its pulse stopped";
    EXPECT_EQ(icon.at("tag"), 1) << "still armed";
    EXPECT_NEAR(node(held, "eraserBrush").at("scale")[0].get<float>(), 0.6f, 1e-6);

    // Before the contact the stamps fall on an empty photo and nothing changes.
    json before = run.dump("before.json");
    EXPECT_EQ(global(before, "Blush_No"), 11);
    EXPECT_EQ(photo(before, "clears"), 0);
    EXPECT_EQ(photo(before, "draws"), stamps(kBrush.x, kBrush.y, 300, 300) + stamps(300, 300, 384, 420));
    EXPECT_EQ(photo(before, "opaque"), 0);
    EXPECT_EQ(node(before, "blushSprite").at("tag"), 0);
    // The tool ends a segment on its last stamp point, near where the finger was.
    EXPECT_NEAR(gametest::mackup::posX(before, "toolSprite[1]"), 300, 0.5);
    EXPECT_NEAR(gametest::mackup::posY(before, "toolSprite[1]"), 300, 0.5);

    // The contact: the snapshot of body and lips, the new colour under it, the global.
    json contact = run.dump("contact.json");
    EXPECT_EQ(global(contact, "Blush_No"), 1);
    EXPECT_EQ(node(contact, "blushSprite").at("texture"), "Mackup_Use_blush1.png");
    EXPECT_TRUE(node(contact, "blushSprite").at("visible").get<bool>());
    EXPECT_EQ(node(contact, "blushSprite").at("tag"), 1);
    EXPECT_EQ(node(contact, "blushCopy").at("texture"), "Mackup_Use_blush1.png");
    for (const char* copy : {"blushCopy", "bodyCopy", "lipCopy"})
        EXPECT_FALSE(node(contact, copy).at("visible").get<bool>()) << copy;
    EXPECT_EQ(node(contact, "eyeShadowSprite").at("z"), 2) << "the other paint shows whole";
    EXPECT_EQ(node(contact, "blushSprite").at("z"), 0);
    EXPECT_EQ(photo(contact, "clears"), 1);
    EXPECT_EQ(photo(contact, "draws"), photo(before, "draws") + stamps(384, 440, 384, 420) + 2);
    EXPECT_GT(photo(contact, "opaque"), 0) << "the segment's own stamps are lost under the snapshot";
    EXPECT_EQ(studio(contact).at("lastBrushPoint"), json::array({384.0, 480.0}));
    EXPECT_EQ(node(contact, "eraserBrush").at("pos"), json::array({384.0, 480.0}));

    json erased = run.dump("erased.json");
    EXPECT_EQ(photo(erased, "clears"), 1);
    EXPECT_EQ(photo(erased, "draws"), photo(contact, "draws") + 21);
    EXPECT_LT(photo(erased, "opaque"), photo(contact, "opaque"));
    EXPECT_EQ(node(erased, "toolSprite[1]").at("pos"), json::array({384.0, 440.0}));

    // The release: the brush flies back to the icon's panel place and hides; the icon shows again, armed.
    json up = run.dump("up.json");
    EXPECT_EQ(studio(up).at("selectedTool"), 0);
    EXPECT_EQ(node(up, "blushSprite").at("tag"), 0);
    json released = run.dump("released.json");
    EXPECT_EQ(node(released, "toolSprite[1]").at("pos"), json::array({241.3, 166.2}));
    EXPECT_EQ(node(released, "toolSprite[1]").at("scale"), json::array({1.0, 0.0}));
    EXPECT_EQ(node(released, "blushBrushIcon").at("scale"), json::array({1.0, 1.0}));
    EXPECT_EQ(node(released, "blushBrushIcon").at("tag"), 1);
    EXPECT_EQ(node(released, "blushBrushIcon").at("actions"), 0) << "no pulse again";
    EXPECT_EQ(photo(released, "opaque"), photo(erased, "opaque"));
}

TEST(MackupPaint, ASecondStrokeTakesANewSnapshotAndABodyColourClearsIt) {
    auto run = runStudio(kArmBlush + blushStroke("1") + blushStroke("2") +
                         gametest::mackup::tap(gametest::mackup::kIcons[11].x, gametest::mackup::kIcons[11].y) + "wait 0.1\n" +
                         gametest::mackup::tapThumb(380) + "wait 0.6\ndump body.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    json first = run.dump("contact1.json");
    json second = run.dump("contact2.json");
    EXPECT_EQ(photo(second, "clears"), 2);
    EXPECT_EQ(photo(second, "opaque"), photo(first, "opaque")) << "the first stroke's paint is covered again";
    EXPECT_LT(photo(run.dump("erased2.json"), "opaque"), photo(second, "opaque"));
    json body = run.dump("body.json");
    EXPECT_EQ(photo(body, "clears"), 3);
    EXPECT_EQ(photo(body, "opaque"), 0) << "the whole blush shows";
    EXPECT_EQ(global(body, "Body_No"), 3);
    EXPECT_EQ(global(body, "Blush_No"), 1);
}

TEST(MackupPaint, TheLipstickPaintsANewLipColourUnderTheOldLips) {
    struct Row {
        float thumbY;
        int lips;  // Lipstik_No after the contact
    };
    for (const Row& row : {Row{405, 3}, Row{540, 11}}) {
        SCOPED_TRACE(row.lips);
        const gametest::mackup::Icon& stick = gametest::mackup::kLipstick;
        // Stamps stand 85 above the finger; the third segment's last one reaches the lips.
        auto run =
            runStudio("wait 0.3\n" + gametest::mackup::openCategory(8) + gametest::mackup::tapThumb(row.thumbY) + "wait 0.6\n" +
                          down(stick.x, stick.y) + move(380, 250) + move(387, 300) + "dump before.json\n" +
                          move(387, 330) + "dump contact.json\nup 387 330\nframes 1\ndump up.json\n",
                      {"--global", "Lipstik_No=5"});
        ASSERT_EQ(run.status, 0) << run.output;
        json before = run.dump("before.json");
        EXPECT_EQ(global(before, "Lipstik_No"), 5);
        EXPECT_NEAR(node(before, "eraserBrush").at("scale")[0].get<float>(), 0.5f, 1e-6);
        json contact = run.dump("contact.json");
        EXPECT_EQ(global(contact, "Lipstik_No"), row.lips);
        EXPECT_EQ(node(contact, "lipPaintSprite").at("texture"),
                  "Mackup_Use_Lips" + std::to_string(row.lips) + ".png");
        EXPECT_TRUE(node(contact, "lipPaintSprite").at("visible").get<bool>());
        EXPECT_EQ(node(contact, "lipCopy").at("texture"), "Mackup_Use_Lips5.png")
            << "the snapshot's old lips";
        EXPECT_FALSE(node(contact, "lipCopy").at("visible").get<bool>());
        EXPECT_EQ(node(contact, "lipSprite").at("texture"), "Mackup_Use_Lips5.png")
            << "the lips at entry stay";
        EXPECT_EQ(node(contact, "eyeShadowSprite").at("z"), 2);
        EXPECT_EQ(node(contact, "blushSprite").at("z"), 2);
        EXPECT_EQ(node(contact, "lipPaintSprite").at("z"), 0) << "never raised";
        EXPECT_EQ(photo(contact, "clears"), 1);
        // The lipstick is held 40 above its stamp point.
        EXPECT_EQ(node(contact, "toolSprite[3]").at("pos"), json::array({387.0, 340.0}));
        EXPECT_EQ(node(run.dump("up.json"), "lipPaintSprite").at("tag"), 0);
    }
}

TEST(MackupPaint, TheEyeShadowBrushRaisesTheBlushAndRepaintsBothShadowAndCopy) {
    const gametest::mackup::Icon& brush = gametest::mackup::kShadowBrush;
    // Stamps stand 70 above the finger; the third segment's last one reaches the eye shadow.
    auto run = runStudio("wait 0.3\n" + gametest::mackup::openCategory(4) + gametest::mackup::tapThumb(270) + "wait 0.6\n" +
                         down(brush.x, brush.y) + move(300, 400) + move(388, 500) + "dump before.json\n" +
                         move(388, 520) + "dump contact.json\nup 388 520\nframes 1\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(global(run.dump("before.json"), "EyeShadow_No"), 11);
    json contact = run.dump("contact.json");
    EXPECT_EQ(global(contact, "EyeShadow_No"), 2);
    EXPECT_EQ(node(contact, "eyeShadowSprite").at("texture"), "Mackup_Use_eyeshadow2.png");
    EXPECT_TRUE(node(contact, "eyeShadowSprite").at("visible").get<bool>());
    EXPECT_EQ(node(contact, "eyeShadowSprite").at("z"), 0);
    EXPECT_EQ(node(contact, "eyeShadowCopy").at("texture"), "Mackup_Use_eyeshadow2.png");
    EXPECT_FALSE(node(contact, "eyeShadowCopy").at("visible").get<bool>());
    EXPECT_EQ(node(contact, "blushSprite").at("z"), 2);
    EXPECT_EQ(node(contact, "photo").at("z"), 1);
    EXPECT_EQ(photo(contact, "clears"), 1);
    EXPECT_GT(photo(contact, "opaque"), 0);
}

TEST(MackupPaint, OnlyAnArmedIconGivesATool) {
    // Nothing armed: the brush icon is visible but gives nothing, and a drag paints nothing.
    auto run = runStudio("wait 0.3\n" + gametest::mackup::kNext + "wait 0.6\n" + gametest::mackup::kNext + "wait 0.6\n" +
                         down(kBrush.x, kBrush.y) + move(384, 440) + "dump d.json\nup 384 440\nframes 1\n");
    ASSERT_EQ(run.status, 0) << run.output;
    json d = run.dump("d.json");
    EXPECT_EQ(studio(d).at("selectedTool"), 0);
    EXPECT_EQ(photo(d, "draws"), 0);
    EXPECT_EQ(node(d, "toolSprite[1]").at("scale")[1], 0.0);
    EXPECT_EQ(global(d, "Blush_No"), 11);
}

TEST(MackupPaint, TheToggleTakesTheLiftAndTheToolStaysInHand) {
    // Lifted over the toggle: the panel goes, the brush stays in hand and goes on painting.
    auto run = runStudio(kArmBlush + down(kBrush.x, kBrush.y) + move(384, 440) + "up 33.72 260\nframes 1\n" +
                         "dump toggled.json\nwait 0.5\n" + down(400, 600) + move(384, 440) +
                         "dump painting.json\n" + "up 33.72 260\nframes 1\ndump back.json\nwait 0.5\n" +
                         gametest::mackup::kNext + "dump stopped.json\n" + "wait 0.6\n" + gametest::mackup::tap(500, 600) +
                         "wait 0.3\ndump released.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    json toggled = run.dump("toggled.json");
    EXPECT_TRUE(studio(toggled).at("panelHidden").get<bool>());
    EXPECT_EQ(studio(toggled).at("selectedTool"), 1);
    json painting = run.dump("painting.json");
    EXPECT_EQ(studio(painting).at("selectedTool"), 1);
    EXPECT_GT(photo(painting, "draws"), photo(toggled, "draws"));
    EXPECT_FALSE(studio(run.dump("back.json")).at("panelHidden").get<bool>());
    // A strip arrow disarms the icon and shows it again; the brush stays in hand.
    json stopped = run.dump("stopped.json");
    EXPECT_EQ(node(stopped, "blushBrushIcon").at("tag"), 0);
    EXPECT_EQ(node(stopped, "blushBrushIcon").at("scale"), json::array({1.0, 1.0}));
    EXPECT_EQ(studio(stopped).at("selectedTool"), 1);
    json released = run.dump("released.json");
    EXPECT_EQ(studio(released).at("selectedTool"), 0);
    EXPECT_EQ(node(released, "toolSprite[1]").at("scale")[1], 0.0);
}

}  // namespace

// The spa's panel through the runner: the arrows turn the seven pages under
// the touch lock, every thumbnail brings its tool under the finger and sets
// its step flag, lifting the finger sends the tool back, and a second finger
// changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Harness.h"
#include "Spa.h"
#include "engine/scene/Sprite.h"
#include "spa_support.h"
#include "stage.h"

namespace {

using harness::node;
using nlohmann::json;
using namespace gametest::spa;

const std::string kNext = "733.96 147.24";  // on screen: panelLayer stands at y 10
const std::string kPrev = "30.69 146.16";

// The first page has slid in; then `pages` Next taps, each followed by the
// 0.5 s of its lock.
std::string toPage(int page) {
    std::string s = "wait 0.4\n";
    for (int p = 1; p < page; ++p) s += "tap " + kNext + "\nwait 0.6\n";
    return s;
}

// Staged out of reach: at 1200 or -200, whichever side the last slide left it.
bool offScreen(float x) {
    return x <= -200 + 1e-3f || x >= 1200 - 1e-3f;
}

long frameOf(const json& event) {
    return event.at("f").get<long>();
}

TEST(SpaPanel, ArrowsTurnThePagesUnderTheTouchLock) {
    auto run = runSpa("wait 0.4\ntap " + kNext + "\nframes 2\ndump out.json\nwait 0.1\ntap " + kNext +
                      "\nwait 0.6\ndump page2.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    // Sliding out to the left: shower and towel are on both pages.
    json out = run.dump("out.json");
    for (const char* name : {"soapThumb", "showerThumb", "towelThumb"})
        EXPECT_EQ(node(out, name).at("actions"), 1);
    EXPECT_EQ(node(out, "panelNext").at("actions"), 1);  // the pulse
    EXPECT_EQ(state(out).at("panelPage"), 2);
    EXPECT_EQ(opacity(out, "panelPrev"), 255);

    json d = run.dump("page2.json");
    EXPECT_EQ(state(d).at("panelPage"), 2);  // the second tap fell into the lock
    EXPECT_EQ(state(d).at("washGroup"), 2);
    const std::vector<std::pair<std::string, float>> items{
        {"mask1Thumb", 165.88f}, {"brush1Thumb", 233.31f}, {"showerThumb", 374}, {"towelThumb", 579.21f}};
    for (const auto& [name, x] : items) EXPECT_NEAR(px(d, name), x, 1e-3) << name;
    EXPECT_TRUE(offScreen(px(d, "soapThumb")));
    EXPECT_EQ(scaleOf(d, "panelNext"), 1);
    auto taps = audio(run, "playEffect", "tap.mp3");
    ASSERT_EQ(taps.size(), 1u);
    // Off in the tap's own frame, on again 0.5 s later.
    auto lock = run.of("listener");
    ASSERT_EQ(lock.size(), 2u);
    EXPECT_FALSE(lock[0].at("enabled").get<bool>());
    EXPECT_NEAR(frameOf(lock[0]), frameOf(taps[0]), 1);
    EXPECT_TRUE(lock[1].at("enabled").get<bool>());
    EXPECT_NEAR(frameOf(lock[1]) - frameOf(taps[0]), 30, 2);
}

TEST(SpaPanel, EveryPageHasItsItemsAndWashGroup) {
    using Items = std::vector<std::pair<std::string, float>>;
    struct Row {
        int page;
        int washGroup;
        Items items;
        std::vector<std::string> away;  // staged out of reach
        int prev, next;
    };
    const std::vector<Row> rows{
        {3,
         3,
         Items{{"mask2Thumb", 165.88f},
               {"brush2Thumb", 233.31f},
               {"showerThumb", 374},
               {"towelThumb", 579.21f}},
         {"mask1Thumb", "brush1Thumb", "soapThumb"},
         255,
         255},
        {4,
         4,
         Items{{"mask3Thumb", 165.88f}, {"brush3Thumb", 233.31f}, {"towelThumb", 579.21f}},
         {"mask2Thumb", "brush2Thumb"},
         255,
         255},
        {5,
         0,
         Items{{"eyePadPlate", 197.32f},
               {"leftEyePadThumb", 242.82f},
               {"rightEyePadThumb", 156.47f},
               {"tweezersThumb", 428.47f},
               {"pimpleToolThumb", 602.66f}},
         {"showerThumb", "towelThumb", "mask3Thumb", "brush3Thumb"},
         255,
         255},
        {6,
         5,
         Items{{"cucumberPlate", 197.86f},
               {"cucumberPlateFront", 197.86f},
               {"cucumber1Thumb", 159.46f},
               {"cucumber2Thumb", 245.37f},
               {"steamerThumb", 413},
               {"towelThumb", 600}},
         {"tweezersThumb", "leftEyePadThumb", "eyePadPlate"},
         255,
         255},
        {7, 0, Items{{"bodyColorThumb", 380}}, {"steamerThumb", "towelThumb", "cucumber1Thumb"}, 255, 150},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.page);
        auto run = runSpa(toPage(row.page) + "dump d.json\ntap " + kNext + "\nwait 0.6\ndump after.json\n");
        ASSERT_EQ(run.status, 0) << run.output;
        json d = run.dump("d.json");
        EXPECT_EQ(state(d).at("panelPage"), row.page);
        EXPECT_EQ(state(d).at("washGroup"), row.washGroup);
        for (const auto& [name, x] : row.items) EXPECT_NEAR(px(d, name), x, 1e-3) << name;
        for (const std::string& name : row.away) EXPECT_TRUE(offScreen(px(d, name))) << name;
        EXPECT_EQ(opacity(d, "panelPrev"), row.prev);
        EXPECT_EQ(opacity(d, "panelNext"), row.next);
        // On page 7 the dimmed Next takes no tap: no page step, no sound.
        if (row.page == 7) {
            EXPECT_EQ(state(run.dump("after.json")).at("panelPage"), 7);
            EXPECT_EQ(audio(run, "playEffect", "tap.mp3").size(), 6u);
        }
    }
}

TEST(SpaPanel, PrevSlidesBackAndDimsItselfOnPageOne) {
    auto run = runSpa(toPage(3) + "tap " + kPrev + "\nframes 10\ndump out.json\nwait 0.6\ntap " + kPrev +
                      "\nwait 0.6\ndump d.json\ntap " + kPrev + "\nwait 0.6\ndump dimmed.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    // Page 3's items slide out to the right.
    json out = run.dump("out.json");
    EXPECT_GT(px(out, "mask2Thumb"), 165.88f);
    json d = run.dump("d.json");
    EXPECT_EQ(state(d).at("panelPage"), 1);
    EXPECT_EQ(state(d).at("washGroup"), 1);
    EXPECT_EQ(opacity(d, "panelPrev"), 150);
    EXPECT_EQ(opacity(d, "panelNext"), 255);
    EXPECT_NEAR(px(d, "soapThumb"), 172.9f, 1e-3);
    EXPECT_NEAR(px(d, "mask2Thumb"), -200, 1e-3);  // staged on the left by the Prev build
    EXPECT_EQ(state(run.dump("dimmed.json")).at("panelPage"), 1);
}

// Every tool: pick-up (flag, tool sprite under the finger with its z and
// scale, eyes closed) and release (back to the thumbnail's panel
// coordinates at scale 0, the thumbnail grown back, no tool in hand).
TEST(SpaTools, PickUpAndReleaseOfEveryTool) {
    struct Row {
        int tool;
        int page;
        float x, y;  // on screen
        const char* sprite;
        const char* thumb;
        int flag;
        int z;
        bool closesEyes;
        float backX, backY;  // where the released sprite ends
    };
    const std::vector<Row> rows{
        {1, 1, 172.9f, 152.21f, "soapSprite", "soapThumb", 1, 25, true, 172.9f, 142.21f},
        {2, 1, 374, 173.61f, "showerSprite", "showerThumb", 2, 50, true, 374, 163.61f},
        {3, 1, 579.21f, 144.65f, "towelSprite", "towelThumb", 3, 50, true, 579.21f, 134.65f},
        {4, 2, 233.31f, 175.12f, "brush1Sprite", "brush1Thumb", 4, 20, true, 233.31f, 165.12f},
        {2, 2, 374, 173.61f, "showerSprite", "showerThumb", 5, 50, true, 374, 163.61f},
        {3, 2, 579.21f, 144.65f, "towelSprite", "towelThumb", 6, 50, true, 579.21f, 134.65f},
        {5, 3, 165.88f, 162.15f, "brush2Sprite", "brush2Thumb", 7, 20, true, 233.31f,
         165.12f},  // by its bowl
        {2, 3, 374, 173.61f, "showerSprite", "showerThumb", 8, 50, true, 374, 163.61f},
        {3, 3, 579.21f, 144.65f, "towelSprite", "towelThumb", 9, 50, true, 579.21f, 134.65f},
        {6, 4, 233.31f, 175.12f, "brush3Sprite", "brush3Thumb", 10, 20, true, 233.31f, 165.12f},
        {2, 4, 374, 173.61f, "showerSprite", "showerThumb", 11, 50, true, 374, 163.61f},
        {3, 4, 579.21f, 144.65f, "towelSprite", "towelThumb", 12, 50, true, 579.21f, 134.65f},
        {13, 5, 242.82f, 146.16f, "leftEyePadSprite", "leftEyePadThumb", 13, 20, false, 242.82f, 136.16f},
        {12, 5, 156.47f, 158.05f, "rightEyePadSprite", "rightEyePadThumb", 14, 20, false, 156.47f, 148.05f},
        {7, 5, 428.47f, 147.67f, "tweezersSprite", "tweezersThumb", 15, 20, true, 428.47f, 137.67f},
        {8, 5, 602.66f, 150.7f, "pimpleToolSprite", "pimpleToolThumb", 16, 20, true, 602.66f, 140.7f},
        {9, 6, 159.46f, 180.64f, "cucumber1Sprite", "cucumber1Thumb", 17, 51, true, 159.46f, 170.64f},
        {10, 6, 245.37f, 176.53f, "cucumber2Sprite", "cucumber2Thumb", 18, 51, true, 245.37f, 166.53f},
        {11, 6, 413, 196.95f, "steamerSprite", "steamerThumb", 19, 19, true, 413,
         176.95f},  // converted twice
        {3, 6, 600, 144.65f, "towelSprite", "towelThumb", 20, 50, true, 600, 134.65f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.sprite) + " flag " + std::to_string(row.flag));
        const std::string at = std::to_string(row.x) + " " + std::to_string(row.y);
        auto run = runSpa(toPage(row.page) + "down " + at + "\nframes 30\ndump held.json\nup " + at +
                          "\nwait 0.5\ndump back.json\n");
        ASSERT_EQ(run.status, 0) << run.output;
        json held = run.dump("held.json");
        EXPECT_EQ(state(held).at("selectedTool"), row.tool);
        for (int f = 1; f <= 21; ++f) EXPECT_EQ(stepDone(held, f), f == row.flag) << "flag " << f;
        EXPECT_NEAR(px(held, row.sprite), row.x, 1e-3);
        EXPECT_NEAR(py(held, row.sprite), row.y, 1e-3);
        EXPECT_NEAR(scaleOf(held, row.sprite), 1, 1e-4);
        EXPECT_EQ(node(held, row.sprite).at("z"), row.z);
        if (row.tool != 1) {  // the soap's changes its picture instead
            EXPECT_EQ(scaleOf(held, row.thumb), 0);
        }
        EXPECT_EQ(visible(held, "eyeCloseSprite") && node(held, "eyeCloseSprite").at("actions") == 0,
                  row.closesEyes);
        EXPECT_EQ(countLogs(run, "teeemp 1"), 1);

        json back = run.dump("back.json");
        EXPECT_EQ(state(back).at("selectedTool"), 0);
        EXPECT_EQ(state(back).at("loopSoundOn"), 0);
        EXPECT_NEAR(px(back, row.sprite), row.backX, 1e-3);
        EXPECT_NEAR(py(back, row.sprite), row.backY, 1e-3);
        EXPECT_EQ(scaleOf(back, row.sprite), 0);
        EXPECT_EQ(scaleOf(back, row.thumb), 1);
        EXPECT_EQ(node(back, "eyeCloseSprite").at("actions"), 1);  // blinking again
        EXPECT_TRUE(stepDone(back, row.flag));
        if (row.tool != 12 && row.tool != 13) {  // the pads leave the eraser where it was
            EXPECT_EQ(node(back, "eraserBrush").at("pos"), json({-200, -200}));
        }
    }
}

// The soap, the shower and the towel; the bowl; the sounds of a pick-up.
TEST(SpaTools, PickUpDetails) {
    // Soap: its thumbnail shows the second picture while in hand and is busy
    // for 0.25 s after the release, so a quick second pick-up is lost.
    auto soap = runSpa(toPage(1) +
                       "down 172.9 152.21\nframes 2\ndump held.json\nup 172.9 152.21\nframes 6\n"
                       "tap 172.9 152.21\nwait 0.4\ndump again.json\n");
    ASSERT_EQ(soap.status, 0) << soap.output;
    EXPECT_EQ(texture(soap.dump("held.json"), "soapThumb"), "Soap_Thumb2.png");
    json again = soap.dump("again.json");
    EXPECT_EQ(texture(again, "soapThumb"), "Soap_Thumb1.png");
    EXPECT_EQ(countLogs(soap, "teeemp"), 1);

    // Shower: the tap, then its loop, stopped by id at the release; the
    // particle goes under the nozzle and far away after.
    auto shower = runSpa(toPage(1) +
                         "down 374 173.61\nframes 2\ndump held.json\nup 374 173.61\nframes 2\n"
                         "dump back.json\nwait 0.5\ndown 374 173.61\nframes 2\nup 374 173.61\nframes 2\n");
    ASSERT_EQ(shower.status, 0) << shower.output;
    auto loops = audio(shower, "playEffect", "p1_p2_p4_shower.mp3");
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_TRUE(loops[0].at("loop").get<bool>());
    auto stops = audio(shower, "stopEffect");
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[0].at("id"), loops[0].at("id"));
    EXPECT_EQ(stops[1].at("id"), loops[1].at("id"));
    json held = shower.dump("held.json");
    EXPECT_EQ(state(held).at("loopSoundOn"), 1);
    EXPECT_EQ(state(held).at("loopSoundId"), loops[0].at("id"));
    EXPECT_NEAR(px(held, "showerParticle"), 354, 1e-3);
    EXPECT_NEAR(py(held, "showerParticle"), 193.61f, 1e-3);
    EXPECT_EQ(node(held, "showerParticle").at("z"), 49);
    EXPECT_EQ(node(shower.dump("back.json"), "showerParticle").at("pos"), json({102100, -1542}));
    // The tap comes before the loop.
    long tap = shower.indexOf([](const json& e) { return e.value("file", "") == "tap.mp3"; });
    long loop = shower.indexOf([](const json& e) { return e.value("file", "") == "p1_p2_p4_shower.mp3"; });
    EXPECT_LT(tap, loop);

    // Masks 1 and 3 stop every effect before their tap; mask 2 does not.
    for (int page : {2, 3, 4}) {
        SCOPED_TRACE(page);
        auto mask = runSpa(toPage(page) + "tap 233.31 175.12\nframes 2\ndump d.json\n");
        ASSERT_EQ(mask.status, 0) << mask.output;
        EXPECT_EQ(audio(mask, "stopAllEffects").size(), page == 3 ? 0u : 1u);
        json d = mask.dump("d.json");
        // The bowl stays visible; the eraser becomes the mask's narrower brush.
        const std::string bowl = "mask" + std::to_string(page - 1) + "Thumb";
        EXPECT_EQ(scaleOf(d, bowl), 1);
        EXPECT_NEAR(scaleOf(d, "eraserBrush"), 0.7f, 1e-5);
    }

    // The steamer shows its steam above the finger, at z 20; the release hides it.
    auto steamer = runSpa(toPage(6) +
                          "down 413 196.95\nframes 2\ndump held.json\nup 413 196.95\nframes 2\n"
                          "dump back.json\n");
    ASSERT_EQ(steamer.status, 0) << steamer.output;
    json steam = steamer.dump("held.json");
    EXPECT_TRUE(visible(steam, "steamParticle"));
    EXPECT_NEAR(px(steam, "steamParticle"), 413, 1e-3);
    EXPECT_NEAR(py(steam, "steamParticle"), 246.95f, 1e-3);
    EXPECT_EQ(node(steam, "steamParticle").at("z"), 20);
    EXPECT_FALSE(visible(steamer.dump("back.json"), "steamParticle"));
}

// The touch-end log: the shadow's place and the counter c, from 1 at the set-up.
TEST(SpaTools, EveryTouchEndLogsAndCounts) {
    auto run = runSpa("wait 0.4\ntap 400 600\ntap 400 600\ntap 172.9 152.21\nframes 2\ndump d.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<std::string> lines;
    for (const std::string& line : run.logs())
        if (line.rfind("FaceDumy[", 0) == 0) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"FaceDumy[1]->setPosition(Vec2(POSX*375.51,POSY*341.78));",
                                               "FaceDumy[2]->setPosition(Vec2(POSX*375.51,POSY*341.78));",
                                               "FaceDumy[3]->setPosition(Vec2(POSX*375.51,POSY*341.78));"}));
    json d = run.dump("d.json");
    EXPECT_EQ(d.at("globals").at("c"), 4);
    EXPECT_EQ(state(d).at("selectedTool"), 0);  // the soap was picked up and released
}

// One touch at a time: a second finger on another thumbnail while the soap is
// held picks nothing up, and the first finger's lift still sends the soap back.
TEST(SpaTools, ASecondFingerWhileAToolIsHeldChangesNothing) {
    auto run = runSpa(toPage(1) +
                      "down 172.9 152.21 0\nframes 2\ndown 374 173.61 1\nframes 2\ndump two.json\n"
                      "up 374 173.61 1\nframes 2\ndump one.json\nup 172.9 152.21 0\nwait 0.5\ndump d.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    json two = run.dump("two.json");
    EXPECT_EQ(state(two).at("selectedTool"), 1);
    EXPECT_EQ(scaleOf(two, "showerThumb"), 1);
    EXPECT_FALSE(stepDone(two, 2));
    EXPECT_TRUE(audio(run, "playEffect", "p1_p2_p4_shower.mp3").empty());
    EXPECT_EQ(state(run.dump("one.json")).at("selectedTool"), 1);
    json d = run.dump("d.json");
    EXPECT_EQ(state(d).at("selectedTool"), 0);
    EXPECT_EQ(scaleOf(d, "soapSprite"), 0);
    EXPECT_EQ(d.at("globals").at("c"), 2);
}

// A thumbnail still busy growing back ignores a tap; the pick-up's own
// emptying keeps the brush's bowl from picking the mask up twice.
TEST(SpaTools, BusyThumbnailsIgnoreTaps) {
    auto run = runSpa(toPage(2) + "tap 233.31 175.12\nframes 3\ntap 165.88 162.15\nwait 0.4\ndump d.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(countLogs(run, "teeemp"), 1);  // the bowl's tap came while the brush thumbnail was busy
    EXPECT_EQ(state(run.dump("d.json")).at("selectedTool"), 0);
}

// The first page is built with touch on, so the shower (a thumbnail without a
// busy guard) can be taken while it still slides in. Its release stops the
// thumbnail's actions, the slide among them: it lands on its place, not
// frozen over the towel, and the shower flies back there.
TEST(SpaTools, AShowerTakenFromTheSlidingFirstPageReturnsToItsPlace) {
    gametest::Stage stage;
    stage.run(Spa::createScene());
    auto* spa = dynamic_cast<Spa*>(stage.scene()->children().at(0));
    ASSERT_NE(spa, nullptr);
    engine::Sprite* thumb = spa->showerThumb;
    while (thumb->position().x > 700 && thumb->runningActionCount() > 0) stage.frames(1);
    ASSERT_GT(thumb->runningActionCount(), 0) << "the slide is over";
    const engine::Vec2 at{thumb->position().x, thumb->position().y + 10};  // panelLayer stands at y 10
    auto& director = engine::Director::instance();
    director.queueTouch(engine::TouchPhase::Began, 0, engine::Vec2(at.x, 1024 - at.y));
    stage.frames(1);
    ASSERT_EQ(spa->selectedTool, Spa::kShower);
    director.queueTouch(engine::TouchPhase::Ended, 0, engine::Vec2(at.x, 1024 - at.y));
    stage.frames(1);
    ASSERT_EQ(spa->selectedTool, 0);
    stage.wait(0.5);
    EXPECT_NEAR(thumb->position().x, 374, 1e-3);
    EXPECT_NEAR(thumb->scaleX(), 1, 1e-5);
    EXPECT_NEAR(spa->showerSprite->position().x, 374, 1e-3);
    EXPECT_NEAR(spa->showerSprite->position().y, 163.61f, 1e-3);
}

// The shower's thumbnail has no busy guard: a second touch while the last
// release is still sending the shower home picks it up again. The shower
// comes into the hand at full size and its thumbnail empties, although the
// return's shrink and the thumbnail's regrowth were still running.
TEST(SpaTools, TheShowerTakenAgainWhileItFliesHomeComesIntoTheHand) {
    auto run = runSpa(toPage(1) + "tap 374 173.61\nframes 9\ndown 374 173.61\nframes 12\ndump d.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    json d = run.dump("d.json");
    ASSERT_EQ(state(d).at("selectedTool"), 2);
    EXPECT_EQ(node(d, "showerSprite").at("scale"), json({1, 1}));
    EXPECT_NEAR(px(d, "showerSprite"), 374, 1e-3);
    EXPECT_NEAR(py(d, "showerSprite"), 173.61f, 1e-3);
    EXPECT_EQ(scaleOf(d, "showerThumb"), 0);
}

}  // namespace

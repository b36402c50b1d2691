// The spa's set-up: level 1 opens the dirty face with every node of the set-up
// in place, the random pictures and the drip from the random source, the blink,
// the tall-screen layout and the back key.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Harness.h"
#include "Spa.h"
#include "engine/core/Random.h"
#include "engine/scene/Sprite.h"
#include "spa_support.h"
#include "stage.h"

namespace {

using harness::node;
using nlohmann::json;
using namespace gametest::spa;

// This test enters through the level select by a tap instead of starting in the spa, so it also
// covers the way in from Current_level 1. The 0.7 s wait matters: by then the 0.2 s slide of the
// first page is over, so its thumbnails stand at their resting x, and the blink is in its open
// part, so the lashes are expected visible and the closed eyes hidden. A dump taken during a
// closing would swap those two rows.
TEST(SpaSetUp, LevelOnePlacesEveryNodeOfTheSetUp) {
    auto run = harness::run("wait 0.6\ntap 384 512\nwait 0.7\ndump spa.json\n",
                            {"--start", "Level_Screen", "--global", "Current_level=1"});
    ASSERT_EQ(run.status, 0) << run.output;
    json d = run.dump("spa.json");
    ASSERT_EQ(d.at("scene"), "Spa");

    struct Row {
        const char* name;
        const char* picture;  // "" for nodes without a picture
        float x, y;
        int z;
        int tag;
        bool visible;
    };
    // Positions are relative to the parent node. The panel's items sit in panelLayer at (0, 10),
    // so soapThumb at y 142.21 shows at 152.21, the height the tour taps. Items of later panel
    // pages wait at x 1200, beyond the 768-wide window, and the colour list waits at x 1024. The
    // indexed rows sample the ends of each run: FaceDumy[45] still has a place on the face, while
    // FaceDumy[46] and FaceDumy[70] stay at the origin.
    const std::vector<Row> rows{
        {"background", "Spa_BG.png", 384, 512, 0, -1, true},
        {"sidePanel", "Mackup_SidePanel.png", 700, 608.39f, 100000, -1, false},
        {"pageUp", "Mackup_PanleUp.png", 722.4f, 950, 100000, -1, true},
        {"pageDown", "Mackup_PanleDown.png", 722.4f, 270, 100000, -1, true},
        {"shadowSprite", "spa_char_shadow.png", 375.51f, 341.78f, 0, -1, true},
        {"eyeBackSprite", "SpaChar_Eyeback.png", 384, 567.41f, 0, -1, true},
        {"eyeBallSprite", "SpaChar_Eyeball.png", 385.5f, 567.41f, 0, -1, true},
        {"bodySprite", "Character_body1.png", 368.03f, 247.93f, 0, -1, true},
        {"eyeLinerSprite", "SpaChar_EyeLiner.png", 387.99f, 568.41f, 0, -1, true},
        {"eyeLashSprite", "SpaChar_Eyelash.png", 388.49f, 559.42f, 5, -1, true},
        {"eyeCloseSprite", "Eye_close1.png", 387.49f, 578.39f, 7, -1, false},
        {"eyeBrowSprite", "SpaChar_eyebrow.png", 394.98f, 643.28f, 0, -1, true},
        {"lipSprite", "SpaChar_Lip.png", 387, 401.18f, 4, -1, true},
        {"hairSprite", "SpaChar_Hair.png", 406.46f, 734.13f, 2, -1, true},
        {"dirtSprite", "SpaMask_Dirt.png", 395.49f, 529.97f, 0, -1, true},
        {"dirt1Sprite", "SpaMask_Dirt1.png", 395.49f, 529.97f, 0, -1, true},
        {"dirt2Sprite", "SpaMask_Dirt2.png", 395.49f, 529.97f, 0, -1, true},
        {"dirt3Sprite", "SpaMask_Dirt3.png", 395.49f, 529.97f, 0, -1, true},
        {"dumyProbe", "Spa_pimpal1.png", 0, 0, -15, -1, true},
        {"pimples[1]", "", 258.27f, 476.99f, 0, -1, true},
        {"pimpleCopies[1]", "", 258.27f, 476.99f, 0, -1, false},
        {"pimples[10]", "", 501.3f, 406.1f, 0, -1, true},
        {"pimpleCopies[10]", "", 501.3f, 406.1f, 0, -1, false},
        {"strayHairs[1]", "Spa_left_eybro1.png", 269.19f, 669.74f, 0, -1, true},
        {"strayHairCopies[1]", "Spa_left_eybro1.png", 269.19f, 669.74f, 0, -1, false},
        {"strayHairs[5]", "Spa_left_eybro1.png", 300.14f, 668.74f, 0, -1, true},
        {"strayHairs[6]", "Spa_right_eybro2.png", 431.92f, 653.27f, 0, -1, true},
        {"strayHairCopies[6]", "Spa_right_eybro2.png", 431.92f, 653.27f, 0, -1, false},
        {"strayHairs[10]", "Spa_right_eybro2.png", 515.28f, 671.74f, 0, -1, true},
        {"eyeDirtLeft", "Spa_Eyemaskdirth1.png", 299.64f, 530.47f, 0, -1, true},
        {"eyeDirtRight", "Spa_Eyemaskdirth1.png", 479.34f, 529.97f, 0, -1, true},
        {"bodyCopy", "Character_body1.png", 368.03f, 247.93f, 0, -1, false},
        {"eyeBrowCopy", "SpaChar_eyebrow.png", 394.98f, 643.28f, 0, -1, false},
        {"eyeDirtLeftCopy", "Spa_Eyemaskdirth1.png", 299.64f, 530.47f, 0, -1, false},
        {"eyeDirtRightCopy", "Spa_Eyemaskdirth1.png", 479.34f, 529.97f, 0, -1, false},
        {"dirtCopy", "SpaMask_Dirt.png", 395.49f, 529.97f, 0, -1, false},
        {"dirt3Copy", "SpaMask_Dirt3.png", 395.49f, 529.97f, 0, -1, false},
        {"mask1Overlay", "Spa_Char_Mask1.png", 390, 535.96f, 15, 0, false},
        {"mask2Overlay", "Spa_Char_Mask2.png", 390, 535.96f, 15, 0, false},
        {"mask3Overlay", "Spa_Char_Mask3.png", 390, 535.96f, 15, 0, false},
        {"soapOverlay", "Soap_Mask.png", 389.49f, 529.97f, 15, 0, false},
        {"photo", "", 384, 512, -1, -1, true},
        {"eraserBrush", "brush.png", -100, -100, -1, -1, true},
        {"soapSprite", "SoapUse.png", 385.57f, -520, 0, -1, true},
        {"showerSprite", "ShowerUse.png", 385.57f, -520, 0, -1, true},
        {"towelSprite", "Spa_Towel_Use.png", 385.57f, -520, 0, -1, true},
        {"cucumber1Sprite", "Spa_use_cucumber.png", 385.57f, -520, 0, -1, true},
        {"brush2Sprite", "Spa_UseBrush2.png", 385.57f, -520, 0, -1, true},
        {"tweezersSprite", "Spa_Twizzer_use2.png", 385.57f, -520, 0, -1, true},
        {"pimpleToolSprite", "Pimple_Use.png", 385.57f, -520, 0, -1, true},
        {"steamerSprite", "Spa_SteamerUse.png", 385.57f, -520, 0, -1, true},
        {"leftEyePadSprite", "Spa_Left_eyeUse.png", 283.67f, -510.5f, 0, -1, true},
        {"rightEyePadSprite", "Spa_Right_eyeUse.png", 487.33f, -509.5f, 0, -1, true},
        {"showerParticle", "", 100, -1330, 9, -1, true},
        {"steamParticle", "", 450, 216, 5, -1, false},
        {"panelLayer", "", 0, 10, 10, -1, true},
        {"panelStrip", "Spa_Panel.png", 385, 100, 0, -1, true},
        {"soapThumb", "Soap_Thumb1.png", 172.9f, 142.21f, 0, 0, true},
        {"showerThumb", "Shower_Thumb.png", 374, 163.61f, 0, -1, true},
        {"towelThumb", "Spa_Towel_Thumb.png", 579.21f, 134.65f, 0, -1, true},
        {"mask1Thumb", "Spa_Panel_Mask1.png", 1200, 152.15f, 0, -1, true},
        {"brush3Thumb", "Spa_Panel_Brush3.png", 1200, 165.12f, 0, -1, true},
        {"eyePadPlate", "Spa_Plate_EyeDut.png", 1200, 133.13f, 0, -1, true},
        {"leftEyePadThumb", "Spa_panel_Left_eye.png", 1200, 136.16f, 15, 0, true},
        {"rightEyePadThumb", "Spa_panel_Right_eye.png", 1200, 148.05f, 15, 0, true},
        {"tweezersThumb", "Spa_Twizzer_Thumb.png", 1200, 137.67f, 0, -1, true},
        {"pimpleToolThumb", "Pimpl_Thumb.png", 1200, 140.7f, 0, -1, true},
        {"cucumberPlate", "Spa_Plate.png", 1200, 132.7f, 0, -1, true},
        {"cucumber1Thumb", "Spa_Panel_cucumber.png", 1200, 170.64f, 1, 0, true},
        {"cucumber2Thumb", "Spa_Panel_cucumber.png", 1200, 166.53f, 2, 0, true},
        {"cucumberPlateFront", "Spa_Plate_Front.png", 1200, 132.7f, 3, -1, true},
        {"steamerThumb", "Spa_SteamerThumb.png", 1200, 186.95f, 0, -1, true},
        {"bodyColorThumb", "Panel_BodyColor.png", 1200, 130, 0, 0, true},
        {"panelNext", "Spa_Next.png", 733.96f, 137.24f, 15, -1, true},
        {"panelPrev", "Spa_Prev.png", 30.69f, 136.16f, 15, -1, true},
        {"FaceDumy[1]", "Spa_pimpal1.png", 225.76f, 524.48f, -1, 0, true},
        {"FaceDumy[45]", "Spa_pimpal1.png", 394.98f, 491.03f, -1, 0, true},
        {"FaceDumy[46]", "Spa_pimpal1.png", 0, 0, -1, 0, true},
        {"FaceDumy[70]", "Spa_pimpal1.png", 0, 0, -1, 0, true},
        {"settingPanel", "", 0, 0, 100, -1, true},
        {"bodyScroller", "", 1024, 0, 500000, -1, true},
        {"bodyPages[1]", "", 330, 250, 11, -1, true},
        {"bodyPages[2]", "", 330, 250 + 974, 11, -1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const json& n = node(d, row.name);
        // The first character decides, so a row without a picture skips the comparison. For the
        // others, a node that has no texture reads as an empty name and shows up as a plain
        // mismatch instead of an exception.
        if (*row.picture) {
            EXPECT_EQ(n.value("texture", ""), row.picture);
        }
        EXPECT_NEAR(n.at("pos")[0].get<float>(), row.x, 1e-3);
        EXPECT_NEAR(n.at("pos")[1].get<float>(), row.y, 1e-3);
        EXPECT_EQ(n.at("z").get<int>(), row.z);
        EXPECT_EQ(n.at("tag").get<int>(), row.tag);
        EXPECT_EQ(n.at("visible").get<bool>(), row.visible);
    }

    // Scales, opacities, anchors, flips and blends the table leaves out.
    for (const char* zero :
         {"pageUp", "pageDown", "soapSprite", "brush1Sprite", "steamerSprite", "rightEyePadSprite"})
        EXPECT_EQ(node(d, zero).at("scale"), json({0, 0})) << zero;
    EXPECT_EQ(node(d, "dumyProbe").at("scale"), json({1.1, 1.1}));
    EXPECT_EQ(node(d, "steamParticle").at("scale"), json({0.4, 0.4}));
    EXPECT_EQ(node(d, "leftEyePadThumb").at("scale"), json({1, 1}));
    // An opacity of 150 marks the arrow that has no page to go to. Both the colour list and the
    // panel start on page 1, so the arrow back is dimmed and the arrow forward is at 255. The
    // list's arrows are also at scale 0 until the list is opened.
    EXPECT_EQ(opacity(d, "pageUp"), 150);
    EXPECT_EQ(opacity(d, "pageDown"), 255);
    EXPECT_EQ(opacity(d, "panelPrev"), 150);
    EXPECT_EQ(opacity(d, "panelNext"), 255);
    // The anchor decides which point of the picture the position stands for. At (0.5, 0.3) that
    // point is in the middle, 30% of the way up; the tweezers and the pimple tool use 80% across,
    // so most of their picture lies to the left of it.
    for (const char* name : {"brush1Sprite", "steamerSprite", "leftEyePadSprite"})
        EXPECT_EQ(node(d, name).at("anchor"), json({0.5, 0.3})) << name;
    for (const char* name : {"tweezersSprite", "pimpleToolSprite"})
        EXPECT_EQ(node(d, name).at("anchor"), json({0.8, 0.3})) << name;
    EXPECT_EQ(node(d, "pimpleToolThumb").at("rotation"), 10);
    // Both eyes' dirt uses the same picture file, so the mirror flip is what makes it fit the
    // right eye. The copy needs the same flip, or it would not lie exactly over the dirt it
    // doubles.
    EXPECT_EQ(node(d, "eyeDirtRight").at("flip")[0], true);
    EXPECT_EQ(node(d, "eyeDirtRightCopy").at("flip")[0], true);
    EXPECT_EQ(node(d, "eyeDirtLeft").at("flip")[0], false);
    // With these factors the brush adds no colour of its own and multiplies what is already there
    // by one minus its alpha. Where the brush is opaque nothing remains; where its alpha is 0.25,
    // three quarters remain.
    EXPECT_EQ(node(d, "eraserBrush").at("blend"), json({"ZERO", "ONE_MINUS_SRC_ALPHA"}));
    // The drops are in place from the start but fully transparent. Their drip runs unseen until
    // the steamer raises their opacity.
    for (int n = 1; n <= 10; ++n) {
        const std::string drop = "waterDrops[" + std::to_string(n) + "]";
        EXPECT_EQ(opacity(d, drop), 0) << drop;
        EXPECT_EQ(node(d, drop).at("z"), 10) << drop;
    }
    EXPECT_NEAR(px(d, "waterDrops[3]"), 486.93f, 1e-3);  // plain, like every other at this size
    const json& photo = node(d, "photo");
    EXPECT_EQ(photo.at("size"), json({768, 1024}));
    EXPECT_EQ(photo.at("opaque"), 0);

    // The colour thumbnails: four a page, x at half the window in the page, y from 180 up.
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        // Colours 1 to 4 belong to the first page and 5 to 8 to the second, and each thumbnail is
        // found by its tag, 1300 plus the colour. Thumbnail positions are relative to the page:
        // colour 1 at (384, 180) in a page at (330, 250) comes out at (714, 430) once the scroller
        // is at the origin, which is where the list's tests tap. Colour 6 has (6 - 1) mod 4 = 1
        // and so y 280.
        const json& page = node(d, n <= 4 ? "bodyPages[1]" : "bodyPages[2]");
        const json* thumb = nullptr;
        for (const json& child : page.at("children"))
            if (child.at("tag") == 1300 + n) thumb = &child;
        // This has to be an ASSERT, because the lines after it dereference the pointer.
        ASSERT_NE(thumb, nullptr);
        EXPECT_EQ(thumb->value("texture", ""), "Mackup_Thumb_boduy_color" + std::to_string(n) + ".png");
        EXPECT_NEAR(thumb->at("pos")[0].get<float>(), 384, 1e-3);
        EXPECT_NEAR(thumb->at("pos")[1].get<float>(), 180 + 100 * ((n - 1) % 4), 1e-3);
    }

    const json& s = state(d);
    EXPECT_EQ(s.at("panelPage"), 1);
    EXPECT_EQ(s.at("washGroup"), 1);
    EXPECT_EQ(s.at("selectedTool"), 0);
    EXPECT_EQ(s.at("dumyCount"), 0);
    EXPECT_EQ(s.at("levelDone"), false);
    // Comparing with a whole vector checks the length as well as the values: the array must hold
    // exactly 50 flags, all false.
    EXPECT_EQ(s.at("stepDone"), json(std::vector<bool>(50, false)));
    EXPECT_EQ(d.at("globals").at("c"), 1);
    EXPECT_EQ(d.at("globals").at("currentScreen"), 1);
    EXPECT_EQ(countLogs(run, "BodyNo 1"), 1);
    EXPECT_EQ(countLogs(run, "m="), 8);
}

// Equal z draws in the order of addition: the z-0 children of the layer.
TEST(SpaSetUp, FaceLayersKeepTheirDrawingOrder) {
    // The drawing order matters here because dirt, copies and tools share z 0 with the body and
    // could cover one another wrongly. Nodes with another z, such as the lips at 4 or the hair at
    // 2, are filtered out, since their z already settles their place.
    auto run = runSpa("frames 1\ndump d.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    const json d = run.dump("d.json");
    std::vector<std::string> order;
    // A node without a name is listed by its particle file, which is how Glitter.plist gets into
    // the expected order.
    for (const json& child : layer(d).at("children"))
        if (child.at("z") == 0) order.push_back(child.value("name", child.value("file", "?")));
    std::vector<std::string> expected{"background",    "Glitter.plist", "shadowSprite",   "eyeBackSprite",
                                      "eyeBallSprite", "bodySprite",    "eyeLinerSprite", "eyeBrowSprite",
                                      "dirtSprite",    "dirt1Sprite",   "dirt2Sprite",    "dirt3Sprite"};
    // Pimples and their copies are added in pairs, so each copy lies directly above its own
    // pimple. The stray hairs below are different: all ten originals come first, then all ten
    // copies.
    for (int i = 1; i <= 10; ++i) {
        expected.push_back("pimples[" + std::to_string(i) + "]");
        expected.push_back("pimpleCopies[" + std::to_string(i) + "]");
    }
    for (int k = 1; k <= 10; ++k) expected.push_back("strayHairs[" + std::to_string(k) + "]");
    for (int k = 1; k <= 10; ++k) expected.push_back("strayHairCopies[" + std::to_string(k) + "]");
    for (const char* name :
         {"eyeDirtLeft",      "eyeDirtRight",     "bodyCopy",         "eyeBrowCopy",     "eyeDirtLeftCopy",
          "eyeDirtRightCopy", "dirtCopy",         "dirt1Copy",        "dirt2Copy",       "dirt3Copy",
          "soapSprite",       "showerSprite",     "towelSprite",      "cucumber1Sprite", "cucumber2Sprite",
          "brush1Sprite",     "brush2Sprite",     "brush3Sprite",     "tweezersSprite",  "pimpleToolSprite",
          "steamerSprite",    "leftEyePadSprite", "rightEyePadSprite"})
        expected.emplace_back(name);
    // The whole lists are compared, so a z-0 node that is added, removed or moved in the set-up
    // fails here until the expected order is changed with it.
    EXPECT_EQ(order, expected);
}

// The first page build: every item staged at 1200, page 1's three slide in
// over 0.2 s; touch comes on again after it (it never went off).
TEST(SpaSetUp, FirstPageSlidesIn) {
    // Three frames are 0.05 s at 60 frames a second, a quarter of the 0.2 s slide, so the first
    // dump catches the items on their way. The further 0.3 s lets the slide finish.
    auto run = runSpa("frames 3\ndump sliding.json\nwait 0.3\ndump d.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    json sliding = run.dump("sliding.json");
    json d = run.dump("d.json");
    for (const auto& [name, x] : std::vector<std::pair<std::string, float>>{
             {"soapThumb", 172.9f}, {"showerThumb", 374}, {"towelThumb", 579.21f}}) {
        SCOPED_TRACE(name);
        // Strictly between the two ends: the item has left 1200 but not arrived. The action count
        // then tells a slide that is running (1) from one that has ended (0), which the position
        // alone would not show.
        EXPECT_GT(px(sliding, name), x);
        EXPECT_LT(px(sliding, name), 1200);
        EXPECT_EQ(node(sliding, name).at("actions"), 1);
        EXPECT_NEAR(px(d, name), x, 1e-3);
        EXPECT_EQ(node(d, name).at("actions"), 0);
    }
    // The colour thumbnail belongs to a later panel page, so building page 1 must leave it staged
    // off screen.
    EXPECT_NEAR(px(d, "bodyColorThumb"), 1200, 1e-3);
    EXPECT_TRUE(run.of("listener").empty());
}

// One number has to drive the body, its hidden copy and the closed eyes together; otherwise a
// blink would show lids that do not match the body. The set-up uses the Character_body pictures,
// whereas a colour chosen from the list later switches to the Mackup_Use_body ones.
TEST(SpaSetUp, BodyNumberChoosesTheBodyAndTheClosedEyes) {
    auto run = runSpa("frames 1\ndump d.json\n", {"--global", "Body_No=5"});
    ASSERT_EQ(run.status, 0) << run.output;
    json d = run.dump("d.json");
    EXPECT_EQ(texture(d, "bodySprite"), "Character_body5.png");
    EXPECT_EQ(texture(d, "bodyCopy"), "Character_body5.png");
    EXPECT_EQ(texture(d, "eyeCloseSprite"), "Eye_close5.png");
    EXPECT_EQ(countLogs(run, "BodyNo 5"), 1);
}

// The random source gives the pimples' pictures (10 draws) and then the
// drops' fall times (10 draws).
TEST(SpaSetUp, RandomDrawsPickThePimplePictures) {
    // A drawn value r gives picture r mod 3 + 1, so 0 gives 1, 5 gives 3 and 9 gives 1 again. Ten
    // values serve ten pimples because a copy reuses its pimple's draw instead of taking one of
    // its own. An extra draw before or between the pimples would shift the pictures and fail here.
    auto run = runSpa("random 0 1 2 3 4 5 6 7 8 9\nframes 1\ndump d.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    json d = run.dump("d.json");
    for (int i = 1; i <= 10; ++i) {
        const std::string picture = "Spa_pimpal" + std::to_string((i - 1) % 3 + 1) + ".png";
        EXPECT_EQ(texture(d, "pimples[" + std::to_string(i) + "]"), picture) << i;
        EXPECT_EQ(texture(d, "pimpleCopies[" + std::to_string(i) + "]"), picture) << i;
    }
}

TEST(SpaSetUp, ASeededRunRepeatsItsPicturesAndDrip) {
    auto pictures = [](const json& d) {
        std::vector<json> out;
        for (int i = 1; i <= 10; ++i) {
            out.push_back(texture(d, "pimples[" + std::to_string(i) + "]"));
            out.push_back(node(d, "waterDrops[" + std::to_string(i) + "]").at("pos"));
        }
        return out;
    };
    // The wait lets the drawn fall times show in the positions. After about 0.9 s a drop with a
    // 1.8 s fall is roughly half way down its 10 units, while one with a 1.0 s fall is nearly at
    // the bottom.
    const std::string script = "wait 0.9\ndump d.json\n";
    auto first = runSpa(script, {"--seed", "7"});
    auto second = runSpa(script, {"--seed", "7"});
    ASSERT_EQ(first.status, 0) << first.output;
    ASSERT_EQ(second.status, 0) << second.output;
    // The comparison is exact, without a tolerance: the same seed and the same script must give
    // identical positions, not merely close ones.
    EXPECT_EQ(pictures(first.dump("d.json")), pictures(second.dump("d.json")));
}

// In process, frame by frame: the blink closes the eyes for 0.2 s of every
// 2.2 s, lashes and closed eyes never together.
TEST(SpaTiming, EyesBlinkClosedForTwelveFramesOfEveryHundredThirtyTwo) {
    gametest::Stage stage;
    stage.run(Spa::createScene());
    // The spa layer is expected to be the scene's first child. The pointer is borrowed from the
    // scene, so it is of use only while the stage still holds that scene.
    auto* spa = dynamic_cast<Spa*>(stage.scene()->children().at(0));
    ASSERT_NE(spa, nullptr);
    std::vector<int> closings, openings;
    bool wasClosed = spa->eyeCloseSprite->visible();
    EXPECT_TRUE(wasClosed);  // the loop starts with a closing
    // 300 frames are enough for the loop to show two changes each way: it opens near frame 12,
    // closes near 132, opens near 144 and closes near 264.
    for (int f = 1; f <= 300; ++f) {
        stage.frames(1);
        const bool closed = spa->eyeCloseSprite->visible();
        // Exactly one of the two must be visible in every frame. Both would draw lashes over
        // closed lids, and neither would leave the eye without lashes.
        EXPECT_NE(closed, spa->eyeLashSprite->visible()) << f;
        if (closed && !wasClosed) closings.push_back(f);
        if (!closed && wasClosed) openings.push_back(f);
        wasClosed = closed;
    }
    // The checks below index the second entry of both lists, so the test must stop here if the
    // blink has not run long enough.
    ASSERT_GE(openings.size(), 2u);
    ASSERT_GE(closings.size(), 2u);
    // The first opening may be off by one, depending on how much of the loop the start of the
    // scene has already run. The distances between later changes do not depend on that start and
    // are exact: 2.0 s is 120 frames, 0.2 s is 12, and the full cycle is 132.
    EXPECT_NEAR(openings[0], 12, 1);
    EXPECT_EQ(closings[0] - openings[0], 120);
    EXPECT_EQ(openings[1] - closings[0], 12);
    EXPECT_EQ(closings[1] - closings[0], 132);
}

// Each drop falls 10 in its drawn time d, shrinks to 0 in 0.3 s, jumps to
// 10 above and grows back to scale 1 in 0.3 s, for ever.
TEST(SpaTiming, DropsDripInTheirDrawnTimes) {
    gametest::Stage stage;
    // The queue is used in the order of the draws, so ten values have to be spent on the pimples
    // before the first one reaches a drop. With fewer, every fall time below would move to another
    // drop.
    std::vector<std::uint32_t> draws(10, 0);  // pimples
    // d = ((r mod 20) div 2) x 0.2 s: drop 1 0 s, drop 2 0.2 s, drop 3 1.8 s, drop 5 1.0 s.
    for (std::uint32_t r : {0u, 2u, 19u, 39u, 10u, 20u, 21u, 40u, 1u, 0u}) draws.push_back(r);
    // The values must be queued before the scene is created, because the set-up itself takes the
    // draws.
    engine::queueRandomValues(draws);
    stage.run(Spa::createScene());
    auto* spa = dynamic_cast<Spa*>(stage.scene()->children().at(0));
    ASSERT_NE(spa, nullptr);
    // An index of -1 means the event has not been seen yet, and the first frame that matches is
    // kept. If a drop never jumps, the -1 makes the distance checked at the end negative, so the
    // test still fails.
    struct Drop {
        int n;
        float y;           // its place at the set-up
        int arrival = -1;  // first frame at y - 10
        int jump = -1;     // first frame at y + 10
    };
    std::vector<Drop> drops{{1, 475.04f}, {3, 672.80f}, {5, 494.06f}};
    // Frame 1 has run: the zero-time fall of drop 1 has landed.
    EXPECT_NEAR(spa->waterDrops[1]->position().y, drops[0].y - 10, 1e-3);
    // The longest case, drop 3, lands near frame 108 and jumps about 19 frames later, so 200
    // frames cover it with room to spare.
    for (int f = 1; f <= 200; ++f) {
        for (Drop& drop : drops) {
            // The position is read before the frame is stepped, so f = 1 sees the state left by
            // the start of the scene. That is why drop 1, with its zero-time fall, is expected to
            // arrive at 1 and not at 2.
            const float y = spa->waterDrops[drop.n]->position().y;
            if (drop.arrival < 0 && std::fabs(y - (drop.y - 10)) < 1e-3f) drop.arrival = f;
            if (drop.jump < 0 && std::fabs(y - (drop.y + 10)) < 1e-3f) drop.jump = f;
            // Until it lands, a drop must keep its full size; the shrinking belongs after the
            // fall, not alongside it.
            if (drop.arrival < 0) {
                EXPECT_NEAR(spa->waterDrops[drop.n]->scaleX(), 1, 1e-4) << drop.n;
            }
        }
        // Drop 3 falls for 1.8 s, which is 108 frames, so at frame 54 it should be 5 below its
        // start. It moves about 0.09 a frame, so the 0.3 tolerance allows for roughly three frames
        // of offset.
        if (f == 54) {
            EXPECT_NEAR(spa->waterDrops[3]->position().y, drops[1].y - 5, 0.3f);  // half way
        }
        stage.frames(1);
    }
    EXPECT_EQ(drops[0].arrival, 1);
    EXPECT_NEAR(drops[1].arrival, 108, 2);
    EXPECT_NEAR(drops[2].arrival, 60, 2);
    // The shrink takes 18 frames and the extra 0.01 s reaches into one more, which gives 19.
    for (const Drop& drop : drops) EXPECT_NEAR(drop.jump - drop.arrival, 19, 1) << drop.n;  // 0.3 s + 0.01 s
}

TEST(SpaTallScreen, ATallFrameSquashesTheLayerAndMovesThePanel) {
    // Both runs are dumped after the same single frame. The first page is still sliding then, so
    // the thumbnail positions compared below agree only because both slides are equally far along.
    auto tall = runSpa("frames 1\ndump d.json\n", {"--window", "640x1136"});
    auto plain = runSpa("frames 1\ndump d.json\n");
    ASSERT_EQ(tall.status, 0) << tall.output;
    ASSERT_EQ(plain.status, 0) << plain.output;
    json t = tall.dump("d.json");
    json p = plain.dump("d.json");
    ASSERT_EQ(t.at("globals").at("isIphone5"), true);
    EXPECT_EQ(layer(t).at("scale"), json({1, 0.75}));
    // The background is stretched against the layer's squash: 0.75 x 1.35 is 1.0125, so it ends up
    // slightly over its normal height on screen and leaves no gap.
    EXPECT_EQ(node(t, "background").at("scale"), json({1, 1.35}));
    EXPECT_EQ(node(t, "panelLayer").at("pos"), json({0, -130}));
    EXPECT_EQ(node(t, "panelStrip").at("scale"), json({1, 1.2}));
    // The list's pages stand 1024 - (50 - 160) apart.
    EXPECT_EQ(node(t, "bodyScroller").at("state").at("pageHeight"), 1134);
    EXPECT_NEAR(py(t, "bodyPages[2]") - py(t, "bodyPages[1]"), 1134, 1e-3);
    // Items and tools keep their design values.
    EXPECT_EQ(node(t, "soapThumb").at("pos"), node(p, "soapThumb").at("pos"));
    EXPECT_EQ(node(t, "eyeBackSprite").at("pos"), node(p, "eyeBackSprite").at("pos"));

    // The default window is the counter-check: none of the tall-screen changes may leak into it.
    // Its page distance is 1024 - 50 = 974.
    ASSERT_EQ(p.at("globals").at("isIphone5"), false);
    EXPECT_EQ(layer(p).at("scale"), json({1, 1}));
    EXPECT_EQ(node(p, "background").at("scale"), json({1, 1}));
    EXPECT_EQ(node(p, "panelLayer").at("pos"), json({0, 10}));
    EXPECT_EQ(node(p, "bodyScroller").at("state").at("pageHeight"), 974);
}

// The back key leaves at once, even while the first page is still sliding
// in and its touch step is pending; other keys do nothing.
TEST(SpaBackKey, ReturnsToLevelSelectMidSlide) {
    // Key 4 stands for any key that is not the back key, and the first dump shows that it leaves
    // the spa open. Two frames are about 0.03 s, well inside the 0.2 s slide, so the back key
    // arrives while the items are still moving and their follow-up step is waiting.
    auto run = runSpa("key 4\nframes 2\ndump keys.json\nback\nwait 0.5\ndump d.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.dump("keys.json").at("scene"), "Spa");
    EXPECT_EQ(run.dump("d.json").at("scene"), "Level_Screen");
    // A fresh visit starts dirty again with its own set-up.
    auto again =
        harness::run("wait 0.6\ntap 384 512\nwait 0.5\nback\nwait 0.6\ntap 384 512\nwait 0.5\ndump d.json\n",
                     {"--start", "Level_Screen"});
    ASSERT_EQ(again.status, 0) << again.output;
    json d = again.dump("d.json");
    EXPECT_EQ(d.at("scene"), "Spa");
    // Each set-up logs the body number once, so two entries show that the second visit built the
    // spa anew instead of returning to the first one.
    EXPECT_EQ(countLogs(again, "BodyNo"), 2);
    EXPECT_EQ(d.at("globals").at("c"), 1);
}

}  // namespace

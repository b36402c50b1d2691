// The makeup studio's item selection through the headless runner: a
// category icon opens its list, a thumbnail goes through the apply sequence
// (bounce, star, sounds, SetObject 0.5 s later) into its global and its
// picture, or arms its painting tool; completion once per visit; the choices
// carried over in the globals.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mackup_support.h"

namespace {

using harness::node;
using gametest::mackup::effects;
using gametest::mackup::global;
using gametest::mackup::named;
using gametest::mackup::runStudio;
using gametest::mackup::studio;
using nlohmann::json;

// One row of the direct test: how to reach a thumbnail, what it has to change, and where its
// effects appear. Positions are in the layer's coordinates on the runner's default frame.
struct Apply {
    int category;
    std::string extra;  // lines between opening the list and the tap (paging)
    float thumbY;       // the thumbnail's y in its page
    // The last two digits are the item number that ends up in the global: 102 gives 2, 311 gives
    // 11. The digits before them are not always the category: 9, 10 and 11 use 11xx, 12xx and
    // 13xx, so a tag cannot be computed as category x 100 + number.
    int tag;
    const char* global;
    int value;  // the global afterwards
    const char* part;
    const char* picture;
    float burstZ;
    // Compared index by index with the nodes in the dump, so a row with two entries lists them in
    // the order the dump gives them, left one first for the earring.
    std::vector<std::vector<float>> bursts;  // where, in the layer
    std::vector<std::vector<float>> stars;   // where the stars end
};

// The directly applied categories: the global and the picture change at SetObject.
const std::vector<Apply> kDirect{
    {1, "", 245, 102, "Hair_No", 2, "hairSprite", "Mackup_Use_Hair2.png", 1000, {{370, 770}}, {{370, 770}}},
    {2,
     "",
     405,
     203,
     "EyeBall_No",
     3,
     "eyeBallSprite",
     "Mackup_Use_eyeball3.png",
     1000,
     {{385.5f, 567.41f}},
     {{385.5f, 567.41f}}},
    {3,
     "",
     540,
     311,
     "EyeLash_No",
     11,
     "eyeLashSprite",
     "Mackup_Use_eyelash11.png",
     1000,
     {{388.49f, 559.42f}},
     {{388.49f, 559.42f}}},
    {5,
     gametest::mackup::kPageDown + "wait 0.5\n",
     270,
     505,
     "EyeBrow_No",
     5,
     "eyeBrowSprite",
     "Mackup_Use_eyebrow5.png",
     1000,
     {{394.98f, 643.28f}},
     {{394.98f, 643.28f}}},
    {6,
     "",
     135,
     601,
     "EyeLiner_No",
     1,
     "eyeLinerSprite",
     "Mackup_Use_eyeliner1.png",
     1000,
     {{387.99f, 568.41f}},
     {{387.99f, 568.41f}}},
    // The earring's two stars land 20 and its bursts 30 inside the picture's half width (100).
    {9,
     "",
     380,
     1103,
     "Earing_No",
     3,
     "earringSprite",
     "Mackup_Use_earring3.png",
     100,
     {{316, 423.65f}, {456, 423.65f}},
     {{306, 423.65f}, {466, 423.65f}}},
    {10,
     "",
     280,
     1202,
     "Necklase_No",
     2,
     "necklaceSprite",
     "Mackup_Use_necklase2.png",
     20,
     {{399.97f, 316.32f}},
     {{399.97f, 316.32f}}},
    {11,
     gametest::mackup::kPageDown + "wait 0.5\n",
     180,
     1305,
     "Body_No",
     5,
     "bodySprite",
     "Mackup_Use_body5.png",
     200,
     {{368.03f, 397.93f}},
     {{368.03f, 397.93f}}},
};

// Compares with a tolerance because the positions are floats worked out by the scene. A node
// without "pos" makes at() throw, which fails the test; the expected vector must hold x and y,
// since its indexing is unchecked.
void expectAt(const json& n, const std::vector<float>& at) {
    EXPECT_NEAR(n.at("pos")[0].get<float>(), at[0], 1e-3);
    EXPECT_NEAR(n.at("pos")[1].get<float>(), at[1], 1e-3);
}

// Two dumps bracket the delay: tapped.json is taken straight after the tap, when the item is
// selected but not applied, and applied.json 0.5 s later, once SetObject has run.
TEST(MackupApply, ADirectCategoryTakesItsGlobalAndPictureHalfASecondAfterTheTap) {
    for (const Apply& row : kDirect) {
        SCOPED_TRACE(row.part);
        // The row's extra lines have to stand between opening the list and the tap, because thumbY
        // is a place on whichever page is showing. For eyebrows, 270 means item 5 only after the
        // page has moved down.
        auto run =
            runStudio("wait 0.3\n" + gametest::mackup::openCategory(row.category) + row.extra +
                      gametest::mackup::tapThumb(row.thumbY) + "dump tapped.json\nwait 0.5\ndump applied.json\n");
        ASSERT_EQ(run.status, 0) << run.output;
        json tapped = run.dump("tapped.json");
        EXPECT_EQ(studio(tapped).at("currentCategory"), row.category);
        EXPECT_EQ(studio(tapped).at("selectedItemTag"), row.tag);
        // An untouched global can already hold 11, as the paint globals do in a fresh run, so for
        // that value "changed" and "not yet changed" may look alike. The eyelash row therefore
        // relies on the second dump.
        if (row.value != 11) {
            EXPECT_NE(global(tapped, row.global), row.value) << "not before SetObject";
        }
        EXPECT_EQ(named(tapped, "starTrail").size(), row.stars.size());
        for (const json& star : named(tapped, "starTrail")) {
            // The star still has its one action here, so it is on its way; its position is
            // compared only in the second dump.
            EXPECT_EQ(star.at("z"), 200);
            EXPECT_EQ(star.at("actions"), 1);
        }
        EXPECT_FALSE(studio(tapped).at("stepDone")[row.category].get<bool>());

        json applied = run.dump("applied.json");
        EXPECT_EQ(global(applied, row.global), row.value);
        EXPECT_EQ(node(applied, row.part).at("texture"), row.picture);
        EXPECT_TRUE(studio(applied).at("stepDone")[row.category].get<bool>());
        const std::vector<json> stars = named(applied, "starTrail");
        // The sizes are asserted, not expected, because the loops below index the row's vectors by
        // the dump's count.
        ASSERT_EQ(stars.size(), row.stars.size());
        for (std::size_t i = 0; i < stars.size(); ++i) expectAt(stars[i], row.stars[i]);
        const std::vector<json> bursts = named(applied, "sparkleBurst");
        ASSERT_EQ(bursts.size(), row.bursts.size());
        for (std::size_t i = 0; i < bursts.size(); ++i) {
            expectAt(bursts[i], row.bursts[i]);
            EXPECT_EQ(bursts[i].at("z"), row.burstZ);
            EXPECT_EQ(bursts[i].at("file"), "bl.plist");
        }
        // One sound for the whole apply, even for the earring with its two bursts.
        EXPECT_EQ(effects(run, "object_tap_sparkle.mp3"), 1);
        // A tap sound for each strip arrow, the icon, the page arrow and the thumbnail.
        const int taps = (gametest::mackup::kIcons[row.category].page - 1) + (row.category != 1 ? 1 : 0) +
                         (row.extra.empty() ? 0 : 1) + 1;
        EXPECT_EQ(effects(run, "tap.mp3"), taps);
        // Touch off from the tap until SetObject, on again after it.
        std::vector<json> lock = run.of("listener");
        // Guards the size() - 2 below. Only the last two listener events are judged, which belong
        // to the thumbnail's tap; earlier ones in the run are left alone.
        ASSERT_GE(lock.size(), 2u);
        EXPECT_FALSE(lock[lock.size() - 2].at("enabled").get<bool>());
        EXPECT_TRUE(lock.back().at("enabled").get<bool>());
    }
}

TEST(MackupApply, ABodyColourClearsThePhotoAndRecoloursItsCopy) {
    auto run = runStudio("wait 0.3\n" + gametest::mackup::openCategory(11) + gametest::mackup::tapThumb(380) +
                         "wait 0.6\ndump d.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    json d = run.dump("d.json");
    EXPECT_EQ(global(d, "Body_No"), 3);
    // The hidden copy has to follow the body's colour although nobody sees it change, so its
    // texture is checked together with its staying invisible.
    EXPECT_EQ(node(d, "bodyCopy").at("texture"), "Mackup_Use_body3.png");
    EXPECT_FALSE(node(d, "bodyCopy").at("visible").get<bool>());
    // The count shows that the photo was cleared once, and the opaque value that nothing is left
    // on it. Removing a paint, by contrast, is expected to leave the clear count at 0.
    EXPECT_EQ(node(d, "photo").at("clears"), 1);
    EXPECT_EQ(node(d, "photo").at("opaque"), 0);
}

TEST(MackupApply, APaintColourOnlyArmsItsToolAndMarksTheCategoryDone) {
    struct Row {
        int category;
        float thumbY;
        const char* icon;
        const char* global;
        std::vector<float> star;
    };
    // The star and burst belong at the tool's icon, not on the face, which is why these rows name
    // an icon and its position where the direct rows name a part and its picture.
    for (const Row& row : {Row{4, 270, "eyeShadowBrushIcon", "EyeShadow_No", {218.83f, 162.53f}},
                           Row{7, 135, "blushBrushIcon", "Blush_No", {241.3f, 166.2f}},
                           Row{8, 405, "lipstickIcon", "Lipstik_No", {376.39f, 179.58f}}}) {
        SCOPED_TRACE(row.icon);
        auto run = runStudio("wait 0.3\n" + gametest::mackup::openCategory(row.category) +
                             gametest::mackup::tapThumb(row.thumbY) + "wait 0.6\ndump d.json\n");
        ASSERT_EQ(run.status, 0) << run.output;
        json d = run.dump("d.json");
        // 11 is what the global holds in this run before any painting. The tapped thumbnails stand
        // for other numbers, such as 1 for blush at 135, so applying the colour too early would
        // show up here.
        EXPECT_EQ(global(d, row.global), 11) << "a colour changes its global only when it is painted";
        EXPECT_TRUE(studio(d).at("stepDone")[row.category].get<bool>());
        const json& icon = node(d, row.icon);
        // A tag of 1 marks the armed icon; a disarmed one goes back to 0.
        EXPECT_EQ(icon.at("tag"), 1);
        EXPECT_EQ(icon.at("actions"), 1) << "the pulse";
        const std::vector<json> stars = named(d, "starTrail");
        ASSERT_EQ(stars.size(), 1u);
        expectAt(stars[0], row.star);  // the icon's place in panelLayer, taken as the layer's
        const std::vector<json> bursts = named(d, "sparkleBurst");
        ASSERT_EQ(bursts.size(), 1u);
        expectAt(bursts[0], row.star);
        // Arming is not picking up: the icon pulses, but no tool is in hand yet.
        EXPECT_EQ(studio(d).at("selectedTool"), 0);
    }
}

TEST(MackupApply, OnATallScreenThePaintStarsAndBurstsStand160Apart) {
    // Taps where the squashed layer shows things: world y = 512 + (layer y - 512) x 0.75;
    // panelLayer stands at y -130, the strip arrow at world (733.96, 120.5).
    struct Row {
        const char* what;
        int nexts;
        // Already squashed world points. Undoing the formula for the thumbnails: 518 is layer y
        // 512 + 6 / 0.75 = 520, 720.5 is 790 and 416.75 is 385. Each is 250 above the page
        // positions 270, 540 and 135 that the other tests use for the same thumbnails.
        float iconX, iconY, thumbY;
        // The burst is offset from its star in y alone, and the direction depends on the choice: a
        // colour's lies 160 lower (162.53 to 2.53), the none thumbnail's 160 higher (423.38 to
        // 583.38). On the default frame a colour's star and burst coincide.
        std::vector<float> star, burst;
    };
    for (const Row& row :
         {Row{"eye-shadow colour", 1, 137.46f, 153.21f, 518, {218.83f, 162.53f}, {218.83f, 2.53f}},
          Row{"eye-shadow none", 1, 137.46f, 153.21f, 720.5f, {388.49f, 423.38f}, {388.49f, 583.38f}},
          Row{"blush colour", 2, 164.47f, 146.885f, 416.75f, {241.3f, 166.2f}, {241.3f, 6.2f}}}) {
        SCOPED_TRACE(row.what);
        std::string script = "wait 0.3\n";
        // The wait after each arrow lets the strip come to rest before the next tap, since the
        // icon's position holds only for a strip that stands still.
        for (int i = 0; i < row.nexts; ++i) script += "tap 733.96 120.5\nwait 0.6\n";
        // The row's points go straight into tap() because they are world coordinates; tapThumb()
        // takes a position within the page instead.
        script += gametest::mackup::tap(row.iconX, row.iconY) + "wait 0.1\n" + gametest::mackup::tap(714, row.thumbY) +
                  "wait 0.6\ndump d.json\n";
        auto run = runStudio(script, {"--window", "720x1280"});
        ASSERT_EQ(run.status, 0) << run.output;
        json d = run.dump("d.json");
        const std::vector<json> stars = named(d, "starTrail");
        const std::vector<json> bursts = named(d, "sparkleBurst");
        ASSERT_EQ(stars.size(), 1u);
        ASSERT_EQ(bursts.size(), 1u);
        expectAt(stars[0], row.star);
        expectAt(bursts[0], row.burst);
    }
}

TEST(MackupApply, TheLipstickColourDressesTheIconAndTheToolInHand) {
    // The list shows four thumbnails to a page, at 135, 270, 405 and 540. On page one the last is
    // none, whose picture is number 11; 135 on page two is therefore colour 4.
    auto run = runStudio("wait 0.3\n" + gametest::mackup::openCategory(8) + gametest::mackup::tapThumb(540) +
                         "wait 0.6\ndump none.json\n" + gametest::mackup::kPageDown + "wait 0.5\n" +
                         gametest::mackup::tapThumb(135) + "wait 0.6\ndump four.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    json none = run.dump("none.json");  // the none thumbnail arms the lipstick like any colour
    EXPECT_EQ(node(none, "lipstickIcon").at("texture"), "Mackup_panel_lipsttick11.png");
    // The tool carried by the finger is a separate sprite from the icon, so both have to take the
    // new colour or the lipstick would change its look when picked up.
    EXPECT_EQ(node(none, "toolSprite[3]").at("texture"), "Mackup_panel_lipsttick11.png");
    EXPECT_EQ(node(none, "lipstickIcon").at("tag"), 1);
    json four = run.dump("four.json");
    EXPECT_EQ(node(four, "lipstickIcon").at("texture"), "Mackup_panel_lipsttick4.png");
    EXPECT_EQ(node(four, "toolSprite[3]").at("texture"), "Mackup_panel_lipsttick4.png");
    // The lipstick is already armed when the second colour is chosen. A second pulse stacked on
    // the first would make this count 2.
    EXPECT_EQ(node(four, "lipstickIcon").at("actions"), 1) << "the pulse goes on, not twice";
}

TEST(MackupApply, NoneOfEyeShadowOrBlushRemovesThePaintItsCopyAndTheArmedTool) {
    struct Row {
        int category;
        const char* sprite;
        const char* copy;
        const char* global;
        const char* tool;
    };
    // The global is seeded with 6 so that there is a paint to remove. The colour tapped first only
    // arms the tool and is never painted.
    for (const Row& row : {Row{4, "eyeShadowSprite", "eyeShadowCopy", "EyeShadow_No", "eyeShadowBrushIcon"},
                           Row{7, "blushSprite", "blushCopy", "Blush_No", "blushBrushIcon"}}) {
        SCOPED_TRACE(row.sprite);
        // A colour arms the tool, then the none thumbnail of the same list.
        auto run =
            runStudio("wait 0.3\n" + gametest::mackup::openCategory(row.category) + gametest::mackup::tapThumb(135) +
                          "wait 0.6\ndump armed.json\n" + gametest::mackup::tapThumb(540) + "wait 0.6\ndump d.json\n",
                      {"--global", std::string(row.global) + "=6"});
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(node(run.dump("armed.json"), row.tool).at("tag"), 1);
        json d = run.dump("d.json");
        // None is stored as 0 for these two paints, unlike the eyelashes, where the none thumbnail
        // at 540 stores 11.
        EXPECT_EQ(global(d, row.global), 0);
        EXPECT_FALSE(node(d, row.sprite).at("visible").get<bool>());
        EXPECT_FALSE(node(d, row.copy).at("visible").get<bool>()) << "the removed colour stays on screen";
        EXPECT_EQ(node(d, "photo").at("clears"), 0) << "removing a paint leaves the photo alone";
        EXPECT_TRUE(studio(d).at("stepDone")[row.category].get<bool>());
        // All three tools are checked, not just the one armed before. The scale matters as well as
        // the action count: a pulse stopped halfway would leave the icon enlarged or shrunk unless
        // it is set back to 1.
        for (const char* icon : {"eyeShadowBrushIcon", "blushBrushIcon", "lipstickIcon"}) {
            EXPECT_EQ(node(d, icon).at("tag"), 0) << icon;
            EXPECT_EQ(node(d, icon).at("actions"), 0) << icon;
            EXPECT_EQ(node(d, icon).at("scale"), json::array({1.0, 1.0})) << icon;
        }
    }
}

TEST(MackupIcons, AnIconOpensItsListOnlyWhenItIsNotOpenAndThePanelIsUp) {
    const gametest::mackup::Icon& ball = gametest::mackup::kIcons[2];
    const std::string eyeBall = gametest::mackup::tap(ball.x, ball.y);
    const std::string hair = gametest::mackup::tap(gametest::mackup::kIcons[1].x, gametest::mackup::kIcons[1].y);
    // With the panel away the eyeball icon stands 410 lower.
    const std::string awayEyeBall = gametest::mackup::tap(ball.x, ball.y - 410);
    // Seven taps, four of which count. Hair is ignored because its list is open; eyeball opens;
    // hair opens again 0.1 s later; the eyeball tap right behind it is refused. After the toggle
    // the lowered eyeball icon is refused too, while the thumbnail still works.
    auto run = runStudio("wait 0.3\n" + hair + "dump same.json\n" + eyeBall + "wait 0.1\n" + hair + eyeBall +
                         "dump busy.json\nwait 0.5\n" + gametest::mackup::kToggle + "wait 0.5\n" + awayEyeBall +
                         "dump hidden.json\n" + gametest::mackup::tapThumb(245) + "wait 0.6\ndump thumb.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    json same = run.dump("same.json");
    EXPECT_EQ(studio(same).at("currentCategory"), 1);
    // Read straight after the tap on the open category's icon, when an accepted tap would still
    // have its bounce running.
    EXPECT_EQ(node(same, "hairIcon").at("actions"), 0) << "no bounce";
    EXPECT_EQ(gametest::mackup::effects(run, "tap.mp3"), 4) << "eyeball, hair, the toggle and the thumbnail";
    json busy = run.dump("busy.json");
    EXPECT_EQ(studio(busy).at("currentCategory"), 1) << "the eyeball icon still bounced";
    json hidden = run.dump("hidden.json");
    EXPECT_TRUE(studio(hidden).at("panelHidden").get<bool>());
    // Category 1 is still current, so the tap on the lowered eyeball icon opened nothing.
    EXPECT_EQ(studio(hidden).at("currentCategory"), 1);
    // The side list still works with the panel away.
    EXPECT_EQ(global(run.dump("thumb.json"), "Hair_No"), 2);
}

TEST(MackupIcons, AnIconIsHitWhereThePressBegan) {
    const gametest::mackup::Icon& eyeBall = gametest::mackup::kIcons[2];
    // Two gestures, each right at one end only. The first presses on the eyeball icon and lifts on
    // empty ground, and opens category 2; the second presses on empty ground and lifts on the
    // eyelash icon, and would give 3 if the lifting point counted.
    auto run = runStudio("wait 0.3\ndown " + std::to_string(eyeBall.x) + " " + std::to_string(eyeBall.y) +
                         "\nframes 1\nmove 400 500\nup 400 500\nframes 1\ndump began.json\n" +
                         "down 400 500\nframes 1\nup " + std::to_string(gametest::mackup::kIcons[3].x) + " " +
                         std::to_string(gametest::mackup::kIcons[3].y) + "\nframes 1\ndump ended.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(studio(run.dump("began.json")).at("currentCategory"), 2);
    EXPECT_EQ(studio(run.dump("ended.json")).at("currentCategory"), 2) << "lifted on the eyelash icon";
}

TEST(MackupThumbnails, ASharedEdgeHitsBothAndTheHigherTagIsApplied) {
    // Hair 101 and 102 touch at page y 195 (both 100 high, gap 0).
    auto run = runStudio("wait 0.3\n" + gametest::mackup::tapThumb(195) + "dump tapped.json\nwait 0.6\ndump d.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    json tapped = run.dump("tapped.json");
    // Hair 101 is centred on 145 and 102 on 245, so 195 is 50 from both. Each hit starts its own
    // bounce and star, but the selected tag is a single value that the later hit overwrites, which
    // leaves 102 for the one SetObject.
    EXPECT_EQ(named(tapped, "starTrail").size(), 2u);
    EXPECT_EQ(studio(tapped).at("selectedItemTag"), 102);
    json d = run.dump("d.json");
    EXPECT_EQ(global(d, "Hair_No"), 2);
    EXPECT_EQ(effects(run, "object_tap_sparkle.mp3"), 1) << "one SetObject";
    // Both thumbnails ended their bounce at (POSX, POSY).
    const json& page = node(d, "itemPages[1][1]");
    // The thumbnail that lost the selection must recover from its bounce as well, or it would stay
    // at the wrong size on the page.
    for (const json& thumb : page.at("children")) EXPECT_EQ(thumb.at("scale"), json::array({1.0, 1.0}));
}

TEST(MackupThumbnails, AStepBackStillPendingWhenAnotherListOpensLeavesItOnPageOne) {
    const gametest::mackup::Icon& eyeBall = gametest::mackup::kIcons[2];
    // There is deliberately no wait between the page-up arrow and the eyeball icon: the step back
    // has to be still under way when the list changes. A wait here would leave the test nothing to
    // catch.
    auto run = runStudio("wait 0.3\n" + gametest::mackup::kPageDown + "wait 0.5\n" + gametest::mackup::kPageUp +
                         gametest::mackup::tap(eyeBall.x, eyeBall.y) + "wait 0.4\ndump d.json\n" +
                         gametest::mackup::tapThumb(135) + "wait 0.6\ndump applied.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    json d = run.dump("d.json");
    EXPECT_EQ(studio(d).at("currentCategory"), 2);
    // A late step must neither take the page number below 1 nor move the new list. The page-up
    // arrow is dimmed to 150 and the eyeball scroller rests at 0, as on page one.
    EXPECT_EQ(d.at("globals").at("currentScreen"), 1);
    EXPECT_EQ(node(d, "pageUp").at("opacity"), 150);
    EXPECT_FLOAT_EQ(gametest::mackup::posY(d, "itemScrollers[2]"), 0);
    EXPECT_EQ(global(run.dump("applied.json"), "EyeBall_No"), 1) << "page 1's first thumbnail";
}

TEST(MackupThumbnails, NothingIsScannedWhileTheStripHasNoListOpen) {
    // Moving the strip on without tapping an icon leaves no category current. At 145, where hair
    // 101 would be hit on entry, the tap therefore selects nothing and starts no star.
    auto run = runStudio("wait 0.3\n" + gametest::mackup::kNext + "wait 0.6\n" + gametest::mackup::tapThumb(145) +
                         "wait 0.6\ndump d.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    json d = run.dump("d.json");
    EXPECT_EQ(studio(d).at("currentCategory"), 0);
    EXPECT_EQ(studio(d).at("selectedItemTag"), 0);
    EXPECT_TRUE(named(d, "starTrail").empty());
}

// Opens every category and applies one thumbnail of each, painting ones
// included, with a dump named `beforeLast` before the eleventh.
std::string allEleven(const std::string& beforeLast = "ten.json") {
    // No icon is tapped first, because hair's list is already open on entry and its icon would be
    // ignored.
    std::string s = "wait 0.3\n" + gametest::mackup::tapThumb(145) + "wait 0.6\n";  // hair 101
    const std::string icon = "wait 0.1\n";
    // Taps the icon where it stands on its own strip page and does not move the strip, so the
    // kNext lines below have to bring the right page up first.
    auto open = [&](int c) { return gametest::mackup::tap(gametest::mackup::kIcons[c].x, gametest::mackup::kIcons[c].y) + icon; };
    s += open(2) + gametest::mackup::tapThumb(135) + "wait 0.6\n" + open(3) + gametest::mackup::tapThumb(135) + "wait 0.6\n";
    s += gametest::mackup::kNext + "wait 0.6\n";
    for (int c : {4, 5, 6}) s += open(c) + gametest::mackup::tapThumb(135) + "wait 0.6\n";
    s += gametest::mackup::kNext + "wait 0.6\n";
    // Body comes before 9 and 10 because it shares the third strip page with blush and lipstick.
    // The thumbnail at 270 is the second item, which is why the carry-over test expects Body_No 2
    // where the others hold 1.
    for (int c : {7, 8, 11}) s += open(c) + gametest::mackup::tapThumb(270) + "wait 0.6\n";
    s += gametest::mackup::kNext + "wait 0.6\n";
    s += open(9) + gametest::mackup::tapThumb(160) + "wait 0.6\n";
    // The dump is written before the necklace list is opened, with ten categories done, so it
    // shows the state just short of completion.
    s += "dump " + beforeLast + "\n" + open(10) + gametest::mackup::tapThumb(150) + "wait 0.6\n";
    return s;
}

TEST(MackupCompletion, TheEleventhCategoryCountsTheLevelAndOpensThePanelOncePerVisit) {
    const std::string levelSelectThumb = "tap 384 512\nwait 0.7\n";
    // Both visits happen in one run, since the point is what a new visit resets and what it keeps.
    // The necklace thumbnail at 280 is applied after completion to show that the level is not
    // counted again; the second allEleven() needs its own dump name or it would overwrite
    // ten.json.
    auto run = runStudio(allEleven() + "dump done.json\n" + gametest::mackup::tapThumb(280) +
                             "wait 0.6\ndump again.json\n" + "back\nwait 0.6\n" + levelSelectThumb +
                             "dump second.json\n" + allEleven("ten2.json") + "dump twice.json\n",
                         {"--default", "LevelComplet=4"});
    ASSERT_EQ(run.status, 0) << run.output;
    json ten = run.dump("ten.json");
    EXPECT_FALSE(studio(ten).at("levelDone").get<bool>());
    // Ten categories leave the count at the seeded 4; the eleventh makes it 5, and the second
    // visit 6.
    EXPECT_EQ(ten.at("defaults").at("LevelComplet"), 4);
    json done = run.dump("done.json");
    EXPECT_TRUE(studio(done).at("levelDone").get<bool>());
    for (int c = 1; c <= 11; ++c) EXPECT_TRUE(studio(done).at("stepDone")[c].get<bool>()) << c;
    // Categories are numbered from 1, so slot 0 never gets done and completion must not wait for
    // it.
    EXPECT_FALSE(studio(done).at("stepDone")[0].get<bool>());
    EXPECT_EQ(done.at("defaults").at("LevelComplet"), 5);
    EXPECT_EQ(node(done, "settingPanel").at("state").at("levelPulseStarted"), true);
    json again = run.dump("again.json");
    EXPECT_EQ(again.at("defaults").at("LevelComplet"), 5) << "applying once more changes nothing";
    // A new visit starts from nothing done and counts once more.
    json second = run.dump("second.json");
    EXPECT_EQ(second.at("scene"), "Mackup");
    EXPECT_FALSE(studio(second).at("levelDone").get<bool>());
    EXPECT_EQ(run.dump("twice.json").at("defaults").at("LevelComplet"), 6);
    auto logs = run.logs();
    // The text has to match the logged line letter for letter. Two lines mean one opening per
    // visit.
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "Opne Seeting Panel"), 2);
    // Counts the writes to the default and not just its final value, so a repeated write of the
    // same number would be noticed too.
    int counted = 0;
    for (const json& e : run.of("default")) counted += e.value("key", "") == "LevelComplet" ? 1 : 0;
    EXPECT_EQ(counted, 2);
}

TEST(MackupCarryOver, TheChoicesStayInTheGlobalsAndBuildTheNextVisit) {
    auto run =
        runStudio(allEleven() + "back\nwait 0.6\ndump select.json\ntap 384 512\nwait 0.7\ndump back.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    json select = run.dump("select.json");
    EXPECT_EQ(select.at("scene"), "Level_Screen");
    // Read on the level select screen, after the studio has been left, so the values cannot come
    // from the studio's own state.
    const std::vector<std::pair<const char*, int>> chosen{
        {"Hair_No", 1},       {"EyeBall_No", 1}, {"EyeLash_No", 1},  {"EyeBrow_No", 1},
        {"EyeLiner_No", 1},   {"Earing_No", 1},  {"Necklase_No", 1}, {"Body_No", 2},
        {"EyeShadow_No", 11}, {"Blush_No", 11},  {"Lipstik_No", 11}};  // the three colours were armed, never
                                                                       // painted
    for (const auto& [name, value] : chosen) EXPECT_EQ(global(select, name), value) << name;
    json back = run.dump("back.json");
    // The new visit builds its sprites from the globals without any tap. The body comes back as
    // Character_body2.png, a different picture name from the Mackup_Use_body one that applying a
    // colour sets, so the two cases cannot share an expectation.
    EXPECT_EQ(node(back, "hairSprite").at("texture"), "Mackup_Use_Hair1.png");
    EXPECT_EQ(node(back, "necklaceSprite").at("texture"), "Mackup_Use_necklase1.png");
    EXPECT_EQ(node(back, "bodySprite").at("texture"), "Character_body2.png");
}

}  // namespace

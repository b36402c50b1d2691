// The makeup studio's bottom panel and side-panel arrows through the headless
// runner: the icon strip's four pages and its touch lock, the panel toggle,
// and page steps that find their list closed.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "mackup_support.h"

namespace {

using harness::node;
using gametest::mackup::kNext;
using gametest::mackup::kPageDown;
using gametest::mackup::kPageUp;
using gametest::mackup::kPrev;
using gametest::mackup::runStudio;
using gametest::mackup::studio;
using nlohmann::json;

// Like y() below, reads the node's own position from the dump, relative to its parent and not to
// the screen.
float x(const json& dump, const std::string& name) {
    return gametest::mackup::posX(dump, name);
}
float y(const json& dump, const std::string& name) {
    return gametest::mackup::posY(dump, name);
}
int opacity(const json& dump, const std::string& name) {
    return node(dump, name).at("opacity").get<int>();
}
// Counts over the whole run, so a refused tap shows as a count lower than the number of taps in
// the script.
int tapSounds(const harness::Run& run) {
    return gametest::mackup::effects(run, "tap.mp3");
}

// The strip page an icon belongs to. The paging test walks this map and looks the same name up in
// kHomeX with at(), so an icon added here needs an entry there too, or the lookup throws.
const std::map<std::string, int> kIconPage{
    {"hairIcon", 1},           {"eyeBallIcon", 1},  {"eyeLashIcon", 1},   {"eyeShadowBoxIcon", 2},
    {"eyeShadowBrushIcon", 2}, {"eyeBrowIcon", 2},  {"eyeLinerIcon", 2},  {"blushBoxIcon", 3},
    {"blushBrushIcon", 3},     {"lipstickIcon", 3}, {"bodyColorIcon", 3}, {"earringIcon", 4},
    {"necklaceIcon", 4}};
// The x at which an icon rests while its page is on show. The support header taps the icons at
// these same x values, so a moved icon has to change in both places.
const std::map<std::string, float> kHomeX{{"hairIcon", 146.96f},           {"eyeBallIcon", 382},
                                          {"eyeLashIcon", 614.12f},        {"eyeShadowBoxIcon", 137.46f},
                                          {"eyeShadowBrushIcon", 218.83f}, {"eyeBrowIcon", 383.51f},
                                          {"eyeLinerIcon", 599.64f},       {"blushBoxIcon", 164.47f},
                                          {"blushBrushIcon", 241.3f},      {"lipstickIcon", 376.39f},
                                          {"bodyColorIcon", 591.64f},      {"earringIcon", 554.68f},
                                          {"necklaceIcon", 208.88f}};

// One script plays all the steps in a single run and dumps after each, so a step starts from the
// state the one before it left. The order of the rows therefore matters, and a wrong page early on
// also fails the rows after it.
TEST(MackupStrip, ArrowsPageThroughFourPagesAndStopAtTheEnds) {
    struct Step {
        std::string tap;
        int page, next, prev;  // panelPage and the arrows' opacities afterwards
    };
    // The empty first tap records the opening state. An arrow with opacity 150 has nowhere to go:
    // the third kNext reaches page 4 and dims panelNext, the fourth leaves page 4 as it is, and
    // the same happens to the last kPrev on page 1.
    const std::vector<Step> steps{
        {"", 1, 255, 150},    {kNext, 2, 255, 255}, {kNext, 3, 255, 255},
        {kNext, 4, 150, 255}, {kNext, 4, 150, 255}, {kPrev, 3, 255, 255},
        {kPrev, 2, 255, 255}, {kPrev, 1, 255, 150}, {kPrev, 1, 255, 150},
    };
    // The set-up needs 0.2 s to bring page 1 in, so step 0 sees the strip at rest.
    std::string script = "wait 0.3\n";
    for (std::size_t i = 0; i < steps.size(); ++i)
        script += steps[i].tap + "wait 0.8\ndump step" + std::to_string(i) + ".json\n";
    auto run = runStudio(script);
    ASSERT_EQ(run.status, 0) << run.output;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        json d = run.dump("step" + std::to_string(i) + ".json");
        EXPECT_EQ(studio(d).at("panelPage"), steps[i].page);
        EXPECT_EQ(opacity(d, "panelNext"), steps[i].next);
        EXPECT_EQ(opacity(d, "panelPrev"), steps[i].prev);
        for (const auto& [icon, page] : kIconPage) {
            SCOPED_TRACE(icon);
            const json& n = node(d, icon);
            // No action may still run on an icon, or the position read next would be a point on
            // its way. The 0.8 s wait of a step outlasts the 0.5 s touch lock.
            EXPECT_EQ(n.at("actions"), 0);
            // Icons of the other pages may wait on either side, so both ranges count; they lie
            // well outside the 768 wide screen.
            const float at = n.at("pos")[0].get<float>();
            if (page == steps[i].page)
                EXPECT_NEAR(at, kHomeX.at(icon), 1e-3);
            else
                EXPECT_TRUE(at <= -200 || at >= 1200) << at;
        }
        // A pulse ends at the plain scale 1.
        EXPECT_EQ(node(d, "panelNext").at("scale"), json::array({1.0, 1.0}));
    }
    // A disabled arrow makes no sound: two taps of the eight were refused.
    EXPECT_EQ(tapSounds(run), 6);
}

// The strip arrow acts on the press: the list is already closed one frame after the down, before
// the finger lifts. The rest of the script taps during the lock and once more after it.
TEST(MackupStrip, AnArrowClosesTheListAndLocksTouchUntilTheNewIconsAreHome) {
    // The press is split into down and up at kNext's own point so that a dump fits in between. The
    // kNext and kPageDown that follow come about 0.2 s into the 0.5 s lock; the last kPageDown
    // comes after its end.
    auto run = runStudio(
        std::string("wait 0.3\ndown 733.96 130\nframes 1\ndump closed.json\nup 733.96 130\n") + "wait 0.2\n" +
        kNext + kPageDown + "wait 0.4\ndump after.json\n" + kPageDown + "wait 0.4\ndump again.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    json closed = run.dump("closed.json");
    EXPECT_EQ(studio(closed).at("currentCategory"), 0);
    EXPECT_FALSE(node(closed, "sidePanel").at("visible").get<bool>());
    EXPECT_EQ(node(closed, "pageUp").at("scale"), json::array({0.0, 0.0}));
    EXPECT_EQ(node(closed, "pageDown").at("scale"), json::array({0.0, 0.0}));
    // The lists of categories 1 to 11 all stand at 968, off the right edge of the 768 wide screen.
    // Category 0 means that no list is open.
    for (int c = 1; c <= 11; ++c)
        EXPECT_FLOAT_EQ(x(closed, "itemScrollers[" + std::to_string(c) + "]"), 968) << c;

    // Off at the down, on about 0.5 s (30 frames, counted from the clock the
    // down found) later; the taps in between reach nothing.
    std::vector<json> lock = run.of("listener");
    // Checked before indexing, since lock[0] and lock[1] are read right after. The first entry has
    // to be the switch-off made by the press.
    ASSERT_GE(lock.size(), 2u);
    EXPECT_FALSE(lock[0].at("enabled").get<bool>());
    EXPECT_TRUE(lock[1].at("enabled").get<bool>());
    // 0.5 s at 60 frames a second is 30 frames; one frame either way is allowed for rounding.
    EXPECT_NEAR(lock[1].at("f").get<int>() - lock[0].at("f").get<int>(), 30, 1);
    json after = run.dump("after.json");
    EXPECT_EQ(studio(after).at("panelPage"), 2) << "the second arrow tap came while touch was off";
    // The closed list's arrow: no list to page, so nothing is paged (its box is empty too).
    EXPECT_EQ(run.dump("again.json").at("globals").at("currentScreen"), 1);
    // The list counts as being on its first page, so the up arrow keeps its dimmed look.
    EXPECT_EQ(opacity(run.dump("again.json"), "pageUp"), 150);
}

// The set-up brings strip page 1 in and switches touch on 0.2 s later; a lock
// taken before then (a strip arrow, a thumbnail) still lasts its full time.
TEST(MackupTouchLock, ALockTakenWhileTheOpeningStripComesInLastsItsFullTime) {
    struct Row {
        const char* what;
        std::string first, second;  // the second comes 0.25 s after the first
        const char* member;
        int expected;  // the member after both, had the second tap been refused
    };
    // Had the second tap been accepted, panelPage would be 3 in the first row, and the second row
    // would hold the tag of another thumbnail. tapThumb adds 250 to the page's y, so those taps
    // land at 395 and 495.
    const std::vector<Row> rows{
        {"strip arrow", kNext, kNext, "panelPage", 2},
        {"thumbnail", gametest::mackup::tapThumb(145), gametest::mackup::tapThumb(245), "selectedItemTag", 101},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // There is no wait before the first tap, so the lock starts while the opening strip is
        // still coming in. The second tap, 0.25 s later, falls after the opening's switch-on at
        // 0.2 s but inside the 0.5 s lock: it would get through if the opening could end the lock
        // early.
        auto run = runStudio(row.first + "wait 0.25\n" + row.second + "wait 0.8\ndump d.json\n");
        ASSERT_EQ(run.status, 0) << run.output;
        json d = run.dump("d.json");
        EXPECT_EQ(studio(d).at(row.member), row.expected) << "the second tap came while touch was off";
        EXPECT_EQ(tapSounds(run), 1);
        // Off at the first tap, on once at the end of the lock.
        std::vector<json> lock = run.of("listener");
        // Exactly two entries: a switch-on by the opening in the middle of the lock would make a
        // third.
        ASSERT_EQ(lock.size(), 2u);
        EXPECT_FALSE(lock[0].at("enabled").get<bool>());
        EXPECT_NEAR(lock[1].at("f").get<int>() - lock[0].at("f").get<int>(), 30, 1);
    }
    // The thumbnail's own choice is the one applied.
    auto run =
        runStudio(gametest::mackup::tapThumb(145) + "wait 0.25\n" + gametest::mackup::tapThumb(245) + "wait 0.8\ndump d.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    // selectedItemTag only tells what was picked, so this second run of the thumbnail row reads
    // the global that the choice sets.
    EXPECT_EQ(gametest::mackup::global(run.dump("d.json"), "Hair_No"), 1);
}

// The second kPageDown comes 0.2 s into a bounce of 0.4 s and is dropped. The later waits of 0.5 s
// outlast a bounce, so the first kPageUp counts, while the last one finds the list on page 1
// already and changes nothing.
TEST(MackupSidePanel, ArrowsPageTheOpenListAndIgnoreTapsWhileEitherBounces) {
    auto run = runStudio(std::string("wait 0.3\n") + kPageDown + "wait 0.2\n" + kPageDown +
                         "wait 0.3\ndump down.json\n" + kPageUp + "wait 0.5\ndump up.json\n" + kPageUp +
                         "wait 0.5\ndump dimmed.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    json down = run.dump("down.json");
    EXPECT_EQ(down.at("globals").at("currentScreen"), 2) << "the second tap came while the arrow bounced";
    EXPECT_FLOAT_EQ(x(down, "itemScrollers[1]"), 0);
    // Page n shows with the scroller at -(n - 1) * 974, so page 2 puts it at -974.
    EXPECT_FLOAT_EQ(y(down, "itemScrollers[1]"), -974);
    EXPECT_EQ(opacity(down, "pageUp"), 255);
    json up = run.dump("up.json");
    EXPECT_EQ(up.at("globals").at("currentScreen"), 1);
    EXPECT_EQ(opacity(up, "pageUp"), 150);
    EXPECT_EQ(opacity(up, "pageDown"), 255);
    EXPECT_EQ(run.dump("dimmed.json").at("globals").at("currentScreen"), 1);
    // The side-panel arrows leave the touch lock alone.
    EXPECT_TRUE(run.of("listener").empty());
}

// The arrow first slides the list off and only later brings in the next page. kNext closes the
// list within that gap, and the pending step must then neither change currentScreen nor bring a
// list back.
TEST(MackupSidePanel, APageStepStillPendingWhenTheStripClosesTheListDoesNothing) {
    auto run = runStudio(std::string("wait 0.3\n") + kPageDown + kNext + "wait 0.6\ndump d.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    json d = run.dump("d.json");
    EXPECT_EQ(studio(d).at("currentCategory"), 0);
    EXPECT_EQ(d.at("globals").at("currentScreen"), 1);
    EXPECT_EQ(opacity(d, "pageDown"), 255);
    // A step that still ran would put a scroller back at x 0. The exact resting place off screen
    // does not matter here, so anything from 968 on passes.
    for (int c = 1; c <= 11; ++c) EXPECT_GE(x(d, "itemScrollers[" + std::to_string(c) + "]"), 968) << c;
}

TEST(MackupSidePanel, AStripTurnDuringAnArrowsBounceLeavesBothArrowsShrunk) {
    // The strip closes the list 0.05 s into the arrow's 0.4 s bounce.
    for (const std::string& arrow : {kPageDown, kPageUp}) {
        // The up arrow has no page to go to on page 1, so its case first steps to page 2 and waits
        // 0.5 s for that bounce to end.
        const std::string open = arrow == kPageUp ? kPageDown + "wait 0.5\n" : "";
        auto run = runStudio("wait 0.3\n" + open + arrow + "wait 0.05\n" + kNext + "wait 0.6\ndump d.json\n");
        ASSERT_EQ(run.status, 0) << run.output;
        json d = run.dump("d.json");
        ASSERT_EQ(studio(d).at("currentCategory"), 0) << arrow;
        for (const char* name : {"pageDown", "pageUp"}) {
            EXPECT_EQ(node(d, name).at("scale"), json::array({0, 0})) << arrow << name;
            // With no action left, the scale of 0 is final; a bounce still running could grow the
            // arrow again after the dump.
            EXPECT_EQ(node(d, name).at("actions"), 0) << arrow << name;
        }
    }
}

TEST(MackupToggle, SlidesThePanelAwayAndBackAndIgnoresTapsWhileItBounces) {
    struct Row {
        const char* window;
        const char* toggle;  // where the toggle shows
        // The y of panelLayer while the panel is up. It differs between the two windows, whereas
        // the place it slides away to, -400, is the same for both.
        float upY;
    };
    for (const Row& row : {Row{"768x1024", "33.72 260", 10}, Row{"720x1280", "33.72 248", -130}}) {
        SCOPED_TRACE(row.window);
        const std::string toggle = std::string("tap ") + row.toggle + "\n";
        // The second toggle tap and kNext both follow during the first bounce. Each wait of 0.5 s
        // lets the slide finish before the dump or the next toggle.
        auto run = runStudio("wait 0.3\n" + toggle + "dump going.json\n" + toggle + kNext + "wait 0.5\n" +
                                 "dump away.json\n" + toggle + "wait 0.5\ndump back.json\n",
                             {"--window", row.window});
        ASSERT_EQ(run.status, 0) << run.output;
        json going = run.dump("going.json");
        // The flag, tag and texture change at the tap itself, not at the end of the slide, so this
        // dump already shows them.
        EXPECT_TRUE(studio(going).at("panelHidden").get<bool>());
        EXPECT_EQ(node(going, "panelToggle").at("tag"), 1);
        EXPECT_EQ(node(going, "panelToggle").at("texture"), "Mackup_PanleUp.png");
        json away = run.dump("away.json");
        EXPECT_FLOAT_EQ(y(away, "panelLayer"), -400);
        EXPECT_TRUE(studio(away).at("panelHidden").get<bool>()) << "the second tap came while it bounced";
        EXPECT_EQ(studio(away).at("panelPage"), 1) << "the strip arrow ignores taps while the panel is away";
        json back = run.dump("back.json");
        EXPECT_FALSE(studio(back).at("panelHidden").get<bool>());
        EXPECT_EQ(node(back, "panelToggle").at("tag"), 0);
        EXPECT_EQ(node(back, "panelToggle").at("texture"), "Mackup_PanleDown.png");
        EXPECT_FLOAT_EQ(y(back, "panelLayer"), row.upY);
        EXPECT_EQ(node(back, "panelToggle").at("pos"), node(going, "panelToggle").at("pos"))
            << "it stays put";
        // Only the first and third toggle taps sound; the one during the bounce and the strip
        // arrow's are silent.
        EXPECT_EQ(tapSounds(run), 2);
    }
}

}  // namespace

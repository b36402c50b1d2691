// The spa's body-colour list (tool 14) and its completion check, through the
// runner: opening, paging with the arrows, choosing a colour, the 21-step
// tour that opens the settings panel and counts the visit once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Harness.h"
#include "spa_support.h"

namespace {

using harness::node;
using nlohmann::json;
using namespace gametest::spa;

const std::string kNext = "tap 733.96 147.24\nwait 0.6\n";
const std::string kPrev = "tap 30.69 146.16\nwait 0.6\n";
const std::string kBodyColour = "tap 380 140\nwait 0.5\n";
const std::string kPageDown = "tap 722.4 270\n";
const std::string kPageUp = "tap 722.4 950\n";

// Colour n's thumbnail on screen while its page shows: x 714, y 430 + 100 (n - 1 mod 4).
std::string colour(int n) {
    return "tap 714 " + std::to_string(430 + 100 * ((n - 1) % 4)) + "\n";
}

std::string toListOpen() {
    std::string s = "wait 0.4\n";
    for (int p = 1; p < 7; ++p) s += kNext;
    return s + kBodyColour;
}

int particles(const json& dump, const std::string& file, int z) {
    int n = 0;
    for (const json& p : nodesWith(dump, "file", file)) n += p.at("z") == z ? 1 : 0;
    return n;
}

TEST(SpaBodyColour, TheListOpensAndPagesWithItsArrows) {
    auto run =
        runSpa(toListOpen() + "dump open.json\n" + kPageDown + "frames 2\ndump sliding.json\nwait 0.5\n" +
               "dump page2.json\n" + kPageDown + "wait 0.5\ndump dimmed.json\n" + kPageUp + "frames 6\n" +
               kPageDown + "wait 0.6\ndump page1.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    json open = run.dump("open.json");
    EXPECT_EQ(state(open).at("selectedTool"), 14);
    EXPECT_TRUE(visible(open, "sidePanel"));
    EXPECT_EQ(scaleOf(open, "pageUp"), 1);
    EXPECT_EQ(scaleOf(open, "pageDown"), 1);
    EXPECT_EQ(node(open, "bodyScroller").at("pos"), json({0, 0}));
    EXPECT_EQ(tagOf(open, "bodyColorThumb"), 1);
    EXPECT_EQ(open.at("globals").at("currentScreen"), 1);
    EXPECT_FALSE(stepDone(open, 21));  // picking the list up sets no flag
    EXPECT_EQ(countLogs(run, "teeemp"), 0);

    json sliding = run.dump("sliding.json");
    EXPECT_GT(px(sliding, "bodyScroller"), 0);              // out to the right
    EXPECT_EQ(node(sliding, "pageDown").at("actions"), 1);  // the bounce
    EXPECT_EQ(opacity(sliding, "pageUp"), 255);

    json page2 = run.dump("page2.json");
    EXPECT_EQ(page2.at("globals").at("currentScreen"), 2);
    EXPECT_EQ(node(page2, "bodyScroller").at("pos"), json({0, -974}));
    EXPECT_EQ(opacity(page2, "pageUp"), 255);
    EXPECT_EQ(opacity(page2, "pageDown"), 150);

    // The dimmed down arrow ignores a tap; so does one while an arrow bounces.
    EXPECT_EQ(run.dump("dimmed.json").at("globals").at("currentScreen"), 2);
    json page1 = run.dump("page1.json");
    EXPECT_EQ(page1.at("globals").at("currentScreen"), 1);
    EXPECT_EQ(opacity(page1, "pageUp"), 150);
    EXPECT_EQ(opacity(page1, "pageDown"), 255);
    // Seven taps on the way, one for each accepted arrow.
    EXPECT_EQ(audio(run, "playEffect", "tap.mp3").size(), 7u + 2u);
}

TEST(SpaBodyColour, AColourTapAppliesItHalfASecondLater) {
    struct Row {
        std::string paging;
        int colour;
    };
    for (const Row& row : {Row{"", 3}, Row{kPageDown + "wait 0.5\n", 6}}) {
        SCOPED_TRACE(row.colour);
        auto run = runSpa(toListOpen() + row.paging + colour(row.colour) +
                          "frames 1\ndump tapped.json\nwait 0.6\n" + "dump applied.json\n");
        ASSERT_EQ(run.status, 0) << run.output;
        json tapped = run.dump("tapped.json");
        EXPECT_EQ(tapped.at("globals").at("Body_No"), 1);
        EXPECT_EQ(state(tapped).at("selectedItemTag"), 1300 + row.colour);
        EXPECT_EQ(particles(tapped, "star_tails.plist", 500000), 1);
        EXPECT_EQ(countLogs(run, "Body No " + std::to_string(row.colour)), 1);

        json d = run.dump("applied.json");
        const std::string n = std::to_string(row.colour);
        EXPECT_EQ(d.at("globals").at("Body_No"), row.colour);
        EXPECT_EQ(texture(d, "bodySprite"), "Mackup_Use_body" + n + ".png");
        EXPECT_EQ(texture(d, "bodyCopy"), "Mackup_Use_body" + n + ".png");
        EXPECT_EQ(texture(d, "eyeCloseSprite"), "Eye_close" + n + ".png");
        EXPECT_TRUE(stepDone(d, 21));
        EXPECT_EQ(particles(d, "bl.plist", 200), 1);
        // The burst at the body, and the star flown there in 0.5 s.
        for (const char* file : {"bl.plist", "star_tails.plist"}) {
            for (const json& p : nodesWith(d, "file", file)) {
                if (p.at("z") == 100 && std::string(file) == "bl.plist") continue;  // not the spa's
                EXPECT_NEAR(p.at("pos")[0].get<float>(), 368.03f, 1e-3) << file;
                EXPECT_NEAR(p.at("pos")[1].get<float>(), 397.93f, 1e-3) << file;
            }
        }
        EXPECT_EQ(audio(run, "playEffect", "object_tap_sparkle.mp3").size(), 1u);
        EXPECT_EQ(countLogs(run, "teeemp 1"), 1);
        EXPECT_EQ(state(d).at("selectedTool"), 14);  // the list stays open
    }
}

// Two colours within 0.5 s: both bounce and send a star, the second is applied, once.
TEST(SpaBodyColour, TheLaterOfTwoQuickTapsWins) {
    auto run = runSpa(toListOpen() + colour(1) + "frames 6\n" + colour(4) + "wait 0.7\ndump d.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    json d = run.dump("d.json");
    EXPECT_EQ(d.at("globals").at("Body_No"), 4);
    EXPECT_EQ(particles(d, "star_tails.plist", 500000), 2);
    EXPECT_EQ(audio(run, "playEffect", "object_tap_sparkle.mp3").size(), 1u);
}

// The back key while the colour is pending: level select, and Body_No as it was.
TEST(SpaBodyColour, BackKeyWhileAColourIsPendingKeepsTheBody) {
    auto run = runSpa(toListOpen() + colour(1) + "frames 3\nback\nwait 0.8\ndump d.json\n",
                      {"--global", "Body_No=2"});
    ASSERT_EQ(run.status, 0) << run.output;
    json d = run.dump("d.json");
    EXPECT_EQ(d.at("scene"), "Level_Screen");
    EXPECT_EQ(d.at("globals").at("Body_No"), 2);
    EXPECT_TRUE(audio(run, "playEffect", "object_tap_sparkle.mp3").empty());
}

// A page step closes the list, and a list step that was still pending does
// not bring it back: the end of a touch that began on a panel arrow falls on
// the down arrow in the same frame.
TEST(SpaBodyColour, APanelPageStepClosesTheListForGood) {
    auto run =
        runSpa(toListOpen() + "down 30.69 146.16\nmove 722.4 270\nup 722.4 270\nwait 0.8\ndump d.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    json d = run.dump("d.json");
    EXPECT_EQ(state(d).at("panelPage"), 6);
    EXPECT_FALSE(visible(d, "sidePanel"));
    EXPECT_EQ(scaleOf(d, "pageDown"), 0);
    EXPECT_EQ(px(d, "bodyScroller"), 1024);
    EXPECT_EQ(d.at("globals").at("currentScreen"), 1);
    EXPECT_EQ(tagOf(d, "bodyColorThumb"), 0);
    EXPECT_EQ(state(d).at("selectedTool"), 14);  // kept, harmlessly: nothing of the list can be hit
}

// Every pick-up of the 20 and a colour: the settings panel opens with its
// Level pulse and "LevelComplet" grows by one, flushed, once per visit.
std::string tour() {
    std::string s = "wait 0.4\n";
    const std::string soap = "tap 172.9 152.21\n", shower = "tap 374 173.61\n", towel = "tap 579.21 144.65\n",
                      brush = "tap 233.31 175.12\n";
    s += soap + shower + towel + kNext;
    for (int page = 2; page <= 4; ++page) s += brush + "wait 0.3\n" + shower + towel + kNext;
    s += "tap 242.82 146.16\ntap 156.47 158.05\ntap 428.47 147.67\ntap 602.66 150.7\n" + kNext;
    s += "tap 159.46 180.64\ntap 245.37 176.53\ntap 413 196.95\ntap 600 144.65\n" + kNext;
    return s + kBodyColour + "dump before.json\n" + colour(2) + "wait 0.6\ndump done.json\n";
}

TEST(SpaCompletion, TheTwentyFirstStepOpensThePanelAndCountsTheVisitOnce) {
    auto run = runSpa(tour() + colour(3) + "wait 0.6\n" + kPrev +
                          "down 413 196.95\nframes 3\ndump again.json\nup 413 196.95\nframes 1\n",
                      {"--default", "LevelComplet=5"});
    ASSERT_EQ(run.status, 0) << run.output;
    json before = run.dump("before.json");
    for (int f = 1; f <= 20; ++f) EXPECT_TRUE(stepDone(before, f)) << f;
    EXPECT_FALSE(stepDone(before, 21));
    EXPECT_EQ(state(before).at("levelDone"), false);
    EXPECT_EQ(node(before, "settingPanel").at("state").at("panelState"), 0);

    json done = run.dump("done.json");
    EXPECT_EQ(state(done).at("levelDone"), true);
    EXPECT_EQ(node(done, "settingPanel").at("state").at("panelState"), 1);
    EXPECT_EQ(node(done, "settingPanel").at("state").at("levelPulseStarted"), true);
    EXPECT_EQ(done.at("defaults").at("LevelComplet"), 6);
    EXPECT_EQ(countLogs(run, "teeemp 21"),
              2);  // the colour, then the steamer again; a later colour checks nothing
    EXPECT_EQ(countLogs(run, "teeemp 20"), 1);

    // One write of the counter, flushed after it, in the frame of the colour.
    std::vector<long> writes;
    for (long i = 0; i < static_cast<long>(run.events.size()); ++i)
        if (run.events[static_cast<std::size_t>(i)].value("key", "") == "LevelComplet") writes.push_back(i);
    ASSERT_EQ(writes.size(), 1u);
    long flush = run.indexOf([](const json& e) { return e.value("type", "") == "flush"; }, writes[0]);
    ASSERT_GT(flush, writes[0]);
    EXPECT_EQ(run.events[static_cast<std::size_t>(flush)].at("f"),
              run.events[static_cast<std::size_t>(writes[0])].at("f"));

    json again = run.dump("again.json");
    EXPECT_EQ(again.at("defaults").at("LevelComplet"), 6);
    EXPECT_EQ(state(again).at("selectedTool"), 11);  // the steamer still came into the hand
}

TEST(SpaCompletion, TheCounterStaysAtTheLargestInteger) {
    auto run = runSpa(tour(), {"--default", "LevelComplet=2147483647"});
    ASSERT_EQ(run.status, 0) << run.output;
    json done = run.dump("done.json");
    EXPECT_EQ(state(done).at("levelDone"), true);
    EXPECT_EQ(done.at("defaults").at("LevelComplet"), 2147483647);
}

}  // namespace

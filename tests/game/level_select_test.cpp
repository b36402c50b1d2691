// Level select driven through the headless runner: entry, browsing with the
// arrows, opening each level, Home and the back key.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Harness.h"

namespace {

using nlohmann::json;

// Each test plays a script of waits, taps and dumps on a run that begins at Level_Screen, then
// compares the JSON dumps and the event stream with what is expected. A dump freezes one moment,
// while the events cover the whole run, so state is read from dumps, and order and counts from
// events. Scripts that tap a resting thumbnail first wait 0.6 s, because one still sliding in
// ignores taps. The exit status is asserted before any dump is opened, so a failed run reports its
// output first.
harness::Run runLevels(const std::string& script, std::vector<std::string> args = {}) {
    args.insert(args.begin(), {"--start", "Level_Screen"});
    return harness::run(script, args);
}

using harness::node;

// The at() calls throw on a missing key, so a field absent from the dump fails the test instead of
// passing as a default 0.
float posX(const json& dump, const std::string& name) {
    return node(dump, name).at("pos")[0].get<float>();
}
int opacity(const json& dump, const std::string& name) {
    return node(dump, name).at("opacity").get<int>();
}
int global(const json& dump, const std::string& name) {
    return dump.at("globals").at(name).get<int>();
}

// Counts over the whole run. The tests use it as proof of acceptance: a tap that is ignored leaves
// the count unchanged.
int tapSounds(const harness::Run& run) {
    int n = 0;
    for (const auto& e : run.of("audio"))
        if (e.value("op", "") == "playEffect" && e.value("file", "") == "tap.mp3") ++n;
    return n;
}

// Takes the last scene event of the run, so it also covers script steps after the final dump. A
// run without scene events gives an empty string.
std::string lastScene(const harness::Run& run) {
    auto scenes = run.of("scene");
    return scenes.empty() ? "" : scenes.back().value("class", "");
}

// Points are kept as text because tap() pastes them straight into a script. They hold for the
// default window; the tall-screen test moves the buttons and sends no taps.
const char* kNext = "662.54 164.57";
const char* kPrev = "110.45 164.57";
const char* kThumb = "384 512";
const char* kHome = "57.71 959.81";

std::string tap(const char* where) {
    return std::string("tap ") + where + "\n";
}

TEST(LevelSelect, EntryPlacesTheThumbnailsOfCurrentLevel) {
    struct Row {
        int level;
        std::vector<float> thumbX;  // levels 1..4 once the slide is over
        int prev, next;
    };
    // Levels below the current one wait at x -300, the current one rests at 384 and later ones
    // wait at 1200. Level 3 thus gives -300, -300, 384, 1200. Opacity 150 is a dimmed arrow, 255
    // one that can be used.
    for (const Row& row :
         {Row{1, {384, 1200, 1200, 1200}, 150, 255}, Row{3, {-300, -300, 384, 1200}, 255, 255},
          Row{4, {-300, -300, -300, 384}, 255, 150}}) {
        SCOPED_TRACE(row.level);
        auto run = runLevels(
            "wait 0.7\ndump arrived.json\nwait 0.3\ndump d.json\n",
            {"--global", "Current_level=" + std::to_string(row.level), "--default", "LevelComplet=3"});
        ASSERT_EQ(run.status, 0) << run.output;
        json d = run.dump("d.json");
        for (int i = 1; i <= 4; ++i) {
            std::string thumb = "levelThumbs[" + std::to_string(i) + "]";
            // Node names count levels from 1 but the vector counts from 0, hence i - 1.
            EXPECT_NEAR(posX(d, thumb), row.thumbX[static_cast<std::size_t>(i - 1)], 1e-3) << thumb;
            EXPECT_NEAR(node(d, thumb).at("pos")[1].get<float>(), 512, 1e-3);
        }
        std::string title = "levelTitles[" + std::to_string(row.level) + "]";
        // As the thumbnail arrives its title has grown to 1.2; 0.2 s later it is back at 1.
        EXPECT_NEAR(node(run.dump("arrived.json"), title).at("scale")[0].get<float>(), 1.2f, 0.02);
        EXPECT_NEAR(node(d, title).at("scale")[0].get<float>(), 1.0f, 1e-4);
        EXPECT_EQ(opacity(d, "prevButton"), row.prev);
        EXPECT_EQ(opacity(d, "nextButton"), row.next);
        EXPECT_EQ(global(d, "currentScreen"), 1);
        EXPECT_EQ(lastScene(run), "Level_Screen");
        auto hosts = run.hostRequests();
        EXPECT_EQ(std::count(hosts.begin(), hosts.end(), "showFullAd"), 1);
        // The logged number follows the LevelComplet default of 3, not the level: the rows for
        // levels 1 and 4 expect the same text.
        auto logs = run.logs();
        EXPECT_NE(std::find(logs.begin(), logs.end(), "temp 3"), logs.end());
    }
}

TEST(LevelSelect, ArrowsBrowseWithinOneToFour) {
    struct Row {
        const char* what;
        int start;
        std::string script;
        int level;  // Current_level at the end
        int taps;   // tap sounds
        int prev, next;
    };
    const std::vector<Row> rows{
        {"next from 3 reaches 4 and dims next", 3, tap(kNext), 4, 1, 255, 150},
        {"prev from 2 reaches 1 and dims prev", 2, tap(kPrev), 1, 1, 150, 255},
        {"a dimmed next at 4 does nothing, not even the sound", 4, tap(kNext), 4, 0, 255, 150},
        {"a dimmed prev at 1 does nothing", 1, tap(kPrev), 1, 0, 150, 255},
        {"a second arrow tap within 0.7 s is ignored", 1, tap(kNext) + "wait 0.5\n" + tap(kPrev), 2, 1, 255,
         255},
        {"after 0.7 s the arrows answer again", 1, tap(kNext) + "wait 0.8\n" + tap(kNext), 3, 2, 255, 255},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The first wait lets the entry finish. The last second lets the slide started by an arrow
        // come to rest, as the positions below are compared to within 0.001.
        auto run = runLevels("wait 0.6\n" + row.script + "wait 1.0\ndump d.json\n",
                             {"--global", "Current_level=" + std::to_string(row.start)});
        ASSERT_EQ(run.status, 0) << run.output;
        json d = run.dump("d.json");
        EXPECT_EQ(global(d, "Current_level"), row.level);
        EXPECT_EQ(tapSounds(run), row.taps);
        EXPECT_EQ(opacity(d, "prevButton"), row.prev);
        EXPECT_EQ(opacity(d, "nextButton"), row.next);
        std::string shown = "levelThumbs[" + std::to_string(row.level) + "]";
        EXPECT_NEAR(posX(d, shown), 384, 1e-3);
        // The other thumbnails must be parked on the proper side as well. After browsing to 3,
        // numbers 1 and 2 stand at -300 and 4 at 1200.
        for (int i = 1; i <= 4; ++i) {
            if (i == row.level) continue;
            std::string thumb = "levelThumbs[" + std::to_string(i) + "]";
            EXPECT_NEAR(posX(d, thumb), i < row.level ? -300 : 1200, 1e-3) << thumb;
        }
    }
}

TEST(LevelSelect, ThumbnailOpensItsLevel) {
    struct Row {
        int level;
        const char* scene;
        int eyeBallAtTap;   // the selections right after the tap
        int eyeBallOpened;  // and in the activity
        int dressOpened;
    };
    // The selections start at eyeball 3 and dress 5. Spa resets the eyeball to 11 already at the
    // tap, HairSalon not until it opens, and both end with dress 1. Mackup and Dressup keep 3 and
    // 5.
    for (const Row& row : {Row{1, "Spa", 11, 11, 1}, Row{2, "HairSalon", 3, 11, 1}, Row{3, "Mackup", 3, 3, 5},
                           Row{4, "Dressup", 3, 3, 5}}) {
        SCOPED_TRACE(row.scene);
        // The first dump falls between the tap and the scene change, the second after it. Together
        // they tell a reset made by the tap from one made on opening.
        auto run = runLevels("wait 0.6\n" + tap(kThumb) + "dump tapped.json\nwait 0.6\ndump opened.json\n",
                             {"--global", "Current_level=" + std::to_string(row.level), "--global",
                              "EyeBall_No=3", "--global", "Dress_No=5", "--global", "Body_No=4"});
        ASSERT_EQ(run.status, 0) << run.output;
        json tapped = run.dump("tapped.json");
        json opened = run.dump("opened.json");
        EXPECT_EQ(tapped.at("scene"), "Level_Screen");
        EXPECT_EQ(global(tapped, "EyeBall_No"), row.eyeBallAtTap);
        EXPECT_EQ(opened.at("scene"), row.scene);
        EXPECT_EQ(lastScene(run), row.scene);
        EXPECT_EQ(global(opened, "EyeBall_No"), row.eyeBallOpened);
        EXPECT_EQ(global(opened, "Dress_No"), row.dressOpened);
        EXPECT_EQ(global(opened, "Body_No"), 4);  // reset keeps the body colour
        EXPECT_EQ(global(opened, "Current_level"), row.level);
        auto logs = run.logs();
        EXPECT_NE(std::find(logs.begin(), logs.end(), "currentScreen 1"), logs.end());
        // Touch goes off before the activity replaces level select.
        long off = run.indexOf(
            [](const json& e) { return e.value("type", "") == "listener" && !e.value("enabled", true); });
        long scene = run.indexOf([&](const json& e) {
            return e.value("type", "") == "scene" && e.value("class", "") == row.scene;
        });
        // Needed beside the next check: a negative index for a listener event that was not found
        // would also be less than scene.
        EXPECT_GE(off, 0);
        EXPECT_LT(off, scene);
        EXPECT_EQ(tapSounds(run), 1);
        // The burst of the tap, above everything.
        bool burst = false;
        // Searches the whole tree by particle file and z, so it does not depend on which node
        // holds the burst. A std::function lets the lambda call itself by name.
        std::function<void(const json&)> walk = [&](const json& n) {
            if (n.value("file", "") == "bl.plist" && n.value("z", 0) == 1000) burst = true;
            for (const auto& ch : n.value("children", json::array())) walk(ch);
        };
        walk(tapped.at("tree"));
        EXPECT_TRUE(burst);
    }
}

TEST(LevelSelect, ThumbnailSlidingInIgnoresTaps) {
    // Half-way through its back-eased slide the thumbnail is centred near x 792.
    auto run = runLevels("wait 0.25\ntap 792 512\nwait 1.5\ndump d.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    // 792 is midway between 1200 and 384, so the tap lands on the moving thumbnail and is refused,
    // not missed. The 1.5 s after it would be enough for a level to open.
    EXPECT_EQ(lastScene(run), "Level_Screen");
    EXPECT_EQ(tapSounds(run), 0);
}

TEST(LevelSelect, ArrowBeforeGoToPlayChangesTheLevelThatOpens) {
    // The arrow is tapped while the opening is pending. HairSalon belongs to level 2, so the level
    // is read when the opening fires and not stored at the tap.
    auto run = runLevels("wait 0.6\n" + tap(kThumb) + tap(kNext) + "wait 0.6\ndump d.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(lastScene(run), "HairSalon");
}

TEST(LevelSelect, HomeLeavesForTheTitleAfterItsPulse) {
    auto run = runLevels(
        "wait 0.6\n" + tap(kNext) + tap(kHome) + "dump home.json\nwait 0.4\ndump later.json\nwait 0.4\n",
        {"--global", "EyeBall_No=3"});
    ASSERT_EQ(run.status, 0) << run.output;
    // Home acts straight after the arrow tap, so the arrows' 0.7 s lock does not cover it. The
    // globals change at once, while the scene stays until the pulse is over.
    json home = run.dump("home.json");
    EXPECT_EQ(global(home, "Current_level"), 6);
    EXPECT_EQ(global(home, "EyeBall_No"), 11);
    EXPECT_EQ(home.at("scene"), "Level_Screen");
    // The SetThumb still pending from the arrow finds no level to show.
    json later = run.dump("later.json");
    // Had the pending step still shown level 2, this thumbnail would be on its way to 384.
    EXPECT_NEAR(posX(later, "levelThumbs[2]"), 1200, 1e-3);
    EXPECT_EQ(later.at("scene"), "Level_Screen");
    EXPECT_EQ(lastScene(run), "MainScreen");
    long off = run.indexOf(
        [](const json& e) { return e.value("type", "") == "listener" && !e.value("enabled", true); });
    long title = run.indexOf(
        [](const json& e) { return e.value("type", "") == "scene" && e.value("class", "") == "MainScreen"; });
    // These two must stop the test on failure, because both indexes are used below to subscript
    // run.events.
    ASSERT_GE(off, 0);
    ASSERT_GT(title, off);
    // At 60 frames a second, 35 frames are about 0.58 s between touch going off and the title.
    EXPECT_GE(run.events[static_cast<std::size_t>(title)].at("f").get<long>() -
                  run.events[static_cast<std::size_t>(off)].at("f").get<long>(),
              35);
}

// Home while Go_to_play is pending: the thumbnail is still busy, so Home is
// tested; Go_to_play then only logs and the title follows, no activity.
TEST(LevelSelect, HomeDuringAPendingGoToPlayLeadsToTheTitle) {
    auto run = runLevels("wait 0.6\n" + tap(kThumb) + tap(kHome) + "wait 0.8\n");
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<std::string> scenes;
    for (const auto& e : run.of("scene")) scenes.push_back(e.value("class", ""));
    EXPECT_EQ(scenes.back(), "MainScreen");
    // Looks at the whole list, since a Spa that opened and was then replaced by the title would
    // not show in the last entry.
    EXPECT_EQ(std::count(scenes.begin(), scenes.end(), "Spa"), 0);
    auto logs = run.logs();
    EXPECT_NE(std::find(logs.begin(), logs.end(), "currentScreen 1"), logs.end());
    EXPECT_EQ(tapSounds(run), 2);
}

TEST(LevelSelect, BackKeyGoesToTheTitleAtOnce) {
    auto run = runLevels("wait 0.6\nback\ndump d.json\n",
                         {"--global", "Current_level=3", "--global", "EyeBall_No=3"});
    ASSERT_EQ(run.status, 0) << run.output;
    json d = run.dump("d.json");
    EXPECT_EQ(d.at("scene"), "MainScreen");
    EXPECT_EQ(global(d, "EyeBall_No"), 11);
    // The stop has to come first, otherwise it would cut off the key's own tap sound. Passing stop
    // to the second search skips tap sounds before it.
    long stop = run.indexOf([](const json& e) { return e.value("op", "") == "stopAllEffects"; });
    long sound = run.indexOf(
        [](const json& e) { return e.value("op", "") == "playEffect" && e.value("file", "") == "tap.mp3"; },
        stop);
    EXPECT_GE(stop, 0);
    EXPECT_GT(sound, stop);
}

TEST(LevelSelect, ThumbnailsAndArrowsRestOutsideLevelsOneToFour) {
    // Level 6 is the value that Home leaves behind. The dump is taken before Home is tapped, so it
    // shows what the thumbnail and arrow taps did: nothing.
    auto run = runLevels("wait 0.6\n" + tap(kThumb) + tap(kNext) + tap(kPrev) + "wait 1.0\ndump d.json\n" +
                             tap(kHome) + "wait 0.7\n",
                         {"--global", "Current_level=6"});
    ASSERT_EQ(run.status, 0) << run.output;
    json d = run.dump("d.json");
    EXPECT_EQ(d.at("scene"), "Level_Screen");
    EXPECT_EQ(global(d, "Current_level"), 6);
    auto logs = run.logs();
    // rfind with position 0 is a prefix test, so a currentScreen line with any number counts as an
    // attempt to open a level.
    EXPECT_EQ(std::count_if(logs.begin(), logs.end(),
                            [](const std::string& l) { return l.rfind("currentScreen", 0) == 0; }),
              0);
    EXPECT_EQ(tapSounds(run), 1);  // Home only
    EXPECT_EQ(lastScene(run), "MainScreen");
}

TEST(LevelSelect, TallScreenLayout) {
    auto run = runLevels("wait 1.0\ndump d.json\n", {"--window", "720x1280"});
    ASSERT_EQ(run.status, 0) << run.output;
    json d = run.dump("d.json");
    EXPECT_EQ(d.at("globals").at("isIphone5"), true);
    const json* layer = nullptr;
    // Children are reached through find and not value(), because value() returns a copy and the
    // address kept in layer would dangle once the loop ended. Here it points into d, which
    // outlives it.
    std::function<void(const json&)> walk = [&](const json& n) {
        if (!layer && n.value("class", "") == "Level_Screen") layer = &n;
        if (auto it = n.find("children"); it != n.end())
            for (const auto& ch : *it) walk(ch);
    };
    walk(d.at("tree"));
    ASSERT_NE(layer, nullptr);
    EXPECT_NEAR(layer->at("scale")[1].get<float>(), 0.75f, 1e-5);
    EXPECT_NEAR(node(d, "background").at("scale")[1].get<float>(), 1.35f, 1e-5);
    // The arrows sit 80 lower than the 164.57 tapped on the default frame, and Home 160 higher
    // than 959.81, all in the coordinates of the squashed layer.
    EXPECT_NEAR(node(d, "prevButton").at("pos")[1].get<float>(), 84.57f, 1e-3);
    EXPECT_NEAR(node(d, "nextButton").at("pos")[1].get<float>(), 84.57f, 1e-3);
    EXPECT_NEAR(node(d, "homeButton").at("pos")[1].get<float>(), 1119.81f, 1e-3);
    EXPECT_NEAR(node(d, "homeButton").at("scale")[0].get<float>(), 1.0f, 1e-5);
}

}  // namespace

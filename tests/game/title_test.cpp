// The title: its layout, the busy rules of its three buttons, the girl's tap
// and idle animations, and the back key's exit dialog.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Harness.h"
#include "engine/render/Image.h"

namespace {

using nlohmann::json;

const std::vector<std::string> kTitle = {"--start", "MainScreen"};

std::vector<std::string> withTitle(std::vector<std::string> more) {
    more.insert(more.begin(), kTitle.begin(), kTitle.end());
    return more;
}

long frameOfScene(const harness::Run& run, const std::string& cls) {
    for (const json& e : run.of("scene"))
        if (e.value("class", "") == cls) return e["f"].get<long>();
    return -1;
}

// The frames at which an effect file was played.
std::vector<long> effectFrames(const harness::Run& run, const std::string& file) {
    std::vector<long> out;
    for (const json& e : run.of("audio"))
        if (e.value("op", "") == "playEffect" && e.value("file", "") == file)
            out.push_back(e["f"].get<long>());
    return out;
}

using harness::node;

const json* layerOf(const json& dump, const std::string& cls) {
    for (const json& child : dump["tree"]["children"])
        if (child.value("class", "") == cls) return &child;
    return nullptr;
}

TEST(Title, LayoutAndBodyColourReset) {
    auto run = harness::run("dump title.json\nwait 1.5\ndump later.json\nwait 1.6\ndump settled.json\n",
                            withTitle({"--global", "Body_No=5"}));
    ASSERT_EQ(run.status, 0) << run.output;
    json dump = run.dump("title.json");
    EXPECT_EQ(dump["scene"], "MainScreen");
    EXPECT_EQ(dump["globals"]["Body_No"], 1);
    EXPECT_EQ(node(dump, "background")["texture"], "mani_screenbg.png");
    EXPECT_EQ(node(dump, "girl")["file"], "Girl.json");
    EXPECT_EQ(node(dump, "girl")["tag"], -1);
    EXPECT_EQ(node(dump, "titleSprite")["scale"], json({1, 0}));
    EXPECT_EQ(node(dump, "titleSprite")["anchor"], json({0.5, 1}));
    EXPECT_EQ(node(dump, "playButton")["scale"], json({0, 0}));
    EXPECT_EQ(node(dump, "playButton")["actions"], 2);
    EXPECT_EQ(node(dump, "moreButton")["pos"], json({900, 950}));

    json later = run.dump("later.json");
    EXPECT_EQ(node(later, "playButton")["actions"], 1);
    EXPECT_EQ(node(later, "moreButton")["actions"], 1);
    EXPECT_EQ(node(later, "titleSprite")["actions"], 3);  // still growing in until 2.99 s
    EXPECT_EQ(node(run.dump("settled.json"), "titleSprite")["actions"], 2);
    EXPECT_EQ(node(later, "moreButton")["pos"], json({720, 965}));
    EXPECT_FLOAT_EQ(node(later, "playButton")["scale"][0].get<float>(), 1.0f);

    // "title.mp3" 0.8 s after the title starts.
    auto title = effectFrames(run, "title.mp3");
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0] - frameOfScene(run, "MainScreen"), 48);
}

TEST(Title, TallScreenLayout) {
    auto run = harness::run("dump title.json\nwait 1\ndump later.json\ntap 384 212\n",
                            withTitle({"--window", "720x1280"}));
    ASSERT_EQ(run.status, 0) << run.output;
    json dump = run.dump("title.json");
    const json* layer = layerOf(dump, "MainScreen");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ((*layer)["scale"], json({1, 0.75}));
    EXPECT_EQ(node(dump, "background")["scale"], json({1, 1.35}));
    EXPECT_FLOAT_EQ(node(dump, "titleSprite")["pos"][1].get<float>(), 1085.2f);
    EXPECT_FLOAT_EQ(node(dump, "girl")["pos"][1].get<float>(), -210.0f);
    EXPECT_FLOAT_EQ(node(dump, "moreButton")["pos"][1].get<float>(), 1110.0f);
    EXPECT_FLOAT_EQ(node(run.dump("later.json"), "moreButton")["pos"][1].get<float>(), 1125.0f);
    // A window point maps into the squashed layer: 512 + (212 - 512) / 0.75.
    auto logs = run.logs();
    EXPECT_NE(std::find(logs.begin(), logs.end(), "Vec2(384.00,112.00)"), logs.end());
}

// Play takes a tap only while it runs nothing but its rocking.
TEST(Title, PlayIsTakenOnlyWhenItsRockingIsAllItRuns) {
    auto run = harness::run(
        "wait 1.1\n"
        "tap 593.7 560\n"  // still growing in (until 1.2 s): ignored
        "wait 0.2\n"
        "tap 593.7 560\n"  // taken
        "wait 0.1\n"
        "tap 593.7 560\n"  // squashing: ignored
        "wait 1.0\n",
        withTitle({"--global", "Current_level=3"}));
    ASSERT_EQ(run.status, 0) << run.output;
    auto taps = effectFrames(run, "test11.mp3");
    ASSERT_EQ(taps.size(), 1u);
    long start = frameOfScene(run, "MainScreen");
    EXPECT_GT(taps[0] - start, 72);  // the second tap, not the first
    long level = frameOfScene(run, "Level_Screen");
    ASSERT_GE(level, 0);
    // GotoPlay 0.7 s (42 frames) later; the tap's own frame is the first of them.
    EXPECT_EQ(level - taps[0], 41);
    EXPECT_TRUE(effectFrames(run, "tap.mp3").empty());
}

TEST(Title, GotoPlaySetsTheFirstLevel) {
    auto run = harness::run("wait 1.5\ntap 593.7 560\nwait 0.8\ndump level.json\n",
                            withTitle({"--global", "Current_level=3"}));
    ASSERT_EQ(run.status, 0) << run.output;
    json dump = run.dump("level.json");
    EXPECT_EQ(dump["scene"], "Level_Screen");
    EXPECT_EQ(dump["globals"]["Current_level"], 1);
}

TEST(Title, MoreAppsIsTakenOnlyWhenItsPulseIsAllItRuns) {
    auto run = harness::run(
        "wait 0.6\n"
        "tap 760 980\n"  // sliding in: ignored
        "wait 0.4\n"
        "tap 720 980\n"  // taken
        "wait 0.1\n"
        "tap 720 980\n"  // spinning: ignored
        "wait 1.2\n"
        "dump after.json\n",
        kTitle);
    ASSERT_EQ(run.status, 0) << run.output;
    auto taps = effectFrames(run, "tap.mp3");
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(run.hostRequests(), std::vector<std::string>{"moreApps"});
    auto host = run.of("host");
    EXPECT_EQ(host[0]["f"].get<long>() - taps[0], 47);  // GotoMore 0.8 s later, the tap's frame first
    EXPECT_EQ(run.dump("after.json")["scene"], "MainScreen");
}

// The title sprite takes a tap only with its widening and hop (2 actions):
// not while it grows in (until 2.99 s), not while it sways.
TEST(Title, TitleIsTakenOnlyWithItsTwoEndlessActions) {
    auto run = harness::run(
        "wait 2.9\n"
        "tap 384 900\n"  // grown, but its grow-in runs until 2.99 s: ignored
        "wait 0.2\n"
        "tap 384 900\n"  // taken
        "dump sway.json\n"
        "wait 0.3\n"
        "tap 384 900\n"  // swaying: ignored
        "wait 2.0\n"
        "dump after.json\n",
        kTitle);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(effectFrames(run, "title.mp3").size(), 2u);  // the intro's and the one tap's
    EXPECT_EQ(node(run.dump("sway.json"), "titleSprite")["actions"], 3);
    EXPECT_EQ(node(run.dump("after.json"), "titleSprite")["actions"], 2);
    EXPECT_FLOAT_EQ(node(run.dump("after.json"), "titleSprite")["pos"][0].get<float>(), 384.05f);
}

TEST(Title, GirlPlaysTapThenTheIdleQueueByRandomParity) {
    auto run = harness::run(
        "tap 340 400\n"
        "dump tapped.json\n"
        "wait 0.5\n"
        "tap 340 400\n"  // still tapping: ignored
        "random 2 3 5 8\n"
        "wait 2.0\n"
        "dump idle.json\n"
        "tap 340 400\n"  // the idle queue is thrown away
        "dump again.json\n",
        kTitle);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(effectFrames(run, "happy2.mp3").size(), 2u);

    json tapped = node(run.dump("tapped.json"), "girl");
    EXPECT_EQ(tapped["tag"], 1);
    EXPECT_EQ(tapped["skeleton"]["current"], "Tap");
    EXPECT_TRUE(tapped["skeleton"]["queue"].empty());

    json idle = node(run.dump("idle.json"), "girl");
    EXPECT_EQ(idle["tag"], 0);
    EXPECT_EQ(idle["skeleton"]["current"], "Idle");  // 2: even
    const json& queue = idle["skeleton"]["queue"];
    ASSERT_EQ(queue.size(), 499u);
    EXPECT_EQ(queue[0], "Idle_EB");  // 3: odd
    EXPECT_EQ(queue[1], "Idle_EB");  // 5: odd
    EXPECT_EQ(queue[2], "Idle");     // 8: even
    for (const json& name : queue) EXPECT_TRUE(name == "Idle" || name == "Idle_EB") << name;

    json again = node(run.dump("again.json"), "girl");
    EXPECT_EQ(again["tag"], 1);
    EXPECT_EQ(again["skeleton"]["current"], "Tap");
    EXPECT_TRUE(again["skeleton"]["queue"].empty());
}

// A resource directory of the test's own holding one picture of a grey.
std::filesystem::path artWith(const std::string& prefix, const std::string& picture, int w, int h,
                              std::uint8_t grey) {
    namespace fs = std::filesystem;
    fs::path art = fs::temp_directory_path() / (prefix + std::to_string(::getpid()));
    fs::create_directories(art);
    engine::Image image;
    image.width = w;
    image.height = h;
    image.rgba.assign(static_cast<std::size_t>(w) * h * 4, grey);
    EXPECT_TRUE(engine::savePng((art / picture).string(), image));
    return art;
}

// Where buttons overlap, a busy one lets the tap through to the next in the
// order Play, more-apps, title. A wider title picture here covers more-apps.
TEST(Title, ABusyButtonLetsTheTapThroughToTheNext) {
    namespace fs = std::filesystem;
    const fs::path art = artWith("title_art_", "main_Title.png", 800, 200, 160);

    auto run = harness::run(
        "wait 3.2\n"
        "tap 720 970\n"  // more-apps idle: it takes the tap, the title is not asked
        "wait 0.05\n"
        "tap 720 970\n"  // more-apps spinning: the title takes it
        "wait 1.0\n"
        "dump after.json\n",
        withTitle({"--resources", art.string()}));
    fs::remove_all(art);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(node(run.dump("after.json"), "titleSprite")["size"], json({800, 200}));
    EXPECT_EQ(effectFrames(run, "tap.mp3").size(), 1u);
    auto title = effectFrames(run, "title.mp3");
    ASSERT_EQ(title.size(), 2u);  // the intro's, then the second tap's
    EXPECT_GT(title[1], effectFrames(run, "tap.mp3")[0]);
    EXPECT_EQ(run.hostRequests(), std::vector<std::string>{"moreApps"});
}

// A skeleton dropped in through --resources: the girl stands as her file poses
// her (a region on a bone turned upright), and her tap box is that pose's.
TEST(Title, AGirlFromResourcesIsPosedAsHerFileSays) {
    namespace fs = std::filesystem;
    const fs::path art = artWith("title_girl_", "page.png", 100, 50, 200);
    std::ofstream(art / "Girl.atlas") << "\npage.png\nsize: 100,50\nfilter: Linear,Linear\nrepeat: none\n"
                                         "her\n  rotate: false\n  xy: 0, 0\n  size: 100, 50\n  orig: 100, 50\n"
                                         "  offset: 0, 0\n  index: -1\n";
    std::ofstream(art / "Girl.json") << R"({"skeleton": {"spine": "3.8.99"},
        "bones": [{"name": "root"}, {"name": "up", "parent": "root", "rotation": 90}],
        "slots": [{"name": "her", "bone": "up", "attachment": "her"}],
        "skins": {"default": {"her": {"her": {"x": 50, "width": 100, "height": 50}}}},
        "animations": {"Tap": {"bones": {"up": {"translate": [{"time": 0, "y": 0}, {"time": 2, "y": 40}]}}},
                       "Idle": {"duration": 1}, "Idle_EB": {"duration": 1}}})";
    auto run = harness::run("dump still.json\ntap 340 0\nwait 1\ndump tapped.json\n",
                            withTitle({"--resources", art.string()}));
    fs::remove_all(art);
    ASSERT_EQ(run.status, 0) << run.output;
    const json still = node(run.dump("still.json"), "girl")["bbox"];
    ASSERT_EQ(still.size(), 4u);
    EXPECT_NEAR(still[0].get<double>(), 340.61 - 25, 0.01);
    EXPECT_NEAR(still[1].get<double>(), -50, 0.01);
    EXPECT_NEAR(still[2].get<double>(), 50, 0.01);
    EXPECT_NEAR(still[3].get<double>(), 100, 0.01);
    // Half way through "Tap" (a frame or two on) the bone has moved 20 up.
    const json tapped = node(run.dump("tapped.json"), "girl");
    EXPECT_EQ(tapped["skeleton"]["current"], "Tap");
    EXPECT_NEAR(tapped["bbox"][1].get<double>(), -30, 1);
}

// A step still pending when Play leaves never runs: the more-apps request is lost.
TEST(Title, APendingStepDiesWithTheTitle) {
    auto run = harness::run(
        "wait 1.5\n"
        "tap 593.7 560\n"  // level select 0.7 s later
        "tap 720 980\n"    // GotoMore would come 0.8 s later
        "wait 1.2\n",
        kTitle);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(effectFrames(run, "tap.mp3").size(), 1u);  // more-apps took its tap
    EXPECT_GE(frameOfScene(run, "Level_Screen"), 0);
    auto requests = run.hostRequests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "moreApps"), 0);
}

// Every back-key release asks for the exit dialog after the tap sound; other keys do nothing.
TEST(Title, BackKeyAsksForTheExitDialogAfterTheTapSound) {
    auto run = harness::run("wait 0.5\nback\nkey 5\nkey 4\nback\ndump after.json\n", kTitle);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.hostRequests(), (std::vector<std::string>{"showExitDialog", "showExitDialog"}));
    long from = -1;
    for (int i = 0; i < 2; ++i) {
        long stop = run.indexOf([](const json& e) { return e.value("op", "") == "stopAllEffects"; }, from);
        long tap = run.indexOf([](const json& e) { return e.value("file", "") == "tap.mp3"; }, stop);
        long host = run.indexOf([](const json& e) { return e.value("type", "") == "host"; }, tap);
        ASSERT_GE(stop, 0);
        ASSERT_GE(tap, 0);
        ASSERT_GE(host, 0);
        from = host;
    }
    EXPECT_EQ(effectFrames(run, "tap.mp3").size(), 2u);
    auto logs = run.logs();
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "ExitPopUp requested"), 2);
    EXPECT_EQ(run.dump("after.json")["scene"], "MainScreen");
}

// A host without the exit dialog: the request is dropped and the title carries on.
TEST(Title, BackKeyOnAHostWithoutTheExitDialog) {
    auto run = harness::run("wait 0.5\nback\nwait 0.2\ndump after.json\n",
                            withTitle({"--host-lacks", "showExitDialog"}));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(run.hostRequests().empty());
    // The request's own line follows only a call that was made.
    auto logs = run.logs();
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "ExitPopUp requested"), 0);
    EXPECT_EQ(effectFrames(run, "tap.mp3").size(), 1u);
    EXPECT_EQ(run.dump("after.json")["scene"], "MainScreen");
}

}  // namespace

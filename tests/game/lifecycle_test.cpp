// The splash's 1.5 s, the background and foreground handlers, and the host's
// banner notification.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Harness.h"

namespace {

using nlohmann::json;

long frameOfScene(const harness::Run& run, const std::string& cls) {
    for (const json& e : run.of("scene"))
        if (e.value("class", "") == cls) return e["f"].get<long>();
    return -1;
}

std::vector<json> audio(const harness::Run& run, const std::string& op) {
    std::vector<json> out;
    for (const json& e : run.of("audio"))
        if (e.value("op", "") == op) out.push_back(e);
    return out;
}

TEST(Splash, ShowsForOneAndAHalfSecondsThenTheTitle) {
    auto run = harness::run("wait 1.0\ndump splash.json\nwait 1.0\n");
    ASSERT_EQ(run.status, 0) << run.output;
    long splash = frameOfScene(run, "SplashScreen");
    long title = frameOfScene(run, "MainScreen");
    ASSERT_GE(splash, 0);
    ASSERT_GE(title, 0);
    EXPECT_EQ(title - splash, 90);  // 1.5 s of 1/60 s frames
    EXPECT_EQ(run.dump("splash.json")["scene"], "SplashScreen");
}

// Touches and the back key neither shorten nor change the splash; each touch end logs its point.
TEST(Splash, TouchesAndTheBackKeyDoNotShortenIt) {
    auto run = harness::run("wait 0.3\ntap 384 212\ndrag 100 100 300 300 4\nback\nkey 5\nwait 2\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(frameOfScene(run, "MainScreen") - frameOfScene(run, "SplashScreen"), 90);
    EXPECT_TRUE(run.hostRequests().empty());
    std::vector<std::string> points;
    for (const std::string& line : run.logs())
        if (line.rfind("Vec2(", 0) == 0) points.push_back(line);
    EXPECT_EQ(points, (std::vector<std::string>{"Vec2(384.00,212.00)", "Vec2(300.00,300.00)"}));
    for (const json& e : audio(run, "playEffect"))
        EXPECT_GE(e["f"].get<long>(), frameOfScene(run, "MainScreen"));
    EXPECT_TRUE(audio(run, "stopAllEffects").empty());
}

// The splash is never squashed: on a tall frame a tap logs the GL point as it is.
TEST(Splash, KeepsItsLayoutOnATallScreen) {
    auto run = harness::run("tap 384 212\ndump splash.json\n", {"--window", "720x1280"});
    ASSERT_EQ(run.status, 0) << run.output;
    json dump = run.dump("splash.json");
    EXPECT_EQ(dump["globals"]["isIphone5"], true);
    const json& layer = dump["tree"]["children"][0];
    EXPECT_EQ(layer["class"], "SplashScreen");
    EXPECT_EQ(layer["scale"], json({1, 1}));
    auto logs = run.logs();
    EXPECT_NE(std::find(logs.begin(), logs.end(), "Vec2(384.00,212.00)"), logs.end());
}

// A cancelled touch reaches no handler of the scene: no touch end, no button.
TEST(Frame, ACancelledTouchEndsNothing) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* script;
    };
    const Case cases[] = {
        {"splash", {}, "wait 0.2\ndown 384 512\nframes 1\ncancel 384 512\nframes 1\ndump after.json\n"},
        {"title on Play",
         {"--start", "MainScreen"},
         "wait 1.5\ndown 593.7 560\nframes 1\ncancel 593.7 560\nwait 1\ndump after.json\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = harness::run(c.script, c.args);
        ASSERT_EQ(run.status, 0) << run.output;
        for (const std::string& line : run.logs()) EXPECT_NE(line.rfind("Vec2(", 0), 0u) << line;
        // No tap sound, no Play squash: at most the title's intro.
        for (const json& e : audio(run, "playEffect")) EXPECT_EQ(e["file"], "title.mp3");
        json dump = run.dump("after.json");
        EXPECT_EQ(dump["scene"], c.args.empty() ? "SplashScreen" : "MainScreen");
    }
}

// In the background the frame loop stands: the splash's step waits, and the
// title comes 1.5 s of running time after launch.
TEST(Lifecycle, BackgroundStopsTheLoopAndPausesTheSound) {
    auto run =
        harness::run("wait 0.5\npause\ndump paused.json\nwait 3\nresume\ndump resumed.json\nwait 1.2\n");
    ASSERT_EQ(run.status, 0) << run.output;
    auto paused = audio(run, "pauseMusic");
    auto effects = audio(run, "pauseAllEffects");
    auto resumed = audio(run, "resumeMusic");
    auto effectsBack = audio(run, "resumeAllEffects");
    ASSERT_EQ(paused.size(), 1u);
    ASSERT_EQ(effects.size(), 1u);
    ASSERT_EQ(resumed.size(), 1u);
    ASSERT_EQ(effectsBack.size(), 1u);
    EXPECT_EQ(run.dump("paused.json")["view"]["running"], false);
    EXPECT_EQ(run.dump("resumed.json")["view"]["running"], true);
    EXPECT_EQ(run.dump("paused.json")["scene"], "SplashScreen");
    long title = frameOfScene(run, "MainScreen");
    ASSERT_GE(title, 0);
    // The splash's last second: 60 running frames, the resume's own frame the first of them.
    EXPECT_EQ(title - resumed[0]["f"].get<long>(), 59);
    // Pause and resume leave the music volume alone.
    EXPECT_EQ(audio(run, "musicVolume").size(), 1u);
}

// The settings panel mutes by volume; the handlers never touch it, so muted
// music stays silent after the foreground, and music that was on comes back at 0.4.
TEST(Lifecycle, BackgroundAndForegroundKeepTheMusicVolume) {
    for (bool muted : {false, true}) {
        SCOPED_TRACE(muted ? "muted" : "not muted");
        auto run = harness::run(
            "wait 0.2\npause\nwait 1\nresume\nwait 0.2\n",
            {"--start", "Spa", "--global", std::string("isMusicOnOff=") + (muted ? "true" : "false")});
        ASSERT_EQ(run.status, 0) << run.output;
        auto volumes = audio(run, "musicVolume");
        auto resumed = audio(run, "resumeMusic");
        ASSERT_FALSE(volumes.empty());
        ASSERT_EQ(resumed.size(), 1u);
        EXPECT_FLOAT_EQ(volumes.back()["volume"].get<float>(), muted ? 0.0f : 0.4f);
        EXPECT_LT(volumes.back()["f"].get<long>(), audio(run, "pauseMusic").at(0)["f"].get<long>());
        EXPECT_EQ(audio(run, "playMusic").size(), 1u);  // resumed, not restarted
    }
}

// The host's notification is logged and changes nothing, whatever it carries.
TEST(Bridge, BannerAdLoadedOnlyLogs) {
    auto run = harness::run(
        "wait 1.6\ndump before.json\nbanner-null\nbanner\nbanner true\nbanner %s%n%x\ndump after.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<std::string> banner;
    for (const std::string& line : run.logs())
        if (line.find("Banner") != std::string::npos || line.find('%') != std::string::npos)
            banner.push_back(line);
    EXPECT_EQ(banner, std::vector<std::string>(4, "Banner Ad Loaded"));
    json before = run.dump("before.json");
    json after = run.dump("after.json");
    EXPECT_EQ(before["globals"], after["globals"]);
    EXPECT_EQ(before["defaults"], after["defaults"]);
    EXPECT_EQ(after["scene"], "MainScreen");
    EXPECT_TRUE(run.hostRequests().empty());
}

}  // namespace

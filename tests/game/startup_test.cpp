// Start-up: the launch handler's order and values, the design size by window
// shape, and the tall-screen test on the frame size.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "AppDelegate.h"
#include "Harness.h"

namespace {

using nlohmann::json;

long indexOf(const harness::Run& run, const std::string& type, const std::string& key = "",
             const json& value = nullptr) {
    return run.indexOf([&](const json& e) {
        if (e.value("type", "") != type) return false;
        return key.empty() || (e.contains(key) && e[key] == value);
    });
}

TEST(Startup, LaunchRunsItsStepsInOrderWithThePartsValues) {
    auto run = harness::run("dump start.json\n");
    ASSERT_EQ(run.status, 0) << run.output;

    long adScale = run.indexOf([](const json& e) {
        return e.value("type", "") == "default" && e.value("key", "") == "AdScaleRatio";
    });
    long flush = run.indexOf([](const json& e) { return e.value("type", "") == "flush"; }, adScale);
    long music = indexOf(run, "audio", "op", "playMusic");
    long splash = indexOf(run, "scene", "class", "SplashScreen");
    ASSERT_GE(adScale, 0);
    ASSERT_GE(music, 0);
    ASSERT_GE(splash, 0);
    EXPECT_FLOAT_EQ(run.events[adScale]["value"].get<float>(), 1.0f);
    EXPECT_GT(flush, adScale);
    EXPECT_LT(flush, music);
    EXPECT_LT(music, splash);

    const json& play = run.events[music];
    EXPECT_EQ(play["file"], "gloamvale_midnight_BG_Sound.mp3");
    EXPECT_EQ(play["loop"], true);
    // The volume is set by a second call, right after the music starts.
    long next = run.indexOf([](const json& e) { return e.value("type", "") == "audio"; }, music);
    ASSERT_GE(next, 0);
    EXPECT_EQ(run.events[next]["op"], "musicVolume");
    EXPECT_FLOAT_EQ(run.events[next]["volume"].get<float>(), 0.4f);

    json dump = run.dump("start.json");
    ASSERT_TRUE(dump.is_object()) << run.output;
    const json& view = dump["view"];
    EXPECT_EQ(view["design"], json({768, 1024}));
    EXPECT_EQ(view["frame"], json({768, 1024}));
    EXPECT_EQ(view["policy"], "ExactFit");
    EXPECT_FLOAT_EQ(view["interval"].get<float>(), 0.016666668f);
    EXPECT_EQ(view["stats"], false);
    EXPECT_EQ(view["attributes"], json({8, 8, 8, 8, 24, 8}));
    EXPECT_EQ(dump["scene"], "SplashScreen");
    EXPECT_EQ(dump["globals"]["isIphone5"], false);
    EXPECT_EQ(dump["globals"]["iphone5_Pos"], 0);
}

TEST(Startup, AdScaleRatioIsOneAfterEveryStartWhateverWasStored) {
    auto run = harness::run("dump start.json\n", {"--default", "AdScaleRatio=0.25"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FLOAT_EQ(run.dump("start.json")["defaults"]["AdScaleRatio"].get<float>(), 1.0f);
}

// The design size follows the window's shape and is stretched to the frame, so
// the design factors are 1 in every shape: the splash's scale is (1.45, 1.3).
TEST(Startup, DesignSizeFollowsTheWindowShape) {
    struct Case {
        const char* window;
        int w, h;
    };
    const Case cases[] = {
        {"768x1024", 768, 1024},  {"1536x2048", 768, 1024},  {"1024x768", 1024, 768},
        {"1920x1080", 1024, 768}, {"1000x1000", 1024, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        auto run = harness::run("dump start.json\n", {"--window", c.window});
        ASSERT_EQ(run.status, 0) << run.output;
        json dump = run.dump("start.json");
        EXPECT_EQ(dump["view"]["design"], json({c.w, c.h}));
        EXPECT_EQ(dump["window"], json({c.w, c.h}));
        const json* splash = harness::Run::find(dump["tree"], "splashSprite");
        ASSERT_NE(splash, nullptr);
        EXPECT_FLOAT_EQ((*splash)["scale"][0].get<float>(), 1.45f);
        EXPECT_FLOAT_EQ((*splash)["scale"][1].get<float>(), 1.3f);
        EXPECT_FLOAT_EQ((*splash)["pos"][0].get<float>(), c.w / 2.0f);
        EXPECT_FLOAT_EQ((*splash)["pos"][1].get<float>(), c.h / 2.0f);
    }
}

struct TallCase {
    float w, h;
    bool tall;
};

// The worked frame sizes of the tall-screen test, as they stand.
const TallCase kTallTable[] = {
    {720, 1280, true},  {1080, 1920, true},  {480, 800, true},    {600, 1024, true},
    {800, 1280, true},  {700, 1000, true},   {716, 1024, true},   {717, 1024, false},
    {768, 1024, false}, {1536, 2048, false}, {320, 480, false},   {480, 640, false},
    {1280, 720, true},  {1024, 768, false},  {1920, 1080, false}, {1024, 1024, false},
};

TEST(TallScreen, WorkedFrameSizes) {
    for (const TallCase& c : kTallTable)
        EXPECT_EQ(makeover::isTallFrame(c.w, c.h), c.tall) << c.w << " x " << c.h;
}

// Without a usable size the ratio is 0, inf or NaN; none of them may count as tall.
TEST(TallScreen, AFrameWithoutAUsableSizeIsNotTall) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float cases[][2] = {{0, 0},      {0, 1024},  {768, 0},   {-720, 1280},
                              {nan, 1024}, {768, nan}, {768, inf}, {inf, 720}};
    for (const auto& c : cases) EXPECT_FALSE(makeover::isTallFrame(c[0], c[1])) << c[0] << " x " << c[1];
}

TEST(TallScreen, DesignSizeRule) {
    EXPECT_EQ(makeover::designSizeFor(720, 1280), engine::Size(768, 1024));
    EXPECT_EQ(makeover::designSizeFor(1280, 720), engine::Size(1024, 768));
    EXPECT_EQ(makeover::designSizeFor(900, 900), engine::Size(1024, 1024));
}

// The launch handler tests the frame in pixels, before the design size is set.
TEST(TallScreen, LaunchSetsTheFlagsFromTheFrame) {
    for (const TallCase& c : kTallTable) {
        std::string window = std::to_string(int(c.w)) + "x" + std::to_string(int(c.h));
        SCOPED_TRACE(window);
        auto run = harness::run("dump start.json\n", {"--window", window});
        ASSERT_EQ(run.status, 0) << run.output;
        json globals = run.dump("start.json")["globals"];
        EXPECT_EQ(globals["isIphone5"], c.tall);
        EXPECT_EQ(globals["iphone5_Pos"], c.tall ? 160 : 0);
    }
}

// Only a tall frame writes iphone5_Pos: otherwise it keeps what it held.
TEST(TallScreen, ANotTallFrameLeavesIphone5PosAlone) {
    auto run = harness::run("dump start.json\n", {"--global", "iphone5_Pos=7"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.dump("start.json")["globals"]["iphone5_Pos"], 7);
}

}  // namespace

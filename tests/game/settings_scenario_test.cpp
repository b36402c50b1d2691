// The settings panel in a running activity through the headless runner:
// which touches it takes, mute and unmute across background and foreground,
// the Level button, and Share's screenshot and host request.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Harness.h"
#include "engine/render/Image.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

harness::Run runMackup(const std::string& script, std::vector<std::string> args = {}) {
    args.insert(args.begin(), {"--start", "Mackup"});
    return harness::run(script, args);
}

using harness::node;

const json& panelState(const json& dump) {
    return node(dump, "settingPanel").at("state");
}

bool hasLog(const harness::Run& run, const std::string& prefix) {
    auto logs = run.logs();
    return std::any_of(logs.begin(), logs.end(),
                       [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

// Audio events of one op, their volume, in order.
std::vector<float> volumes(const std::vector<json>& events, const std::string& op) {
    std::vector<float> out;
    for (const auto& e : events)
        if (e.value("type", "") == "audio" && e.value("op", "") == op)
            out.push_back(e.at("volume").get<float>());
    return out;
}

// The events after the one at `index`.
std::vector<json> after(const harness::Run& run, long index) {
    return {run.events.begin() + index + 1, run.events.end()};
}

const char* kSetting = "tap 64 977\n";
const char* kLevel = "tap 152 977\n";
const char* kShare = "tap 412 977\n";

TEST(SettingsScenario, MenuTakesOnlyTouchesOnItsLiveButtons) {
    auto run = runMackup(std::string("tap 400 400\n") + kSetting + "wait 1.1\ndump open.json\ntap 500 977\n");
    ASSERT_EQ(run.status, 0) << run.output;
    // The studio logs every touch it ends: the first tap and the one right of
    // the open row reached it, the menu swallowed the Setting tap.
    auto logs = run.logs();
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "Vec2(388.49*POSX,583.38*POSY)"), 2);
    json open = run.dump("open.json");
    EXPECT_EQ(panelState(open).at("panelState"), 1);
    const std::vector<std::pair<std::string, float>> row{
        {"levelButton", 152}, {"soundButton", 240}, {"musicButton", 328}, {"shareButton", 412}};
    for (const auto& [name, x] : row) {
        SCOPED_TRACE(name);
        const json& b = node(open, name);
        EXPECT_NEAR(b.at("world")[0].get<float>(), x, 1e-3);
        EXPECT_NEAR(b.at("world")[1].get<float>(), 977, 1e-3);
        EXPECT_TRUE(b.at("visible").get<bool>());
        EXPECT_TRUE(b.at("enabled").get<bool>());
    }
}

TEST(SettingsScenario, MuteHoldsAcrossPauseResumeAndANewPanel) {
    auto run = runMackup(harness::script("mute_across_pause.txt"));
    ASSERT_EQ(run.status, 0) << run.output;

    json muted = run.dump("muted.json");
    EXPECT_EQ(muted.at("globals").at("isSoundOnOff"), true);
    EXPECT_EQ(muted.at("globals").at("isMusicOnOff"), true);

    // Between going to the background and leaving, no volume changes: the
    // resume brings back silent music and effects.
    long paused = run.indexOf([](const json& e) { return e.value("op", "") == "pauseMusic"; });
    long resumed = run.indexOf([](const json& e) { return e.value("op", "") == "resumeAllEffects"; }, paused);
    ASSERT_GE(paused, 0);
    ASSERT_GT(resumed, paused);
    long backAt = run.indexOf(
        [](const json& e) {
            return e.value("type", "") == "scene" && e.value("class", "") == "Level_Screen";
        },
        resumed);
    ASSERT_GT(backAt, resumed);
    std::vector<json> between(run.events.begin() + paused, run.events.begin() + backAt);
    EXPECT_TRUE(volumes(between, "effectsVolume").empty());
    EXPECT_TRUE(volumes(between, "musicVolume").empty());
    std::vector<json> before(run.events.begin(), run.events.begin() + paused);
    ASSERT_FALSE(volumes(before, "effectsVolume").empty());
    EXPECT_EQ(volumes(before, "effectsVolume").back(), 0.0f);
    EXPECT_EQ(volumes(before, "musicVolume").back(), 0.0f);

    // The makeup studio's new panel applies both again and shows the muted pictures.
    long again = run.indexOf(
        [](const json& e) { return e.value("type", "") == "scene" && e.value("class", "") == "Mackup"; },
        backAt);
    ASSERT_GT(again, backAt);
    json reopened = run.dump("again.json");
    EXPECT_EQ(reopened.at("scene"), "Mackup");
    EXPECT_NE(node(reopened, "soundButton").dump().find("Mute.png"), std::string::npos);
    EXPECT_NE(node(reopened, "musicButton").dump().find("Music-off.png"), std::string::npos);
    std::vector<json> entry(run.events.begin() + backAt, run.events.begin() + again);
    ASSERT_FALSE(volumes(entry, "effectsVolume").empty());
    EXPECT_EQ(volumes(entry, "effectsVolume").back(), 0.0f);
    EXPECT_EQ(volumes(entry, "musicVolume").back(), 0.0f);

    // Unmuting: effects at 1.0, music at its launch volume 0.4.
    std::vector<json> last = after(run, again);
    EXPECT_EQ(volumes(last, "effectsVolume"), std::vector<float>{1.0f});
    EXPECT_EQ(volumes(last, "musicVolume"), std::vector<float>{0.4f});
    json unmuted = run.dump("unmuted.json");
    EXPECT_EQ(unmuted.at("globals").at("isSoundOnOff"), false);
    EXPECT_EQ(unmuted.at("globals").at("isMusicOnOff"), false);
}

TEST(SettingsScenario, LevelButtonReturnsToLevelSelectOnThisLevel) {
    auto run = runMackup(std::string(kSetting) + "wait 1.1\n" + kLevel + "frames 2\ndump d.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    json d = run.dump("d.json");
    EXPECT_EQ(d.at("scene"), "Level_Screen");
    EXPECT_EQ(d.at("globals").at("Current_level"), 3);
    // The Level tap: the menu's tap sound, all effects stopped, the tap sound again.
    auto isTap = [](const json& e) { return e.value("file", "") == "tap.mp3"; };
    long levelTap = run.indexOf(isTap, run.indexOf(isTap));
    long stop = run.indexOf([](const json& e) { return e.value("op", "") == "stopAllEffects"; }, levelTap);
    long again = run.indexOf(isTap, stop);
    EXPECT_GE(levelTap, 0);
    EXPECT_GT(stop, levelTap);
    EXPECT_GT(again, stop);
}

TEST(SettingsScenario, ShareWritesTheWindowAndThenAsksTheHost) {
    auto run = runMackup(std::string(kSetting) + "wait 1.1\n" + kShare + "frames 6\n" + kSetting +
                             "dump busy.json\nwait 0.5\n" + kShare + "wait 0.5\n",
                         {"--window", "1536x2048"});
    ASSERT_EQ(run.status, 0) << run.output;
    // A Setting tap while Share pops only sounds.
    EXPECT_EQ(panelState(run.dump("busy.json")).at("panelState"), 1);

    std::vector<long> files, shares;
    for (long i = 0; i < static_cast<long>(run.events.size()); ++i) {
        const json& e = run.events[static_cast<std::size_t>(i)];
        if (e.value("type", "") == "file" && e.value("name", "").find("Image_Save.png") != std::string::npos)
            files.push_back(i);
        if (e.value("type", "") == "host" && e.value("method", "") == "ShowShareDailog") shares.push_back(i);
    }
    ASSERT_EQ(files.size(), 2u);  // every Share overwrites the file
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_LT(files[0], shares[0]);
    EXPECT_LT(shares[0], files[1]);
    EXPECT_LT(files[1], shares[1]);
    EXPECT_TRUE(hasLog(run, "Path is => " + run.dir + "/writable/"));

    // The window's size in design units, whatever the frame; the panel's buttons are not in it.
    auto image = engine::loadPng(run.path("writable/Image_Save.png"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 768);
    EXPECT_EQ(image->height, 1024);
    // Where the buttons stand the picture shows the studio as between them (x 108).
    auto pixel = [&](int x) {
        std::size_t at = (static_cast<std::size_t>(1024 - 977) * 768 + static_cast<std::size_t>(x)) * 4;
        return std::vector<unsigned char>(image->rgba.begin() + static_cast<long>(at),
                                          image->rgba.begin() + static_cast<long>(at) + 4);
    };
    for (int x : {64, 152, 240, 328, 412}) EXPECT_EQ(pixel(x), pixel(108)) << "a button drawn at x " << x;
}

TEST(SettingsScenario, ShareWhoseSaveFailsAsksNothing) {
    // A directory in the file's place: the save cannot rename its file into it.
    fs::path writable = fs::temp_directory_path() / ("share-" + std::to_string(::getpid()));
    fs::create_directories(writable / "Image_Save.png");
    auto run = runMackup(std::string(kSetting) + "wait 1.1\n" + kShare + "wait 0.5\n",
                         {"--writable", writable.string()});
    fs::remove_all(writable);
    ASSERT_EQ(run.status, 0) << run.output;
    auto hosts = run.hostRequests();
    EXPECT_EQ(std::count(hosts.begin(), hosts.end(), "ShowShareDailog"), 0);
    EXPECT_TRUE(hasLog(run, "Image_Save.png could not be written"));
    EXPECT_TRUE(hasLog(run, "Path is => " + writable.string() + "/"));
}

TEST(SettingsScenario, SettingButtonFollowsTheWindowShape) {
    struct Row {
        const char* window;
        float x, y;   // the Setting button, from the window centre
        float scale;  // rest scale
        bool landscape;
        float openLevel;  // the Level button's offset once open
    };
    for (const Row& row :
         {Row{"768x1024", -320, 465, 0.8f, false, 88}, Row{"720x1280", -320, 625, 1.0f, false, 96},
          Row{"1024x768", -480, 310, 0.8f, true, 88}, Row{"1280x720", -480, 310, 1.0f, true, 96}}) {
        SCOPED_TRACE(row.window);
        auto run = runMackup("dump folded.json\n", {"--window", row.window});
        ASSERT_EQ(run.status, 0) << run.output;
        json folded = run.dump("folded.json");
        EXPECT_EQ(panelState(folded).at("isLandscape"), row.landscape);
        const json& setting = node(folded, "settingButton");
        EXPECT_NEAR(setting.at("pos")[0].get<float>(), row.x, 1e-3);
        EXPECT_NEAR(setting.at("pos")[1].get<float>(), row.y, 1e-3);
        EXPECT_NEAR(setting.at("scale")[0].get<float>(), row.scale, 1e-4);

        // Tap the Setting button where it shows (the activity layer may be squashed).
        const json& world = setting.at("world");
        auto open = runMackup("tap " + std::to_string(world[0].get<float>()) + " " +
                                  std::to_string(world[1].get<float>()) + "\nwait 1.1\ndump open.json\n",
                              {"--window", row.window});
        ASSERT_EQ(open.status, 0) << open.output;
        json opened = open.dump("open.json");
        const json& level = node(opened, "levelButton");
        EXPECT_NEAR(level.at("pos")[0].get<float>() - row.x, row.openLevel, 1e-3);
    }
}

TEST(SettingsScenario, ShareThenLevelInOneFrameStillSharesTheFile) {
    // Both taps land in one frame: the activity and its panel are gone before
    // the save runs in the next frame's render, and the picture still goes out.
    auto run = runMackup(std::string(kSetting) +
                         "wait 1.1\ndown 412 977\nup 412 977\ndown 152 977\nup 152 977\nframes 3\ndump d.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.dump("d.json").at("scene"), "Level_Screen");
    long left = run.indexOf(
        [](const json& e) { return e.value("type", "") == "scene" && e.value("class", "") == "Level_Screen"; });
    long file = run.indexOf([](const json& e) {
        return e.value("type", "") == "file" && e.value("name", "").find("Image_Save.png") != std::string::npos;
    });
    long share = run.indexOf(
        [](const json& e) { return e.value("type", "") == "host" && e.value("method", "") == "ShowShareDailog"; });
    ASSERT_GE(left, 0);
    EXPECT_GT(file, left);
    EXPECT_GT(share, file);
    auto hosts = run.hostRequests();
    EXPECT_EQ(std::count(hosts.begin(), hosts.end(), "ShowShareDailog"), 1);
    EXPECT_TRUE(engine::loadPng(run.path("writable/Image_Save.png")).ok());
}

// Every activity leaves for level select on the back key only (its panel
// ignores keys), stopping all effects before the tap sound, on its own level.
TEST(SettingsScenario, BackKeyOfEachActivityOpensLevelSelect) {
    struct Row {
        const char* cls;
        int level;
    };
    for (const Row& row : {Row{"Spa", 1}, Row{"HairSalon", 2}, Row{"Mackup", 3}, Row{"Dressup", 4}}) {
        SCOPED_TRACE(row.cls);
        auto run = harness::run("key 5\nkey 4\ndump keys.json\nback\nframes 1\ndump back.json\n",
                                {"--start", row.cls});
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.dump("keys.json").at("scene"), row.cls);
        json back = run.dump("back.json");
        EXPECT_EQ(back.at("scene"), "Level_Screen");
        EXPECT_EQ(back.at("globals").at("Current_level"), row.level);
        long entered = run.indexOf([&](const json& e) {
            return e.value("type", "") == "scene" && e.value("class", "") == row.cls;
        });
        long stop = run.indexOf([](const json& e) { return e.value("op", "") == "stopAllEffects"; }, entered);
        long tapSound = run.indexOf(
            [](const json& e) { return e.value("op", "") == "playEffect" && e.value("file", "") == "tap.mp3"; },
            entered);
        long left = run.indexOf(
            [](const json& e) { return e.value("type", "") == "scene" && e.value("class", "") == "Level_Screen"; },
            entered);
        ASSERT_GE(entered, 0);
        EXPECT_GT(stop, entered);
        EXPECT_GT(tapSound, stop);
        EXPECT_GT(left, tapSound);
        EXPECT_EQ(run.indexOf(
                      [](const json& e) {
                          return e.value("type", "") == "scene" && e.value("class", "") == "Level_Screen";
                      },
                      left),
                  -1);  // once
    }
}

}  // namespace

// The headless runner's contract, driven through the built binary: script
// and option errors, the events and the dump of a plain launch, the options
// that shape a run, shots, pause and resume, and repeatable monkey runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "Harness.h"
#include "engine/render/Image.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Matches part of a line, not the whole, so callers can look for a phrase or a coordinate whatever
// the log puts around it.
bool contains(const std::vector<std::string>& lines, const std::string& part) {
    for (const auto& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

// The events, for comparing whole runs; the run's own directory (which the
// share button's log line names) reads the same in every run.
std::string stream(const harness::Run& r) {
    // One JSON object per line in the order recorded, so two equal strings mean the same events,
    // with the same values, in the same order.
    std::string out;
    for (const auto& e : r.events) out += e.dump() + "\n";
    // Searches from the start again after each replacement until no match is left. This ends
    // because "RUN" does not contain the directory; an empty r.dir would match forever.
    for (std::size_t at; (at = out.find(r.dir)) != std::string::npos;) out.replace(at, r.dir.size(), "RUN");
    return out;
}

TEST(RunnerErrors, ABadLineStopsTheRunBeforeAnythingRuns) {
    // The third line lacks the second coordinate of its tap. The two lines before it are valid, so
    // any trace of them would show that the runner had begun too early.
    const auto r = harness::run("dump before.json\nwait 0.1\ntap 100\ndump after.json\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("line 3"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("tap 100"), std::string::npos) << r.output;
    // The whole script is checked first: not even the dump before the bad line is written.
    EXPECT_FALSE(fs::exists(r.path("before.json")));
    EXPECT_FALSE(fs::exists(r.path("after.json")));
    EXPECT_TRUE(r.events.empty());
    // The launch itself writes a default and flushes, so a missing store shows that the game was
    // not launched either.
    EXPECT_FALSE(fs::exists(r.path("writable/defaults.json")));
}

TEST(RunnerErrors, AnUnknownCommandIsNamed) {
    const auto r = harness::run("wait 0.1\n\n  fly away  # where to\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("line 3"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("unknown command 'fly'"), std::string::npos) << r.output;
}

TEST(RunnerErrors, BadOptionsAreNamed) {
    // The arguments of one run, and a piece of text its output must hold: the option's name or the
    // value that was refused.
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // The windows fail for a zero width, a missing height and a fraction. The defaults fail for a
    // missing "=", a word in place of a number, and "1.2.3", which starts like a number but does
    // not end as one. The last --host-lacks has no value after it.
    const Case cases[] = {
        {{"--window", "0x1024"}, "--window"},
        {{"--window", "768"}, "--window"},
        {{"--window", "7.5x10"}, "--window"},
        {{"--seed", "abc"}, "--seed"},
        {{"--default", "LevelComplet"}, "--default"},
        {{"--default", "AdScaleRatio=one"}, "--default"},
        {{"--default", "AdScaleRatio=1.2.3"}, "--default"},
        {{"--global", "NoSuchGlobal=1"}, "NoSuchGlobal"},
        {{"--global", "Body_No=five"}, "Body_No"},
        {{"--start", "NoSuchScene"}, "NoSuchScene"},
        {{"--monkey", "-1"}, "--monkey"},
        {{"--frobnicate"}, "--frobnicate"},
        {{"--host-lacks"}, "--host-lacks"},
        {{"--resources", "/nonexistent/pictures"}, "/nonexistent/pictures"},
        {{"--writable", "/proc/makeover-cannot-be-here"}, "/proc/makeover-cannot-be-here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        // The script is a valid one, so a status of 2 has to come from the options.
        const auto r = harness::run("wait 0.1\n", c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        // Even a bad --start is refused before the launch opens its own first scene.
        EXPECT_TRUE(r.of("scene").empty());
    }
}

TEST(RunnerErrors, AnUnreadableScriptIsAnError) {
    // The harness hands over a script of its own as well, so the runner must act on the path given
    // here and name it in its error.
    const auto r = harness::run("", {"--script", "/nonexistent/script.txt"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("/nonexistent/script.txt"), std::string::npos) << r.output;
}

// One launch serves the whole suite: the tests below just read its events and files, so they need
// no run each. A test that changed the run would affect those after it.
class RunnerLaunch : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The two frames come before the dump, and the tests rely on that: they expect frame 2 and
        // the time of two steps.
        run = new harness::Run(harness::run("frames 2\ndump launch.json\nshot launch.png\n"));
    }
    static void TearDownTestSuite() {
        delete run;
        // Cleared so that nothing can reach the deleted run; a repeated suite sets it up anew.
        run = nullptr;
    }
    // Static because the suite's set-up runs without a fixture object, and a pointer because the
    // run must not start before that set-up.
    static harness::Run* run;
};
harness::Run* RunnerLaunch::run = nullptr;

TEST_F(RunnerLaunch, EveryEventHasAFrameAndAType) {
    ASSERT_EQ(run->status, 0) << run->output;
    ASSERT_FALSE(run->events.empty());
    // The full list of event types the runner may emit. A new type has to be added here, or its
    // first appearance fails the test.
    const std::set<std::string> types = {"log",     "scene", "host", "audio",
                                         "default", "flush", "file", "listener"};
    std::uint64_t last = 0;
    for (const auto& e : run->events) {
        // The JSON parser stores whole numbers from zero up as unsigned, so a negative or
        // fractional frame number is refused here.
        ASSERT_TRUE(e.contains("f") && e["f"].is_number_unsigned()) << e;
        ASSERT_TRUE(e.contains("type")) << e;
        EXPECT_TRUE(types.count(e["type"].get<std::string>())) << e;
        // Equal frame numbers are allowed, since one frame can record several events; going back
        // is not.
        EXPECT_GE(e["f"].get<std::uint64_t>(), last) << e;  // in order
        last = e["f"].get<std::uint64_t>();
    }
}

TEST_F(RunnerLaunch, TheLaunchIsRecorded) {
    // The launch handler's writes, flush and music, then the first scene, all before the first frame.
    long def = run->indexOf([](const json& e) { return e["type"] == "default"; });
    long flush = run->indexOf([](const json& e) { return e["type"] == "flush"; });
    long music = run->indexOf([](const json& e) { return e["type"] == "audio" && e["op"] == "playMusic"; });
    long volume =
        run->indexOf([](const json& e) { return e["type"] == "audio" && e["op"] == "musicVolume"; });
    long scene = run->indexOf([](const json& e) { return e["type"] == "scene"; });
    ASSERT_GE(def, 0);
    ASSERT_GE(flush, 0);
    ASSERT_GE(music, 0);
    ASSERT_GE(volume, 0);
    ASSERT_GE(scene, 0);
    // Comparing whole objects also rules out extra keys.
    EXPECT_EQ(run->events[def],
              json({{"f", 0}, {"type", "default"}, {"key", "AdScaleRatio"}, {"value", 1.0}}));
    // Needed beside the comparison above, because this JSON library treats 1 and 1.0 as equal.
    EXPECT_TRUE(run->events[def]["value"].is_number_float());
    EXPECT_EQ(run->events[flush], json({{"f", 0}, {"type", "flush"}}));
    EXPECT_LT(def, flush);
    EXPECT_LT(music, volume);
    const json& m = run->events[music];
    EXPECT_TRUE(m.contains("file") && m.contains("loop")) << m;
    // The match is exact: 0.4 widened from a float would read about 0.400000006 and fail.
    EXPECT_EQ(run->events[volume]["volume"], 0.4);
    EXPECT_EQ(run->events[scene]["f"], 0);
    EXPECT_TRUE(run->events[scene]["class"].is_string());
    EXPECT_NE(run->events[scene]["class"], "");
}

TEST_F(RunnerLaunch, TheDumpHasExactlyItsKeys) {
    const json d = run->dump("launch.json");
    ASSERT_TRUE(d.is_object()) << run->output;
    std::set<std::string> keys;
    for (const auto& [k, v] : d.items()) keys.insert(k);
    // Comparing sets catches an added key as well as a lost one, so a change to the dump's format
    // has to be made here too.
    EXPECT_EQ(keys, (std::set<std::string>{"frame", "time", "window", "view", "scene", "globals", "defaults",
                                           "tree"}));
    EXPECT_EQ(d["frame"], 2);
    // A frame credits the rounded step 0.016667, so two give 0.033334. Two sixtieths would be
    // 0.0333333, off by about 7e-7, which the tolerance of 1e-9 does not let through.
    EXPECT_NEAR(d["time"].get<double>(), 2 * 0.016667, 1e-9);
    EXPECT_EQ(d["window"], json({768, 1024}));

    std::set<std::string> viewKeys;
    for (const auto& [k, v] : d["view"].items()) viewKeys.insert(k);
    EXPECT_EQ(viewKeys, (std::set<std::string>{"frame", "design", "policy", "interval", "stats", "running",
                                               "attributes"}));
    EXPECT_EQ(d["view"]["frame"], json({768, 1024}));
    EXPECT_EQ(d["view"]["design"], json({768, 1024}));
    EXPECT_EQ(d["view"]["running"], true);
    EXPECT_EQ(d["view"]["attributes"].size(), 6u);
    // This tolerance is wider: 0.016667 and 1/60 differ by about 3e-7, so either would pass.
    EXPECT_NEAR(d["view"]["interval"].get<double>(), 1.0 / 60, 1e-6);

    EXPECT_EQ(d["globals"]["Body_No"], 1);
    EXPECT_EQ(d["globals"]["isIphone5"], false);
    // Equality with the whole object shows that the launch left a single default behind and that
    // the run began with an empty store.
    EXPECT_EQ(d["defaults"], json({{"AdScaleRatio", 1.0}}));

    const json& tree = d["tree"];
    ASSERT_TRUE(tree.is_object());
    EXPECT_EQ(tree["type"], "Scene");
    // The check has to come before the index, because reading past the end of a constant JSON
    // array is undefined.
    ASSERT_FALSE(tree["children"].empty());
    // The root is a plain Scene; the game's own scene is its first child, and the dump's "scene"
    // key repeats that child's class.
    EXPECT_EQ(tree["children"][0]["class"], d["scene"]);
}

TEST_F(RunnerLaunch, AShotIsAPngOfTheFrame) {
    auto image = engine::loadPng(run->path("launch.png"));
    ASSERT_TRUE(image) << run->output;
    EXPECT_EQ(image->width, 768);
    EXPECT_EQ(image->height, 1024);
    // A shot is the runner's own file, not one the game wrote.
    EXPECT_TRUE(run->of("file").empty());
}

TEST(RunnerOptions, AShotFollowsTheWindowAndTheDumpTheDesign) {
    // The window has the 3:4 shape of the design at a smaller size, so each size checked below can
    // be told apart as one or the other.
    const auto r = harness::run("frames 1\nshot small.png\ndump small.json\n", {"--window", "300x400"});
    ASSERT_EQ(r.status, 0) << r.output;
    auto image = engine::loadPng(r.path("small.png"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 300);
    EXPECT_EQ(image->height, 400);
    const json d = r.dump("small.json");
    EXPECT_EQ(d["view"]["frame"], json({300, 400}));
    // The dump's "window" stays in design units; the real size is in the view's "frame".
    EXPECT_EQ(d["window"], json({768, 1024}));
}

TEST(RunnerOptions, DefaultsArePresetTypedAndKept) {
    // The type follows from how the value is written: 3 and -2 become integers, 0.5 a
    // floating-point number.
    const auto r = harness::run("frames 1\ndump d.json\n", {"--default", "LevelComplet=3", "--default",
                                                            "Volume=0.5", "--default", "Neg=-2"});
    ASSERT_EQ(r.status, 0) << r.output;
    const json d = r.dump("d.json");
    EXPECT_EQ(d["defaults"]["LevelComplet"], 3);
    EXPECT_TRUE(d["defaults"]["LevelComplet"].is_number_integer());
    EXPECT_EQ(d["defaults"]["Volume"], 0.5);
    EXPECT_TRUE(d["defaults"]["Volume"].is_number_float());
    EXPECT_EQ(d["defaults"]["Neg"], -2);

    // And they are in the store a later run reads back.
    std::ifstream in(r.path("writable/defaults.json"));
    // Parsing a missing or empty file throws, which fails the test, so the store must have been
    // written by the time the runner ended.
    json store = json::parse(in);
    EXPECT_EQ(store["LevelComplet"], 3);
    // The launch adds its own default beside the presets and does not replace them.
    EXPECT_EQ(store["AdScaleRatio"], 1.0);
}

TEST(RunnerOptions, ResourcesComeBeforeThePlaceholders) {
    // The pack has every file the launch names, the music among them.
    const std::string music = "gloamvale_midnight_BG_Sound.mp3";
    // The run without a package is the baseline: it shows the size of the placeholder splash, 768
    // by 1024, which the package's picture must then displace.
    const auto plain = harness::run("frames 1\ndump d.json\n");
    ASSERT_EQ(plain.status, 0) << plain.output;
    EXPECT_FALSE(contains(plain.logs(), "missing file")) << plain.output;
    EXPECT_EQ(harness::node(plain.dump("d.json"), "splashSprite")["size"], json({768, 1024}));

    // A package's own splash picture, of a size of its own, comes first; the pack fills the rest.
    const fs::path package = fs::temp_directory_path() / ("runner-package-" + std::to_string(getpid()));
    fs::create_directories(package);
    // Opaque white, four bytes a pixel, so 480 bytes. The odd size is what tells this picture from
    // the placeholder.
    engine::Image splash{10, 12, std::vector<std::uint8_t>(10 * 12 * 4, 255)};
    ASSERT_TRUE(engine::savePng((package / "Potrait.png").string(), splash));
    const auto withPackage = harness::run("frames 1\ndump d.json\n", {"--resources", package.string()});
    // Removed before the checks, so that a failed assertion does not leave the directory behind.
    // What follows reads the results of the run, not the package.
    fs::remove_all(package);
    ASSERT_EQ(withPackage.status, 0) << withPackage.output;
    EXPECT_EQ(harness::node(withPackage.dump("d.json"), "splashSprite")["size"], json({10, 12}));
    EXPECT_FALSE(contains(withPackage.logs(), "missing file"));
    EXPECT_EQ(withPackage.of("audio").front()["file"], music);  // the game's call is recorded either way
}

TEST(RunnerOptions, GlobalsAreSetBeforeTheLaunch) {
    // The dump comes without any frame before it, so the values seen are those in place right
    // after the launch. "true" must arrive as a boolean, not as text.
    const auto r = harness::run("dump g.json\n", {"--global", "Body_No=5", "--global", "isSoundOnOff=true"});
    ASSERT_EQ(r.status, 0) << r.output;
    const json d = r.dump("g.json");
    EXPECT_EQ(d["globals"]["Body_No"], 5);
    EXPECT_EQ(d["globals"]["isSoundOnOff"], true);
}

TEST(RunnerOptions, StartOpensTheSceneAfterTheLaunch) {
    const auto r = harness::run("dump s.json\n", {"--start", "Mackup"});
    ASSERT_EQ(r.status, 0) << r.output;
    const auto scenes = r.of("scene");
    // The launch still opens its own scene at frame 0; the one asked for follows as the second.
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[0]["f"], 0);
    EXPECT_EQ(scenes[1]["class"], "Mackup");
    const json d = r.dump("s.json");
    EXPECT_EQ(d["scene"], "Mackup");
    EXPECT_EQ(d["globals"]["Current_level"], 3);
}

TEST(RunnerOptions, NoScriptRunsTheLaunchAndAFewFrames) {
    // The harness always passes a script; an empty one is the same plain launch.
    const auto r = harness::run("");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(r.of("scene").empty());
}

TEST(RunnerOptions, ASeedMakesRunsRepeat) {
    // Waits, a tap and a drag take the run through both timed and touch-driven code before the
    // dump.
    const std::string script = "wait 3\ntap 384 300\nwait 1\ndrag 100 100 600 900 5\nwait 2\ndump r.json\n";
    const auto a = harness::run(script, {"--seed", "11"});
    const auto b = harness::run(script, {"--seed", "11"});
    ASSERT_EQ(a.status, 0) << a.output;
    EXPECT_EQ(stream(a), stream(b));
    // The dump covers state that no event reports, such as the node tree.
    EXPECT_EQ(a.dump("r.json"), b.dump("r.json"));
}

TEST(RunnerInput, TouchesReachTheGameAtTheirWorldPoint) {
    // The scenes log where a touch landed; the runner converts world units to
    // frame pixels and the engine converts them back, whatever the frame.
    for (const char* window : {"768x1024", "384x512", "1536x2048", "600x1024", "700x1000"}) {
        SCOPED_TRACE(window);
        const auto r = harness::run("frames 1\ntap 593.7 537.93\n", {"--window", window});
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_TRUE(contains(r.logs(), "Vec2(593.70,537.93)")) << stream(r);
    }
}

TEST(RunnerInput, PauseStopsTheClockAndResumeRestartsIt) {
    // Three dumps: at the pause, after a wait and a tap while paused, and after the resume. The
    // first two are compared to show what stands still.
    const auto r = harness::run(
        "frames 1\npause\ndump paused.json\nwait 1\ntap 100 100\ndump later.json\n"
        "resume\ndump resumed.json\n");
    ASSERT_EQ(r.status, 0) << r.output;
    const json paused = r.dump("paused.json");
    const json later = r.dump("later.json");
    const json resumed = r.dump("resumed.json");
    EXPECT_EQ(paused["view"]["running"], false);
    EXPECT_EQ(later["view"]["running"], false);
    EXPECT_EQ(paused["time"], later["time"]);    // no time is credited while paused
    EXPECT_GT(later["frame"], paused["frame"]);  // but frames (and input) still go through
    EXPECT_EQ(resumed["view"]["running"], true);
    EXPECT_GT(resumed["time"].get<double>(), later["time"].get<double>());
    // The application's own handlers ran: music paused, then resumed.
    long pause = r.indexOf([](const json& e) { return e["type"] == "audio" && e["op"] == "pauseMusic"; });
    long resume = r.indexOf([](const json& e) { return e["type"] == "audio" && e["op"] == "resumeMusic"; });
    ASSERT_GE(pause, 0);
    // Being greater than a pause that was found also proves that the resume was found.
    EXPECT_GT(resume, pause);
    // The tap sent while paused was delivered, not dropped.
    EXPECT_TRUE(contains(r.logs(), "Vec2(100.00,100.00)"));
}

TEST(RunnerInput, TheBannerNotificationArrivesWithTextOrNull) {
    // The three forms are a text, a null and no text at all. Each must lead to the same log line.
    const auto r = harness::run("frames 1\nbanner loaded ok\nbanner-null\nbanner\nframes 1\n");
    ASSERT_EQ(r.status, 0) << r.output;
    int seen = 0;
    // The whole line has to match, and each match adds one, so a total of 3 means that no
    // notification was lost or delivered twice.
    for (const auto& line : r.logs()) seen += line == "Banner Ad Loaded";
    EXPECT_EQ(seen, 3);
}

TEST(RunnerInput, RandomValuesReachTheGameInOrder) {
    // Tapping the title's girl queues her idle animations, each drawn from the
    // random source: even gives "Idle", odd "Idle_EB".
    const auto probe = harness::run("dump probe.json\n", {"--start", "MainScreen"});
    ASSERT_EQ(probe.status, 0) << probe.output;
    const json probeDump = probe.dump("probe.json");
    // The result points into probeDump, which therefore has to outlive it; it is null when no node
    // has that name.
    const json* girl = harness::Run::find(probeDump["tree"], "girl");
    ASSERT_NE(girl, nullptr);
    const json box = (*girl)["bbox"];
    const double x = box[0].get<double>() + box[2].get<double>() / 2;
    // The box is x, y, width, height, so the centre is the corner plus half the size. The lower
    // limit of 10 keeps the tap off the edge if the centre lies below it.
    const double y = std::max(10.0, box[1].get<double>() + box[3].get<double>() / 2);
    const std::string tap = "tap " + std::to_string(x) + " " + std::to_string(y) + "\nwait 3\ndump r.json\n";

    struct Case {
        std::string script;
        std::vector<std::string> first;  // the current entry and the next two
    };
    // In the first case 1, 0, 1 read as odd, even, odd. The second shows that a further random
    // line adds to the queue: 2, then 3 and 5. The expected names hold as long as nothing else
    // draws a value before the girl does.
    const Case cases[] = {
        {"random 1 0 1\n" + tap, {"Idle_EB", "Idle", "Idle_EB"}},
        {"random 2\nrandom 3 5\n" + tap, {"Idle", "Idle_EB", "Idle_EB"}},
        {"frames 1\nrandom 0 0 1\n" + tap, {"Idle", "Idle", "Idle_EB"}},  // a later line, queued when it runs
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const auto r = harness::run(c.script, {"--start", "MainScreen", "--seed", "9"});
        ASSERT_EQ(r.status, 0) << r.output;
        const json d = r.dump("r.json");
        const json* g = harness::Run::find(d["tree"], "girl");
        ASSERT_NE(g, nullptr);
        ASSERT_TRUE(g->contains("skeleton")) << *g;
        const json& sk = (*g)["skeleton"];
        // At least two, because the next lines read entries 0 and 1; more may be queued behind
        // them.
        ASSERT_GE(sk["queue"].size(), 2u) << sk;
        EXPECT_EQ(sk["current"], c.first[0]);
        EXPECT_EQ(sk["queue"][0], c.first[1]);
        EXPECT_EQ(sk["queue"][1], c.first[2]);
    }
}

TEST(RunnerHost, MissingHostMethodsFailTheirLookup) {
    // On the title, the back key asks the host for its exit dialog.
    const std::string script = "wait 3\nback\nframes 2\n";
    // The first run shows which host method the back key calls, so its name need not be written
    // here. The second run is then denied that method.
    const auto with = harness::run(script);
    ASSERT_EQ(with.status, 0) << with.output;
    ASSERT_FALSE(with.hostRequests().empty()) << stream(with);
    const std::string method = with.hostRequests().front();

    const auto without = harness::run(script, {"--host-lacks", method});
    // A failed lookup is logged and the run still ends normally.
    ASSERT_EQ(without.status, 0) << without.output;
    // This loop passes when there are no requests at all, so the proof that the call was tried
    // lies in the log lines checked next.
    for (const auto& m : without.hostRequests()) EXPECT_NE(m, method);
    EXPECT_TRUE(contains(without.logs(), "lookup failed")) << stream(without);
    EXPECT_TRUE(contains(without.logs(), method));
}

TEST(RunnerMonkey, ASeededRunRepeatsAndEndsWell) {
    // The script runs first (here it only waits for the title), then the monkey.
    const std::vector<std::string> args = {"--monkey", "150", "--seed", "5"};
    const auto a = harness::run("wait 2\n", args);
    const auto b = harness::run("wait 2\n", args);
    // A run with another seed is the counterpart: without it, equal streams could also come from a
    // monkey that ignores its seed.
    const auto other = harness::run("wait 2\n", {"--monkey", "150", "--seed", "6"});
    ASSERT_EQ(a.status, 0) << a.output;
    EXPECT_EQ(b.status, 0);
    EXPECT_EQ(other.status, 0);
    // Makes sure that the comparison below is not between two nearly empty streams.
    EXPECT_GT(a.events.size(), 10u);
    EXPECT_EQ(stream(a), stream(b));
    // stream() has replaced the run's directory, so a difference here comes from the events and
    // not from the path.
    EXPECT_NE(stream(a), stream(other));
}

}  // namespace

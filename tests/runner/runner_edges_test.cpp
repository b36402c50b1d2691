// The runner's edges, through the built binary: what the store's load logs
// reaches the events, an events file inside the writable directory never
// reports itself, --help is the whole usage on standard output, a computed or
// overflowing global is refused, a script that is no file is refused, shots
// free their frames, a stress run reports the scenes it entered, and the
// headless program loads no SDL.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "Harness.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A directory of the test's own, removed at the end.
struct Scratch {
    fs::path dir;
    Scratch() {
        std::string templ = (fs::temp_directory_path() / "runner-edges-XXXXXX").string();
        if (mkdtemp(templ.data())) dir = templ;
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Runs makeover with these arguments; its standard output and exit status.
std::pair<int, std::string> makeover(const std::string& args) {
    const std::string cmd =
        std::string(MAKEOVER_LAUNCHER "'") + MAKEOVER_BINARY + "' " + args + " 2>/dev/null";
    std::FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    for (std::size_t n; p && (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int raw = p ? pclose(p) : -1;
    return {raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out};
}

TEST(RunnerEdges, WhatTheStoreLogsAsItLoadsIsAnEvent) {
    Scratch s;
    fs::create_directories(s.dir / "writable");
    std::ofstream(s.dir / "writable" / "defaults.json") << "{\"LevelComplet\": 3,";
    const auto r = harness::run("frames 1\n", {"--writable", (s.dir / "writable").string()});
    ASSERT_EQ(r.status, 0) << r.output;
    long damaged = r.indexOf([](const json& e) {
        return e["type"] == "log" && e["text"].get<std::string>().find("damaged") != std::string::npos;
    });
    ASSERT_GE(damaged, 0) << r.output;
    EXPECT_EQ(r.events[damaged]["f"], 0);
    // Before the launch's own writes.
    long write = r.indexOf([](const json& e) { return e["type"] == "default"; });
    EXPECT_LT(damaged, write);
}

TEST(RunnerEdges, StoredValuesTheGameDoesNotReadOutliveARun) {
    Scratch s;
    fs::create_directories(s.dir / "writable");
    std::ofstream(s.dir / "writable" / "defaults.json")
        << R"({"LevelComplet": 4, "AdScaleRatio": 0.5, "player": "Ana", "volume": 0.123456789012})";
    const auto r = harness::run("frames 1\ndump d.json\n", {"--writable", (s.dir / "writable").string()});
    ASSERT_EQ(r.status, 0) << r.output;
    std::ifstream in(s.dir / "writable" / "defaults.json");
    EXPECT_EQ(json::parse(in), json::parse(R"({"LevelComplet": 4, "AdScaleRatio": 1.0, "player": "Ana",
                                               "volume": 0.123456789012})"));
    EXPECT_EQ(r.dump("d.json")["defaults"]["player"], "Ana");
}

TEST(RunnerEdges, AnEventsFileInTheWritableDirectoryIsNotAFileTheGameWrote) {
    Scratch s;
    const fs::path writable = s.dir / "writable";
    const fs::path events = writable / "events.jsonl";
    fs::create_directories(writable);
    // A screenshot from the settings panel is a file the game writes: the share button is aimed at by the
    // monkey.
    const auto r = harness::run("wait 2\n", {"--writable", writable.string(), "--events", events.string(),
                                             "--start", "Spa", "--monkey", "300", "--seed", "3"});
    ASSERT_EQ(r.status, 0) << r.output;
    std::ifstream in(events);
    long lines = 0;
    for (std::string line; std::getline(in, line); ++lines) {
        const json e = json::parse(line);
        if (e["type"] == "file") {
            EXPECT_NE(e["name"], "events.jsonl") << line;
        }
    }
    EXPECT_GT(lines, 100);
}

TEST(RunnerEdges, HelpIsTheWholeUsageOnStandardOutput) {
    for (const char* flag : {"--help", "-h", "--headless --help"}) {
        SCOPED_TRACE(flag);
        const auto [status, out] = makeover(flag);
        EXPECT_EQ(status, 0);
        for (const char* option : {"--resources", "--window", "--writable", "--seed", "--script", "--events",
                                   "--monkey", "--start", "--global", "--default", "--host-lacks", "--help"})
            EXPECT_NE(out.find(option), std::string::npos) << option;
        for (const char* command :
             {"wait SECONDS", "frames N", "down X Y [ID]", "move X Y [ID]", "up X Y [ID]", "cancel X Y [ID]",
              "tap X Y", "drag X1 Y1 X2 Y2 [STEPS]", "back", "key CODE", "pause", "resume", "banner [TEXT]",
              "banner-null", "random N...", "shot FILE", "dump FILE"})
            EXPECT_NE(out.find(std::string("  ") + command + " "), std::string::npos) << command;
    }
    // A bad option still goes to standard error, with status 2.
    const auto [status, out] = makeover("--frobnicate");
    EXPECT_EQ(status, 2);
    EXPECT_EQ(out, "");
}

// A headless start loads no window or sound library: the program names none
// to the loader. The window program beside it does, which shows the check sees one.
TEST(RunnerEdges, TheHeadlessProgramNamesNoSdlLibrary) {
    const auto names = [](const fs::path& binary) {
        std::ifstream in(binary, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_FALSE(bytes.empty()) << binary;
        return bytes.find("libSDL2") != std::string::npos;
    };
    const fs::path program = MAKEOVER_BINARY;
    EXPECT_FALSE(names(program));
    const fs::path window = program.parent_path() / "makeover-window";
    if (fs::exists(window)) {
        EXPECT_TRUE(names(window));
    }
}

TEST(RunnerEdges, AScriptPastItsSizeLimitIsRefusedBeforeAnythingRuns) {
    Scratch s;
    const fs::path script = s.dir / "long.txt";
    { std::ofstream(script) << "wait 1\n"; }
    fs::resize_file(script, std::size_t{16} * 1024 * 1024 + 1);  // sparse: costs no disk
    const auto r = harness::run("", {"--script", script.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("larger than 16777216 bytes"), std::string::npos) << r.output;
    EXPECT_TRUE(r.of("scene").empty());
}

TEST(RunnerEdges, AGlobalTheLaunchWorksOutIsRefusedNamingItsOption) {
    const auto r = harness::run("frames 1\n", {"--global", "isIphone5=true"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("isIphone5"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("--window"), std::string::npos) << r.output;
    EXPECT_TRUE(r.of("scene").empty());
}

// The scenes offset iphone5_Pos: a value that would overflow them is refused where it is given.
TEST(RunnerEdges, AnIntGlobalPastItsRangeIsRefusedNamingTheRange) {
    for (const char* value : {"iphone5_Pos=-2147483648", "iphone5_Pos=2147483647"}) {
        SCOPED_TRACE(value);
        const auto r = harness::run("frames 1\n", {"--global", value, "--start", "Mackup"});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.output.find("iphone5_Pos is an integer from -1000000 to 1000000"), std::string::npos)
            << r.output;
        EXPECT_TRUE(r.of("scene").empty());
    }
}

// A script path that names no regular file is refused like a bad line, not run as an empty script.
TEST(RunnerEdges, AScriptThatIsNotARegularFileIsRefused) {
    Scratch s;
    fs::create_directories(s.dir / "folder");
    for (const fs::path& script : {s.dir / "folder", fs::path("/dev/null"), s.dir / "missing.txt"}) {
        SCOPED_TRACE(script);
        const auto r = harness::run("", {"--script", script.string()});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.output.find("cannot read the script " + script.string()), std::string::npos) << r.output;
        EXPECT_TRUE(r.of("scene").empty());
    }
}

// The largest resident size of any run waited for so far, in KiB.
long childrenPeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

// Shots with no frame between them: each frame goes once its shot is written,
// so twenty more shots of a 2048 x 2048 frame (16 MiB each) cost no more memory.
TEST(RunnerEdges, ShotsWithNoFrameBetweenThemDoNotPileUp) {
    const auto shots = [](int n) {
        std::string script = "frames 1\n";
        for (int i = 0; i < n; ++i) script += "shot s" + std::to_string(i) + ".png\n";
        return script;
    };
    // The address sanitizer holds freed memory a while before reuse: not here.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string saved = asan ? asan : "";
    setenv("ASAN_OPTIONS", (saved + (saved.empty() ? "" : ":") + "quarantine_size_mb=0").c_str(), 1);
    const std::shared_ptr<void> restore(nullptr, [&](void*) {
        if (asan)
            setenv("ASAN_OPTIONS", saved.c_str(), 1);
        else
            unsetenv("ASAN_OPTIONS");
    });
    const auto few = harness::run(shots(2), {"--window", "2048x2048"});
    ASSERT_EQ(few.status, 0) << few.output;
    const long fewPeak = childrenPeakKiB();
    const auto many = harness::run(shots(22), {"--window", "2048x2048"});
    ASSERT_EQ(many.status, 0) << many.output;
    EXPECT_TRUE(fs::exists(many.path("s21.png")));
    EXPECT_LT(childrenPeakKiB() - fewPeak, 100 * 1024)
        << "peak " << fewPeak << " KiB, then " << childrenPeakKiB();
}

TEST(RunnerEdges, AStressRunReportsTheScenesItEntered) {
    const auto [status, out] =
        makeover("--headless --monkey 400 --seed 4 --start Level_Screen --writable " +
                 (fs::temp_directory_path() / ("runner-edges-monkey-" + std::to_string(getpid()))).string());
    fs::remove_all(fs::temp_directory_path() / ("runner-edges-monkey-" + std::to_string(getpid())));
    ASSERT_EQ(status, 0) << out;
    const auto at = out.find("makeover: monkey: 400 events in ");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string report = out.substr(at);
    // Every scene class by name; the launch's splash and the --start scene came on once each at least.
    for (const char* scene :
         {"SplashScreen=", "MainScreen=", "Level_Screen=", "Spa=", "HairSalon=", "Mackup=", "Dressup="})
        EXPECT_NE(report.find(scene), std::string::npos) << scene;
    EXPECT_NE(report.find("SplashScreen=1 "), std::string::npos) << report;
    EXPECT_EQ(report.find("Level_Screen=0 "), std::string::npos) << report;
}

}  // namespace

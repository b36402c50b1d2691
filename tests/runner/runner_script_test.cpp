// The runner's pieces in process: the script parser (every command's form and
// the line-numbered errors), the monkey's repeatable input, and the event
// log's file notices.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "hosts/runner/Events.h"
#include "hosts/runner/Monkey.h"
#include "hosts/runner/Script.h"

namespace {

namespace fs = std::filesystem;
using makeover::Command;
using Kind = makeover::Command::Kind;

TEST(RunnerScript, EveryCommandParses) {
    const std::string text =
        "# a comment line\n"
        "\n"
        "random 4 0 4294967295\n"
        "wait 1.5   # trailing comment\n"
        "frames 3\n"
        "down 593.7 537.93\n"
        "move 10 20 2\n"
        "up -5 1e2\n"
        "cancel 1 2 3\n"
        "tap 384 512\n"
        "drag 1 2 3 4\n"
        "drag 1 2 3 4 7\n"
        "back\n"
        "key 6\n"
        "pause\n"
        "resume\n"
        "banner   Ad text with spaces  \n"
        "banner\n"
        "banner-null\n"
        "shot out/frame.png\n"
        "dump state.json\n";
    std::string error;
    auto parsed = makeover::parseScript(text, error);
    ASSERT_TRUE(parsed) << error;
    const auto& c = *parsed;
    ASSERT_EQ(c.size(), 19u);

    EXPECT_EQ(c[0].kind, Kind::Random);
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[0].values, (std::vector<std::uint32_t>{4, 0, 4294967295u}));
    EXPECT_FALSE(c[0].needsLaunch());
    EXPECT_EQ(c[1].kind, Kind::Wait);
    EXPECT_DOUBLE_EQ(c[1].seconds, 1.5);
    EXPECT_EQ(c[2].count, 3);
    EXPECT_EQ(c[3].kind, Kind::Down);
    EXPECT_DOUBLE_EQ(c[3].x, 593.7);  // fractions are kept
    EXPECT_DOUBLE_EQ(c[3].y, 537.93);
    EXPECT_EQ(c[3].id, 0);
    EXPECT_EQ(c[4].id, 2);
    EXPECT_DOUBLE_EQ(c[5].y, 100);
    EXPECT_EQ(c[6].kind, Kind::Cancel);
    EXPECT_EQ(c[6].id, 3);
    EXPECT_EQ(c[8].count, 10);  // default steps
    EXPECT_EQ(c[9].count, 7);
    EXPECT_DOUBLE_EQ(c[9].x2, 3);
    EXPECT_EQ(c[11].count, 6);
    EXPECT_EQ(c[14].text, "Ad text with spaces");
    EXPECT_EQ(c[15].text, "");
    EXPECT_EQ(c[16].kind, Kind::BannerNull);
    EXPECT_EQ(c[17].text, "out/frame.png");
    EXPECT_FALSE(c[17].needsLaunch());
    EXPECT_EQ(c[18].kind, Kind::Dump);
}

TEST(RunnerScript, BadLinesAreNamedByNumberAndText) {
    struct Case {
        const char* line;
        const char* why;  // part of the message
    };
    const Case cases[] = {
        {"jump 1 2", "unknown command 'jump'"},
        {"Tap 1 2", "unknown command 'Tap'"},
        {"wait", "wait SECONDS"},
        {"wait -1", "wait SECONDS"},
        {"wait soon", "wait SECONDS"},
        {"wait nan", "wait SECONDS"},
        {"wait 1e30", "wait SECONDS"},
        {"frames 99999999", "frames N"},
        {"frames 1.5", "frames N"},
        {"frames -2", "frames N"},
        {"tap 1", "tap X Y"},
        {"tap 1 2 3", "tap X Y"},
        {"tap 1 inf", "tap X Y"},
        {"down 1 2 x", "down X Y [ID]"},
        {"move 1 2 3 4", "move X Y [ID]"},
        {"drag 1 2 3", "drag X1 Y1 X2 Y2 [STEPS]"},
        {"drag 1 2 3 4 0", "drag X1 Y1 X2 Y2 [STEPS]"},
        {"back now", "back"},
        {"pause 1", "pause"},
        {"key", "key CODE"},
        {"key six", "key CODE"},
        {"banner-null x", "banner-null"},
        {"random", "random N..."},
        {"random 1 -2", "random N..."},
        {"random 4294967296", "random N..."},
        {"shot", "shot FILE"},
        {"dump   # no file", "dump FILE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string error;
        const std::string text = "wait 1\n\n# fine so far\n" + std::string(c.line) + "\ntap 1 2\n";
        EXPECT_FALSE(makeover::parseScript(text, error));
        EXPECT_NE(error.find("line 4"), std::string::npos) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_NE(error.find(c.line), std::string::npos) << error;
    }
}

TEST(RunnerScript, EmptyScriptsAndWindowsLineEndsParse) {
    std::string error;
    auto none = makeover::parseScript("", error);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    auto crlf = makeover::parseScript("tap 1 2\r\nwait 0.5\r\n", error);
    ASSERT_TRUE(crlf) << error;
    EXPECT_EQ(crlf->size(), 2u);
}

TEST(RunnerMonkey, TheSameSeedGivesTheSameInput) {
    const engine::Size world(768, 1024);
    auto a = makeover::monkeyCommands(500, 42, world);
    auto b = makeover::monkeyCommands(500, 42, world);
    auto other = makeover::monkeyCommands(500, 43, world);
    auto describe = [](const std::vector<Command>& cs) {
        std::ostringstream out;
        for (const auto& c : cs)
            out << static_cast<int>(c.kind) << ' ' << c.x << ' ' << c.y << ' ' << c.x2 << ' ' << c.y2 << ' '
                << c.count << ';';
        return out.str();
    };
    EXPECT_EQ(describe(a), describe(b));
    EXPECT_NE(describe(a), describe(other));

    // Every kind of event shows up, touches stay on the screen, and a pause is always followed by its resume.
    std::set<Kind> kinds;
    long events = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const Command& c = a[i];
        kinds.insert(c.kind);
        if (c.kind != Kind::Pause) ++events;
        if (c.kind == Kind::Pause) {
            ASSERT_LT(i + 1, a.size());
            EXPECT_EQ(a[i + 1].kind, Kind::Resume);
        }
        if (c.kind == Kind::Tap || c.kind == Kind::Drag) {
            EXPECT_GE(c.x, 0);
            EXPECT_LE(c.x, 768);
            EXPECT_GE(c.y, 0);
            EXPECT_LE(c.y, 1024);
        }
    }
    EXPECT_EQ(events, 500);
    for (Kind k : {Kind::Tap, Kind::Drag, Kind::Back, Kind::Pause, Kind::Resume, Kind::Frames})
        EXPECT_TRUE(kinds.count(k)) << static_cast<int>(k);
}

class RunnerEvents : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "runner-events-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        root = templ;
        fs::create_directories(root / "writable");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::vector<nlohmann::json> read() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(root / "events.jsonl");
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    static void write(const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }
    fs::path root;
};

TEST_F(RunnerEvents, AWrittenFileIsReportedBeforeTheNextEvent) {
    write(root / "writable" / "old.png", "from an earlier run");
    makeover::EventLog log;
    std::string error;
    ASSERT_TRUE(log.open((root / "events.jsonl").string(), error)) << error;
    log.watch((root / "writable").string());
    log.setFrame(7);

    write(root / "writable" / "Image_Save.png", "12345");
    write(root / "writable" / "Image_Save.png.Ab12Cd", "half");  // a save's temporary
    write(root / "writable" / "defaults.json", "{}");            // the store, reported as flush events
    write(root / "writable" / "defaults.json.tmp", "{}");
    log.emit("host", {{"method", "ShowShareDailog"}});
    log.checkFiles();                                        // nothing new since
    write(root / "writable" / "Image_Save.png", "1234567");  // written again
    log.checkFiles();
    log.close();

    const auto events = read();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0],
              nlohmann::json({{"f", 7}, {"type", "file"}, {"name", "Image_Save.png"}, {"bytes", 5}}));
    EXPECT_EQ(events[1], nlohmann::json({{"f", 7}, {"type", "host"}, {"method", "ShowShareDailog"}}));
    EXPECT_EQ(events[2]["bytes"], 7);
}

TEST_F(RunnerEvents, AnEventsFileThatCannotBeOpenedIsAnError) {
    makeover::EventLog log;
    std::string error;
    EXPECT_FALSE(log.open((root / "no" / "such" / "dir" / "e.jsonl").string(), error));
    EXPECT_NE(error.find("e.jsonl"), std::string::npos);
    EXPECT_FALSE(log.enabled());
    log.emit("log", {{"text", "dropped"}});  // harmless
}

}  // namespace

// The runner's pieces in process: the script parser (every command's form and
// the line-numbered errors), the monkey's repeatable input, and the event
// log's file notices.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/core/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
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
    auto parsed = makeover::parseScript(text);
    ASSERT_TRUE(parsed) << parsed.error();
    const auto& c = *parsed;
    ASSERT_EQ(c.size(), 19u);

    EXPECT_EQ(c[0].kind, Kind::Random);
    // Lines count from 1 and include comments and blanks, so the number matches what an editor
    // shows.
    EXPECT_EQ(c[0].line, 3);
    // 4294967295 is the largest 32-bit value; one more is refused among the bad lines below.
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
    // Coordinates may use an exponent, so 1e2 is 100, and may be negative, as the -5 beside it is.
    EXPECT_DOUBLE_EQ(c[5].y, 100);
    EXPECT_EQ(c[6].kind, Kind::Cancel);
    EXPECT_EQ(c[6].id, 3);
    EXPECT_EQ(c[8].count, 10);  // default steps
    EXPECT_EQ(c[9].count, 7);
    EXPECT_DOUBLE_EQ(c[9].x2, 3);
    // A key's code travels in count, the field that also holds the frames of "frames" and the
    // steps of "drag".
    EXPECT_EQ(c[11].count, 6);
    // Spaces around the text are cut while those inside it stay. A bare "banner" gives an empty
    // text, which is a different command from "banner-null".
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
    // A known command with bad arguments is answered with its usage form, an unknown one with its
    // name; names are case-sensitive, hence "Tap". The limits sit just past what is accepted:
    // 4294967296 is 2^32, -3.5e38 is beyond the float range, and a drag needs at least one step.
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
        {"tap 1e39 2", "tap X Y"},  // no float holds it: the game would get infinity
        {"drag 1 2 -3.5e38 4", "drag X1 Y1 X2 Y2 [STEPS]"},
        {"cancel 1 1e300", "cancel X Y [ID]"},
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
        // The bad line is the fourth line but only the second command, so a parser that counted
        // commands instead of lines would fail here. The valid tap after it must not hide the
        // error.
        const std::string text = "wait 1\n\n# fine so far\n" + std::string(c.line) + "\ntap 1 2\n";
        const auto parsed = makeover::parseScript(text);
        EXPECT_FALSE(parsed);
        const std::string& error = parsed.error();
        EXPECT_NE(error.find("line 4"), std::string::npos) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        // The line is echoed as written: for "dump   # no file" the comment is in the message too,
        // although it was cut before the arguments were read.
        EXPECT_NE(error.find(c.line), std::string::npos) << error;
    }
}

// A bad line goes to a terminal: its escape sequences and binary bytes are shown, not sent.
TEST(RunnerScript, ABadLineIsEchoedWithItsNonPrintableBytesEscaped) {
    // ESC [2J would clear a terminal. Each unprintable byte must come out as a backslash, an x and
    // two hex digits, both in the quoted command name and in the echoed line.
    const auto parsed = makeover::parseScript(std::string("wait 1\nj\x1b[2Jump\x01 \xff\x7f\n"));
    EXPECT_FALSE(parsed);
    EXPECT_EQ(parsed.error(),
              "script line 2: unknown command 'j\\x1b[2Jump\\x01': j\\x1b[2Jump\\x01 \\xff\\x7f");
}

TEST(RunnerScript, TheLargestFloatsAreStillPoints) {
    auto c = makeover::parseScript("tap 3.4e38 -3.4e38\n");
    ASSERT_TRUE(c) << c.error();
    // The largest float is about 3.4028e38, so 3.4e38 just fits. The comparison is exact, so the
    // value must be kept as a double and not rounded to a float.
    EXPECT_EQ(c->front().x, 3.4e38);
}

TEST(RunnerScript, EmptyScriptsAndWindowsLineEndsParse) {
    auto none = makeover::parseScript("");
    ASSERT_TRUE(none);
    // A script with no commands is a success with an empty list, not an error.
    EXPECT_TRUE(none->empty());
    // The carriage return must go before the arguments are read, or the last one would be "2\r"
    // and no number.
    auto crlf = makeover::parseScript("tap 1 2\r\nwait 0.5\r\n");
    ASSERT_TRUE(crlf) << crlf.error();
    EXPECT_EQ(crlf->size(), 2u);
}

// A small scene: a background, a moved panel with two buttons (one half off
// the screen), a hidden button, a node with no size and one far off screen.
class MonkeyInput : public ::testing::Test {
protected:
    void SetUp() override {
        scene = engine::Scene::create();
        add(scene.get(), {0, 0}, {768, 1024});                       // background: too big to aim at
        engine::Node* panel = add(scene.get(), {100, 200}, {0, 0});  // a holder without a size
        add(panel, {10, 10}, {40, 20});                              // world 110..150 x 210..230
        add(panel, {-120, 0}, {40, 40});                             // world -20..20: half on screen
        // The panel puts this one at 400..430 x 500..530, well on the screen, so only its being
        // hidden keeps it out of the targets.
        add(panel, {300, 300}, {30, 30})->setVisible(false);
        add(scene.get(), {2000, 2000}, {50, 50});  // off screen
    }
    // Lets go of the scene, then drains the shared autorelease pool, so that nothing the pool
    // still holds is carried into the next test.
    void TearDown() override {
        scene.reset();
        engine::AutoreleasePool::instance().drain();
    }
    static engine::Node* add(engine::Node* parent, engine::Vec2 pos, engine::Size size) {
        engine::Node* n = engine::Sprite::create();
        // With the anchor at the corner, a node's position is the corner of its box, and world
        // boxes follow by adding the parents' positions: 100 + 10 = 110.
        n->setAnchor({0, 0});
        n->setPosition(pos);
        n->setContentSize(size);
        parent->addChild(n);
        return n;
    }
    // Flattens commands into text so that whole runs compare as strings. Kind, both points, count
    // and id take part; the other fields do not.
    static std::string describe(const std::vector<Command>& cs) {
        std::ostringstream out;
        for (const auto& c : cs)
            out << static_cast<int>(c.kind) << ' ' << c.x << ' ' << c.y << ' ' << c.x2 << ' ' << c.y2 << ' '
                << c.count << ' ' << c.id << ';';
        return out.str();
    }
    const engine::Size world{768, 1024};
    engine::RefPtr<engine::Scene> scene;
};

TEST_F(MonkeyInput, TargetsAreWhatTheSceneShowsOnScreen) {
    const auto targets = makeover::monkeyTargets(scene.get(), world);
    // Six nodes were added. The background, the holder without a size, the hidden button and the
    // one off screen drop out, and the two left come in the order they were added.
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].box, engine::Rect(110, 210, 40, 20));
    // The whole box is -20..20 x 200..240; cutting it at x = 0 leaves 20 x 40.
    EXPECT_EQ(targets[1].box, engine::Rect(0, 200, 20, 40));  // clipped to the screen
    EXPECT_EQ(targets[0].group, targets[1].group);            // two sprites without a picture
    EXPECT_TRUE(makeover::monkeyTargets(nullptr, world).empty());
}

TEST_F(MonkeyInput, TheSameSeedOverTheSameSceneGivesTheSameInput) {
    // The calls to a and b alternate with calls to a third monkey, so equal output also shows that
    // each keeps its own random state: a shared generator would make them differ.
    makeover::Monkey a(42), b(42), other(43);
    std::vector<Command> all;
    std::string sa, sb, so;
    for (int i = 0; i < 2000; ++i) {
        const auto next = a.next(scene.get(), world);
        // One call can return several commands. They are joined into one list so that the checks
        // below can follow a pause or a touch from one command to the next.
        all.insert(all.end(), next.begin(), next.end());
        sa += describe(next);
        sb += describe(b.next(scene.get(), world));
        so += describe(other.next(scene.get(), world));
    }
    EXPECT_EQ(sa, sb);
    EXPECT_NE(sa, so);

    // Every kind of event shows up, touches stay on the screen, a pause is
    // followed by its resume, a touch that goes down comes up or is cancelled,
    // and a good share of the taps hits the two small targets.
    std::set<Kind> kinds;
    int taps = 0, aimed = 0;
    // Touches held per id: a Down adds one, an Up or Cancel takes one away. Taps and drags are
    // whole touches and do not count. Each sum must be 0 at the end, so no finger may still be
    // down after the last round.
    std::map<int, int> down;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Command& c = all[i];
        kinds.insert(c.kind);
        if (c.kind == Kind::Pause) {
            // This has to be fatal, because the next line reads the following command; a pause at
            // the very end fails here.
            ASSERT_LT(i + 1, all.size());
            EXPECT_EQ(all[i + 1].kind, Kind::Resume);
        }
        if (c.kind == Kind::Down) ++down[c.id];
        if (c.kind == Kind::Up || c.kind == Kind::Cancel) --down[c.id];
        if (c.kind == Kind::Tap || c.kind == Kind::Drag || c.kind == Kind::Down || c.kind == Kind::Move) {
            EXPECT_GE(c.x, 0);
            EXPECT_LE(c.x, 768);
            EXPECT_GE(c.y, 0);
            EXPECT_LE(c.y, 1024);
        }
        if (c.kind == Kind::Tap) {
            ++taps;
            const engine::Vec2 p(static_cast<float>(c.x), static_cast<float>(c.y));
            aimed += engine::Rect(110, 210, 40, 20).containsPoint(p) ||
                     engine::Rect(0, 200, 20, 40).containsPoint(p);
        }
    }
    for (const auto& [id, n] : down) EXPECT_EQ(n, 0) << "touch " << id;
    // The two boxes cover 1600 of the screen's 786432 square units, about 0.2 percent. Of 1000
    // taps placed evenly about two would hit, so more than half can only come from aiming.
    EXPECT_GT(aimed, taps / 2);
    EXPECT_LT(aimed, taps * 9 / 10);  // and the rest lands anywhere
    for (Kind k : {Kind::Tap, Kind::Drag, Kind::Back, Kind::Pause, Kind::Resume, Kind::Frames, Kind::Down,
                   Kind::Move, Kind::Up, Kind::Cancel})
        EXPECT_TRUE(kinds.count(k)) << static_cast<int>(k);
}

// The events file lies beside the watched directory, not in it, so the log's own growth is no part
// of these tests.
class RunnerEvents : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "runner-events-XXXXXX").string();
        // mkdtemp fills in the X's in place, which is why the template is a string that can be
        // changed. On failure the test body is skipped, but TearDown still runs, with an empty
        // root and nothing to remove.
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        root = templ;
        fs::create_directories(root / "writable");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Call it once the log is closed. A line that is not complete JSON makes parse throw, which
    // fails the test.
    std::vector<nlohmann::json> read() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(root / "events.jsonl");
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    // Opening truncates, so a second write replaces the first. The stream is a temporary that
    // closes at the end of the statement, so the file is complete before the log looks at it.
    static void write(const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }
    fs::path root;
};

TEST_F(RunnerEvents, AWrittenFileIsReportedBeforeTheNextEvent) {
    // Written before watch(), so it counts as already known and must not be reported.
    write(root / "writable" / "old.png", "from an earlier run");
    makeover::EventLog log;
    const engine::Status opened = log.open((root / "events.jsonl").string());
    ASSERT_TRUE(opened) << opened.error();
    log.watch((root / "writable").string());
    log.setFrame(7);

    write(root / "writable" / "Image_Save.png", "12345");
    write(root / "writable" / "Image_Save.png.Ab12Cd", "half");  // a save's temporary
    write(root / "writable" / "defaults.json", "{}");            // the store, reported as flush events
    write(root / "writable" / "defaults.json.tmp", "{}");
    // Emitting looks for new files first, so the picture's event lands ahead of this one. Of the
    // four files just written only the picture is reported.
    log.emit("host", {{"method", "ShowShareDailog"}});
    log.checkFiles();                                        // nothing new since
    // Seven bytes instead of five, so the second report can be told from the first.
    write(root / "writable" / "Image_Save.png", "1234567");  // written again
    log.checkFiles();
    log.close();

    const auto events = read();
    // The picture, the host call and the rewritten picture. The checkFiles() right after the emit
    // adds nothing, since a file is reported once for each change.
    ASSERT_EQ(events.size(), 3u);
    // Whole objects are compared, so an extra field would fail too; f is the frame given to
    // setFrame.
    EXPECT_EQ(events[0],
              nlohmann::json({{"f", 7}, {"type", "file"}, {"name", "Image_Save.png"}, {"bytes", 5}}));
    EXPECT_EQ(events[1], nlohmann::json({{"f", 7}, {"type", "host"}, {"method", "ShowShareDailog"}}));
    EXPECT_EQ(events[2]["bytes"], 7);
}

TEST_F(RunnerEvents, AnEventsFileThatCannotBeOpenedIsAnError) {
    makeover::EventLog log;
    // The parent directories do not exist and open() must not create them. It returns an error
    // that names the file, and the log stays disabled.
    const engine::Status opened = log.open((root / "no" / "such" / "dir" / "e.jsonl").string());
    EXPECT_FALSE(opened);
    EXPECT_NE(opened.error().find("e.jsonl"), std::string::npos);
    EXPECT_FALSE(log.enabled());
    log.emit("log", {{"text", "dropped"}});  // harmless
}

}  // namespace

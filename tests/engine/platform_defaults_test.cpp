// User defaults: typed values that survive a restart, an atomic flush that a
// kill cannot tear, and a damaged store kept aside rather than overwritten.
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/platform/UserDefaults.h"
#include "engine/render/Image.h"
#include "platform_fixture.h"

namespace platformtest {
namespace {

using nlohmann::json;

class PlatformDefaults : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        defaults().clear();
        defaults().onWrite = nullptr;
        defaults().onFlush = nullptr;
    }
    void TearDown() override {
        defaults().clear();
        defaults().onWrite = nullptr;
        defaults().onFlush = nullptr;
        PlatformFixture::TearDown();
    }
    static engine::UserDefaults& defaults() { return engine::UserDefaults::instance(); }
    fs::path store() const { return root / "writable" / "defaults.json"; }
    // Runs `step` over and over in a child process, which is killed `micros`
    // after its first step has finished: so each round kills a process that is
    // saving, however slowly a loaded machine runs it.
    static void killedWhile(useconds_t micros, const std::function<void(engine::UserDefaults&)>& step) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            auto& d = engine::UserDefaults::instance();
            d.onWrite = nullptr;
            d.onFlush = nullptr;
            engine::setLogSink([](const std::string&) {});
            step(d);
            const char one = 1;
            if (write(ready[1], &one, 1) != 1) _exit(1);
            close(ready[1]);
            for (;;) step(d);
        }
        close(ready[1]);
        pollfd wait{ready[0], POLLIN, 0};
        EXPECT_EQ(poll(&wait, 1, 60000), 1) << "the child never finished a step";
        close(ready[0]);
        usleep(micros);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
};

TEST_F(PlatformDefaults, ValuesSurviveARestartWithTheirTypes) {
    defaults().setInt("LevelComplet", 3);
    defaults().setFloat("AdScaleRatio", 1.0f);
    defaults().setFloat("Volume", 0.4f);
    ASSERT_TRUE(defaults().flush());

    defaults().clear();
    EXPECT_EQ(defaults().getInt("LevelComplet"), 0);
    defaults().load();
    EXPECT_EQ(defaults().getInt("LevelComplet"), 3);
    EXPECT_FLOAT_EQ(defaults().getFloat("AdScaleRatio"), 1.0f);
    EXPECT_FLOAT_EQ(defaults().getFloat("Volume"), 0.4f);
    ASSERT_EQ(defaults().values().size(), 3u);
    EXPECT_TRUE(std::holds_alternative<int>(defaults().values().at("LevelComplet")));
    EXPECT_TRUE(std::holds_alternative<float>(defaults().values().at("AdScaleRatio")));

    // A float is a JSON number with a point, stored as its shortest decimal.
    const std::string text = readText(store());
    EXPECT_NE(text.find("\"AdScaleRatio\": 1.0"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Volume\": 0.4"), std::string::npos) << text;
    EXPECT_NE(text.find("\"LevelComplet\": 3"), std::string::npos) << text;
    for (const auto& entry : fs::directory_iterator(root / "writable"))  // no temporary left behind
        EXPECT_EQ(entry.path().filename(), "defaults.json");
}

TEST_F(PlatformDefaults, AbsentKeysGiveTheFallback) {
    defaults().load();  // no file yet: empty, nothing logged
    EXPECT_TRUE(defaults().values().empty());
    EXPECT_TRUE(logs.empty());
    EXPECT_EQ(defaults().getInt("LevelComplet"), 0);
    EXPECT_EQ(defaults().getInt("LevelComplet", 7), 7);
    EXPECT_FLOAT_EQ(defaults().getFloat("AdScaleRatio", 2.5f), 2.5f);
}

TEST_F(PlatformDefaults, ObserversSeeEveryWriteAndFlush) {
    std::vector<std::string> seen;
    defaults().onWrite = [&](const std::string& key, const engine::UserDefaults::Value& v) {
        if (const int* i = std::get_if<int>(&v))
            seen.push_back(key + "=int:" + std::to_string(*i));
        else
            seen.push_back(key + "=float");
    };
    defaults().onFlush = [&] { seen.push_back("flush"); };
    defaults().setFloat("AdScaleRatio", 1.0f);
    defaults().setInt("LevelComplet", 2);
    defaults().flush();
    EXPECT_EQ(seen, (std::vector<std::string>{"AdScaleRatio=float", "LevelComplet=int:2", "flush"}));
}

TEST_F(PlatformDefaults, DamagedStoresAreKeptAsideAndReadAsEmpty) {
    struct Case {
        const char* name;
        const char* content;
    };
    const Case cases[] = {
        {"torn", "{\"LevelComplet\": 3, \"AdSc"},
        {"not an object", "[1, 2, 3]"},
        {"empty", ""},
        {"binary", "\x01\x02\xff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root / "writable");
        fs::create_directories(root / "writable");
        writeText(store(), c.content);
        logs.clear();

        defaults().setInt("stale", 1);
        defaults().load();
        EXPECT_TRUE(defaults().values().empty());
        EXPECT_GE(logged("damaged"), 1);
        EXPECT_FALSE(fs::exists(store()));
        EXPECT_TRUE(fs::exists(store().string() + ".damaged"));
        EXPECT_EQ(readText(store().string() + ".damaged"), c.content);

        // The next flush writes a fresh store and leaves the damaged copy alone.
        defaults().setInt("LevelComplet", 1);
        ASSERT_TRUE(defaults().flush());
        EXPECT_EQ(readText(store().string() + ".damaged"), c.content);
    }
}

TEST_F(PlatformDefaults, ASecondDamagedStoreDoesNotReplaceTheFirst) {
    writeText(store(), "first{");
    defaults().load();
    writeText(store(), "second{");
    defaults().load();
    EXPECT_EQ(readText(store().string() + ".damaged"), "first{");
    EXPECT_EQ(readText(store().string() + ".damaged.2"), "second{");
}

// What the game does not read, and the stored digits of what it does, go back
// into the file as they were; a key the game sets is written as set.
TEST_F(PlatformDefaults, WhatTheStoreDoesNotReadIsWrittenBackUnchanged) {
    const json before = json::parse(R"({"LevelComplet": 2, "name": "Ana", "flag": true, "big": 99999999999,
        "huge": 1e300, "precise": 0.123456789012, "list": [1, {"deep": [null, "x"]}], "none": null,
        "negative": -9223372036854775808, "ratio": 1.5})");
    writeText(store(), before.dump(2));
    defaults().load();
    EXPECT_TRUE(logs.empty()) << logs.front();
    EXPECT_EQ(defaults().getInt("LevelComplet"), 2);
    EXPECT_FLOAT_EQ(defaults().getFloat("precise"), 0.12345679f);
    EXPECT_FLOAT_EQ(defaults().getFloat("ratio"), 1.5f);
    EXPECT_EQ(defaults().getInt("big", -1), -1);  // no int holds it: the fallback, and it stays stored
    EXPECT_EQ(defaults().getFloat("huge", -1), -1);
    EXPECT_EQ(defaults().getInt("name", -1), -1);

    ASSERT_TRUE(defaults().flush());
    EXPECT_EQ(json::parse(readText(store())), before);
    EXPECT_NE(readText(store()).find("0.123456789012"), std::string::npos);

    // Through a second start and a write of the game's own.
    defaults().load();
    defaults().setInt("LevelComplet", 3);
    defaults().setFloat("AdScaleRatio", 1.0f);
    defaults().setFloat("precise", 0.25f);
    ASSERT_TRUE(defaults().flush());
    json after = before;
    after["LevelComplet"] = 3;
    after["AdScaleRatio"] = 1.0;
    after["precise"] = 0.25;
    EXPECT_EQ(json::parse(readText(store())), after);
}

TEST_F(PlatformDefaults, OnlyARegularFileOfABoundedSizeAndDepthIsRead) {
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* logged;
    };
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    const Case cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(store().c_str(), 0644), 0); }, "not a regular file"},
        {"a directory", [&] { fs::create_directories(store() / "inside"); }, "not a regular file"},
        {"a link to nowhere", [&] { fs::create_symlink("nowhere.json", store()); }, "not a regular file"},
        {"too large",
         [&] {
             std::string big = "{\"LevelComplet\": 1, \"pad\": \"";
             big.append(engine::UserDefaults::kMaxFileBytes, 'x');
             writeText(store(), big + "\"}");
         },
         "larger than"},
        {"too deep", [&] { writeText(store(), "{\"LevelComplet\": 1, \"x\": " + deep + "}"); },
         "nested deeper"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root / "writable");
        fs::create_directories(root / "writable");
        c.make();
        logs.clear();
        defaults().load();  // a FIFO would block here if it were opened for reading as a file
        EXPECT_TRUE(defaults().values().empty());
        EXPECT_EQ(logged(c.logged), 1) << (logs.empty() ? "" : logs.front());
        EXPECT_EQ(logged("kept as"), 1);
        EXPECT_TRUE(fs::symlink_status(store().string() + ".damaged").type() != fs::file_type::not_found);
        // The next flush writes a regular store in its place.
        defaults().setInt("LevelComplet", 1);
        ASSERT_TRUE(defaults().flush());
        EXPECT_TRUE(fs::is_regular_file(store()));
    }
}

// The store read through a disk that fails as a device can: the store is
// kept where it is, the run starts with the defaults, and nothing of this run
// is saved over it. (Something not a regular file in its place is kept
// aside instead: see above.)
TEST_F(PlatformDefaults, AReadErrorIsNotDamageAndLosesNoProgress) {
    const std::string saved = "{\"LevelComplet\": 2, \"AdScaleRatio\": 1.0}";
    struct Case {
        std::string name;
        int failures;  // of the store's reads
        FaultyDisk::Reader fault;
        bool readAtLast;  // a retry reads it
    };
    std::vector<Case> cases;
    for (const auto& [name, fault] : deviceFaults()) {
        if (cases.empty()) cases.push_back({name + " once", 1, fault, true});
        cases.push_back({name + " every time", -1, fault, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root / "writable");
        fs::create_directories(root / "writable");
        writeText(store(), saved);
        auto failing = std::make_shared<FaultyDisk>("defaults.json");
        failing->failures = c.failures;
        failing->fault = c.fault;
        engine::Files::instance().setDiskReader(failing);
        logs.clear();
        defaults().load();
        if (c.readAtLast) {
            EXPECT_EQ(defaults().getInt("LevelComplet"), 2);
            EXPECT_TRUE(logs.empty()) << logs.front();
        } else {
            EXPECT_EQ(defaults().getInt("LevelComplet"), 0);  // the defaults
            EXPECT_EQ(logged("cannot read"), 1);
            // The run's first save would have written {"AdScaleRatio": 1.0} over the player's progress.
            defaults().setFloat("AdScaleRatio", 1.0f);
            EXPECT_FALSE(defaults().flush());
            EXPECT_EQ(logged("not saved"), 1);
        }
        engine::Files::instance().setDiskReader(nullptr);
        EXPECT_EQ(readText(store()), saved);
        EXPECT_FALSE(fs::exists(store().string() + ".damaged"));
        // The next start reads it.
        defaults().load();
        EXPECT_EQ(defaults().getInt("LevelComplet"), 2);
    }
}

// Values the store cannot hold as an int or a float, and text JSON cannot
// carry, beside the game's own key.
TEST_F(PlatformDefaults, AValueTheStoreCannotHoldDamagesNothingElse) {
    writeText(store(), R"({"LevelComplet": 2, "big": 1.2345678901234567890e29, "long": -9223372036854775809,
        "tiny": 4.9e-324, "ratio": 1.50, "beyond": 1e400, "exact": 100000000000000000000000000001,
        "lone": "\ud800", "pair": "\ud83d\ude00", "deep": [1, {"x": "\udc00"}], "bytes": ")"
                       "\xff\xfe"
                       R"(", "\ud800key": 1, "text": "Ana"})");
    defaults().load();
    EXPECT_EQ(defaults().getInt("LevelComplet"), 2);
    EXPECT_FLOAT_EQ(defaults().getFloat("ratio"), 1.5f);
    EXPECT_EQ(defaults().getInt("long", -1), -1);
    EXPECT_EQ(defaults().getFloat("beyond", -1), -1);
    EXPECT_EQ(logged("damaged"), 0);
    // Each key whose text is not Unicode goes alone, with its own line.
    for (const char* dropped : {"\"lone\"", "\"deep\"", "\"bytes\"", "\"\\ud800key\""}) {
        EXPECT_FALSE(defaults().stored().count(dropped)) << dropped;
        EXPECT_EQ(logged(std::string(dropped) + " dropped"), 1) << dropped;
    }
    ASSERT_TRUE(defaults().flush());
    const std::string text = readText(store());
    for (const char* kept :
         {"\"big\": 1.2345678901234567890e29", "\"long\": -9223372036854775809", "\"tiny\": 4.9e-324",
          "\"ratio\": 1.50", "\"beyond\": 1e400", "\"exact\": 100000000000000000000000000001",
          "\"pair\": \"\\ud83d\\ude00\"", "\"text\": \"Ana\"", "\"LevelComplet\": 2"})
        EXPECT_NE(text.find(kept), std::string::npos) << kept << " in " << text;
    for (const char* gone : {"lone", "deep", "bytes", "key"})
        EXPECT_EQ(text.find(gone), std::string::npos) << gone;

    // And once more through a start of the game.
    defaults().load();
    defaults().setInt("LevelComplet", 3);
    ASSERT_TRUE(defaults().flush());
    EXPECT_NE(readText(store()).find("\"big\": 1.2345678901234567890e29"), std::string::npos);
    defaults().load();
    EXPECT_EQ(defaults().getInt("LevelComplet"), 3);
}

TEST_F(PlatformDefaults, ADamagedStoreNeverReplacesAnEarlierCopy) {
    // Every numbered name up to the last one tried is taken already.
    for (int n = 1; n <= 10000; ++n) {
        std::string name = store().string() + ".damaged";
        if (n > 1) name += '.' + std::to_string(n);
        std::ofstream(name) << n;
    }
    writeText(store(), "torn{");
    defaults().load();
    EXPECT_EQ(readText(store().string() + ".damaged.10000"), "10000");
    EXPECT_EQ(readText(store().string() + ".damaged"), "1");
    ASSERT_EQ(logged("kept as"), 1);
    const std::string line = logs.back();
    const std::string kept = line.substr(line.find("kept as ") + 8);
    EXPECT_EQ(readText(kept), "torn{");
    EXPECT_FALSE(fs::exists(store()));
}

TEST_F(PlatformDefaults, TemporariesOfAnInterruptedSaveAreRemovedAtTheNextStart) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);  // a process that no longer runs
    const fs::path dir = root / "writable";
    const fs::path stale = dir / ("defaults.json.tmp." + std::to_string(child) + ".Ab12Cd");
    const fs::path older = dir / "defaults.json.tmp.Qx81zT";  // without a process in its name
    const fs::path live = dir / ("defaults.json.tmp." + std::to_string(getppid()) + ".Zz99Yy");
    for (const auto& p : {stale, older, live}) writeText(p, "{\"LevelComplet\": ");
    defaults().load();
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(older));
    EXPECT_TRUE(fs::exists(live));  // a save in progress in a process that runs
    EXPECT_EQ(logged("interrupted save"), 2);
}

// Every launch sets and flushes what the last one did: the file already holds
// that save, so nothing is written (nor waited for). Whatever changed the
// file since, or a value that changed, writes it again.
TEST_F(PlatformDefaults, AFlushOfWhatTheFileHoldsWritesNothing) {
    const auto inode = [&] {
        struct stat st {};
        return ::stat(store().c_str(), &st) == 0 ? st.st_ino : 0;
    };
    defaults().setFloat("AdScaleRatio", 1.0f);
    ASSERT_TRUE(defaults().flush());
    const auto first = inode();
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(defaults().flush());
    EXPECT_EQ(inode(), first) << "the same text was written again";

    // The next start: loaded, the same value set and flushed.
    defaults().clear();
    defaults().load();
    defaults().setFloat("AdScaleRatio", 1.0f);
    ASSERT_TRUE(defaults().flush());
    EXPECT_EQ(inode(), first);

    const std::string saved = readText(store());
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"a value set", [&] { defaults().setInt("LevelComplet", 1); }},
        {"the file replaced", [&] { writeText(store(), "{\"LevelComplet\": 7}"); }},
        {"the file removed", [&] { fs::remove(store()); }},
        {"the file written over in place", [&] {
             std::string text = readText(store());
             text[text.find(": ") + 2] = '8';  // the same size, other digits
             std::FILE* f = std::fopen(store().c_str(), "r+");
             ASSERT_NE(f, nullptr);
             std::fputs(text.c_str(), f);
             std::fclose(f);
         }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        usleep(20000);  // past the file system's clock step, so a write in place shows in the time
        change();
        ASSERT_TRUE(defaults().flush());
        const json back = json::parse(readText(store()));
        EXPECT_EQ(back["AdScaleRatio"], 1.0);
        EXPECT_EQ(back["LevelComplet"], 1);
    }
    EXPECT_NE(readText(store()), saved);
}

TEST_F(PlatformDefaults, AFlushThatCannotWriteReportsFailure) {
    defaults().setInt("LevelComplet", 1);
    ASSERT_TRUE(defaults().flush());
    // The writable directory is replaced by a plain file: nothing can be created in it.
    fs::remove_all(root / "writable");
    writeText(root / "writable", "not a directory");
    logs.clear();
    defaults().setInt("LevelComplet", 2);
    EXPECT_FALSE(defaults().flush());
    EXPECT_GE(logged("cannot write"), 1);
}

// A process killed at any moment of a flush leaves the old values or the new
// ones, never a damaged store.
TEST_F(PlatformDefaults, AKillDuringAFlushLeavesOldOrNewValues) {
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        fs::remove_all(root / "writable");
        fs::create_directories(root / "writable");
        // Two generations of a store large enough that a write takes a while.
        killedWhile(static_cast<useconds_t>(2000 + round * 1500), [gen = 0](engine::UserDefaults& d) mutable {
            d.clear();
            for (int k = 0; k < 2000; ++k) d.setInt("key" + std::to_string(k), gen);
            d.setInt("generation", gen);
            d.flush();
            gen = 1 - gen;
        });

        logs.clear();
        defaults().load();
        EXPECT_EQ(logged("damaged"), 0);
        EXPECT_FALSE(fs::exists(store().string() + ".damaged"));
        ASSERT_FALSE(defaults().values().empty());  // killed after a first flush had finished
        ASSERT_EQ(defaults().values().size(), 2001u);
        const int gen = defaults().getInt("generation", -1);
        ASSERT_TRUE(gen == 0 || gen == 1);
        for (int k = 0; k < 2000; k += 97) EXPECT_EQ(defaults().getInt("key" + std::to_string(k), -1), gen);
    }
}

// The Share screenshot killed at any moment of its save: the next start
// leaves the picture whole or absent, and no temporary of it.
TEST_F(PlatformDefaults, AKillDuringAScreenshotSaveLeavesNothingAfterTheNextStart) {
    const fs::path shot = root / "writable" / "Image_Save.png";
    // 64 rows: one band, compressed on the saving thread itself (a forked child has no workers).
    engine::Image picture{2048, 64, std::vector<std::uint8_t>(2048 * 64 * 4)};
    for (std::size_t i = 0; i < picture.rgba.size(); ++i)
        picture.rgba[i] = static_cast<std::uint8_t>(i * 7 / 5);
    int left = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        killedWhile(static_cast<useconds_t>(200 + (round * 7919) % 8000),
                    [&](engine::UserDefaults&) { (void)engine::savePng(shot.string(), picture); });
        for (const auto& entry : fs::directory_iterator(root / "writable"))
            left += entry.path().filename() != "Image_Save.png";
        logs.clear();
        defaults().load();  // the next start
        for (const auto& entry : fs::directory_iterator(root / "writable"))
            EXPECT_EQ(entry.path().filename(), "Image_Save.png") << entry.path();
        EXPECT_EQ(logged("interrupted save"), static_cast<int>(logs.size()));
        const auto back = engine::loadPng(shot.string());
        ASSERT_TRUE(back);  // saved once before the kill, and never torn
        EXPECT_EQ(back->rgba, picture.rgba);
    }
    EXPECT_GT(left, 0) << "no kill came during a save";
}

// The game's own two keys through many starts and completions, killed at
// any moment: the store always reads back with AdScaleRatio 1.0, a
// LevelComplet that never goes down, and every value it does not read.
TEST_F(PlatformDefaults, TheGamesKeysSurviveAKillAtAnyMoment) {
    const json others =
        json::parse(R"({"name": "Ana", "precise": 0.123456789012, "list": [1, [2, {"x": 3}]]})");
    writeText(store(), others.dump());
    int highest = 0;
    int sawCounts = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // A start writes AdScaleRatio and flushes; a completed visit counts itself and flushes.
        killedWhile(static_cast<useconds_t>(300 + (round * 7919) % 20000), [](engine::UserDefaults& d) {
            d.load();
            d.setFloat("AdScaleRatio", 1.0f);
            d.flush();
            d.setInt("LevelComplet", d.getInt("LevelComplet") + 1);
            d.flush();
        });

        logs.clear();
        defaults().load();
        EXPECT_EQ(logged("damaged"), 0);
        for (const auto& [key, text] : others.items()) {
            ASSERT_TRUE(defaults().stored().count(key)) << key;
            EXPECT_EQ(json::parse(defaults().stored().at(key)), text) << key;
        }
        const int count = defaults().getInt("LevelComplet", 0);
        if (count > 0) {
            ++sawCounts;
            EXPECT_FLOAT_EQ(defaults().getFloat("AdScaleRatio", -1), 1.0f);
        }
        EXPECT_GE(count, highest);
        highest = count;
        for (const auto& entry : fs::directory_iterator(root / "writable"))  // nothing half-written is left
            EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << entry.path();
    }
    EXPECT_GT(sawCounts, 10);
}

}  // namespace
}  // namespace platformtest

// User defaults: typed values that survive a restart, an atomic flush that a
// kill cannot tear, and a damaged store kept aside rather than overwritten.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/platform/UserDefaults.h"
#include "platform_fixture.h"

namespace platformtest {
namespace {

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
    for (const auto& entry : fs::directory_iterator(root / "writable"))   // no temporary left behind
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

TEST_F(PlatformDefaults, ValuesOfOtherKindsAreSkipped) {
    writeText(store(), R"({"LevelComplet": 2, "name": "x", "flag": true, "big": 99999999999, "ratio": 1.5})");
    defaults().load();
    EXPECT_EQ(defaults().values().size(), 2u);
    EXPECT_EQ(defaults().getInt("LevelComplet"), 2);
    EXPECT_FLOAT_EQ(defaults().getFloat("ratio"), 1.5f);
    EXPECT_TRUE(fs::exists(store()));  // not damaged, so not moved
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
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Two generations of a store large enough that a write takes a while.
            auto& d = engine::UserDefaults::instance();
            d.onWrite = nullptr;
            d.onFlush = nullptr;
            for (int gen = 0;; gen = 1 - gen) {
                d.clear();
                for (int k = 0; k < 2000; ++k) d.setInt("key" + std::to_string(k), gen);
                d.setInt("generation", gen);
                d.flush();
            }
        }
        usleep(static_cast<useconds_t>(2000 + round * 1500));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

        logs.clear();
        defaults().load();
        EXPECT_EQ(logged("damaged"), 0);
        EXPECT_FALSE(fs::exists(store().string() + ".damaged"));
        if (defaults().values().empty()) continue;  // killed before the first flush finished
        ASSERT_EQ(defaults().values().size(), 2001u);
        const int gen = defaults().getInt("generation", -1);
        ASSERT_TRUE(gen == 0 || gen == 1);
        for (int k = 0; k < 2000; k += 97) EXPECT_EQ(defaults().getInt("key" + std::to_string(k), -1), gen);
    }
}

}  // namespace
}  // namespace platformtest

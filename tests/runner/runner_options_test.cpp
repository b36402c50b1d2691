// The command line shared by the hosts, parsed in process.
#include <gtest/gtest.h>

#include <cstdlib>

#include "hosts/common/Options.h"

namespace {

// Makes the argument list a main would get: a program name goes in slot 0, so parse({}) passes a
// count of 1. The insert has to come before the pointers are taken, because it can move the
// strings. args is a copy, so the parser gets writable buffers, and they last only until this
// returns.
engine::Result<makeover::Options> parse(std::vector<std::string> args) {
    args.insert(args.begin(), "makeover");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return makeover::parseOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(RunnerOptionsParse, EveryOptionIsTaken) {
    auto o = parse({"--headless", "--resources",    "a",         "--resources=b",    "--window",
                    "300x400",    "--writable",     "w",         "--seed",           "18446744073709551615",
                    "--script",   "s.txt",          "--events",  "e.jsonl",          "--monkey",
                    "20",         "--start",        "Spa",       "--global",         "Body_No=5",
                    "--default",  "LevelComplet=2", "--default", "AdScaleRatio=1.5", "--host-lacks",
                    "showFullAd", "--host-lacks",   "moreApps",  "--render-threads", "1"});
    ASSERT_TRUE(o) << o.error();
    EXPECT_TRUE(o->headless);
    // "--resources a" and "--resources=b" are two spellings of one option; a repeat adds to the
    // list in command-line order.
    EXPECT_EQ(o->resources, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(o->frameWidth, 300);
    EXPECT_EQ(o->frameHeight, 400);
    EXPECT_EQ(o->writable, "w");
    // This is 2^64 - 1, the largest 64-bit seed; a signed integer or a double on the way could not
    // hold it.
    EXPECT_EQ(o->seed, 18446744073709551615ull);
    EXPECT_EQ(o->script, "s.txt");
    EXPECT_EQ(o->events, "e.jsonl");
    EXPECT_EQ(o->monkey, 20);
    EXPECT_EQ(o->start, "Spa");
    EXPECT_EQ(o->globals.size(), 1u);
    // The pair is split at the equals sign and both halves stay text, so 1.5 is not yet a number
    // here.
    EXPECT_EQ(o->defaults[1], std::make_pair(std::string("AdScaleRatio"), std::string("1.5")));
    EXPECT_EQ(o->hostLacks.size(), 2u);
    EXPECT_EQ(o->renderThreads, 1);
}

TEST(RunnerOptionsParse, TheDefaultsAreThePortraitWindow) {
    auto o = parse({});
    ASSERT_TRUE(o) << o.error();
    EXPECT_FALSE(o->headless);
    EXPECT_EQ(o->frameWidth, 768);
    EXPECT_EQ(o->frameHeight, 1024);
    EXPECT_FALSE(o->seed);
    EXPECT_FALSE(o->monkey);
    EXPECT_FALSE(o->renderThreads);  // the renderer keeps its own default
}

TEST(RunnerOptionsParse, BadInputIsNamed) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // The message is the part of the error that must name the culprit: the rejected value, or the
    // option when its value is missing. In "--script --events e" the next option must not be
    // swallowed as the script's name.
    const Case cases[] = {
        {{"--window", "-3x4"}, "-3x4"},
        {{"--window", "3x"}, "3x"},
        {{"--window", "99999x10"}, "99999x10"},
        {{"--seed", "1.5"}, "1.5"},
        {{"--seed"}, "--seed needs a value"},
        {{"--render-threads", "65"}, "65"},
        {{"--render-threads", "-1"}, "-1"},
        {{"--headless", "--script", "--events", "e"}, "--script needs a value"},
        {{"--headless", "--default", "X=1e5"}, "X=1e5"},
        {{"--headless", "--default", "X=nan."}, "X=nan."},
        {{"--headless", "--global", "Body_No"}, "Body_No"},
        {{"--headless", "--monkey", "many"}, "many"},
        {{"--script", "s.txt"}, "--script is only for the headless runner"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"stray"}, "'stray'"},
        {{"-x"}, "-x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        const auto o = parse(c.args);
        EXPECT_FALSE(o);
        EXPECT_NE(o.error().find(c.message), std::string::npos) << o.error();
    }
}

TEST(RunnerOptionsParse, TheUserDataDirectoryFollowsXdg) {
    // Later setenv calls may invalidate what getenv returned, so the values are copied first.
    // After that the two pointers only tell whether each variable was set.
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::string xdg = savedXdg ? savedXdg : "";
    const std::string home = savedHome ? savedHome : "";

    setenv("XDG_DATA_HOME", "/data/here", 1);
    EXPECT_EQ(makeover::defaultWritableDir(), "/data/here/makeover");
    // A relative XDG_DATA_HOME counts as unset, so the path falls back to .local/share under HOME.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(makeover::defaultWritableDir(), "/home/player/.local/share/makeover");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(makeover::defaultWritableDir(), "/home/player/.local/share/makeover");

    // The variable is already unset here, so it needs restoring only if it had a value. HOME was
    // overwritten and needs both branches.
    if (savedXdg) setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    if (savedHome)
        setenv("HOME", home.c_str(), 1);
    else
        unsetenv("HOME");
    EXPECT_FALSE(makeover::placeholderDir().empty());
    EXPECT_FALSE(makeover::usage().empty());
}

}  // namespace

// In-process checks of the host bridge, the skeleton helpers, the registry's
// globals and the scene factory's null result.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AppDelegate.h"
#include "GameGlobals.h"
#include "GameRegistry.h"
#include "SceneFrame.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/platform/Files.h"
#include "engine/platform/Host.h"
#include "engine/render/Canvas.h"
#include "engine/render/Texture.h"
#include "engine/scene/SkeletonNode.h"
#include "pelloqHelper.h"

namespace {

// Stands in for the platform: it appends each requested method's name to a list it doesn't own and
// answers true. The list has to outlive the backend, which the engine holds by unique_ptr once it
// is installed.
struct Recorder : engine::HostBackend {
    explicit Recorder(std::vector<std::string>* out) : calls(out) {}
    bool call(const std::string& method) override {
        calls->push_back(method);
        return true;
    }
    std::vector<std::string>* calls;
};

// Captures the log and the host's requests; puts the defaults back afterwards.
class HostBridge : public ::testing::Test {
protected:
    // The sink captures this fixture by pointer, so it must be taken out again before the fixture
    // is destroyed; TearDown does that. The lock is there because one test logs from several
    // threads at once.
    void SetUp() override {
        engine::setLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex);
            lines.push_back(line);
        });
        engine::Host::setBackend(std::make_unique<Recorder>(&calls));
    }
    void TearDown() override {
        engine::Host::setBackend(nullptr);
        engine::setLogSink({});
    }
    // Hands back a copy made under the lock, so a test can sort or index it without holding the
    // mutex.
    std::vector<std::string> logged() {
        std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }

    std::mutex mutex;
    std::vector<std::string> lines;
    // Not guarded by the mutex, unlike the log lines: a test reads it only on its own thread,
    // after any other threads have been joined.
    std::vector<std::string> calls;
};

TEST_F(HostBridge, EveryRequestCallsItsHostMethod) {
    struct Case {
        // A plain function pointer, so static helpers and lambdas share one table. The lambdas
        // that reach AppDelegate's shared object must capture nothing, or they would no longer
        // convert to it.
        void (*request)();
        const char* method;
    };
    // The names are compared letter for letter, so a spelling such as "ShowShareDailog" is part of
    // the contract with the host and can't be tidied on one side alone.
    const Case cases[] = {
        {&pelloqHelper::showFullScreenAd, "showFullAd"},
        {&pelloqHelper::MoreApps, "moreApps"},
        {&pelloqHelper::shareImage, "ShowShareDailog"},
        {&pelloqHelper::saveImageToCameraRoll, "SaveImageToAlbum"},
        {&pelloqHelper::Show_Banner, "showBanner"},
        {&pelloqHelper::Hide_Banner, "hideBanner"},
        {[] { AppDelegate::shared().ExitPopUp(); }, "showExitDialog"},
        {[] { AppDelegate::shared().startPlaying(); }, "startPlaying"},
        {[] { AppDelegate::shared().stopPlaying(); }, "stopPlaying"},
        {[] { AppDelegate::shared().startRecording(); }, "startRecording"},
        {[] { AppDelegate::shared().stopRecording(); }, "stopRecording"},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so the comparison with a one-element list also fails when a
        // request calls the host twice or calls a second method.
        calls.clear();
        c.request();
        EXPECT_EQ(calls, std::vector<std::string>{c.method});
    }
}

TEST_F(HostBridge, TheEmptyHelpersRequestNothing) {
    pelloqHelper::SetMultiTouch(false);
    pelloqHelper::openParentalGate();
    pelloqHelper::preloadFullScreenAd();
    EXPECT_TRUE(calls.empty());
}

TEST_F(HostBridge, BannerAdLoadedLogsOneLineWhateverItGetsFromAnyThread) {
    // A null, an empty text and one full of format specifiers must all give the same line, which
    // shows that the argument reaches the log neither as text nor as a format.
    const char* texts[] = {nullptr, "", "true", "%s%n%s"};
    std::vector<std::thread> threads;
    for (const char* text : texts)
        threads.emplace_back([text] {
            for (int i = 0; i < 50; ++i) makeover::BannerAdLoaded(text);
        });
    // Every thread has to be finished before the counts are read; a line still on its way would
    // make the total fall short.
    for (auto& t : threads) t.join();
    // 4 texts x 50 calls = 200 lines, each whole: a lost or interleaved line breaks the equality.
    EXPECT_EQ(logged(), std::vector<std::string>(200, "Banner Ad Loaded"));
    EXPECT_TRUE(calls.empty());
}

// Adds a loaded skeleton to the captured log and host. The tests get it freshly loaded, in its
// set-up pose, with an empty log.
class SkeletonFixture : public HostBridge {
protected:
    void SetUp() override {
        HostBridge::SetUp();
        // Saved before the assertions below: when one of them fails, the test body is skipped but
        // TearDown still runs and puts these directories back.
        saved = engine::Files::instance().resourceDirs();
        engine::Files::instance().setResourceDirs({MAKEOVER_PACK});
        girl = engine::SkeletonNode::create("Girl.json", "Girl.atlas", 1.0f);
        ASSERT_NE(girl.get(), nullptr);
        ASSERT_TRUE(girl->loaded());
        // Drops whatever loading logged, so the tests can count only their own lines.
        lines.clear();
    }
    void TearDown() override {
        // The skeleton goes first, while the pack's directories and the log sink are still in
        // place; the base class's part comes last, the reverse of SetUp.
        girl.reset();
        engine::AutoreleasePool::instance().drain();  // what a frame would do
        engine::Files::instance().setResourceDirs(saved);
        HostBridge::TearDown();
    }
    std::vector<std::string> saved;
    engine::RefPtr<engine::SkeletonNode> girl;
};

TEST_F(SkeletonFixture, HideAndShowSlotSetItsAlpha) {
    pelloqHelper::hideSlot(girl.get(), "body");
    EXPECT_FLOAT_EQ(girl->findSlot("body")->color.a, 0.0f);
    pelloqHelper::showSlot(girl.get(), "body");
    EXPECT_FLOAT_EQ(girl->findSlot("body")->color.a, 1.0f);
    // A slot that is found is changed silently; only a skipped one logs.
    EXPECT_TRUE(logged().empty());
}

TEST_F(SkeletonFixture, AnUnknownSlotIsSkippedWithALogLine) {
    pelloqHelper::hideSlot(girl.get(), "no-such-slot");
    pelloqHelper::showSlot(girl.get(), "%s%n");
    // A null skeleton counts as a skip too: it gives the third line and no crash.
    pelloqHelper::hideSlot(nullptr, "body");
    auto lines = logged();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("no-such-slot"), std::string::npos);
    // The name must come out unchanged, so it can't have been used as a format string.
    EXPECT_NE(lines[1].find("%s%n"), std::string::npos);
    EXPECT_FLOAT_EQ(girl->findSlot("body")->color.a, 1.0f);
}

TEST_F(SkeletonFixture, PrintAllAnimationLogsEachName) {
    pelloqHelper::printAllAnimation(girl.get());
    auto lines = logged();
    // Sorted because the order in which the names are logged is not part of the check.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"Idle", "Idle_EB", "Tap"}));
}

// The girl drawn with her root 350 in from the left of a frame her poses fit.
std::vector<std::uint32_t> frameOf(const engine::SkeletonNode& girl) {
    constexpr int kW = 700, kH = 900;
    engine::RefPtr<engine::Texture> t(engine::Texture::create(kW, kH));
    {
        // The canvas lives in a block of its own, so it is finished with the texture before the
        // pixels are read.
        engine::Canvas canvas(t.get());
        girl.draw(canvas, engine::AffineTransform::translation(350, 10));
    }
    // Copied out, 700 x 900 values row by row, because the texture is released when the function
    // returns.
    return std::vector<std::uint32_t>(t->pixels(), t->pixels() + kW * kH);
}

// Counts the pixels that differ. The loop runs to the first frame's size, so the second must be at
// least as long; frames from frameOf all have the same size.
long changed(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    long n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

TEST_F(SkeletonFixture, HideSlotTakesTheSlotsPixelsAway) {
    const auto shown = frameOf(*girl);
    pelloqHelper::hideSlot(girl.get(), "head");
    const auto hidden = frameOf(*girl);
    // Her head is 200 x 210 at y 630..840, partly under her eyes.
    EXPECT_GT(changed(shown, hidden), 180 * 190);
    // Rows count from the top while the skeleton's y goes up, hence the flip: y 690 plus the 10 of
    // the translation is row 900 - 1 - 700 = 199. The column is the root's 350 plus 60.
    const std::size_t headCentre = static_cast<std::size_t>(900 - 1 - (10 + 690)) * 700 + 350 + 60;
    // The shift keeps the pixel's top byte, its alpha: nonzero where the head is drawn, 0 once
    // nothing covers the spot.
    EXPECT_NE(shown[headCentre] >> 24, 0u);
    EXPECT_EQ(hidden[headCentre] >> 24, 0u);
    const std::size_t legs = static_cast<std::size_t>(900 - 1 - (10 + 150)) * 700 + 350;
    EXPECT_EQ(shown[legs], hidden[legs]) << "the other slots stay";
    pelloqHelper::showSlot(girl.get(), "head");
    // Not one pixel may differ, so hiding and showing a slot leaves no trace in the drawing.
    EXPECT_EQ(changed(shown, frameOf(*girl)), 0);
}

TEST_F(SkeletonFixture, ThePlaceholderGirlMovesThroughTap) {
    // Taken before the animation is added, as the reference for both the reach of the wave and the
    // return to rest.
    const engine::Rect still = girl->poseBox();
    ASSERT_TRUE(girl->addAnimation(0, "Tap", false));
    const auto start = frameOf(*girl);
    girl->update(0.5f);
    const auto waving = frameOf(*girl);
    EXPECT_GT(changed(start, waving), 20000) << "her arm, head and body move";
    EXPECT_LT(girl->poseBox().minX(), still.minX() - 100) << "the wave reaches out to her left";
    // 0.5 + 1.6 = 2.1 s in all. The box is compared exactly, not within a tolerance.
    girl->update(1.6f);
    EXPECT_EQ(girl->poseBox(), still) << "the end of Tap is her set-up pose";
}

TEST(Registry, SetGlobalReachesEachGlobalByItsName) {
    struct Case {
        const char* name;
        const char* value;
        // The variable itself, not a lookup through the registry: a name wired to the wrong global
        // shows up here.
        int* address;
        int expected;
    };
    const Case ints[] = {
        {"Hair_No", "3", &Hair_No, 3},
        {"EyeBall_No", "4", &EyeBall_No, 4},
        {"EyeLash_No", "5", &EyeLash_No, 5},
        {"EyeShadow_No", "0", &EyeShadow_No, 0},
        {"EyeBrow_No", "6", &EyeBrow_No, 6},
        {"EyeLiner_No", "7", &EyeLiner_No, 7},
        {"Blush_No", "8", &Blush_No, 8},
        {"Lipstik_No", "9", &Lipstik_No, 9},
        {"Earing_No", "10", &Earing_No, 10},
        {"Necklase_No", "2", &Necklase_No, 2},
        {"Shose_No", "1", &Shose_No, 1},
        {"Prop_No", "4", &Prop_No, 4},
        {"Stocking_No", "5", &Stocking_No, 5},
        {"Dress_No", "6", &Dress_No, 6},
        {"Body_No", "8", &Body_No, 8},
        {"Current_level", "4", &Current_level, 4},
        {"currentScreen", "2", &currentScreen, 2},
        {"iphone5_Pos", "160", &iphone5_Pos, 160},
        {"temp", "-3", &temp, -3},
        {"c", "12", &c, 12},
    };
    for (const Case& k : ints) {
        // The globals belong to the whole process, so each is put back once its row is checked.
        int saved = *k.address;
        EXPECT_TRUE(makeover::setGlobal(k.name, k.value)) << k.name;
        EXPECT_EQ(*k.address, k.expected) << k.name;
        *k.address = saved;
    }
    struct Flag {
        const char* name;
        bool* address;
    };
    for (const Flag& f : {Flag{"isIphone5", &isIphone5}, Flag{"isSoundOnOff", &isSoundOnOff},
                          Flag{"isMusicOnOff", &isMusicOnOff}}) {
        bool saved = *f.address;
        EXPECT_TRUE(makeover::setGlobal(f.name, "true")) << f.name;
        EXPECT_TRUE(*f.address) << f.name;
        EXPECT_TRUE(makeover::setGlobal(f.name, "false")) << f.name;
        EXPECT_FALSE(*f.address) << f.name;
        *f.address = saved;
    }
    // 20 integers and 3 flags make 23. A global added to the registry without a row here fails
    // this line, which keeps the tables complete.
    EXPECT_EQ(makeover::globals().size(), std::size(ints) + 3);
}

TEST(Registry, SetGlobalRefusesUnknownNamesAndBadValues) {
    int saved = Body_No;
    // Parsing is strict: no empty text, no space in front, nothing after the digits, no number too
    // big for an int, no word of the wrong kind. Names are case-sensitive.
    const std::pair<const char*, const char*> bad[] = {
        {"Body_No", ""},     {"Body_No", "5x"},    {"Body_No", " 5"}, {"Body_No", "99999999999"},
        {"Body_No", "true"}, {"isIphone5", "yes"}, {"body_no", "5"},  {"", "1"},
        // Past the bound, so that no offset the scenes take of them overflows.
        {"iphone5_Pos", "-2147483648"}, {"iphone5_Pos", "2147483647"}, {"Body_No", "1000001"},
    };
    for (const auto& [name, value] : bad)
        EXPECT_FALSE(makeover::setGlobal(name, value)) << name << "=" << value;
    // A refused value leaves the global as it was; nothing is written before the check.
    EXPECT_EQ(Body_No, saved);
    EXPECT_EQ(makeover::setGlobal("iphone5_Pos", "2147483647").error(),
              "iphone5_Pos is an integer from -1000000 to 1000000");
    const int pos = iphone5_Pos;
    // The bound itself is allowed: -1000000 passes, while 1000001 is refused above.
    EXPECT_TRUE(makeover::setGlobal("iphone5_Pos", "-1000000"));
    iphone5_Pos = pos;
}

// What a new process holds, against resetGlobals after every global was changed.
TEST(Registry, ResetGlobalsPutsEveryGlobalBackAsANewProcessHasIt) {
    struct Value {
        // Points into the list that globals() returns, so that list has to stay in place until the
        // last loop has read through it.
        const makeover::GlobalVar* global;
        int value;
    };
    // Reads through the pointer type that matches the kind, since an int read from a bool's
    // address would run past it. Flags come back as 0 or 1, so one int field holds either kind.
    auto read = [](const makeover::GlobalVar& g) {
        return g.kind == makeover::GlobalVar::Kind::Int ? *static_cast<int*>(g.address)
                                                        : static_cast<int>(*static_cast<bool*>(g.address));
    };
    std::vector<Value> initial;
    for (const auto& g : makeover::globals()) initial.push_back({&g, read(g)});
    // Each test runs in a process of its own, so these are the values a new process starts with.
    EXPECT_EQ(Hair_No, No_Selection);
    EXPECT_EQ(Dress_No, 1);
    EXPECT_EQ(Current_level, 1);
    EXPECT_FALSE(isSoundOnOff);
    // An assertion, not an expectation: a global that refused its new value would make the check
    // after the reset meaningless.
    for (const auto& g : makeover::globals())
        ASSERT_TRUE(makeover::setGlobal(g.name, g.kind == makeover::GlobalVar::Kind::Int ? "7" : "true"))
            << g.name;
    makeover::resetGlobals();
    for (const Value& v : initial) EXPECT_EQ(read(*v.global), v.value) << v.global->name;
}

TEST(Registry, KnowsTheSevenSceneClasses) {
    // The order counts as well as the names, since whole vectors are compared.
    EXPECT_EQ(makeover::sceneClasses(),
              (std::vector<std::string>{"SplashScreen", "MainScreen", "Level_Screen", "Spa", "HairSalon",
                                        "Mackup", "Dressup"}));
    EXPECT_EQ(makeover::createSceneByClass("NoSuchScreen"), nullptr);
}

// A layer whose set-up fails gives no scene, and replacing with no scene keeps the running one.
class FailingLayer : public makeover::SceneLayer<FailingLayer> {
public:
    // Refusing here is all it takes for create() to return null, which the test below follows up
    // through the scene factory to the director.
    bool init() override { return false; }
};

TEST_F(HostBridge, AFailedLayerGivesNoSceneAndNothingIsReplaced) {
    EXPECT_EQ(FailingLayer::create(), nullptr);
    EXPECT_EQ(makeover::createSceneOf<FailingLayer>("FailingLayer"), nullptr);
    // The test starts no scene of its own; it only compares the director's scene before and after,
    // whatever that is.
    engine::Scene* running = engine::Director::instance().runningScene();
    makeover::replaceWith(nullptr);
    EXPECT_EQ(engine::Director::instance().runningScene(), running);
    // The three calls above leave two log lines between them, so a failure is reported but not
    // once per call.
    EXPECT_EQ(logged().size(), 2u);
}

}  // namespace

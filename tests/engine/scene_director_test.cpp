// The director: view and design size, the frame's order, scene replacement,
// the stopped loop, the application's start-up and the autorelease drain.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/input/Dispatcher.h"
#include "engine/input/Listeners.h"
#include "engine/platform/Application.h"
#include "engine/scene/Node.h"
#include "scene_fixture.h"

using engine::Director;
using engine::Layer;
using engine::Scene;
using engine::Size;
using engine::Vec2;

namespace scenetest {
namespace {

using SceneDirector = DirectorFixture;

TEST_F(SceneDirector, WindowIsTheFrameUntilADesignSizeIsSetThenExactFit) {
    struct Case {
        Size frame, design;
        float sx, sy;
    };
    // The scale is frame over design on each axis separately: 720 / 768 = 0.9375 and 1280 / 1024 =
    // 1.25.
    const Case cases[] = {
        {{768, 1024}, {768, 1024}, 1, 1},
        {{1536, 2048}, {768, 1024}, 2, 2},
        {{720, 1280}, {768, 1024}, 0.9375f, 1.25f},  // a tall phone: stretched, no borders
        {{2048, 1536}, {1024, 768}, 2, 2},
    };
    for (const auto& c : cases) {
        engine::View* view = engine::View::create("v", c.frame);
        Director::instance().setView(view);
        // Each round sets a fresh view with no design size yet, so the window falls back to the
        // frame whatever the round before had set.
        EXPECT_EQ(Director::instance().windowSize(), c.frame);
        view->setDesignResolution(c.design, engine::ResolutionPolicy::ExactFit);
        EXPECT_EQ(Director::instance().windowSize(), c.design);
        EXPECT_FLOAT_EQ(view->scaleX(), c.sx);
        EXPECT_FLOAT_EQ(view->scaleY(), c.sy);
        // The middle of the bottom edge in pixels, where y runs downwards. toGL() turns y upwards,
        // so the bottom comes out as 0.
        const Vec2 v = view->pixelToView({c.frame.width / 2, c.frame.height});
        EXPECT_FLOAT_EQ(v.x, c.design.width / 2);
        EXPECT_FLOAT_EQ(v.y, c.design.height);
        EXPECT_EQ(Director::instance().toGL(v), Vec2(c.design.width / 2, 0));
        const Vec2 back = view->viewToPixel(v);
        EXPECT_FLOAT_EQ(back.x, c.frame.width / 2);
    }
    // A nonsense design size is refused and the window stays.
    engine::View* view = Director::instance().view();
    // A zero width could not be scaled to. The size checked next, 1024 x 768, is the design of the
    // table's last row.
    view->setDesignResolution({0, 100}, engine::ResolutionPolicy::ExactFit);
    EXPECT_EQ(Director::instance().windowSize(), Size(1024, 768));
    EXPECT_TRUE(logged("setDesignResolution"));
}

// A scene with one layer; the layer schedules a step during its set-up.
struct Staged {
    Scene* scene;
    Layer* layer;
};
// Nothing is scheduled here; the tests do that themselves. The caller gets plain pointers and has
// to run or hold the scene before a frame ends and drains the pool.
Staged stage() {
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer, 0);
    return {scene, layer};
}

TEST_F(SceneDirector, AReplacementHappensAtTheEndOfTheFrame) {
    Staged first = stage();
    Director::instance().runWithScene(first.scene);
    EXPECT_EQ(Director::instance().runningScene(), first.scene);
    EXPECT_TRUE(first.layer->running());

    std::vector<std::string> order;
    // Set after the first scene is already running, so the list records only the swap.
    Director::instance().setSceneObserver(
        [&](Scene* s) { order.push_back(s == first.scene ? "first" : "second"); });
    Staged second = stage();
    first.layer->scheduleOnce(
        "due", [&] { order.push_back("old timer"); }, 0.01f);
    // The event runs inside the frame, ahead of the timers. Asking for a replacement only notes
    // it, which is why the first scene is still the running one here.
    Director::instance().queueHostEvent([&] {
        Director::instance().replaceScene(second.scene);
        order.push_back("replace asked");
        EXPECT_EQ(Director::instance().runningScene(), first.scene);
    });
    frames(1);
    // The old scene's timer due this frame still ran, before the swap.
    EXPECT_EQ(order, (std::vector<std::string>{"replace asked", "old timer", "second"}));
    EXPECT_EQ(Director::instance().runningScene(), second.scene);
    EXPECT_TRUE(second.layer->running());
}

TEST_F(SceneDirector, AReplacedScenesStepsNeverFireAndTheNewOnesCountFromEntry) {
    Staged first = stage();
    Director::instance().runWithScene(first.scene);
    int oldFired = 0, newFired = 0;
    first.layer->scheduleOnce(
        "later", [&] { ++oldFired; }, 2.0f);
    first.layer->schedule(
        "every", [&] { ++oldFired; }, 0.1f);
    // Six frames of 16667 us are 100002 us, just past the interval.
    frames(6);  // 0.1 s: the repeating one fired once
    EXPECT_EQ(oldFired, 1);
    oldFired = 0;

    Staged second = stage();
    // Without this reference the scene would go when the pool is drained in the frames before it
    // is shown.
    engine::RefPtr<Scene> held(second.scene);  // made long before it is shown
    second.layer->scheduleOnce(
        "setTouchOn", [&] { ++newFired; }, 0.2f);  // set-up, before entry
    // Half a second, well over the step's 0.2 s: if time counted from scheduling, the step would
    // fire here.
    frames(30);                                    // the new scene is not running yet: its step waits
    EXPECT_EQ(newFired, 0);
    Director::instance().replaceScene(second.scene);
    frames(1);  // swapped at the end of this frame
    // The old scene's repeating step could still fire up to the swap. Clearing the count leaves
    // only what happens after it.
    oldFired = 0;
    // 11 frames are 183337 us, still short of the 0.2 s.
    frames(11);
    EXPECT_EQ(newFired, 0);
    frames(1);  // 12 frames after entry = 0.200004 s
    EXPECT_EQ(newFired, 1);
    // By the end, 199 frames have passed since the old steps were scheduled, about 3.3 s, so both
    // would have been due.
    frames(150);  // past the old scene's 2 s step
    EXPECT_EQ(oldFired, 0);
}

TEST_F(SceneDirector, ReplacingWithNothingIsLoggedAndKeepsTheScene) {
    Staged first = stage();
    Director::instance().runWithScene(first.scene);
    Director::instance().replaceScene(nullptr);
    // Replacements take effect at the end of a frame, so one must run before the scene is known to
    // have stayed.
    frames(1);
    EXPECT_EQ(Director::instance().runningScene(), first.scene);
    EXPECT_TRUE(logged("replaceScene"));
}

TEST_F(SceneDirector, TwoRequestsInOneFrameTheLaterWins) {
    Director::instance().runWithScene(stage().scene);
    Staged a = stage(), b = stage();
    int aFired = 0;
    a.layer->scheduleOnce(
        "x", [&] { ++aFired; }, 0.01f);
    // This scene is asked for but never entered, so its step must not fire, though five frames are
    // far longer than 0.01 s.
    Director::instance().replaceScene(a.scene);
    Director::instance().replaceScene(b.scene);
    frames(5);
    EXPECT_EQ(Director::instance().runningScene(), b.scene);
    EXPECT_EQ(aFired, 0);
}

TEST_F(SceneDirector, AStoppedLoopHandlesInputButCreditsNoTime) {
    Layer* layer = runScene();
    int fired = 0, keys = 0;
    layer->scheduleOnce(
        "step", [&] { ++fired; }, 0.05f);
    auto* k = engine::KeyListener::create();
    k->onReleased = [&](int) { ++keys; };
    Director::instance().dispatcher().addKeyListener(k, layer);

    Director::instance().stopLoop();
    const engine::Micros before = Director::instance().now();
    const auto framesBefore = Director::instance().frameCount();
    Director::instance().queueKeyRelease(engine::kKeyBack);
    // At full speed these would be 1.67 s, many times the step's 0.05 s; the key is still
    // delivered.
    frames(100);
    EXPECT_EQ(keys, 1);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(Director::instance().now(), before);
    EXPECT_EQ(Director::instance().frameCount(), framesBefore);

    Director::instance().startLoop();
    frames(2);
    // The clock goes on from where it stopped, without making up the missed frames. Two frames are
    // 33334 us, so the step is not due yet.
    EXPECT_EQ(Director::instance().now(), before + 2 * engine::kFrameMicros);
    EXPECT_EQ(fired, 0);
    frames(1);  // 3 frames = 50001 us
    EXPECT_EQ(fired, 1);
}

// A node that tells when it is destroyed. The destructor writes through the pointer without
// checking it, so create() must be given a flag that outlives the node.
struct Probe : engine::Node {
    static Probe* create(bool* gone) {
        auto* p = new Probe();
        p->gone_ = gone;
        p->autorelease();
        return p;
    }
    ~Probe() override { *gone_ = true; }
    bool* gone_ = nullptr;
};

TEST_F(SceneDirector, TheFrameEndsByDrainingThePoolAlsoWhenStopped) {
    Layer* layer = runScene();
    // Static: the held probe goes when the fixture resets, after this body.
    static bool loose, held, stoppedLoose;
    // Cleared by hand, since static variables keep their values if the test is repeated in the
    // same process.
    loose = held = stoppedLoose = false;
    Probe::create(&loose);
    // The layer holds its own reference to this probe, so the drain leaves it alive; the loose one
    // had only the pool's.
    layer->addChild(Probe::create(&held));
    frames(1);
    EXPECT_TRUE(loose);
    EXPECT_FALSE(held);
    Director::instance().stopLoop();
    Probe::create(&stoppedLoose);
    frames(1);
    EXPECT_TRUE(stoppedLoose);
}

// Records the calls it receives, in order, and stops and restarts the loop itself when sent to the
// background and back.
class TestApp : public engine::Application {
public:
    void initContextAttributes() override {
        // The entry shows whether a view already existed; the attributes are of use only if they
        // are set before one is created.
        calls.push_back(Director::instance().view() ? "attributes with view" : "attributes");
        engine::View::setContextAttributes({8, 8, 8, 8, 24, 8});
    }
    bool launched() override {
        calls.push_back("launched " + Director::instance().view()->name());
        return true;
    }
    void enteredBackground() override {
        calls.push_back("background");
        Director::instance().stopLoop();
    }
    void enteredForeground() override {
        calls.push_back("foreground");
        Director::instance().startLoop();
    }
    std::vector<std::string> calls;
};

TEST_F(SceneDirector, StartUpHandsOverAttributesFirstThenLaunchesWithAView) {
    // Drops the view the fixture had set up, so that start-up begins without one; otherwise the
    // first entry would read "attributes with view".
    Director::instance().reset();
    TestApp app;
    EXPECT_EQ(engine::Application::current(), &app);
    EXPECT_TRUE(engine::startApplication(app, {720, 1280}));
    EXPECT_EQ(app.calls, (std::vector<std::string>{"attributes", "launched makeover"}));
    EXPECT_EQ(Director::instance().view()->frameSize(), Size(720, 1280));
    // The fifth of the six values handed over in initContextAttributes().
    EXPECT_EQ(engine::View::contextAttributes().depth, 24);

    runScene();
    Director::instance().queueBackground();
    // The loop stops while the background event is handled, so the remaining frames add no time,
    // and the clock is read only afterwards.
    frames(10);
    EXPECT_FALSE(Director::instance().looping());
    const engine::Micros stopped = Director::instance().now();
    Director::instance().queueForeground();
    frames(1);
    // The foreground event is handled before time is credited, so the frame that brings it already
    // counts in full.
    EXPECT_EQ(Director::instance().now(), stopped + engine::kFrameMicros);
    EXPECT_EQ(app.calls.back(), "foreground");
}

TEST_F(SceneDirector, ResetDropsScenesTimersAndQueuedInput) {
    Layer* layer = runScene();
    int fired = 0;
    layer->scheduleOnce(
        "x", [&] { ++fired; }, 0.01f);
    Director::instance().queueHostEvent([&] { ++fired; });
    // The event is still waiting and the step is not yet due. The layer pointer must not be used
    // after this, as its scene has been dropped.
    Director::instance().reset();
    EXPECT_EQ(Director::instance().runningScene(), nullptr);
    EXPECT_EQ(Director::instance().view(), nullptr);
    useView({768, 1024}, Size(768, 1024));
    runScene();
    frames(10);
    EXPECT_EQ(fired, 0);
    // Exactly ten, so the reset also put the frame count back to zero.
    EXPECT_EQ(Director::instance().frameCount(), 10u);
}

TEST_F(SceneDirector, HostEventsFromOtherThreadsEachRunOnceInAFrame) {
    runScene();
    constexpr int kThreads = 4, kEvents = 500;
    int ran = 0;  // touched only by the frame, on this thread
    std::atomic<int> queued{0};
    std::vector<std::thread> hosts;
    for (int t = 0; t < kThreads; ++t)
        hosts.emplace_back([&] {
            for (int i = 0; i < kEvents; ++i) {
                // The event refers to a local variable, so every event must have run before the
                // test returns; the last frame below sees to that.
                Director::instance().queueHostEvent([&ran] { ++ran; });
                // Counted only after the event is in the queue, so once the total is reached, none
                // is still on its way.
                ++queued;
            }
        });
    while (queued < kThreads * kEvents) frames(1);
    for (auto& h : hosts) h.join();
    // Picks up events queued after the loop's last frame had taken its share.
    frames(1);
    // An exact count catches both a lost event and one that ran twice.
    EXPECT_EQ(ran, kThreads * kEvents);
}

}  // namespace
}  // namespace scenetest

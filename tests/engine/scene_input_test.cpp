// Touch and key dispatch: scene-graph priority, claims, swallowing, the
// enabled flag, one touch at a time, and listeners changing mid-dispatch.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>

#include "engine/input/Dispatcher.h"
#include "engine/input/Listeners.h"
#include "engine/input/Touch.h"
#include "engine/scene/Node.h"
#include "scene_fixture.h"

using engine::Node;
using engine::TouchListener;
using engine::TouchPhase;
using engine::Vec2;

namespace scenetest {
namespace {

// Drives the dispatcher with made-up touches and key releases and compares the exact sequence of
// handler calls. listen() hangs a recording listener on a node, touch() and tap() send phases, and
// the handlers append to calls, which a test then compares as a whole, so a missing, extra or
// misplaced call fails. A node must be in the running scene to be heard, so a test builds its tree
// on the layer from runScene() before touching. The records last for the whole test: one that
// checks calls in stages clears it in between.
class SceneInput : public DirectorFixture {
protected:
    engine::Dispatcher& dispatcher() { return engine::Director::instance().dispatcher(); }

    // A listener on `node` that records its calls as "name:phase" and claims when `claims` says so.
    TouchListener* listen(Node* node, const std::string& name, bool claims = true, bool swallow = true) {
        TouchListener* l = TouchListener::create();
        l->setSwallow(swallow);
        // The handlers capture name and claims by value because they run long after listen() has
        // returned.
        l->onBegan = [this, name, claims](engine::Touch* t) {
            calls.push_back(name + ":began");
            points[name] = t->location();
            return claims;
        };
        l->onMoved = [this, name](engine::Touch* t) {
            calls.push_back(name + ":moved");
            previous[name] = t->previousLocation();
        };
        l->onEnded = [this, name](engine::Touch*) { calls.push_back(name + ":ended"); };
        l->onCancelled = [this, name](engine::Touch*) { calls.push_back(name + ":cancelled"); };
        // onBegan has to be set before this call, since the dispatcher refuses a listener that
        // lacks it.
        EXPECT_TRUE(dispatcher().addTouchListener(l, node));
        return l;
    }

    // Goes straight to the dispatcher, so handlers have run by the time it returns and p is
    // already in view units. Only the director's queueTouch() converts pixels and waits for a
    // frame.
    void touch(TouchPhase phase, Vec2 p = {10, 10}, int id = 0) { dispatcher().dispatchTouch(phase, id, p); }
    void tap(Vec2 p = {10, 10}, int id = 0) {
        touch(TouchPhase::Began, p, id);
        touch(TouchPhase::Ended, p, id);
    }

    std::vector<std::string> calls;
    // Keyed by listener name and overwritten: points keeps the latest began, previous the latest
    // move's prior location.
    std::map<std::string, Vec2> points, previous;
};

using Calls = std::vector<std::string>;

TEST_F(SceneInput, TopmostInDrawOrderIsAskedFirstAndANodeRanksWhereItDraws) {
    engine::Layer* layer = runScene();
    Node* below = Node::create();  // z -1: drawn before the layer itself
    Node* above = Node::create();  // z 5
    Node* aboveChild = Node::create();
    Node* top = Node::create();  // z 10, added before `above` would not matter
    layer->addChild(below, -1);
    layer->addChild(top, 10);
    layer->addChild(above, 5);
    // A negative z draws a child before its parent, so aboveChild ranks just under above. The draw
    // order is below, layer, aboveChild, above, top, and touches ask in reverse.
    above->addChild(aboveChild, -2);
    for (auto [node, name] : {std::pair{below, "below"},
                              {above, "above"},
                              {aboveChild, "aboveChild"},
                              {top, "top"},
                              {static_cast<Node*>(layer), "layer"}})
        listen(node, name, false);
    tap();
    EXPECT_EQ(calls, (Calls{"top:began", "above:began", "aboveChild:began", "layer:began", "below:began"}));
}

TEST_F(SceneInput, TheFirstClaimGetsTheRestAndASwallowStopsTheSearch) {
    struct Case {
        bool upperClaims, upperSwallows;
        Calls expected;
    };
    // Lower always claims when asked. In the second case both claim, yet only upper, the first to
    // do so, gets the move and the end. In the third the swallow flag has no effect because upper
    // did not claim.
    const Case cases[] = {
        {true, true, {"upper:began", "upper:moved", "upper:ended"}},
        {true, false, {"upper:began", "lower:began", "upper:moved", "upper:ended"}},
        {false, true, {"upper:began", "lower:began", "lower:moved", "lower:ended"}},
    };
    for (const auto& c : cases) {
        // Repeats what SetUp does, so each case starts with a fresh scene and only its own two
        // listeners on stage.
        engine::Director::instance().reset();
        useView({768, 1024}, engine::Size(768, 1024));
        calls.clear();
        engine::Layer* layer = runScene();
        Node* upper = Node::create();
        layer->addChild(upper, 1);
        // Registered before upper but asked after it: the node's place in the drawing decides, not
        // the order of registration.
        listen(layer, "lower", true);
        listen(upper, "upper", c.upperClaims, c.upperSwallows);
        touch(TouchPhase::Began);
        touch(TouchPhase::Moved, {20, 20});
        touch(TouchPhase::Ended, {20, 20});
        EXPECT_EQ(calls, c.expected) << c.upperClaims << c.upperSwallows;
    }
}

TEST_F(SceneInput, ADisabledListenerReceivesNothingOfAnyTouch) {
    engine::Layer* layer = runScene();
    TouchListener* l = listen(layer, "layer");

    // Claimed, then disabled: the moves and the end are not delivered while it is off.
    touch(TouchPhase::Began);
    l->setEnabled(false);
    touch(TouchPhase::Moved, {11, 11});
    l->setEnabled(true);
    // Switching the listener off did not give up its claim, so this move arrives. It is the single
    // "layer:moved" expected below.
    touch(TouchPhase::Moved, {12, 12});
    l->setEnabled(false);
    touch(TouchPhase::Ended, {12, 12});
    EXPECT_EQ(calls, (Calls{"layer:began", "layer:moved"}));

    // Began while disabled: never delivered, even when enabled before the end.
    calls.clear();
    // The listener is still off from the previous step, so this touch finds nobody to claim it.
    touch(TouchPhase::Began);
    l->setEnabled(true);
    touch(TouchPhase::Moved, {11, 11});
    touch(TouchPhase::Ended, {11, 11});
    EXPECT_TRUE(calls.empty());

    // Disabled inside its own began (level select's Home): the touch is claimed but its end is not heard.
    l->onBegan = [&](engine::Touch*) {
        calls.push_back("layer:began");
        l->setEnabled(false);
        return true;
    };
    // The listener is on again here, so began is heard. It then switches itself off, and the end
    // of the same tap is dropped.
    tap();
    EXPECT_EQ(calls, (Calls{"layer:began"}));
}

TEST_F(SceneInput, WhileAClaimedTouchIsDownOtherFingersReachNoOne) {
    engine::Layer* layer = runScene();
    listen(layer, "layer");
    touch(TouchPhase::Began, {1, 1}, 0);
    // Finger 1 is shut out for its whole life, not just at its start: its move and end are dropped
    // too, while finger 0 carries on.
    touch(TouchPhase::Began, {2, 2}, 1);
    touch(TouchPhase::Moved, {3, 3}, 1);
    touch(TouchPhase::Ended, {3, 3}, 1);
    touch(TouchPhase::Moved, {4, 4}, 0);
    touch(TouchPhase::Ended, {4, 4}, 0);
    tap({5, 5}, 1);  // once the first is up, another finger is heard
    EXPECT_EQ(calls, (Calls{"layer:began", "layer:moved", "layer:ended", "layer:began", "layer:ended"}));
    EXPECT_EQ(points["layer"], Vec2(5, 5));
}

TEST_F(SceneInput, AnUnclaimedTouchBlocksNothing) {
    engine::Layer* layer = runScene();
    bool claim = false;
    TouchListener* l = listen(layer, "layer");
    l->onBegan = [&](engine::Touch*) {
        calls.push_back("layer:began");
        return claim;
    };
    touch(TouchPhase::Began, {1, 1}, 0);
    // The handler captures claim by reference, so finger 1 is claimed although finger 0, which was
    // turned down, is still pressed. The last end belongs to finger 0 and reaches nobody.
    claim = true;
    touch(TouchPhase::Began, {2, 2}, 1);
    touch(TouchPhase::Ended, {2, 2}, 1);
    touch(TouchPhase::Ended, {1, 1}, 0);
    EXPECT_EQ(calls, (Calls{"layer:began", "layer:began", "layer:ended"}));
}

TEST_F(SceneInput, TheFirstMoveRemembersWhereTheTouchBegan) {
    engine::Layer* layer = runScene();
    listen(layer, "layer");
    touch(TouchPhase::Began, {100, 200});
    touch(TouchPhase::Moved, {110, 210});
    // With no earlier move to look back on, the previous location is the began point, so a drag
    // handler gets a true first step of (10, 10).
    EXPECT_EQ(previous["layer"], Vec2(100, 200));
    touch(TouchPhase::Moved, {120, 220});
    EXPECT_EQ(previous["layer"], Vec2(110, 210));
    touch(TouchPhase::Ended, {120, 220});
}

TEST_F(SceneInput, AListenerWithoutBeganIsRefusedAndLogged) {
    engine::Layer* layer = runScene();
    // Built by hand because listen() sets onBegan and expects the registration to succeed.
    TouchListener* l = TouchListener::create();
    l->onEnded = [](engine::Touch*) {};
    EXPECT_FALSE(dispatcher().addTouchListener(l, layer));
    EXPECT_FALSE(dispatcher().registered(l));
    // Exactly one line also means that setting up the view and the scene logged nothing.
    EXPECT_EQ(logs.size(), 1u);
    tap();  // nothing to deliver to, nothing breaks
}

TEST_F(SceneInput, ListenersChangingDuringADispatchAreSafe) {
    engine::Layer* layer = runScene();
    Node* upper = Node::create();
    Node* doomed = Node::create();
    layer->addChild(doomed, 1);
    layer->addChild(upper, 2);
    listen(doomed, "doomed", false);
    TouchListener* l = listen(upper, "upper", false);
    Node* late = Node::create();
    bool first = true;
    l->onBegan = [&](engine::Touch*) {
        calls.push_back("upper:began");
        // Only the first call changes the tree. Without this guard the second tap would try to add
        // late again and register another listener on it.
        if (!std::exchange(first, false)) return false;
        // A new, topmost listener does not see the touch in flight...
        layer->addChild(late, 3);
        listen(late, "late", false);
        // ...and one removed (with its node) before its turn is not asked.
        doomed->removeFromParent();
        return false;
    };
    listen(layer, "layer", false);
    tap();
    // Doomed at z 1 would have been asked between these two, and late at z 3 ahead of both.
    EXPECT_EQ(calls, (Calls{"upper:began", "layer:began"}));
    calls.clear();
    tap();
    // By the second tap late is an ordinary listener and, at z 3, comes first.
    EXPECT_EQ(calls, (Calls{"late:began", "upper:began", "layer:began"}));
}

TEST_F(SceneInput, OnlyRunningNodesOfTheRunningSceneHearTouches) {
    engine::Layer* layer = runScene();
    Node* offstage = Node::create();  // never added
    // No parent holds this node, so the reference keeps it alive for the test. The same goes for
    // the removed one below.
    engine::RefPtr<Node> keep(offstage);
    listen(offstage, "offstage");
    Node* removed = Node::create();
    engine::RefPtr<Node> keepRemoved(removed);
    layer->addChild(removed, 1);
    listen(removed, "removed");
    removed->removeFromParent(false);  // kept, paused, listener still registered
    // The other two claim and swallow by default, so if either were asked ahead of the layer, the
    // layer's call would be missing.
    listen(layer, "layer", false);
    tap();
    EXPECT_EQ(calls, (Calls{"layer:began"}));
}

TEST_F(SceneInput, EveryKeyListenerOfTheRunningSceneHearsEveryRelease) {
    engine::Layer* layer = runScene();
    Node* panel = Node::create();
    layer->addChild(panel, 100);
    std::vector<std::string> heard;
    for (auto [node, name] : {std::pair{static_cast<Node*>(layer), "layer"}, {panel, "panel"}}) {
        engine::KeyListener* k = engine::KeyListener::create();
        // Copied into a std::string so that the + below joins text; two plain character pointers
        // cannot be added.
        k->onReleased = [&heard, name = std::string(name)](int code) {
            heard.push_back(name + ":" + std::to_string(code));
        };
        dispatcher().addKeyListener(k, node);
    }
    Node* offstage = Node::create();
    engine::KeyListener* lost = engine::KeyListener::create();
    lost->onReleased = [&heard](int) { heard.push_back("offstage"); };
    dispatcher().addKeyListener(lost, offstage);

    dispatcher().dispatchKeyRelease(engine::kKeyBack);
    // Releases have no claim or swallowing: both hear the key, the panel at z 100 first although
    // it registered second. The offstage listener stays silent.
    EXPECT_EQ(heard, (std::vector<std::string>{"panel:6", "layer:6"}));
}

TEST_F(SceneInput, TheDirectorTurnsPixelsIntoViewUnitsAndDropsNonFinitePoints) {
    // The frame is twice the design size in each direction, so pixel (200, 100) becomes (100, 50)
    // in view units. toGL() then flips y from the top to the bottom: 1024 - 50 = 974.
    useView({1536, 2048}, engine::Size(768, 1024));
    engine::Layer* layer = runScene();
    listen(layer, "layer");
    auto& director = engine::Director::instance();
    director.queueTouch(TouchPhase::Began, 0, {200, 100});
    // Queued touches are delivered by the director's tick, so nothing is recorded until a frame
    // runs.
    frames(1);
    EXPECT_EQ(points["layer"], Vec2(100, 50));
    EXPECT_EQ(director.toGL(points["layer"]), Vec2(100, 974));
    // Queued ahead of the bad points so that the claim is over when they come up. A began that got
    // through would then be heard and show in calls, rather than being blocked by the finger still
    // down.
    director.queueTouch(TouchPhase::Ended, 0, {200, 100});
    calls.clear();
    director.queueTouch(TouchPhase::Began, 0, {std::nanf(""), 1});
    director.queueTouch(TouchPhase::Began, 0, {1, INFINITY});
    frames(1);
    EXPECT_EQ(calls, (Calls{"layer:ended"}));
}

TEST_F(SceneInput, EnablingReportsChangesToTheObserver) {
    std::vector<bool> seen;
    // The observer is shared by the whole class, not set per listener, and it captures the local
    // seen by reference. It must be cleared before the test ends, or a later change would write to
    // a dead vector.
    TouchListener::setEnabledObserver([&](TouchListener*, bool on) { seen.push_back(on); });
    TouchListener* l = TouchListener::create();
    l->setEnabled(false);
    // Repeating the current value is no change and is not reported. The first call is, because a
    // new listener starts enabled.
    l->setEnabled(false);
    l->setEnabled(true);
    TouchListener::setEnabledObserver({});
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace scenetest

// Sequences, spawns and repeats; running-action counts; the order of steps
// on a node; actions added, stopped or removed while the manager steps.
#include <functional>
#include <string>
#include <vector>

#include "actions_fixture.h"
#include "engine/actions/Ease.h"
#include "engine/actions/Instant.h"
#include "engine/actions/Interval.h"

using namespace engine;

namespace {

class ActionComposition : public actions_test::RunningScene {};

constexpr double kFrame = static_cast<double>(kFrameMicros);

// A delay then a 1 s scale: no frame time is lost between them. The delay
// ends 6.7 ms into its last frame; that time already counts for the scale.
TEST_F(ActionComposition, ASequenceCarriesLeftoverTimeIntoItsNextChild) {
    Node* node = addNode();
    node->runAction(Sequence::create({DelayTime::create(0.21f), ScaleTo::create(1.0f, 2.0f)}));
    for (int frame = 1; frame <= 72; ++frame) {
        frames(1);
        const double t = frame * kFrame;
        const double expected = t <= 210000 ? 1.0 : 1.0 + (t - 210000) / 1e6;
        ASSERT_NEAR(node->scaleX(), expected, 1e-5) << "frame " << frame;
    }
    EXPECT_EQ(node->runningActionCount(), 1);
    frames(1);  // 73 frames are the first to reach 1.21 s
    EXPECT_EQ(node->scaleX(), 2.0f);
    EXPECT_EQ(node->runningActionCount(), 0);
}

TEST_F(ActionComposition, InstantChildrenRunWhenTheyAreReached) {
    Node* node = addNode();
    int calls = 0;
    node->runAction(Sequence::create(
        {Hide::create(), DelayTime::create(0.1f), Show::create(), CallFunc::create([&] { ++calls; })}));
    frames(1);
    EXPECT_FALSE(node->visible());
    frames(4);  // 83335 us: the delay is not over
    EXPECT_FALSE(node->visible());
    EXPECT_EQ(calls, 0);
    frames(1);  // 100002 us: the delay ends and both instants run in this frame
    EXPECT_TRUE(node->visible());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->runningActionCount(), 0);
    frames(3);
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionComposition, TheSameChildTwiceInASequenceRunsTwice) {
    Node* node = addNode();
    FiniteAction* step = MoveBy::create(0.1f, Vec2(10, 0));
    node->runAction(Sequence::create({step, step}));
    stepActions(100000);
    EXPECT_EQ(node->position(), Vec2(10, 0));
    stepActions(100000);
    EXPECT_EQ(node->position(), Vec2(20, 0));
    EXPECT_EQ(node->runningActionCount(), 0);
}

TEST_F(ActionComposition, ASpawnRunsItsChildrenTogetherForTheLongestOfThem) {
    Node* node = addNode();
    node->runAction(
        Spawn::create({MoveTo::create(0.2f, Vec2(20, 0)), Hide::create(), FadeTo::create(0.4f, 0)}));
    stepActions(200000);
    EXPECT_FALSE(node->visible());
    EXPECT_EQ(node->position(), Vec2(20, 0));
    EXPECT_EQ(node->opacity(), 128);
    EXPECT_EQ(node->runningActionCount(), 1);
    stepActions(200000);
    EXPECT_EQ(node->opacity(), 0);
    EXPECT_EQ(node->runningActionCount(), 0);
}

TEST_F(ActionComposition, RepeatRunsNCyclesAndEachCycleEndsExactlyOnItsPeriod) {
    Node* node = addNode();
    node->runAction(Repeat::create(MoveBy::create(0.25f, Vec2(8, 0)), 4));
    // 0.1 s steps straddle the cycle ends; the leftover starts the next cycle.
    const std::vector<float> expected = {3.2f, 6.4f, 9.6f, 12.8f, 16, 19.2f, 22.4f, 25.6f, 28.8f, 32};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        stepActions(100000);
        EXPECT_NEAR(node->position().x, expected[i], 1e-4) << "step " << i + 1;
    }
    EXPECT_EQ(node->position().x, 32.0f);
    EXPECT_EQ(node->runningActionCount(), 0);
}

TEST_F(ActionComposition, RepeatForeverDoesNotDrift) {
    Node* node = addNode();
    node->runAction(RepeatForever::create(MoveBy::create(0.5f, Vec2(10, 0))));
    frames(300);  // 5.0001 s: ten periods and 100 us
    EXPECT_NEAR(node->position().x, 10 * 300 * kFrame / 500000, 1e-3);
    EXPECT_EQ(node->runningActionCount(), 1);
    node->stopAllActions();
    EXPECT_EQ(node->runningActionCount(), 0);
}

// The blink: show, 0.2 s, hide, 2 s, forever; instants at a cycle's start too.
TEST_F(ActionComposition, RepeatForeverRestartsASequenceWithInstantChildren) {
    Node* node = addNode();
    node->setVisible(false);
    node->runAction(RepeatForever::create(Sequence::create(
        {Show::create(), DelayTime::create(0.2f), Hide::create(), DelayTime::create(2.0f)})));
    const std::vector<std::pair<int, bool>> visibleAt = {{1, true},   {11, true},  {12, false}, {131, false},
                                                         {132, true}, {143, true}, {144, false}};
    int frame = 0;
    for (const auto& [at, visible] : visibleAt) {
        frames(at - frame);
        frame = at;
        EXPECT_EQ(node->visible(), visible) << "frame " << at;
    }
}

// An instant cycle leaves the whole frame's time over: repeated forever it
// runs once a frame, not for ever within one.
TEST_F(ActionComposition, RepeatForeverOfAnInstantActionRunsOnceAFrame) {
    Node* node = addNode();
    int calls = 0;
    node->runAction(RepeatForever::create(CallFunc::create([&] { ++calls; })));
    node->runAction(RepeatForever::create(Sequence::create({Show::create(), Hide::create()})));
    node->runAction(RepeatForever::create(DelayTime::create(0)));
    frames(3);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(node->visible());
    EXPECT_EQ(node->runningActionCount(), 3);
}

// The settings fan: two jumps out, two jumps back by the same distance.
TEST_F(ActionComposition, JumpsThereAndBackReturnExactly) {
    Node* node = addNode();
    node->setPosition(384.5f, 977.25f);
    node->runAction(Sequence::create({Repeat::create(JumpBy::create(0.2f, Vec2(-96, 0), 25, 1), 2),
                                      Repeat::create(JumpBy::create(0.2f, Vec2(96, 0), -25, 1), 2)}));
    frames(6);
    EXPECT_GT(node->position().y, 977.25f);
    frames(18);  // 0.4 s: the turn
    EXPECT_NEAR(node->position().x, 384.5f - 192, 0.01);
    frames(23);
    EXPECT_EQ(node->runningActionCount(), 1);
    frames(1);
    EXPECT_EQ(node->runningActionCount(), 0);
    EXPECT_EQ(node->position(), Vec2(384.5f, 977.25f));
}

TEST_F(ActionComposition, CountsFollowEachRunUntilTheStepThatFinishesIt) {
    Node* node = addNode();
    node->runAction(Sequence::create({DelayTime::create(0.1f), ScaleTo::create(0.1f, 2)}));
    node->runAction(MoveTo::create(0.05f, Vec2(1, 1)));
    node->runAction(RepeatForever::create(RotateBy::create(1, 90)));
    EXPECT_EQ(node->runningActionCount(), 3);
    const std::vector<std::pair<int, int>> countAfter = {{2, 3}, {3, 2}, {11, 2}, {12, 1}, {600, 1}};
    int frame = 0;
    for (const auto& [at, count] : countAfter) {
        frames(at - frame);
        frame = at;
        EXPECT_EQ(node->runningActionCount(), count) << "after frame " << at;
    }
    node->stopAllActions();
    EXPECT_EQ(node->runningActionCount(), 0);
}

// Concurrent position actions: each writes its own absolute value and the one
// started later writes last, so it wins while both run.
TEST_F(ActionComposition, TheLaterStartedPositionActionWins) {
    Node* node = addNode();
    node->runAction(MoveTo::create(1.0f, Vec2(1000, 0)));
    stepActions(100000);
    EXPECT_NEAR(node->position().x, 100, 1e-3);
    node->runAction(MoveTo::create(0.2f, Vec2(100, 300)));  // starts at (100, 0)
    stepActions(100000);
    EXPECT_NEAR(node->position().x, 100, 1e-3);
    EXPECT_NEAR(node->position().y, 150, 1e-3);
    stepActions(100000);
    EXPECT_EQ(node->position(), Vec2(100, 300));
    stepActions(100000);  // only the first is left: it writes its own path again
    EXPECT_NEAR(node->position().x, 400, 1e-3);
    EXPECT_NEAR(node->position().y, 0, 1e-3);
}

// The page step: a 0.3 s slide and, in the frame it ends, a back-eased
// zero-duration move started after it: the node ends where the later move puts it.
TEST_F(ActionComposition, AZeroMoveStartedInTheSlidesLastFrameLandsLast) {
    Node* node = addNode();
    node->runAction(MoveTo::create(0.3f, Vec2(968, 0)));
    frames(17);
    node->runAction(EaseBackOut::create(MoveTo::create(0, Vec2(0, 0))));
    frames(1);
    EXPECT_EQ(node->position(), Vec2(0, 0));
    EXPECT_EQ(node->runningActionCount(), 0);
}

TEST_F(ActionComposition, AnActionStartedDuringThePassStepsFirstInTheNextFrame) {
    Node* a = addNode();
    Node* b = addNode();
    a->runAction(Sequence::create({DelayTime::create(0.05f), CallFunc::create([&] {
                                       b->runAction(MoveBy::create(0.05f, Vec2(10, 0)));
                                       a->runAction(MoveBy::create(0.05f, Vec2(0, 10)));
                                   })}));
    frames(3);  // 50001 us: the call runs
    EXPECT_EQ(b->runningActionCount(), 1);
    EXPECT_EQ(b->position(), Vec2(0, 0));
    EXPECT_EQ(a->position(), Vec2(0, 0));
    frames(1);
    EXPECT_NEAR(b->position().x, 10 * kFrame / 50000, 1e-4);
    EXPECT_NEAR(a->position().y, 10 * kFrame / 50000, 1e-4);
    frames(2);
    EXPECT_EQ(b->position(), Vec2(10, 0));
    EXPECT_EQ(b->runningActionCount(), 0);
}

// Started by a timer, an action waits for the next frame's step, also when
// something else is stopped or freed before this frame's pass.
TEST_F(ActionComposition, AnActionStartedByATimerWaitsWhateverIsStoppedMeanwhile) {
    struct Case {
        const char* name;
        std::function<void(Node* other)> meanwhile;
    };
    const std::vector<Case> cases = {
        {"nothing", [](Node*) {}},
        {"another node's actions stopped", [](Node* other) { other->stopAllActions(); }},
        {"another node freed", [](Node* other) { other->removeFromParent(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = addNode();
        Node* other = addNode();
        other->runAction(RepeatForever::create(RotateBy::create(1, 90)));
        frames(1);  // only the scene holds the nodes now
        node->scheduleOnce(
            "start",
            [&] {
                node->runAction(MoveBy::create(1, Vec2(60, 0)));
                c.meanwhile(other);
            },
            0);
        frames(1);
        EXPECT_EQ(node->position(), Vec2(0, 0));
        frames(1);
        EXPECT_NEAR(node->position().x, 60 * kFrame / 1e6, 1e-4);
    }
}

TEST_F(ActionComposition, ActionsOfANodeOutsideTheRunningSceneWaitForItToEnter) {
    RefPtr<Node> node = Node::create();
    node->runAction(MoveTo::create(0.1f, Vec2(10, 0)));
    frames(20);
    EXPECT_EQ(node->position(), Vec2(0, 0));
    EXPECT_EQ(node->runningActionCount(), 1);
    scene_->addChild(node.get());
    frames(5);
    EXPECT_EQ(node->runningActionCount(), 1);
    node->removeFromParent(false);  // leaves the scene: paused, not dropped
    frames(20);
    scene_->addChild(node.get());
    frames(1);  // six frames of running time reach 0.1 s
    EXPECT_EQ(node->position(), Vec2(10, 0));
    EXPECT_EQ(node->runningActionCount(), 0);
}

TEST_F(ActionComposition, RemoveSelfTakesTheNodeOutAndEndsItsSequence) {
    Node* node = addNode();
    node->retain();  // to look at it afterwards
    bool after = false;
    node->runAction(Sequence::create(
        {FadeOut::create(0.05f), RemoveSelf::create(), CallFunc::create([&] { after = true; })}));
    node->runAction(RepeatForever::create(RotateBy::create(1, 90)));
    frames(3);
    EXPECT_EQ(node->parent(), nullptr);
    EXPECT_EQ(node->runningActionCount(), 0) << "removal cleans the node up";
    EXPECT_FALSE(after);
    EXPECT_TRUE(scene_->children().empty());
    node->release();
}

// Only the scene owns the node: it is freed by its own RemoveSelf, inside the pass.
TEST_F(ActionComposition, RemoveSelfOfANodeNothingElseHoldsIsSafe) {
    Node* node = addNode();
    Node* child = Node::create();
    node->addChild(child);
    child->runAction(MoveBy::create(1, Vec2(1, 1)));
    node->runAction(Sequence::create({DelayTime::create(0.02f), RemoveSelf::create()}));
    node->runAction(MoveBy::create(1, Vec2(5, 5)));  // steps after the removal in the same pass
    frames(2);
    EXPECT_TRUE(scene_->children().empty());
    frames(5);
}

TEST_F(ActionComposition, ACallThatStopsActionsOrDestroysNodesIsSafe) {
    Node* a = addNode();
    Node* b = addNode();
    Node* c = addNode();
    b->runAction(MoveBy::create(1, Vec2(10, 0)));
    a->runAction(MoveBy::create(1, Vec2(10, 0)));
    Action* bSpin = nullptr;
    a->runAction(Sequence::create({DelayTime::create(0.02f), CallFunc::create([&] {
                                       a->stopAllActions();    // its own sequence among them
                                       c->removeFromParent();  // c's action comes later in the pass
                                       b->stopAction(bSpin);   // and so does this one
                                   }),
                                   Hide::create()}));
    c->runAction(MoveBy::create(1, Vec2(10, 0)));
    bSpin = b->runAction(RepeatForever::create(RotateBy::create(1, 360)));
    frames(2);
    EXPECT_TRUE(a->visible()) << "a stopped sequence runs no further child";
    EXPECT_EQ(a->runningActionCount(), 0);
    EXPECT_EQ(scene_->children().size(), 2u);
    EXPECT_EQ(b->runningActionCount(), 1);
    EXPECT_NEAR(b->rotation(), 360 * kFrame / 1e6, 1e-3) << "stopped before its second step";
    frames(3);
    EXPECT_NEAR(b->position().x, 10 * 5 * kFrame / 1e6, 1e-4);
}

TEST_F(ActionComposition, StoppingOneActionLeavesTheOthers) {
    Node* node = addNode();
    Action* move = node->runAction(MoveBy::create(1, Vec2(10, 0)));
    node->runAction(FadeOut::create(1));
    frames(1);
    node->stopAction(move);
    EXPECT_EQ(node->runningActionCount(), 1);
    const Vec2 stoppedAt = node->position();
    frames(5);
    EXPECT_EQ(node->position(), stoppedAt);
    EXPECT_LT(node->opacity(), 255);
}

}  // namespace

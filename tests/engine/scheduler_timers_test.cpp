// Timers keyed by (node, name), per-frame updates, and the frame contract
// between timers and actions.
#include <string>
#include <vector>

#include "actions_fixture.h"
#include "engine/actions/Ease.h"
#include "engine/actions/Instant.h"
#include "engine/actions/Interval.h"

using namespace engine;

namespace {

class SchedulerTimers : public actions_test::RunningScene {};

Scheduler& scheduler() {
    return Director::instance().scheduler();
}

// A timer of delay d and an action of duration d started in one handler end
// in the same frame: the first whose time reaches d.
TEST_F(SchedulerTimers, ATimerAndAnActionOfOneLengthEndInTheSameFrame) {
    struct Case {
        float seconds;
        int frame;
    };
    for (const Case& c :
         std::vector<Case>{{0.3f, 18}, {0.5f, 30}, {0.7f, 42}, {1.5f, 90}, {0.001f, 1}, {0, 1}}) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s");
        Node* node = addNode();
        int firedAt = 0;
        int frame = 0;
        node->runAction(MoveTo::create(c.seconds, Vec2(100, 0)));
        node->scheduleOnce(
            "step", [&] { firedAt = frame; }, c.seconds);
        while (node->runningActionCount() > 0 && frame < 200) {
            ++frame;
            frames(1);
        }
        EXPECT_EQ(frame, c.frame) << "the action's last frame";
        EXPECT_EQ(firedAt, c.frame) << "the timer's frame";
    }
}

// The same holds for a timer and an action started inside a timer callback:
// both start counting with the next frame.
TEST_F(SchedulerTimers, ATimerAndAnActionStartedByATimerEndInTheSameFrame) {
    Node* node = addNode();
    int frame = 0;
    int actionEnded = 0;
    int timerFired = 0;
    node->scheduleOnce(
        "Next_Tap",
        [&] {
            node->runAction(Sequence::create(
                {MoveTo::create(0.3f, Vec2(968, 0)), CallFunc::create([&] { actionEnded = frame; })}));
            node->scheduleOnce("SetNext", [&] { timerFired = frame; }, 0.3f);
        },
        0.3f);
    while ((actionEnded == 0 || timerFired == 0) && frame < 100) {
        ++frame;
        frames(1);
    }
    EXPECT_EQ(actionEnded, 36);
    EXPECT_EQ(timerFired, 36);
}

// The page step: a 0.3 s slide and a 0.3 s deferred zero-duration move. The
// move that the timer starts waits for the next frame's action pass, after the
// slide has ended, so the node lands at 0.
TEST_F(SchedulerTimers, AMoveStartedByATimerOfTheSlidesLengthLandsLast) {
    Node* scroller = addNode();
    scroller->runAction(MoveTo::create(0.3f, Vec2(968, 0)));
    scroller->scheduleOnce(
        "SetNext", [scroller] { scroller->runAction(EaseBackOut::create(MoveTo::create(0, Vec2(0, 0)))); },
        0.3f);
    frames(17);
    EXPECT_GT(scroller->position().x, 900);
    frames(1);
    EXPECT_EQ(scroller->position(), Vec2(968, 0));
    frames(1);
    EXPECT_EQ(scroller->position(), Vec2(0, 0));
    EXPECT_EQ(scroller->runningActionCount(), 0);
}

TEST_F(SchedulerTimers, APendingOneShotIsNotReplacedAndCanBeScheduledAgainAfterFiring) {
    Node* node = addNode();
    std::vector<std::string> fired;
    node->scheduleOnce(
        "SetObject", [&] { fired.push_back("first"); }, 0.5f);
    frames(10);
    node->scheduleOnce(
        "SetObject", [&] { fired.push_back("second"); }, 0.5f);  // still pending: ignored
    EXPECT_EQ(scheduler().pending(node), std::vector<std::string>{"SetObject"});
    frames(19);
    EXPECT_TRUE(fired.empty());
    frames(1);  // 30 frames from the first scheduling
    EXPECT_EQ(fired, std::vector<std::string>{"first"});
    EXPECT_FALSE(node->isScheduled("SetObject"));
    frames(30);
    EXPECT_EQ(fired.size(), 1u);

    node->scheduleOnce(
        "SetObject", [&] { fired.push_back("third"); }, 0.5f);
    frames(30);
    EXPECT_EQ(fired, (std::vector<std::string>{"first", "third"}));
}

// Scheduled from its own callback, a timer counts from the next frame.
TEST_F(SchedulerTimers, AOneShotCanRescheduleItselfFromItsCallback) {
    Node* node = addNode();
    std::vector<std::uint64_t> firedAt;
    std::function<void()> again = [&] {
        firedAt.push_back(Director::instance().frameCount());
        if (firedAt.size() < 3) node->scheduleOnce("tick", again, 0.3f);
    };
    const std::uint64_t start = Director::instance().frameCount();
    node->scheduleOnce("tick", again, 0.3f);
    frames(60);
    ASSERT_EQ(firedAt.size(), 3u);
    EXPECT_EQ(firedAt[1] - firedAt[0], 18u);
    EXPECT_EQ(firedAt[2] - firedAt[1], 18u);
    EXPECT_LE(firedAt[0] - start, 18u);
}

TEST_F(SchedulerTimers, UnscheduleByNameCancelsOnlyThatTimer) {
    Node* node = addNode();
    Node* other = addNode();
    int a = 0, b = 0, c = 0;
    node->scheduleOnce(
        "a", [&] { ++a; }, 0.1f);
    node->scheduleOnce(
        "b", [&] { ++b; }, 0.1f);
    other->scheduleOnce(
        "a", [&] { ++c; }, 0.1f);
    node->unschedule("a");
    EXPECT_FALSE(node->isScheduled("a"));
    EXPECT_TRUE(other->isScheduled("a"));
    frames(10);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 1);
}

TEST_F(SchedulerTimers, TimersOfANodeOutsideTheRunningSceneDoNotCountTime) {
    RefPtr<Node> node = Node::create();
    int fired = 0;
    node->scheduleOnce(
        "OpenLevel", [&] { ++fired; }, 1.5f);  // made during a set-up
    frames(200);
    EXPECT_EQ(fired, 0);
    scene_->addChild(node.get());
    frames(45);
    node->removeFromParent(false);  // paused for a while
    frames(500);
    EXPECT_EQ(fired, 0);
    scene_->addChild(node.get());
    frames(44);
    EXPECT_EQ(fired, 0);
    frames(1);  // 90 running frames reach 1.5 s
    EXPECT_EQ(fired, 1);
}

TEST_F(SchedulerTimers, RemovingANodeWithCleanupDropsItsTimers) {
    Node* node = addNode();
    int fired = 0;
    node->scheduleOnce(
        "SetObject", [&] { ++fired; }, 0.1f);
    node->removeFromParent();
    frames(20);
    EXPECT_EQ(fired, 0);
}

TEST(SchedulerOrder, DueTimersFireInTheOrderTheyFellDueTiesInSchedulingOrder) {
    Scheduler s;
    std::vector<std::string> order;
    auto note = [&](const char* name) { return [&order, name] { order.push_back(name); }; };
    s.scheduleOnce(nullptr, "late", note("late"), 40000, false);
    s.scheduleOnce(nullptr, "tieA", note("tieA"), 10000, false);
    s.scheduleOnce(nullptr, "tieB", note("tieB"), 10000, false);
    s.scheduleOnce(nullptr, "mid", note("mid"), 20000, false);
    s.scheduleOnce(nullptr, "notYet", note("notYet"), 60000, false);
    s.runTimers(10000);                                            // tieA and tieB fall due together
    s.scheduleOnce(nullptr, "fresh", note("fresh"), 5000, false);  // due 5 ms into the next frame
    s.runTimers(50000);
    EXPECT_EQ(order, (std::vector<std::string>{"tieA", "tieB", "fresh", "mid", "late", "notYet"}));
}

TEST(SchedulerOrder, ACallbackMayCancelScheduleAndFreeDuringThePass) {
    Scheduler s;
    std::vector<std::string> order;
    s.scheduleOnce(
        nullptr, "first",
        [&] {
            order.push_back("first");
            s.unschedule(nullptr, "second");  // due in this pass too
            s.scheduleOnce(
                nullptr, "zero", [&] { order.push_back("zero"); }, 0, false);  // not in this pass
        },
        10, false);
    s.scheduleOnce(
        nullptr, "second", [&] { order.push_back("second"); }, 20, false);
    s.scheduleOnce(
        nullptr, "third", [&] { order.push_back("third"); }, 30, false);
    s.runTimers(1000);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "third"}));
    s.runTimers(1000);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "third", "zero"}));
}

TEST_F(SchedulerTimers, ACallbackThatDestroysAnotherNodeDropsThatNodesTimers) {
    Node* a = addNode();
    Node* b = addNode();
    int bFired = 0;
    a->scheduleOnce(
        "kill", [&] { b->removeFromParent(); }, 0.1f);
    b->scheduleOnce(
        "late", [&] { ++bFired; }, 0.1f);  // due in the same pass, freed before it
    frames(10);
    EXPECT_EQ(bFired, 0);
    EXPECT_EQ(scene_->children().size(), 1u);
}

TEST_F(SchedulerTimers, ARepeatingTimerKeepsItsPeriodWithoutDrift) {
    Node* node = addNode();
    int fired = 0;
    node->schedule(
        "pulse", [&] { ++fired; }, 0.025f);  // not a whole number of frames
    frames(600);                             // 10.0002 s
    EXPECT_EQ(fired, 400);
    node->unschedule("pulse");
    frames(10);
    EXPECT_EQ(fired, 400);
}

class Ticker : public Node {
public:
    static Ticker* create(std::vector<std::string>* log, std::string name) {
        auto* t = new Ticker(log, std::move(name));
        t->autorelease();
        return t;
    }
    void update(float dt) override {
        log_->push_back(name_);
        lastDt_ = dt;
    }
    float lastDt_ = 0;

private:
    Ticker(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
    std::vector<std::string>* log_;
    std::string name_;
};

TEST_F(SchedulerTimers, UpdatesRunEveryFrameInRegistrationOrderForRunningNodes) {
    std::vector<std::string> log;
    Ticker* second = Ticker::create(&log, "second");
    Ticker* first = Ticker::create(&log, "first");
    RefPtr<Ticker> waiting = Ticker::create(&log, "waiting");
    scene_->addChild(second);
    scene_->addChild(first);
    first->scheduleUpdate();
    second->scheduleUpdate();
    second->scheduleUpdate();   // once is enough
    waiting->scheduleUpdate();  // not in the scene yet
    frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "first", "second"}));
    EXPECT_NEAR(first->lastDt_, 1.0f / 60, 1e-6);
    log.clear();
    scene_->addChild(waiting.get());
    second->unscheduleUpdate();
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "waiting"}));
}

}  // namespace

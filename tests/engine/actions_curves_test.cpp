// The curves of the interval actions, their ends, zero durations, the
// shorter-way rotation, the eases and frame animation.
#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "actions_fixture.h"
#include "engine/actions/Ease.h"
#include "engine/actions/Instant.h"
#include "engine/actions/Interval.h"
#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

// The tests put an action on a fresh node, move time on by microseconds with stepActions or by
// whole frames with frames, then read the node's properties and its count of running actions.
class ActionCurves : public actions_test::RunningScene {};

using Values = std::vector<float>;

// One row of the curve table. `make` is a function, not a ready action, so each run gets a new
// action, made after `setUp` has put the node in its starting state. `read` must return as many
// values as `mid` and `end` hold, in the same order.
struct CurveCase {
    const char* name;
    std::function<void(Node*)> setUp;
    std::function<Action*()> make;  // every action lasts 0.5 s
    std::function<Values(const Node*)> read;
    Values mid;  // after 0.25 s
    Values end;  // after 0.5 s
};

Values pos(const Node* n) {
    return {n->position().x, n->position().y};
}
Values scale(const Node* n) {
    return {n->scaleX(), n->scaleY()};
}
Values rot(const Node* n) {
    return {n->rotation()};
}
// Opacity and colour are widened to float only to share the Values type; whole numbers this small
// convert exactly, so comparing them for equality still works.
Values opacity(const Node* n) {
    return {static_cast<float>(n->opacity())};
}
Values color(const Node* n) {
    return {static_cast<float>(n->color().r), static_cast<float>(n->color().g),
            static_cast<float>(n->color().b)};
}

// The midpoints follow from half the duration. The downward arc starts at y 5, has covered half of
// its 10 and is at the full height of -25: 5 + 5 - 25 = -15. Two jumps in 0.5 s touch down between
// them at 0.25 s, so no height is left. EaseIn with rate 2 gives 0.5 squared, a quarter of the
// way, hence 25. FadeOut is at 127.5, which rounds up to 128.
const std::vector<CurveCase>& curveCases() {
    static const std::vector<CurveCase> cases = {
        {"MoveTo",
         [](Node* n) { n->setPosition(0, 10); },
         [] { return MoveTo::create(0.5f, Vec2(100, 50)); },
         pos,
         {50, 30},
         {100, 50}},
        {"MoveBy",
         [](Node* n) { n->setPosition(10, 10); },
         [] { return MoveBy::create(0.5f, Vec2(40, -20)); },
         pos,
         {30, 0},
         {50, -10}},
        {"JumpBy one jump peaks midway",
         [](Node* n) { n->setPosition(0, 0); },
         [] { return JumpBy::create(0.5f, Vec2(100, 0), 30, 1); },
         pos,
         {50, 30},
         {100, 0}},
        {"JumpBy two jumps lands midway",
         [](Node* n) { n->setPosition(0, 0); },
         [] { return JumpBy::create(0.5f, Vec2(0, 0), 30, 2); },
         pos,
         {0, 0},
         {0, 0}},
        {"JumpBy downward arc",
         [](Node* n) { n->setPosition(5, 5); },
         [] { return JumpBy::create(0.5f, Vec2(0, 10), -25, 1); },
         pos,
         {5, -15},
         {5, 15}},
        {"JumpTo",
         [](Node* n) { n->setPosition(0, 0); },
         [] { return JumpTo::create(0.5f, Vec2(100, 20), 10, 1); },
         pos,
         {50, 20},
         {100, 20}},
        {"ScaleTo uniform",
         [](Node* n) { n->setScale(1); },
         [] { return ScaleTo::create(0.5f, 0.35f); },
         scale,
         {0.675f, 0.675f},
         {0.35f, 0.35f}},  // 1 + (0.35 - 1) is not 0.35 in float
        {"ScaleTo per axis",
         [](Node* n) { n->setScale(1, 0); },
         [] { return ScaleTo::create(0.5f, 0.8f, 1.2f); },
         scale,
         {0.9f, 0.6f},
         {0.8f, 1.2f}},
        {"ScaleBy",
         [](Node* n) { n->setScale(2, 1); },
         [] { return ScaleBy::create(0.5f, 3); },
         scale,
         {4, 2},
         {6, 3}},
        {"RotateTo",
         [](Node* n) { n->setRotation(0); },
         [] { return RotateTo::create(0.5f, 90); },
         rot,
         {45},
         {90}},
        {"RotateBy keeps 360",
         [](Node* n) { n->setRotation(0); },
         [] { return RotateBy::create(0.5f, 360); },
         rot,
         {180},
         {360}},
        {"FadeTo",
         [](Node* n) { n->setOpacity(255); },
         [] { return FadeTo::create(0.5f, 55); },
         opacity,
         {155},
         {55}},
        {"FadeOut rounds",
         [](Node* n) { n->setOpacity(255); },
         [] { return FadeOut::create(0.5f); },
         opacity,
         {128},
         {0}},
        {"FadeIn",
         [](Node* n) { n->setOpacity(0); },
         [] { return FadeIn::create(0.5f); },
         opacity,
         {128},
         {255}},
        {"TintTo",
         [](Node* n) {
             // From white, red goes to 0, green to 100 and blue stays. Halfway, red is 127.5 and
             // green 177.5, which round to 128 and 178.
             n->setColor(Color3B{255, 255, 255});
         },
         [] { return TintTo::create(0.5f, 0, 100, 255); },
         color,
         {128, 178, 255},
         {0, 100, 255}},
        {"DelayTime changes nothing",
         [](Node* n) { n->setPosition(7, 8); },
         [] { return DelayTime::create(0.5f); },
         pos,
         {7, 8},
         {7, 8}},
        {"EaseIn rate 2",
         [](Node* n) { n->setPosition(0, 0); },
         [] { return EaseIn::create(MoveTo::create(0.5f, Vec2(100, 0)), 2); },
         pos,
         {25, 0},
         {100, 0}},
    };
    return cases;
}

// Two steps of 250000 us add up to exactly the 0.5 s that every row lasts, so the second step is
// the one that has to finish the action.
TEST_F(ActionCurves, IntervalActionsFollowTheirCurvesAndLandOnTheirEnds) {
    for (const CurveCase& c : curveCases()) {
        SCOPED_TRACE(c.name);
        Node* node = addNode();
        c.setUp(node);
        node->runAction(c.make());
        stepActions(250000);
        const Values mid = c.read(node);
        // An ASSERT, because the loop below indexes c.mid by the size of `mid`.
        ASSERT_EQ(mid.size(), c.mid.size());
        for (std::size_t i = 0; i < mid.size(); ++i) EXPECT_NEAR(mid[i], c.mid[i], 1e-4) << "value " << i;
        EXPECT_EQ(node->runningActionCount(), 1);
        stepActions(250000);
        // Compared without tolerance, unlike the midpoint: an end value computed as start plus
        // difference can miss the target by a rounding error and would fail here.
        EXPECT_EQ(c.read(node), c.end) << "the end value is exact";
        EXPECT_EQ(node->runningActionCount(), 0);
    }
}

// Start values are read when the action starts, not when it is made.
TEST_F(ActionCurves, StartValuesAreTakenWhenTheActionStarts) {
    // The node stands at 100 when it is given the action, so it ends at 100 + 10 = 110. A start
    // taken at the earlier position of 0 would end at 10.
    Node* node = addNode();
    node->setPosition(0, 0);
    Action* move = MoveBy::create(0.5f, Vec2(10, 0));
    node->setPosition(100, 0);
    node->runAction(move);
    stepActions(500000);
    EXPECT_EQ(node->position(), Vec2(110, 0));
}

// A zero-length action still takes one step: it counts as running after runAction, and the next
// frame both applies its end value and removes it. Negative and NaN durations are held to the same
// behaviour.
TEST_F(ActionCurves, ZeroDurationActionsEndAtTheirFirstStep) {
    struct ZeroCase {
        const char* name;
        std::function<Action*()> make;
        std::function<bool(const Node*)> ended;
    };
    // JumpBy must land on its offset (1, 1) with nothing left of the height 50, and the three
    // cycles of the Repeat must all fit into one step. DelayTime and the empty Sequence change
    // nothing that could be read, so their check returns true and only the running counts test
    // them.
    const std::vector<ZeroCase> cases = {
        {"MoveTo", [] { return MoveTo::create(0, Vec2(3, 4)); },
         [](const Node* n) { return n->position() == Vec2(3, 4); }},
        {"back-eased MoveTo", [] { return EaseBackOut::create(MoveTo::create(0, Vec2(-5, 9))); },
         [](const Node* n) { return n->position() == Vec2(-5, 9); }},
        {"ScaleTo per axis", [] { return ScaleTo::create(0, 1, 0); },
         [](const Node* n) { return n->scaleX() == 1 && n->scaleY() == 0; }},
        {"FadeTo", [] { return FadeTo::create(0, 0); }, [](const Node* n) { return n->opacity() == 0; }},
        {"RotateBy", [] { return RotateBy::create(0, 30); },
         [](const Node* n) { return n->rotation() == 30; }},
        {"JumpBy", [] { return JumpBy::create(0, Vec2(1, 1), 50, 1); },
         [](const Node* n) { return n->position() == Vec2(1, 1); }},
        {"DelayTime", [] { return DelayTime::create(0); }, [](const Node*) { return true; }},
        {"empty Sequence", [] { return Sequence::create({}); }, [](const Node*) { return true; }},
        {"Repeat of a zero-duration action", [] { return Repeat::create(ScaleTo::create(0, 2), 3); },
         [](const Node* n) { return n->scaleX() == 2; }},
        {"negative duration", [] { return MoveTo::create(-1, Vec2(8, 8)); },
         [](const Node* n) { return n->position() == Vec2(8, 8); }},
        {"NaN duration", [] { return MoveTo::create(std::nanf(""), Vec2(6, 6)); },
         [](const Node* n) { return n->position() == Vec2(6, 6); }},
    };
    for (const ZeroCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = addNode();
        node->runAction(c.make());
        EXPECT_EQ(node->runningActionCount(), 1) << "running until its first step";
        stepActions(kFrameMicros);
        EXPECT_TRUE(c.ended(node));
        EXPECT_EQ(node->runningActionCount(), 0);
    }
}

// Lengths past the clock's range (infinity among them) are held at its end:
// such an action or timer never ends, where an overflow would end it at once.
TEST_F(ActionCurves, LengthsBeyondTheClocksRangeNeverEnd) {
    const float inf = std::numeric_limits<float>::infinity();
    struct FarCase {
        const char* name;
        std::function<Action*()> make;
    };
    // Besides single lengths, the rows cover lengths that are combined. The Sequence adds two of
    // FLT_MAX. The Repeat multiplies: 1e12 s is 1e18 us, which fits a signed 64-bit number, but
    // INT_MAX times that does not.
    const std::vector<FarCase> cases = {
        {"MoveTo of 1e30 s", [] { return MoveTo::create(1e30f, Vec2(100, 0)); }},
        {"MoveTo of infinity", [=] { return MoveTo::create(inf, Vec2(100, 0)); }},
        {"Sequence of the longest lengths",
         [] {
             return Sequence::create({DelayTime::create(FLT_MAX), MoveTo::create(FLT_MAX, Vec2(100, 0))});
         }},
        {"Repeat of a long move, many times",
         [] { return Repeat::create(MoveTo::create(1e12f, Vec2(100, 0)), INT_MAX); }},
        {"Animate of far frames",
         [] {
             // The file names are never looked at, since the target is a plain node and not a
             // Sprite; only the running time matters.
             return Animate::create({"a.png", "b.png", "c.png"}, 1e30f);
         }},
        {"eased far move", [] { return EaseIn::create(MoveTo::create(1e20f, Vec2(100, 0)), 2); }},
    };
    for (const FarCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = addNode();
        node->runAction(c.make());
        frames(10);
        // Still running after ten frames. A length that had wrapped to a negative or small value
        // would have finished by now.
        EXPECT_EQ(node->runningActionCount(), 1);
        // Ten frames are about 1/6 s, in which even the shortest of these moves covers far less
        // than the bound. A move that had ended early would stand at 100.
        EXPECT_LT(node->position().x, 1e-3f);
    }
    // Timers obey the same limits. The two far ones would add 1 each and the NaN one adds 100, so
    // a total of exactly 100 shows that the NaN timer fired once and the others not at all.
    Node* node = addNode();
    int fired = 0;
    node->scheduleOnce(
        "far", [&] { ++fired; }, 1e30f);
    node->scheduleOnce(
        "never", [&] { ++fired; }, inf);
    node->scheduleOnce(
        "nan", [&] { fired += 100; }, std::nanf(""));  // no length: the next frame
    frames(10);
    EXPECT_EQ(fired, 100);
    // Not having fired is not enough: the timers must still be waiting, not dropped.
    EXPECT_TRUE(node->isScheduled("far"));
    EXPECT_TRUE(node->isScheduled("never"));
}

// The end angle need not equal the requested one; it is the same direction, reached from the start
// by at most half a turn.
TEST_F(ActionCurves, RotateToTurnsTheShorterWay) {
    struct RotateCase {
        float from, to, mid, end;
    };
    // From 350 to 10 the plain difference is -340; a full turn added makes it +20, so the node
    // passes 360 and ends at 370. A start of 400 is first brought to 40, and 30 is then 10 back,
    // with 35 midway. A difference of exactly half a turn keeps its sign: 0 to 180 turns up, 90 to
    // -90 turns down.
    const std::vector<RotateCase> cases = {
        {0, 360, 0, 0},                         // a full turn is no turn
        {350, 10, 360, 370},                    // through 360, not back through 180
        {10, 350, 0, -10},      {-5, 5, 0, 5},  // the sign of the start is kept
        {720, 0, 0, 0},                         // the start is brought into one turn
        {-350, 10, -350, -350}, {0, 270, -45, -90}, {0, 180, 90, 180}, {90, -90, 0, -90}, {400, 30, 35, 30},
    };
    for (const RotateCase& c : cases) {
        // The loop runs all rows in one test, so the trace is what tells which pair of angles
        // failed.
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        Node* node = addNode();
        node->setRotation(c.from);
        node->runAction(RotateTo::create(0.5f, c.to));
        stepActions(250000);
        EXPECT_NEAR(node->rotation(), c.mid, 1e-3);
        stepActions(250000);
        EXPECT_NEAR(node->rotation(), c.end, 1e-3);
    }
}

// The Home button's RotateTo(0.6, 360) from 0 never turns but keeps the node
// busy for the whole 0.6 s (36 frames).
TEST_F(ActionCurves, ARotateToThatDoesNotTurnStillRunsItsDuration) {
    // A frame is 16667 us, so 35 frames reach 583345 us and 36 reach 600012 us, just past the end.
    // Code that waits for the node to become idle depends on this duration being kept even though
    // the angle stays at 0.
    Node* node = addNode();
    node->runAction(RotateTo::create(0.6f, 360));
    frames(35);
    EXPECT_EQ(node->runningActionCount(), 1);
    EXPECT_EQ(node->rotation(), 0);
    frames(1);
    EXPECT_EQ(node->runningActionCount(), 0);
    EXPECT_EQ(node->rotation(), 0);
}

// Calls the curve functions directly, with no node, scene or clock. The DelayTime is there only
// because an ease has to wrap an action.
TEST(ActionEase, SampleValuesAndExactEnds) {
    RefPtr<EaseBackInOut> inOut = EaseBackInOut::create(DelayTime::create(1));
    RefPtr<EaseBackOut> out = EaseBackOut::create(DelayTime::create(1));
    RefPtr<EaseIn> in = EaseIn::create(DelayTime::create(1), 1.0f);
    struct Sample {
        const EaseAction* ease;
        float t, f;
    };
    // The in-out curve is symmetric about its middle, so the values at 0.4 and 0.6 add up to 1.
    // EaseIn with rate 1 is a straight line and returns its input.
    const std::vector<Sample> samples = {
        {inOut.get(), 0.4f, 0.0899f},  {inOut.get(), 0.5f, 0.5f}, {inOut.get(), 0.6f, 0.9101f},
        {inOut.get(), 0.1f, -0.0375f},  // dips back before the start
        {inOut.get(), 0.8f, 1.0926f},   // and overshoots past the end
        {out.get(), 0.2f, 0.706f},     {out.get(), 0.6f, 1.099f}, {in.get(), 0.3f, 0.3f},
    };
    // The tolerance leaves room for the table values, which are rounded to three or four decimals.
    for (const Sample& s : samples) EXPECT_NEAR(s.ease->ease(s.t), s.f, 5e-4) << "t = " << s.t;
    // The casts give the braced list a single element type, which the loop needs to deduce it. The
    // ends are compared exactly, because an ease that returned almost 1 would leave its inner
    // action just short of the target.
    for (const EaseAction* e :
         {static_cast<const EaseAction*>(inOut.get()), static_cast<const EaseAction*>(out.get()),
          static_cast<const EaseAction*>(in.get())}) {
        EXPECT_EQ(e->ease(0), 0.0f);
        EXPECT_EQ(e->ease(1), 1.0f);
    }
    // This test has no fixture, so it drains the pool itself. The three eases are still held by
    // their RefPtrs at this point.
    AutoreleasePool::instance().drain();
}

// The positions are the curve samples from the test above times 100: 0.0899 at 0.4 s, 0.9101 at
// 0.6 s and 1.0926 at 0.8 s. At 0.8 s the node is beyond its target, so the inner action must
// accept progress above 1, and the last step has to bring it back to exactly 100.
TEST_F(ActionCurves, AnEaseShapesItsInnerActionAndLandsOnItsEnd) {
    Node* node = addNode();
    node->runAction(EaseBackInOut::create(MoveTo::create(1.0f, Vec2(100, 0))));
    stepActions(400000);
    EXPECT_NEAR(node->position().x, 8.99f, 0.01f);
    stepActions(200000);
    EXPECT_NEAR(node->position().x, 91.01f, 0.01f);
    stepActions(200000);
    EXPECT_NEAR(node->position().x, 109.26f, 0.01f);
    stepActions(200000);
    EXPECT_EQ(node->position(), Vec2(100, 0));
    EXPECT_EQ(node->runningActionCount(), 0);
}

TEST_F(ActionCurves, AnimateShowsEachFrameForItsDelayAndEndsOnTheLast) {
    setLogSink([](const std::string&) {});  // the frames are not on disk: only their names matter here
    Sprite* sprite = Sprite::create();
    scene_->addChild(sprite);
    sprite->runAction(Animate::create({"use1.png", "use2.png", "use3.png"}, 0.2f));
    // The times are steps, not moments: the checks fall at 0.1, 0.2, 0.4 and 0.6 s. The second and
    // third land exactly on a frame change, where the new frame must already be showing. At 0.6 s
    // the animation is over and the last frame stays.
    const std::vector<std::pair<Micros, std::string>> expected = {
        {100000, "use1.png"}, {100000, "use2.png"}, {200000, "use3.png"}, {200000, "use3.png"}};
    for (const auto& [dt, file] : expected) {
        stepActions(dt);
        EXPECT_EQ(sprite->file(), file);
    }
    EXPECT_EQ(sprite->runningActionCount(), 0);

    // A target that is no sprite is left alone.
    Node* plain = addNode();
    // The action still runs out its 0.1 s on such a target and is then removed as usual.
    plain->runAction(Animate::create({"use1.png"}, 0.1f));
    stepActions(100000);
    EXPECT_EQ(plain->runningActionCount(), 0);
    // The sink is shared by the whole process, so the silent one must not stay in place for later
    // tests.
    setLogSink({});
}

}  // namespace

// Geometry, transforms, the log, the random source and the autorelease pool.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"

using engine::AffineTransform;
using engine::Rect;
using engine::Vec2;

namespace {

// One row of the table: a box, a point and the expected answer.
struct ContainsCase {
    Rect rect;
    Vec2 point;
    bool inside;
};

TEST(SceneGeometry, ContainmentIncludesEdgesAndEmptyBoxesContainNothing) {
    const ContainsCase cases[] = {
        {{0, 0, 10, 10}, {0, 0}, true},    // corner
        {{0, 0, 10, 10}, {10, 10}, true},  // far corner
        {{0, 0, 10, 10}, {10, 5}, true},   // edge
        {{0, 0, 10, 10}, {10.001f, 5}, false}, {{0, 0, 10, 10}, {5, -0.001f}, false},
        {{5, 5, 0, 10}, {5, 5}, false},  // zero width
        {{5, 5, 10, 0}, {5, 5}, false},  // zero height
        {{5, 5, 0, 0}, {5, 5}, false},   // a point box (a node at scale 0)
        {{5, 5, -3, 4}, {4, 6}, false},  // negative size counts as empty
    };
    // The message prints box and point, since the failing line is the same for every row.
    for (const auto& c : cases)
        EXPECT_EQ(c.rect.containsPoint(c.point), c.inside)
            << c.rect.origin.x << "," << c.rect.origin.y << " " << c.rect.size.width << "x"
            << c.rect.size.height << " point " << c.point.x << "," << c.point.y;
}

TEST(SceneGeometry, BoxesThatTouchMeetAndEmptyBoxesMeetNothing) {
    struct Case {
        Rect a, b;
        bool meet;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, true},    {{0, 0, 10, 10}, {10, 0, 5, 5}, true},  // shared edge
        {{0, 0, 10, 10}, {10, 10, 5, 5}, true},                                            // shared corner
        {{0, 0, 10, 10}, {10.5f, 0, 5, 5}, false}, {{0, 0, 10, 10}, {2, 2, 1, 1}, true},   // inside
        {{0, 0, 10, 10}, {5, 5, 0, 0}, false},                                             // empty inside
        {{5, 5, 0, 0}, {5, 5, 0, 0}, false},       {{0, 0, 10, 10}, {3, 3, 0, 4}, false},
    };
    // Each pair is asked both ways round, because the answer must not depend on which box is the
    // receiver.
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.intersectsRect(c.b), c.meet);
        EXPECT_EQ(c.b.intersectsRect(c.a), c.meet);
    }
}

TEST(SceneGeometry, RotationIsClockwiseAndHullCoversTheTurnedRectangle) {
    const Vec2 p = AffineTransform::rotationClockwise(90).apply({1, 0});
    // EXPECT_FLOAT_EQ allows four units in the last place, which at zero is next to nothing. A
    // cosine of 90 degrees left at about -4e-8 would fail, so quarter turns have to come out
    // exact.
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(p.y, -1);

    // A 100 x 50 rectangle turned 90 degrees about the origin.
    const Rect r = Rect(0, 0, 100, 50).transformed(AffineTransform::rotationClockwise(90));
    // The corner (100, 0) goes to (0, -100) and (0, 50) goes to (50, 0), so the hull spans x 0 to
    // 50 and y -100 to 0. The origin is its lowest corner, not where the old origin went.
    EXPECT_FLOAT_EQ(r.origin.x, 0);
    EXPECT_FLOAT_EQ(r.origin.y, -100);
    EXPECT_FLOAT_EQ(r.size.width, 50);
    EXPECT_FLOAT_EQ(r.size.height, 100);

    // At 45 degrees a 10 x 10 square's hull is its diagonal wide.
    const Rect d = Rect(0, 0, 10, 10).transformed(AffineTransform::rotationClockwise(45));
    EXPECT_NEAR(d.size.width, 10 * std::sqrt(2.0f), 1e-4);
    EXPECT_NEAR(d.size.height, 10 * std::sqrt(2.0f), 1e-4);

    // -5 degrees (the rock of a button) widens a box a little.
    const Rect rock = Rect(0, 0, 100, 40).transformed(AffineTransform::rotationClockwise(-5));
    // By the cosine and sine of 5 degrees, the hull is about 103.1 wide and 48.6 high.
    EXPECT_GT(rock.size.width, 100);
    EXPECT_GT(rock.size.height, 40);
}

TEST(SceneGeometry, InverseUndoesTheTransformAndIsAbsentWhenSingular) {
    // The rightmost factor acts first: scale, then turn, then move. The uneven scale makes an
    // inverse that merely reverses the angle and the move fail.
    const AffineTransform t = AffineTransform::translation(30, -20) * AffineTransform::rotationClockwise(33) *
                              AffineTransform::scaling(2, 0.75f);
    const auto inv = t.inverse();
    ASSERT_TRUE(inv.has_value());
    for (Vec2 p : {Vec2(0, 0), Vec2(12.5f, -7), Vec2(768, 1024)}) {
        const Vec2 back = inv->apply(t.apply(p));
        // A looser tolerance than elsewhere: floats near 1024 are about 0.0001 apart, and each
        // point passes through two matrices.
        EXPECT_NEAR(back.x, p.x, 1e-3);
        EXPECT_NEAR(back.y, p.y, 1e-3);
    }

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The dependent rows give 1 * 4 - 2 * 2 = 0. The last two need more than a comparison with
    // zero: NaN equals nothing, and the infinite move sits beside a determinant of 1.
    const AffineTransform singular[] = {
        AffineTransform::scaling(0, 0),
        AffineTransform::scaling(0, 1),
        AffineTransform::translation(5, 5) * AffineTransform::scaling(1, 0),
        AffineTransform{1, 2, 2, 4, 0, 0},  // rows dependent
        AffineTransform{nan, 0, 0, 1, 0, 0},
        AffineTransform{1, 0, 0, 1, inf, 0},
    };
    for (const auto& s : singular) EXPECT_FALSE(s.inverse().has_value());
}

TEST(SceneGeometry, ComposedTransformAppliesInnerFirst) {
    const AffineTransform outer = AffineTransform::translation(10, 0);
    const AffineTransform inner = AffineTransform::scaling(2, 3);
    // Scaling gives (2, 3) and the move then gives (12, 3); the other order would give x = 22.
    const Vec2 p = (outer * inner).apply({1, 1});
    EXPECT_FLOAT_EQ(p.x, 12);
    EXPECT_FLOAT_EQ(p.y, 3);
}

// Collects each logged line in place of the usual output.
class SceneLog : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    // The sink holds a pointer to this fixture, so it has to be removed before the fixture is
    // destroyed.
    void TearDown() override { engine::setLogSink({}); }
    std::vector<std::string> lines;
};

TEST_F(SceneLog, FormatsPrintfStyleAndLogsTextAsItStands) {
    engine::log("Vec2(%.2f,%.2f)", 384.0, 112.0);
    engine::log("Path is => %s", "/tmp/w/");
    // The text holds printf marks with no arguments behind them. Passing it through a formatter
    // would read arguments that were never given.
    engine::logText("100% sure %s %n");
    // An ASSERT, not an EXPECT, because the lines below index the vector and must not run if it is
    // short.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Vec2(384.00,112.00)");
    EXPECT_EQ(lines[1], "Path is => /tmp/w/");
    EXPECT_EQ(lines[2], "100% sure %s %n");
}

TEST_F(SceneLog, LogOnceLogsAKeyOnlyOnce) {
    engine::logOnce("scene-test-once-key", "missing picture a.png");
    // The key decides, so this repeat leaves no line, while the fresh key below does.
    engine::logOnce("scene-test-once-key", "missing picture a.png");
    engine::logOnce("scene-test-other-key", "missing picture b.png");
    EXPECT_EQ(lines, (std::vector<std::string>{"missing picture a.png", "missing picture b.png"}));
}

// The vector has no lock of its own, so the test relies on the log calling its sink for one line
// at a time. The order between threads is left open.
TEST_F(SceneLog, LinesFromSeveralThreadsArriveWhole) {
    constexpr int kThreads = 4, kLines = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) engine::log("thread %d line %d", t, i);
        });
    for (auto& th : threads) th.join();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    // rfind with position 0 can match only at the start, so this asks whether the line begins with
    // the word.
    for (const auto& line : lines) EXPECT_EQ(line.rfind("thread ", 0), 0u) << line;
}

TEST(SceneRandom, QueuedValuesComeFirstAndASeedRepeats) {
    engine::useSeededRandom(42);
    std::vector<std::uint32_t> first;
    for (int i = 0; i < 5; ++i) first.push_back(engine::random32());
    engine::useSeededRandom(42);
    // Queued values come before the generator and use up none of its output: after 7 and 8 the
    // sequence still starts at first[0].
    engine::queueRandomValues({7, 8});
    EXPECT_EQ(engine::random32(), 7u);
    EXPECT_EQ(engine::random32(), 8u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(engine::random32(), first[i]);
    engine::useSeededRandom(43);
    bool differs = false;
    // Compares five values, so that a single chance match between the seeds does not fail the
    // test.
    for (int i = 0; i < 5; ++i) differs |= engine::random32() != first[i];
    EXPECT_TRUE(differs);
    // The random source is shared by the process; this keeps the fixed seed from reaching later
    // tests.
    engine::useSystemRandom();
}

// Reports its own destruction through a flag outside the object, which can still be read
// afterwards. The flag must outlive the probe.
struct Probe : engine::Ref {
    explicit Probe(bool& gone) : gone_(gone) {}
    ~Probe() override { gone_ = true; }
    bool& gone_;
};

TEST(SceneRef, DrainReleasesOnceAndKeepsWhatIsRetained) {
    bool loose = false, kept = false;
    auto* a = new Probe(loose);
    a->autorelease();
    auto* b = new Probe(kept);
    b->autorelease();
    // This makes two references, one of them due to be dropped by the pool. The drain leaves b
    // with one and a with none.
    b->retain();
    engine::AutoreleasePool::instance().drain();
    EXPECT_TRUE(loose);
    EXPECT_FALSE(kept);
    EXPECT_EQ(b->refCount(), 1);
    {
        // The RefPtr takes its own reference, so the release below drops the count from two to
        // one, and the end of the block destroys the probe.
        engine::RefPtr<Probe> owner(b);
        b->release();
        EXPECT_FALSE(kept);
    }
    EXPECT_TRUE(kept);
    EXPECT_EQ(engine::AutoreleasePool::instance().size(), 0u);
}

}  // namespace

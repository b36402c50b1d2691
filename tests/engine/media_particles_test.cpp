// Particle systems from particle-designer plists: good files emit and draw,
// damaged ones give an empty node and one log line.
#include <nlohmann/json.hpp>

#include "engine/core/Random.h"
#include "engine/render/Canvas.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "media_support.h"

namespace {

using namespace media_test;
using engine::BlendFactor;
using engine::ParticleSystem;
using engine::RefPtr;

using ParticleTest = MediaTest;

// Advances the system by hand, without the director, in steps of 1/60 s. Adding 0.5 before the cut
// to int rounds the step count, so 0.7 s gives 42 steps even if 0.7 * 60 lands a hair under 42.
void run(ParticleSystem& ps, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) ps.update(1.0f / 60);
}

TEST_F(ParticleTest, GravitySystemEmitsAtItsRateAndDrawsWithItsBlend) {
    engine::useSeededRandom(1);
    LogCapture logs;
    RefPtr<ParticleSystem> ps = ParticleSystem::create("media_gravity.plist");
    ASSERT_TRUE(ps);
    EXPECT_TRUE(ps->loaded());
    EXPECT_TRUE(ps->active());
    EXPECT_EQ(ps->blend(), (engine::BlendFunc{BlendFactor::SrcAlpha, BlendFactor::One}));
    ASSERT_NE(ps->texture(), nullptr);
    EXPECT_EQ(ps->texture()->width(), 8);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(logs.lines.empty());

    // 50 particles living about 1 s: 50 a second, never more than 50.
    run(*ps, 0.5);
    // At 50 a second, half a second should have made 25. None has had time to die yet, so the
    // tolerance of 2 only covers where the single births fall between steps.
    EXPECT_NEAR(ps->particleCount(), 25, 2);
    run(*ps, 3);
    EXPECT_LE(ps->particleCount(), 50);
    // By 3.5 s births and deaths balance out. The lower bound sits well below 50 because lifetimes
    // are only about 1 s and vary from particle to particle.
    EXPECT_GE(ps->particleCount(), 35);
    EXPECT_TRUE(ps->active()) << "duration -1 emits for ever";

    RefPtr<engine::Texture> screen = engine::Texture::create(200, 200);
    engine::Canvas canvas(screen.get());
    ps->setPosition(100, 60);
    ps->visit(canvas, engine::AffineTransform::identity());
    // The canvas is new, so its draw count starts at zero and must come out as one draw for each
    // living particle.
    EXPECT_EQ(canvas.drawCount(), ps->particleCount());
    EXPECT_GT(screen->opaquePixels(), 0);
    // Shot upwards from (100, 60): nothing lands far below the emitter.
    long below = 0;
    // Any alpha above zero counts, so even a faint edge would show up. The rows run from the
    // bottom, and the highest one checked, y = 29, is still 31 below the emitter.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 200; ++x) below += pixelAt(*screen, x, y).a > 0;
    EXPECT_EQ(below, 0);

    nlohmann::json out;
    ps->describe(out);
    EXPECT_EQ(out["file"], "media_gravity.plist");
    engine::useSystemRandom();
}

TEST_F(ParticleTest, ASeededRunRepeatsParticleForParticle) {
    // Seeding comes before create so that values drawn while the system is being set up are
    // covered too. Comparing the finished images checks position, size and colour of all particles
    // in one go.
    auto picture = [](std::uint64_t seed) {
        engine::useSeededRandom(seed);
        RefPtr<ParticleSystem> ps = ParticleSystem::create("media_gravity.plist");
        ps->setPosition(50, 20);
        run(*ps, 0.7);
        RefPtr<engine::Texture> screen = engine::Texture::create(100, 140);
        engine::Canvas canvas(screen.get());
        ps->visit(canvas, engine::AffineTransform::identity());
        return screen->toImage().rgba;
    };
    const auto first = picture(42);
    EXPECT_EQ(picture(42), first);
    // Without this check a picture that ignored the seed, or stayed blank, would pass the one
    // before it.
    EXPECT_NE(picture(43), first);
    engine::useSystemRandom();
}

// The runner's "random" values and the seeded sequence are the game's: an
// emitter running meanwhile takes none of them.
TEST_F(ParticleTest, EmittersLeaveTheGamesRandomValuesAlone) {
    engine::useSeededRandom(9);
    // The elements of a braced list are evaluated from left to right, so the three values are
    // stored in the order they were drawn. Seeding with 9 again on the next line rewinds to the
    // same start.
    const std::vector<std::uint32_t> seeded = {engine::random32(), engine::random32(), engine::random32()};
    engine::useSeededRandom(9);
    engine::queueRandomValues({11, 12});
    RefPtr<ParticleSystem> ps = ParticleSystem::create("media_gravity.plist");
    run(*ps, 1);
    ASSERT_GT(ps->particleCount(), 0);
    EXPECT_EQ(engine::random32(), 11u);
    EXPECT_EQ(engine::random32(), 12u);
    // The second run lies between the queued values and the seeded ones, so an emitter drawing
    // from either source would shift what the loop below reads.
    run(*ps, 1);
    for (std::uint32_t expected : seeded) EXPECT_EQ(engine::random32(), expected);
    engine::useSystemRandom();
}

TEST_F(ParticleTest, RadiusSystemStopsEmittingAfterItsDuration) {
    RefPtr<ParticleSystem> ps = ParticleSystem::create("media_radius.plist");
    ASSERT_TRUE(ps->loaded());
    EXPECT_EQ(ps->blend(), engine::BlendFunc::premultiplied());
    run(*ps, 0.25);
    EXPECT_GT(ps->particleCount(), 0);
    // Emission ends somewhere between 0.25 s and 0.75 s. Going inactive only stops new births;
    // particles already in the air live on, which is why 2 s more are needed to reach zero.
    run(*ps, 0.5);
    EXPECT_FALSE(ps->active());
    run(*ps, 2);
    EXPECT_EQ(ps->particleCount(), 0) << "the last ones have died";
    ps->resetSystem();
    EXPECT_TRUE(ps->active());
    run(*ps, 0.25);
    EXPECT_GT(ps->particleCount(), 0);
    ps->stopSystem();
    EXPECT_FALSE(ps->active());
}

TEST_F(ParticleTest, RunsInTheSceneByItself) {
    RefPtr<engine::Scene> scene = engine::Scene::create();
    engine::Director::instance().runWithScene(scene.get());
    ParticleSystem* ps = ParticleSystem::create("media_gravity.plist");
    scene->addChild(ps);
    // Nothing calls update here: the ticks of the director must reach the system through the
    // scene. Half a second would make about 25 particles, so more than 10 leaves plenty of room.
    for (int i = 0; i < 30; ++i) engine::Director::instance().tick(engine::kFrameMicros);
    EXPECT_GT(ps->particleCount(), 10);
}

TEST_F(ParticleTest, EmbeddedTextureIsUsedInsteadOfTheFileName) {
    LogCapture logs;
    RefPtr<ParticleSystem> ps = ParticleSystem::create("media_embedded.plist");
    ASSERT_TRUE(ps->loaded());
    ASSERT_NE(ps->texture(), nullptr);
    EXPECT_EQ(ps->texture()->width(), 8);
    EXPECT_EQ(ps->texture()->opaquePixels(), 52);  // the disc of media_dot.png
    // The message is only built when the check fails, which means there is a line, so front() is
    // not called on an empty vector.
    EXPECT_TRUE(logs.lines.empty()) << logs.lines.front();
}

TEST_F(ParticleTest, AbsurdParticleCountIsCapped) {
    LogCapture logs;
    RefPtr<ParticleSystem> ps = ParticleSystem::create("media_huge.plist");
    EXPECT_TRUE(ps->loaded());
    // Capping is reported but is not a failure: the system stays loaded, and the one log line
    // names the file.
    EXPECT_EQ(logs.mentioning("media_huge.plist"), 1);
    run(*ps, 0.1);
    EXPECT_LE(ps->particleCount(), 5000);
}

TEST_F(ParticleTest, DamagedOrMissingFilesGiveAnEmptyNodeAndOneLogLine) {
    const char* files[] = {
        "media_missing.plist",      "media_empty.plist",      "media_binary.plist",
        "media_bad_xml.plist",      "media_bad_root.plist",   "media_bad_type.plist",
        "media_bad_number.plist",   "media_bad_base64.plist", "media_bad_gzip.plist",
        "media_bad_png.plist",      "media_bad_blend.plist",  "media_no_max.plist",
        "media_negative_max.plist",
    };
    RefPtr<engine::Texture> screen = engine::Texture::create(32, 32);
    engine::Canvas canvas(screen.get());
    for (const char* file : files) {
        SCOPED_TRACE(file);
        // A new capture for each file starts with no lines, so the counts below belong to this
        // file alone.
        LogCapture logs;
        RefPtr<ParticleSystem> ps = ParticleSystem::create(file);
        ASSERT_TRUE(ps);
        EXPECT_FALSE(ps->loaded());
        EXPECT_FALSE(ps->active());
        EXPECT_EQ(ps->contentSize(), engine::Size(0, 0));
        EXPECT_EQ(logs.lines.size(), 1u);
        EXPECT_EQ(logs.mentioning(file), 1);
        run(*ps, 0.5);
        ps->visit(canvas, engine::AffineTransform::identity());
        EXPECT_EQ(ps->particleCount(), 0);
        nlohmann::json out;
        ps->describe(out);
        EXPECT_EQ(out["file"], file);
    }
    // All the files drew into this one screen, so a single pixel from any of them would show here.
    EXPECT_EQ(screen->opaquePixels(), 0);
}

}  // namespace

// The title girl's skeleton: her pose and draw each frame beside the title's
// whole frame (its background, title, buttons and girl from the placeholder
// pack, at the game's window size); loading her, and loading a file of
// 100,000 animations, which stays linear in the file's size.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Ref.h"
#include "engine/platform/Files.h"
#include "engine/render/Canvas.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SkeletonNode.h"
#include "engine/scene/Sprite.h"
#include "engine/skeleton/SkeletonReader.h"

namespace {

using engine::RefPtr;
using engine::SkeletonNode;

constexpr int kWidth = 768, kHeight = 1024;

void usePack() {
    engine::Files::instance().setResourceDirs({MAKEOVER_PACK});
}

RefPtr<SkeletonNode> girl() {
    usePack();
    RefPtr<SkeletonNode> g(SkeletonNode::create("Girl.json", "Girl.atlas", 1.0f));
    g->setPosition(340.61f, -50);
    g->setAnimation(0, "Tap", true);
    return g;
}

// Each iteration a frame: her pose advanced, `what` drawn into the cleared target.
void frames(benchmark::State& state, SkeletonNode& g, engine::Node& what) {
    RefPtr<engine::Texture> target(engine::Texture::create(kWidth, kHeight));
    engine::Canvas canvas(target.get());
    for (auto _ : state) {
        canvas.clear({0, 0, 0, 1});
        g.update(1.0f / 60);
        what.visit(canvas, engine::AffineTransform::identity());
        canvas.flush();
        benchmark::ClobberMemory();
    }
}

void BM_GirlPoseAndDraw(benchmark::State& state) {
    RefPtr<SkeletonNode> g = girl();
    frames(state, *g, *g);
}
BENCHMARK(BM_GirlPoseAndDraw)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Her pose alone: the timelines applied and the world transforms made.
void BM_GirlPose(benchmark::State& state) {
    RefPtr<SkeletonNode> g = girl();
    for (auto _ : state) {
        g->update(1.0f / 60);
        benchmark::DoNotOptimize(g->pose().bones.data());
    }
}
BENCHMARK(BM_GirlPose)->Unit(benchmark::kMicrosecond);

// The title's whole frame: the full-window background, the title, Play,
// more-apps and (argument 1) the girl, as the title lays them out.
void BM_TitleFrame(benchmark::State& state) {
    const bool withGirl = state.range(0) != 0;
    RefPtr<SkeletonNode> g = girl();
    RefPtr<engine::Scene> scene(engine::Scene::create());
    auto place = [&](const char* file, float x, float y, engine::Vec2 anchor) {
        engine::Sprite* s = engine::Sprite::create(file);
        s->setPosition(x, y);
        s->setAnchor(anchor);
        scene->addChild(s, 0);
    };
    place("mani_screenbg.png", kWidth / 2.0f, kHeight / 2.0f, {0.5f, 0.5f});
    if (withGirl) scene->addChild(g.get(), 0);
    place("main_Title.png", 384.05f, 1025.2f, {0.5f, 1});
    place("main_Play.png", 593.7f, 537.93f, {0.4f, 0.3f});
    place("main_more_app.png", 720, 965, {0.5f, 0.3f});
    frames(state, *g, *scene);
}
BENCHMARK(BM_TitleFrame)->ArgName("girl")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_GirlLoad(benchmark::State& state) {
    usePack();
    for (auto _ : state) {
        RefPtr<SkeletonNode> g(SkeletonNode::create("Girl.json", "Girl.atlas", 1.0f));
        benchmark::DoNotOptimize(g.get());
    }
}
BENCHMARK(BM_GirlLoad)->Unit(benchmark::kMicrosecond);

// A skeleton of `count` animations, each with one key: twice the count, twice the time.
void BM_ReadManyAnimations(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::string json = R"({"bones": [{"name": "root"}], "animations": {)";
    for (int i = 0; i < count; ++i)
        json += (i ? ", \"a" : "\"a") + std::to_string(i) + R"(": {"bones": {"root": {"rotate": [{"angle": 5}]}}})";
    json += "}}";
    const engine::Atlas atlas;
    for (auto _ : state) {
        auto read = engine::readSkeleton(json, atlas, 1.0f);
        benchmark::DoNotOptimize(read.ok());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(json.size()));
}
BENCHMARK(BM_ReadManyAnimations)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

// One frame's update (timers, per-frame updates, actions; no drawing) of a
// running scene of N sprites, each running two actions and holding a timer.
// Run 1000 and 10000 side by side: the cost should grow linearly.
#include <benchmark/benchmark.h>

#include "engine/actions/Interval.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

void BM_FrameUpdate(benchmark::State& state) {
    Director& director = Director::instance();
    director.reset();
    Scene* scene = Scene::create();
    director.runWithScene(scene);
    double fired = 0;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        Sprite* sprite = Sprite::create();
        sprite->setPosition(static_cast<float>(i % 768), static_cast<float>(i % 1024));
        scene->addChild(sprite);
        sprite->runAction(RepeatForever::create(
            Sequence::create({MoveBy::create(0.4f, Vec2(30, 0)), MoveBy::create(0.4f, Vec2(-30, 0))})));
        sprite->runAction(RepeatForever::create(RotateBy::create(1.0f, 90)));
        sprite->schedule(
            "pulse", [&fired] { ++fired; }, 0.5f + static_cast<float>(i % 7) * 0.1f);
    }
    director.tick(kFrameMicros);  // settle the autorelease pool
    fired = 0;
    for (auto _ : state) director.tick(kFrameMicros);
    state.counters["sprites"] = count;
    state.counters["fires_per_frame"] = benchmark::Counter(fired, benchmark::Counter::kAvgIterations);
    director.reset();
    AutoreleasePool::instance().drain();
}

BENCHMARK(BM_FrameUpdate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

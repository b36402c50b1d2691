// Recording the spa's erase stroke, as its first contact records it: one
// 50 x 50 brush sprite moved to each of 407 points a pixel apart along a
// slant and drawn into a fresh 768 x 1024 photo (the node walk, the canvas's
// set-up per draw, the recorded command). Only the recording is timed; the
// records are then dropped unexecuted. fast:1 records as the game does (the
// list reserved for the stroke, an unturned stamp's matrix worked out
// directly, its record copied from the last stamp's, the stamp drawn without
// the walk), fast:0 without those four (the rest of the set-up per draw is the same in both). ns_per_stamp
// is the median stroke's time over its stamps.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/Canvas.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

namespace {

using engine::RefPtr;

void BM_EraseStrokeRecord(benchmark::State& state) {
    engine::Image disc{50, 50, std::vector<std::uint8_t>(50 * 50 * 4, 255)};
    RefPtr<engine::Texture> brush = engine::Texture::fromImage(disc);
    RefPtr<engine::Sprite> stamp = engine::Sprite::createWithTexture(brush.get());
    stamp->setBlend(engine::BlendFunc::erase());
    // The game's stroke: from the soap's first contact to its move.
    const engine::Vec2 from{172.9f, 1024 - 152.21f}, to{450, 1024 - 450};
    const float length = std::hypot(to.x - from.x, to.y - from.y);
    std::vector<engine::Vec2> points;
    for (int i = 0; i <= static_cast<int>(length); ++i) {
        const float f = i / length;
        points.emplace_back(from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f);
    }
    const bool fast = state.range(0) != 0;
    engine::setUnturnedFastPath(fast);
    using Clock = std::chrono::steady_clock;
    std::vector<double> times;
    for (auto _ : state) {
        RefPtr<engine::RenderTexture> photo = engine::RenderTexture::create(768, 1024);
        photo->clear(1, 1, 1, 1);
        const auto start = Clock::now();
        if (fast) photo->reserveDraws(static_cast<int>(points.size()));
        for (const engine::Vec2& p : points) {
            stamp->setPosition(p);
            if (fast)
                photo->drawStamp(stamp.get());
            else
                photo->draw(stamp.get());
        }
        benchmark::ClobberMemory();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        times.push_back(seconds);
        state.SetIterationTime(seconds);
        // The records dropped unexecuted (a clear covers them) and the photo
        // gone, as a scene's goes, so the next one's records land where this one's were.
        photo->clear(0, 0, 0, 0);
        photo.reset();
        engine::AutoreleasePool::instance().drain();
    }
    engine::setUnturnedFastPath(true);
    std::sort(times.begin(), times.end());
    if (!times.empty()) state.counters["ns_per_stamp"] = times[times.size() / 2] * 1e9 / points.size();
}
BENCHMARK(BM_EraseStrokeRecord)->ArgName("fast")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

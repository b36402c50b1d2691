// What a node wholly outside the frame costs the walk that records a frame,
// side by side in one run: the same scene (a full-window background and 20
// small pictures on screen) walked bare and with N more pictures off screen,
// rounds alternating, each round the walk alone (what is recorded is dropped
// unexecuted, so the pixels' cost does not hide the walk's). Off screen as a
// scrolled-away panel leaves them: loose leaves beside the frame, or one
// subtree of leaves whose parent stands outside it. vs_none is the ratio of
// the walks, ns_per_node what each node outside adds, ns_per_drawn what each
// of the pictures on screen costs the same walk, for scale.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Canvas.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "render_scene.h"

namespace {

using engine::RefPtr;
using render_scene::kHeight;
using render_scene::kWidth;

constexpr int kOnScreen = 20;

enum class Away { Leaves = 0, Subtree = 1 };

RefPtr<engine::Node> makeScene(engine::Texture* background, engine::Texture* item, int away, Away how) {
    RefPtr<engine::Node> root(engine::Node::create());
    engine::Sprite* bg = engine::Sprite::createWithTexture(background);
    bg->setPosition(kWidth / 2.0f, kHeight / 2.0f);
    root->addChild(bg);
    for (int i = 0; i < kOnScreen; ++i) {
        engine::Sprite* s = engine::Sprite::createWithTexture(item);
        s->setPosition(40.0f + 30.0f * static_cast<float>(i), 500.5f);
        root->addChild(s);
    }
    engine::Node* holder = root.get();
    if (how == Away::Subtree && away > 0) {
        // A panel slid out to the right: its children stand inside its own box.
        holder = engine::Node::create();
        holder->setContentSize({600, 900});
        holder->setPosition(kWidth + 400.0f, kHeight / 2.0f);
        root->addChild(holder);
    }
    for (int i = 0; i < away; ++i) {
        engine::Sprite* s = engine::Sprite::createWithTexture(item);
        const float x = static_cast<float>(i % 20) * 30.0f, y = static_cast<float>(i / 20 % 30) * 30.0f;
        if (how == Away::Subtree)
            s->setPosition(x, y);
        else
            s->setPosition(kWidth + 100.0f + x, y);  // beside the frame, on its right
        s->setRotation(static_cast<float>(i % 7));
        holder->addChild(s);
    }
    return root;
}

double walkMicros(const engine::Node& scene, engine::Texture* target) {
    using Clock = std::chrono::steady_clock;
    engine::Canvas canvas(target);
    const auto start = Clock::now();
    scene.visit(canvas, engine::AffineTransform());
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    benchmark::DoNotOptimize(canvas.recorded());
    return us;
    // The canvas goes with what it recorded: its destructor executes it, outside the time.
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_WalkOffscreen(benchmark::State& state) {
    const int away = static_cast<int>(state.range(0));
    const Away how = static_cast<Away>(state.range(1));
    RefPtr<engine::Texture> target = engine::Texture::create(kWidth, kHeight);
    RefPtr<engine::Texture> background =
        engine::Texture::fromImage(render_scene::gradient(kWidth, kHeight, 255));
    RefPtr<engine::Texture> item = engine::Texture::fromImage(render_scene::gradient(24, 24, 200));
    RefPtr<engine::Node> none = makeScene(background.get(), item.get(), 0, how);
    RefPtr<engine::Node> some = makeScene(background.get(), item.get(), away, how);
    RefPtr<engine::Node> bare = makeScene(background.get(), item.get(), 0, how);
    bare->removeAllChildren();
    std::vector<double> ratios, noneUs, someUs, bareUs;
    for (auto _ : state) {
        const double n = walkMicros(*none, target.get());
        const double s = walkMicros(*some, target.get());
        bareUs.push_back(walkMicros(*bare, target.get()));
        ratios.push_back(s / n);
        noneUs.push_back(n);
        someUs.push_back(s);
    }
    const double perNode = (median(someUs) - median(noneUs)) * 1000 / std::max(1, away);
    state.counters["vs_none"] = median(ratios);
    state.counters["walk_none_us"] = median(noneUs);
    state.counters["walk_away_us"] = median(someUs);
    state.counters["ns_per_node"] = perNode;
    state.counters["ns_per_drawn"] = (median(noneUs) - median(bareUs)) * 1000 / (kOnScreen + 1);
}
BENCHMARK(BM_WalkOffscreen)
    ->ArgNames({"away", "subtree"})
    ->ArgsProduct({{100, 1000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

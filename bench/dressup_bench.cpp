// The dress-up room after many choices against after a few, drawn side by
// side: every choice leaves a star trail and a sparkle burst in the room for
// the rest of the visit, and once they have faded they must cost next to
// nothing to draw. Rounds alternate between the two visits, each a whole
// frame (clear, the scene's walk, the draws), and vs_few is the ratio of
// their times.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "Classes/GameRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/input/Touch.h"
#include "engine/render/Canvas.h"
#include "engine/render/Texture.h"
#include "engine/render/WorkerPool.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"
#include "hosts/common/Boot.h"
#include "hosts/common/Options.h"

namespace {

using engine::Director;
using engine::RefPtr;

// The game launched once for the whole run, on the placeholder pack, its
// store in a scratch directory.
class Game {
public:
    static Game& instance() {
        static Game game;
        return game;
    }
    bool ready() const { return ready_; }

    // The two visits, made once for the whole run.
    engine::Scene* few() {
        if (!few_) few_ = visit(7);
        return few_.get();
    }
    engine::Scene* many() {
        if (!many_) many_ = visit(700);
        return many_.get();
    }

private:
    // A fresh dress-up visit with `choices` hair thumbnails chosen, the last
    // always the first thumbnail, and time left for every trail to fade. The
    // scene is kept when the next visit replaces it: its tree draws as it stood.
    RefPtr<engine::Scene> visit(int choices) {
        Director& director = Director::instance();
        director.replaceScene(makeover::createSceneByClass("Dressup"));
        tick();
        RefPtr<engine::Scene> scene(director.runningScene());
        for (int i = 0; i < choices; ++i) {
            // The first page's hair 1 and hair 2; touch comes back with SetObject 0.5 s later.
            tap(714, (choices - 1 - i) % 2 == 0 ? 380 : 460);
            frames(34);
        }
        frames(4 * 60);
        return scene;
    }

    Game() {
        char tmpl[] = "/tmp/dressup_bench.XXXXXX";
        if (!mkdtemp(tmpl)) return;
        dir_ = tmpl;
        makeover::Options options;
        options.headless = true;
        options.pack = makeover::placeholderDir();
        options.writable = dir_ + "/writable";
        options.seed = 1;
        std::filesystem::create_directories(options.writable);
        engine::setLogSink([](const std::string&) {});  // a line for every choice
        std::string error;
        ready_ = makeover::prepareGame(options, error) && makeover::launchGame(options);
    }
    ~Game() {
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    void tick() { Director::instance().tick(engine::kFrameMicros); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) tick();
    }
    // As the runner taps: world coordinates to frame pixels, down one frame, up the next.
    void tap(float x, float y) {
        Director& director = Director::instance();
        engine::Vec2 pixel(x, y);
        if (const engine::View* view = director.view())
            pixel = view->viewToPixel({x, view->windowSize().height - y});
        director.queueTouch(engine::TouchPhase::Began, 0, pixel);
        tick();
        director.queueTouch(engine::TouchPhase::Ended, 0, pixel);
        tick();
    }

    std::string dir_;
    bool ready_ = false;
    RefPtr<engine::Scene> few_, many_;
};

struct FrameTimes {
    double frame = 0;  // the whole frame, in microseconds
    double walk = 0;   // of which the walk that records the draws
    int draws = 0;
};

// One frame of a scene as the director draws it.
FrameTimes drawFrame(engine::Scene* scene, engine::Texture* target) {
    using Clock = std::chrono::steady_clock;
    const auto us = [](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); };
    const auto start = Clock::now();
    engine::Canvas canvas(target);
    canvas.clear({0, 0, 0, 1});
    const engine::Size window = Director::instance().windowSize();
    const auto walk = Clock::now();
    scene->visit(canvas, engine::AffineTransform::scaling(static_cast<float>(target->width()) / window.width,
                                                          static_cast<float>(target->height()) / window.height));
    const auto walked = Clock::now();
    canvas.flush();
    benchmark::ClobberMemory();
    return {us(Clock::now() - start), us(walked - walk), canvas.drawCount()};
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_DressupManyChoices(benchmark::State& state) {
    Game& game = Game::instance();
    if (!game.ready()) {
        state.SkipWithError("the game did not launch on the placeholder pack");
        return;
    }
    engine::WorkerPool::instance().setThreads(static_cast<int>(state.range(0)));
    engine::Scene* few = game.few();
    engine::Scene* many = game.many();
    RefPtr<engine::Texture> target = engine::Texture::create(768, 1024);
    drawFrame(few, target.get());
    drawFrame(many, target.get());
    std::vector<double> ratios, walkFew, walkMany;
    int draws[2] = {};
    for (auto _ : state) {
        const FrameTimes f = drawFrame(few, target.get());
        const FrameTimes m = drawFrame(many, target.get());
        ratios.push_back(m.frame / f.frame);
        walkFew.push_back(f.walk);
        walkMany.push_back(m.walk);
        draws[0] = f.draws;
        draws[1] = m.draws;
    }
    engine::WorkerPool::instance().setThreads(0);
    // Medians of the rounds, so a round that another process interrupted does not decide it.
    state.counters["vs_few"] = median(ratios);
    state.counters["vs_few_min"] = ratios.empty() ? 0 : *std::min_element(ratios.begin(), ratios.end());
    state.counters["walk_few_us"] = median(walkFew);
    state.counters["walk_many_us"] = median(walkMany);
    state.counters["draws_few"] = draws[0];
    state.counters["draws_many"] = draws[1];
    int nodes = 0;
    for (engine::Node* n : many->children()) nodes += static_cast<int>(n->children().size());
    state.counters["layer_children"] = nodes;
}
BENCHMARK(BM_DressupManyChoices)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

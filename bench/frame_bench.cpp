// The game's own busiest frames, side by side with straight pixman: each
// scene is brought to its busiest frame by a runner script in bench/frames
// (the scene the file is named after, started as `--start` starts it), then
// rounds alternate between that frame drawn by the renderer on one thread,
// on eight, and by straight pixman (one pixman composite per draw over its
// box). vs_pixman_1t and vs_pixman_8t are the medians of the rounds' ratios.
// BM_SpaSnapshotFrame: the spa's first soap contact, whose update draws 28
// face layers into the photo, as one whole frame (update and render) on one thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/GameRegistry.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/input/Listeners.h"
#include "engine/render/Canvas.h"
#include "engine/render/DrawList.h"
#include "engine/render/SpanCompositor.h"
#include "engine/render/Texture.h"
#include "engine/render/WorkerPool.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"
#include "hosts/runner/Script.h"
#include "placeholder_game.h"
#include "straight_pixman.h"

namespace {

using engine::Director;
using engine::RefPtr;
using Clock = std::chrono::steady_clock;

double micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The game launched once for the whole run, on the placeholder pack, its
// store in a scratch directory, at the runner's frame size.
class Game {
public:
    static Game& instance() {
        static Game game;
        return game;
    }
    const std::string& error() const { return launched_.error(); }

    // A fresh scene of class name, then the commands of bench/frames/<scriptName>.txt
    // run as the runner runs them; with holdLast, all but the script's last
    // command, which must be `frames 1` (the frame to measure). "" or what went wrong.
    std::string play(const std::string& name, const std::string& scriptName, bool holdLast = false) {
        if (!launched_.ready()) return launched_.error();
        const std::string file = "bench/frames/" + scriptName + ".txt";
        std::ifstream in(std::string(MAKEOVER_BENCH_FRAMES) + "/" + scriptName + ".txt");
        std::stringstream text;
        text << in.rdbuf();
        const auto commands = makeover::parseScript(text.str());
        if (!in || !commands) return file + ": " + (in ? commands.error() : "cannot be read");
        if (holdLast && (commands->empty() || commands->back().kind != makeover::Command::Kind::Frames ||
                         commands->back().count != 1))
            return file + " does not end in the frame to measure (frames 1)";
        engine::Scene* scene = makeover::createSceneByClass(name);
        if (!scene) return "no " + name + " scene";
        Director::instance().replaceScene(scene);
        tick();
        for (std::size_t i = 0; i + (holdLast ? 1 : 0) < commands->size(); ++i)
            if (!execute((*commands)[i])) return file + ": a command the bench does not run";
        return "";
    }

    void tick(engine::Canvas* present = nullptr) { Director::instance().tick(engine::kFrameMicros, present); }

private:
    Game() = default;

    void frames(long n) {
        for (long i = 0; i < n; ++i) tick();
    }
    // As the runner sends it: world coordinates to frame pixels.
    void touch(engine::TouchPhase phase, int id, double x, double y) {
        Director& director = Director::instance();
        engine::Vec2 pixel(static_cast<float>(x), static_cast<float>(y));
        if (const engine::View* view = director.view())
            pixel = view->viewToPixel({pixel.x, view->windowSize().height - pixel.y});
        director.queueTouch(phase, id, pixel);
    }
    bool execute(const makeover::Command& c) {
        using Kind = makeover::Command::Kind;
        using engine::TouchPhase;
        switch (c.kind) {
            case Kind::Wait:
                frames((engine::toMicros(c.seconds) + engine::kFrameMicros - 1) / engine::kFrameMicros);
                return true;
            case Kind::Frames:
                frames(c.count);
                return true;
            case Kind::Down:
                touch(TouchPhase::Began, c.id, c.x, c.y);
                return true;
            case Kind::Move:
                touch(TouchPhase::Moved, c.id, c.x, c.y);
                return true;
            case Kind::Up:
                touch(TouchPhase::Ended, c.id, c.x, c.y);
                return true;
            case Kind::Tap:
                touch(TouchPhase::Began, 0, c.x, c.y);
                tick();
                touch(TouchPhase::Ended, 0, c.x, c.y);
                tick();
                return true;
            case Kind::Back:
                Director::instance().queueKeyRelease(engine::kKeyBack);
                tick();
                return true;
            default:
                return false;
        }
    }

    bench::PlaceholderGame launched_{"frame_bench"};
};

// The running scene's frame, as the director draws it.
double timedRender(engine::Canvas& canvas, int threads) {
    engine::WorkerPool::instance().setThreads(threads);
    const auto start = Clock::now();
    Director::instance().render(canvas);
    benchmark::ClobberMemory();
    return micros(Clock::now() - start);
}

void frame(benchmark::State& state, const std::string& name) {
    Game& game = Game::instance();
    if (const std::string error = game.play(name, name); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const engine::Size window = Director::instance().windowSize();
    RefPtr<engine::Texture> target =
        engine::Texture::create(static_cast<int>(window.width), static_cast<int>(window.height));
    RefPtr<engine::Texture> pixmanTarget =
        engine::Texture::create(static_cast<int>(window.width), static_cast<int>(window.height));
    // The frame's draws as pixman alone records them.
    engine::DrawList draws;
    {
        engine::WorkerPool::instance().setThreads(1);
        engine::setSpanCompositorEnabled(false);
        engine::Canvas canvas(pixmanTarget.get());
        canvas.clear({0, 0, 0, 1});
        Director::instance().runningScene()->visit(
            canvas, engine::AffineTransform::scaling(static_cast<float>(target->width()) / window.width,
                                                     static_cast<float>(target->height()) / window.height));
        draws = *canvas.recorded();
        engine::setSpanCompositorEnabled(true);
    }
    bench::StraightPixman straight(draws, pixmanTarget.get());
    engine::Canvas canvas(target.get());
    timedRender(canvas, 1);
    timedRender(canvas, 8);
    straight.run();
    std::vector<double> one, eight, ratio1, ratio8;
    for (auto _ : state) {
        const double t1 = timedRender(canvas, 1);
        const double t8 = timedRender(canvas, 8);
        const auto start = Clock::now();
        straight.run();
        benchmark::ClobberMemory();
        const double tp = micros(Clock::now() - start);
        state.SetIterationTime(t1 / 1e6);
        one.push_back(t1);
        eight.push_back(t8);
        ratio1.push_back(t1 / tp);
        ratio8.push_back(t8 / tp);
    }
    engine::WorkerPool::instance().setThreads(0);
    state.counters["vs_pixman_1t"] = median(ratio1);
    state.counters["vs_pixman_8t"] = median(ratio8);
    state.counters["vs_pixman_1t_min"] = ratio1.empty() ? 0 : *std::min_element(ratio1.begin(), ratio1.end());
    state.counters["vs_pixman_8t_min"] = ratio8.empty() ? 0 : *std::min_element(ratio8.begin(), ratio8.end());
    state.counters["us_8t"] = median(eight);
    state.counters["draws"] = straight.draws();
    state.counters["equation_draws"] = straight.equationDraws();
    const std::vector<std::uint32_t> ours(target->pixels(),
                                          target->pixels() + target->width() * target->height());
    state.counters["same_pixels"] =
        std::equal(ours.begin(), ours.end(), pixmanTarget->pixels()) ? 1 : 0;  // as straight pixman's
}

// The snapshot frame, each iteration on a fresh spa brought to the frame
// before it (untimed): the soap's first move onto the face, the photo's
// snapshot and first stamps, and the frame's render. As in the desktop
// window, the target holds the frame before (drawn untimed) and the render
// redraws only what changed since.
void BM_SpaSnapshotFrame(benchmark::State& state) {
    Game& game = Game::instance();
    const engine::Size window = Director::instance().windowSize();
    RefPtr<engine::Texture> target =
        engine::Texture::create(static_cast<int>(window.width), static_cast<int>(window.height));
    engine::Canvas canvas(target.get());
    canvas.setDamageLimited(true);
    engine::WorkerPool::instance().setThreads(1);
    std::vector<double> update, render;
    for (auto _ : state) {
        state.PauseTiming();
        if (const std::string error = game.play("Spa", "SpaSnapshot", true); !error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
        // Drawn twice, as a window that has shown the scene for a while has.
        Director::instance().render(canvas);
        Director::instance().render(canvas);
        state.ResumeTiming();
        // The director's frame (input, updates, then the render), in its two halves.
        const auto start = Clock::now();
        game.tick();
        const auto updated = Clock::now();
        Director::instance().render(canvas);
        benchmark::ClobberMemory();
        update.push_back(micros(updated - start));
        render.push_back(micros(Clock::now() - updated));
    }
    engine::WorkerPool::instance().setThreads(0);
    state.counters["update_us"] = median(update);
    state.counters["render_us"] = median(render);
}
BENCHMARK(BM_SpaSnapshotFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

const bool registered = [] {
    for (const char* name : {"MainScreen", "Spa", "HairSalon", "Mackup", "Dressup"})
        benchmark::RegisterBenchmark((std::string("BM_Frame/") + name).c_str(),
                                     [name](benchmark::State& state) { frame(state, name); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(30);
    return true;
}();

}  // namespace

// The software renderer at the game's window size (768 x 1024), side by side
// in one run: the salon-like frame (background, 243 turned strands, 25 items,
// two particle systems, a cleared target) at 1, 4 and 8 threads, against
// today's serial path (pixman alone on one thread), against the span
// compositor's portable kernel and against straight pixman composites of the
// same pictures; full-window pictures; a mesh of textured triangles and a
// skeleton's regions as triangles, beside the same pixels drawn as whole
// pictures; the spa's erase stroke against straight pixman; the PNG save of
// a frame against libpng's default settings; the runner's start-up.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pixman.h>
#include <png.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "engine/core/Ref.h"
#include "engine/platform/Files.h"
#include "engine/render/Canvas.h"
#include "engine/render/DrawList.h"
#include "engine/render/Image.h"
#include "engine/render/SpanCompositor.h"
#include "engine/render/Texture.h"
#include "engine/render/WorkerPool.h"
#include "engine/scene/ParticleSystem.h"
#include "render_scene.h"
#include "straight_pixman.h"

// POSIX has the program declare this itself. The runner benchmark passes it to posix_spawn so that
// the child inherits the environment.
extern char** environ;

namespace {

using engine::AffineTransform;
using engine::BlendFunc;
using engine::Color3B;
using engine::RefPtr;
using engine::Texture;
using render_scene::kHeight;
using render_scene::kWidth;

// The renderer's settings for one benchmark, put back after it.
struct Settings {
    // Both settings live outside this object and affect whatever renders while it exists, so it
    // has to be constructed before the work it is meant for.
    Settings(int threads, bool span) {
        engine::WorkerPool::instance().setThreads(threads);
        engine::setSpanCompositorEnabled(span);
    }
    ~Settings() {
        // These are fixed values, not the ones found on construction, so a nested Settings would
        // not bring back those of an outer one.
        engine::WorkerPool::instance().setThreads(0);
        engine::setSpanCompositorEnabled(true);
    }
};

std::string scratchDir() {
    // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
    // literal. The result is copied into the returned string before the array goes.
    char tmpl[] = "/tmp/render_bench.XXXXXX";
    return mkdtemp(tmpl) ? tmpl : "/tmp";
}

struct Frame {
    // The target has to be declared before the canvas, whose initialiser uses it; members are also
    // destroyed in reverse, so the canvas goes first.
    RefPtr<Texture> target = Texture::create(kWidth, kHeight);
    RefPtr<Texture> background = Texture::fromImage(render_scene::gradient(kWidth, kHeight, 200));
    engine::Canvas canvas{target.get()};
};

// Each iteration: draw recorded into the frame, then executed.
void drawEachFrame(benchmark::State& state, Frame& f, const std::function<void(engine::Canvas&)>& draw) {
    for (auto _ : state) {
        draw(f.canvas);
        f.canvas.flush();
        benchmark::ClobberMemory();
    }
}

void BM_FullWindowStraightPixman(benchmark::State& state) {
    // The baseline for BM_FullWindowCanvas: the same background over the same target, without the
    // canvas in between. Frame is built before the loop, so its cost is not timed.
    Frame f;
    pixman_image_t* target = f.target->pixman();
    pixman_image_t* background = f.background->pixman();
    for (auto _ : state) {
        // A null mask means no extra opacity.
        pixman_image_composite32(PIXMAN_OP_OVER, background, nullptr, target, 0, 0, 0, 0, 0, 0, kWidth,
                                 kHeight);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FullWindowStraightPixman);

void fullWindow(benchmark::State& state, const AffineTransform& t, Color3B tint, std::uint8_t opacity) {
    Frame f;
    for (auto _ : state) {
        f.canvas.drawTexture(*f.background, t, tint, opacity, BlendFunc::premultiplied());
        // The canvas records draws, so the flush belongs inside the timed loop; without it the
        // pixel work would not be measured and commands would pile up.
        f.canvas.flush();
        benchmark::ClobberMemory();
    }
}

void BM_FullWindowCanvas(benchmark::State& state) {
    // Identity, white and 255 change nothing in the picture, which makes this comparable with the
    // straight pixman run.
    fullWindow(state, AffineTransform::identity(), Color3B::white(), 255);
}
BENCHMARK(BM_FullWindowCanvas);

void BM_FullWindowCanvasTinted(benchmark::State& state) {
    // A tint and an opacity below 255 together add colour work to every pixel, while the geometry
    // stays that of the plain case.
    fullWindow(state, AffineTransform::identity(), Color3B{255, 200, 180}, 200);
}
BENCHMARK(BM_FullWindowCanvasTinted);

void BM_FullWindowCanvasTurned(benchmark::State& state) {
    // The two opposite translations make the scaling and the 3 degree turn act about the window's
    // centre, (384, 512), instead of its corner. Pixels no longer line up, so the picture has to
    // be resampled.
    fullWindow(state,
               AffineTransform::translation(kWidth / 2.0f, kHeight / 2.0f) *
                   AffineTransform::rotationClockwise(3) * AffineTransform::scaling(1.05f, 1.05f) *
                   AffineTransform::translation(-kWidth / 2.0f, -kHeight / 2.0f),
               Color3B::white(), 255);
}
BENCHMARK(BM_FullWindowCanvasTurned);

// A 600 x 800 picture only moved, on one thread: at a whole pixel and at a
// fraction of one, opaque or half transparent, by the span compositor
// against pixman's own (Args: fractional, opaque, span).
void BM_MovedPicture(benchmark::State& state) {
    Settings settings(1, state.range(2) != 0);
    Frame f;
    RefPtr<Texture> picture =
        Texture::fromImage(render_scene::gradient(600, 800, state.range(1) ? 255 : 128));
    const float at = state.range(0) ? 80.37f : 80.0f;
    drawEachFrame(state, f, [&](engine::Canvas& c) {
        c.drawTexture(*picture, AffineTransform::translation(at, at * 1.3f), Color3B::white(), 255,
                      BlendFunc::premultiplied());
    });
}
BENCHMARK(BM_MovedPicture)->ArgNames({"fractional", "opaque", "span"})->ArgsProduct({{0, 1}, {0, 1}, {1, 0}});

// The spa's erase stroke: 407 stamps of a 50 x 50 round brush, a pixel apart
// along a slant (each at its own fraction of a pixel), erasing a 768 x 1024
// photo of a face (transparent round it, opaque and half transparent
// inside), on one thread. Each round times the recorded stroke executed by
// the span compositor (the kernel the argument names: 1 the fastest here, 0
// the portable one) and by straight pixman from the same photo;
// vs_pixman is the ratio of their medians.
double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_EraseStroke(benchmark::State& state) {
    engine::Image face{kWidth, kHeight,
                       std::vector<std::uint8_t>(static_cast<std::size_t>(kWidth) * kHeight * 4)};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double dx = (x - kWidth / 2.0) / 300, dy = (y - kHeight / 2.0) / 420, r = dx * dx + dy * dy;
            std::uint8_t* p = &face.rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
            p[0] = static_cast<std::uint8_t>(x), p[1] = static_cast<std::uint8_t>(y), p[2] = 170;
            p[3] = r > 1 ? 0 : r > 0.6 ? 150 : (x / 40 + y / 40) % 3 == 0 ? 200 : 255;
        }
    engine::Image disc{50, 50, {}};
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) {
            const double a = std::clamp(25 - std::hypot(x + 0.5 - 25, y + 0.5 - 25) + 0.5, 0.0, 1.0);
            for (std::uint8_t v : {std::uint8_t{240}, std::uint8_t{200}, std::uint8_t{90},
                                   static_cast<std::uint8_t>(std::lround(a * 255))})
                disc.rgba.push_back(v);
        }
    RefPtr<Texture> photo = Texture::fromImage(face), brush = Texture::fromImage(disc);
    const std::vector<std::uint32_t> start(photo->pixels(), photo->pixels() + kWidth * kHeight);
    // The game's stroke: from the soap's first contact to its move, a stamp a pixel along.
    const engine::Vec2 from{172.9f, 152.21f}, to{450, 450};
    const float length = std::hypot(to.x - from.x, to.y - from.y);
    const auto record = [&](bool span) {
        Settings settings(1, span);
        engine::Canvas canvas(photo.get());
        for (int i = 0; i <= static_cast<int>(length); ++i) {
            const float f = i / length;
            canvas.drawTexture(*brush,
                               AffineTransform::translation(from.x + (to.x - from.x) * f - 25,
                                                            from.y + (to.y - from.y) * f - 25),
                               Color3B::white(), 255, BlendFunc::erase());
        }
        return *canvas.recorded();  // executed once more as the canvas goes: the photo is put back each round
    };
    engine::DrawList stroke = record(true);
    const engine::DrawList pixmanStroke = record(false);
    bench::StraightPixman straight(pixmanStroke, photo.get());
    const engine::SpanKernel best = engine::spanKernel();
    if (state.range(0) == 0) engine::setSpanKernel(engine::SpanKernel::Portable);
    Settings settings(1, true);
    using Clock = std::chrono::steady_clock;
    const auto timed = [&](const std::function<void()>& run) {
        std::copy(start.begin(), start.end(), photo->pixels());
        const auto t0 = Clock::now();
        run();
        benchmark::ClobberMemory();
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        ours.push_back(timed([&] { stroke.execute(photo->pixels(), kWidth, kHeight); }));
        theirs.push_back(timed([&] { straight.run(); }));
        state.SetIterationTime(ours.back());
    }
    engine::setSpanKernel(best);
    state.counters["stamps"] = static_cast<double>(stroke.commands.size());
    state.counters["vs_pixman"] = medianOf(ours) / medianOf(theirs);
    state.counters["pixman_us"] = medianOf(theirs) * 1e6;
}
BENCHMARK(BM_EraseStroke)->ArgName("best")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The salon-like frame, each iteration the whole of it: clear, record, execute.
void salonFrame(benchmark::State& state, int threads, bool span) {
    // Declared first and so destroyed last: the settings hold until the frame and target are gone.
    // Building the scene is outside the timed loop.
    Settings settings(threads, span);
    render_scene::SalonFrame frame;
    RefPtr<Texture> target = Texture::create(kWidth, kHeight);
    for (auto _ : state) {
        frame.render(target.get());
        benchmark::ClobberMemory();
    }
}

void BM_SalonFrame(benchmark::State& state) {
    salonFrame(state, static_cast<int>(state.range(0)), true);
}
// Wall-clock time is reported because the work is spread over threads, and the calling thread's
// CPU time would leave out the workers' share.
BENCHMARK(BM_SalonFrame)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Today's serial path: every draw by pixman, on the calling thread.
void BM_SalonFrameTodaysPath(benchmark::State& state) {
    // Set against BM_SalonFrame with one thread, this shows what the span compositor gains by
    // itself.
    salonFrame(state, 1, false);
}
BENCHMARK(BM_SalonFrameTodaysPath)->Unit(benchmark::kMillisecond)->UseRealTime();

// The span compositor's portable kernel (what CPUs other than x86 run) on one
// thread, beside the fastest one here (BM_SalonFrame/threads:1) and pixman.
void BM_SalonFramePortableKernel(benchmark::State& state) {
    const engine::SpanKernel best = engine::spanKernel();
    engine::setSpanKernel(engine::SpanKernel::Portable);
    salonFrame(state, 1, true);
    engine::setSpanKernel(best);
}
BENCHMARK(BM_SalonFramePortableKernel)->Unit(benchmark::kMillisecond)->UseRealTime();

// Threads alone, without the span compositor.
void BM_SalonFramePixmanThreads(benchmark::State& state) {
    // Set against the serial path this shows the gain from eight threads, and against
    // BM_SalonFrame with eight threads the gain from the compositor.
    salonFrame(state, static_cast<int>(state.range(0)), false);
}
BENCHMARK(BM_SalonFramePixmanThreads)
    ->ArgName("threads")
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same pictures at the same transforms, masks and operators (tinted
// copies made beforehand), each composited by one pixman call over its box.
void BM_SalonFrameStraightPixman(benchmark::State& state) {
    render_scene::SalonFrame frame;
    RefPtr<Texture> target = Texture::create(kWidth, kHeight);
    engine::DrawList draws;
    {
        Settings settings(1, false);
        engine::Canvas canvas(target.get());
        canvas.clear({0, 0, 0, 1});
        frame.scene()->visit(canvas, AffineTransform::identity());
        draws = *canvas.recorded();
    }
    bench::StraightPixman straight(draws, target.get());
    for (auto _ : state) {
        straight.run();
        benchmark::ClobberMemory();
    }
    state.counters["draws"] = static_cast<double>(draws.commands.size());
}
BENCHMARK(BM_SalonFrameStraightPixman)->Unit(benchmark::kMillisecond)->UseRealTime();

// 100 live particles of a 32 x 32 disc, each with its own colour, added.
void BM_HundredParticles(benchmark::State& state) {
    const std::string dir = scratchDir();
    engine::Image disc{32, 32, {}};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool in = (x - 15.5) * (x - 15.5) + (y - 15.5) * (y - 15.5) < 16 * 16;
            for (std::uint8_t v :
                 {std::uint8_t{255}, std::uint8_t{255}, std::uint8_t{255}, std::uint8_t(in ? 255 : 0)})
                disc.rgba.push_back(v);
        }
    (void)engine::savePng(dir + "/scene_disc.png", disc);
    std::ofstream(dir + "/bench.plist") << render_scene::particleFile(0x302, 1, 1.0f);
    engine::Files::instance().setResourceDirs({dir});
    Frame f;
    RefPtr<engine::ParticleSystem> ps = engine::ParticleSystem::create("bench.plist");
    ps->setPosition(kWidth / 2.0f, kHeight / 2.0f);
    for (int i = 0; i < 180; ++i) ps->update(1.0f / 60);
    for (auto _ : state) {
        ps->visit(f.canvas, AffineTransform::identity());
        f.canvas.flush();
        benchmark::ClobberMemory();
    }
    state.counters["particles"] = ps->particleCount();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_HundredParticles);

// Textured triangles beside the same pixels drawn as whole pictures: a
// 256 x 256 picture as a mesh of 50 triangles (a 5 x 5 grid, its inner
// corners moved) over about 400 x 400 pixels, against one turned picture of
// that size; and twenty 64 x 64 regions of a skeleton's atlas, two triangles
// each, against twenty pictures. Arg: the span compositor on (1) or off.
struct Mesh {
    std::vector<engine::TexturedVertex> vertices;
    std::vector<std::uint16_t> indices;
    void draw(engine::Canvas& canvas, const Texture& t) const {
        canvas.drawTriangles(t, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                             static_cast<int>(indices.size()), Color3B::white(), 255,
                             BlendFunc::premultiplied());
    }
};

const AffineTransform kMeshPlace =
    AffineTransform::translation(kWidth / 2.0f, kHeight / 2.0f) * AffineTransform::rotationClockwise(8) *
    AffineTransform::scaling(1.6f, 1.6f) * AffineTransform::translation(-128, -128);

Mesh gridMesh() {
    Mesh m;
    constexpr int kCells = 5;
    for (int r = 0; r <= kCells; ++r)
        for (int c = 0; c <= kCells; ++c) {
            const float u = 256.0f * c / kCells, v = 256.0f * r / kCells;
            const bool inner = c > 0 && c < kCells && r > 0 && r < kCells;
            const engine::Vec2 p = kMeshPlace.apply({u + (inner ? 9.0f * ((c + r) % 3 - 1) : 0), v});
            m.vertices.push_back({p.x, p.y, u, v});
        }
    for (int r = 0; r < kCells; ++r)
        for (int c = 0; c < kCells; ++c) {
            const auto at = [&](int dc, int dr) {
                return static_cast<std::uint16_t>((r + dr) * (kCells + 1) + c + dc);
            };
            m.indices.insert(m.indices.end(), {at(0, 0), at(1, 0), at(1, 1), at(0, 0), at(1, 1), at(0, 1)});
        }
    return m;
}

void BM_MeshOfFiftyTriangles(benchmark::State& state) {
    Settings settings(1, state.range(0) != 0);
    Frame f;
    RefPtr<Texture> picture = Texture::fromImage(render_scene::gradient(256, 256, 230));
    const Mesh mesh = gridMesh();
    drawEachFrame(state, f, [&](engine::Canvas& c) { mesh.draw(c, *picture); });
    state.counters["triangles"] = static_cast<double>(mesh.indices.size() / 3);
}
BENCHMARK(BM_MeshOfFiftyTriangles)->ArgName("span")->Arg(1)->Arg(0);

void BM_MeshAsOnePicture(benchmark::State& state) {
    Settings settings(1, state.range(0) != 0);
    Frame f;
    RefPtr<Texture> picture = Texture::fromImage(render_scene::gradient(256, 256, 230));
    drawEachFrame(state, f, [&](engine::Canvas& c) {
        c.drawTexture(*picture, kMeshPlace, Color3B::white(), 255, BlendFunc::premultiplied());
    });
}
BENCHMARK(BM_MeshAsOnePicture)->ArgName("span")->Arg(1)->Arg(0);

// Region i of a 320 x 256 atlas (five by four 64 x 64 cells), placed turned along a row.
AffineTransform regionPlace(int i) {
    return AffineTransform::translation(150.0f + 25 * i, 400.0f + 12 * (i % 5)) *
           AffineTransform::rotationClockwise(17.0f * i) * AffineTransform::translation(-32, -32);
}

void BM_TwentyRegionsAsTriangles(benchmark::State& state) {
    Settings settings(1, state.range(0) != 0);
    Frame f;
    RefPtr<Texture> atlas = Texture::fromImage(render_scene::gradient(320, 256, 230));
    Mesh regions;
    for (int i = 0; i < 20; ++i) {
        const float u0 = 64.0f * (i % 5), v0 = 64.0f * (i / 5);
        const auto first = static_cast<std::uint16_t>(regions.vertices.size());
        for (auto [du, dv] : {std::pair{0, 0}, {64, 0}, {64, 64}, {0, 64}}) {
            const engine::Vec2 p = regionPlace(i).apply({static_cast<float>(du), static_cast<float>(dv)});
            regions.vertices.push_back({p.x, p.y, u0 + du, v0 + dv});
        }
        for (int k : {0, 1, 2, 0, 2, 3}) regions.indices.push_back(static_cast<std::uint16_t>(first + k));
    }
    drawEachFrame(state, f, [&](engine::Canvas& c) { regions.draw(c, *atlas); });
}
BENCHMARK(BM_TwentyRegionsAsTriangles)->ArgName("span")->Arg(1)->Arg(0);

void BM_TwentyRegionsAsPictures(benchmark::State& state) {
    Settings settings(1, state.range(0) != 0);
    Frame f;
    RefPtr<Texture> region = Texture::fromImage(render_scene::gradient(64, 64, 230));
    drawEachFrame(state, f, [&](engine::Canvas& c) {
        for (int i = 0; i < 20; ++i)
            c.drawTexture(*region, regionPlace(i), Color3B::white(), 255, BlendFunc::premultiplied());
    });
}
BENCHMARK(BM_TwentyRegionsAsPictures)->ArgName("span")->Arg(1)->Arg(0);

// A rendered salon frame, saved as the screenshot is.
struct SavedFrame {
    render_scene::SalonFrame frame;
    RefPtr<Texture> target = Texture::create(kWidth, kHeight);
    std::string dir = scratchDir();
    // The frame is rendered once here, so the benchmarks that use it time only the saving.
    SavedFrame() { frame.render(target.get()); }
    ~SavedFrame() { std::filesystem::remove_all(dir); }
};

void BM_SaveFramePng(benchmark::State& state) {
    SavedFrame f;
    const std::string path = f.dir + "/Image_Save.png";
    for (auto _ : state) benchmark::DoNotOptimize(engine::savePng(path, *f.target));
    // Each iteration overwrites the same file, so this is the size of the last save. Reported in
    // both PNG benchmarks, it lets speed be weighed against size.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_SaveFramePng)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with libpng's default filters and zlib level, straight pixels
// made by division, written and synced the same way.
void BM_SaveFramePngLibpngDefaults(benchmark::State& state) {
    SavedFrame f;
    const std::string path = f.dir + "/Image_Save.png";
    for (auto _ : state) {
        // Allocation and conversion sit inside the loop because turning the frame into straight
        // pixels is part of the cost of this way of saving.
        std::vector<std::uint8_t> straight(static_cast<std::size_t>(kWidth) * kHeight * 4);
        const std::uint32_t* in = f.target->pixels();
        for (std::size_t i = 0; i < straight.size() / 4; ++i) {
            // A target pixel is one 32-bit word with alpha in the top byte, then red, green and
            // blue, each colour already multiplied by alpha.
            const std::uint32_t p = in[i], a = p >> 24;
            // Undoes that multiplication, rounding to nearest: a stored 100 at alpha 200 gives
            // (25500 + 100) / 200 = 128. Alpha 0 gives 0 without dividing, and the cap keeps the
            // result within a byte.
            auto un = [a](std::uint32_t c) {
                return static_cast<std::uint8_t>(a ? std::min<std::uint32_t>(255, (c * 255 + a / 2) / a) : 0);
            };
            straight[i * 4] = un((p >> 16) & 0xff);
            straight[i * 4 + 1] = un((p >> 8) & 0xff);
            straight[i * 4 + 2] = un(p & 0xff);
            straight[i * 4 + 3] = static_cast<std::uint8_t>(a);
        }
        FILE* file = std::fopen(path.c_str(), "wb");
        png_image png;
        // The flags stay zero, so the fast setting is off and libpng's defaults apply.
        std::memset(&png, 0, sizeof png);
        png.version = PNG_IMAGE_VERSION;
        png.width = kWidth;
        png.height = kHeight;
        png.format = PNG_FORMAT_RGBA;
        png_image_write_to_stdio(&png, file, 0, straight.data(), 0, nullptr);
        png_image_free(&png);
        // fflush hands stdio's buffer to the system and fsync then forces it to disk; in the other
        // order the buffered bytes would miss the sync.
        std::fflush(file);
        fsync(fileno(file));
        std::fclose(file);
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_SaveFramePngLibpngDefaults)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef MAKEOVER_BINARY
// The whole runner process: start, launch the game on the placeholder pack,
// run its first frame, exit.
void BM_RunnerStartToFirstFrame(benchmark::State& state) {
    const std::string dir = scratchDir();
    std::ofstream(dir + "/script.txt") << "frames 1\n";
    const std::string script = dir + "/script.txt", writable = dir + "/writable";
    std::vector<std::string> args = {MAKEOVER_BINARY, "--headless", "--script",
                                     script,          "--writable", writable};
    // The pointers refer to the strings in args, so args must not change from here on. posix_spawn
    // needs the closing null.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    // The child's output and error streams go to /dev/null, so they don't mix with the benchmark's
    // report.
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = 0;
        int status = -1;
        // The order matters: waitpid runs only if the spawn succeeded, and the exit code is read
        // only if the child ended by exiting, not by a signal. Waiting makes each iteration span
        // the child's whole life.
        if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the runner did not start and end cleanly");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&quiet);
    std::filesystem::remove_all(dir);
}
// The work happens in another process, so wall-clock time is what counts; this process mostly
// waits.
BENCHMARK(BM_RunnerStartToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace

// The software renderer at the game's window size (768 x 1024): a full-window
// picture drawn through the canvas next to the same composite done straight
// with pixman, the costs of tint and of a turned picture, 100 particles, and
// the PNG save of a frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>
// The straight baseline needs pixman's headers on the include path.
#if __has_include(<pixman.h>)
#include <pixman.h>
#define RENDER_BENCH_BASELINE 1
#endif

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Ref.h"
#include "engine/platform/Files.h"
#include "engine/render/Canvas.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

using engine::AffineTransform;
using engine::BlendFunc;
using engine::Color3B;
using engine::RefPtr;
using engine::Texture;

constexpr int kW = 768;
constexpr int kH = 1024;

engine::Image picture(int w, int h, std::uint8_t alpha) {
    engine::Image image{w, h, {}};
    image.rgba.resize(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = 128;
            p[3] = alpha;
        }
    return image;
}

struct Frame {
    RefPtr<Texture> target = Texture::create(kW, kH);
    RefPtr<Texture> background = Texture::fromImage(picture(kW, kH, 200));
    engine::Canvas canvas{target.get()};
};

#ifdef RENDER_BENCH_BASELINE
void BM_FullWindowStraightPixman(benchmark::State& state) {
    Frame f;
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, f.background->pixman(), nullptr, f.target->pixman(), 0, 0, 0,
                                 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FullWindowStraightPixman);
#endif

void BM_FullWindowCanvas(benchmark::State& state) {
    Frame f;
    for (auto _ : state) {
        f.canvas.drawTexture(*f.background, AffineTransform::identity(), Color3B::white(), 255,
                             BlendFunc::premultiplied());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FullWindowCanvas);

void BM_FullWindowCanvasTinted(benchmark::State& state) {
    Frame f;
    for (auto _ : state) {
        f.canvas.drawTexture(*f.background, AffineTransform::identity(), Color3B{255, 200, 180}, 200,
                             BlendFunc::premultiplied());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FullWindowCanvasTinted);

void BM_FullWindowCanvasTurned(benchmark::State& state) {
    Frame f;
    const AffineTransform t = AffineTransform::translation(kW / 2.0f, kH / 2.0f) *
                              AffineTransform::rotationClockwise(3) * AffineTransform::scaling(1.05f, 1.05f) *
                              AffineTransform::translation(-kW / 2.0f, -kH / 2.0f);
    for (auto _ : state) {
        f.canvas.drawTexture(*f.background, t, Color3B::white(), 255, BlendFunc::premultiplied());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FullWindowCanvasTurned);

// A frame like the hair salon's: a full-window background, 243 thin turned
// strands and a bottom panel of 25 items, drawn as a scene.
struct SalonFrame {
    RefPtr<Texture> target = Texture::create(kW, kH);
    RefPtr<engine::Scene> scene = engine::Scene::create();
    std::vector<engine::Sprite*> sprites;

    SalonFrame() {
        add(Texture::fromImage(picture(kW, kH, 255)), kW / 2.0f, kH / 2.0f, 0);
        RefPtr<Texture> strand = Texture::fromImage(picture(10, 260, 220));
        for (int i = 0; i < 243; ++i)
            add(strand.get(), 200 + (i % 27) * 14.0f, 520 + (i / 27) * 22.0f, -40 + (i * 37) % 80);
        RefPtr<Texture> item = Texture::fromImage(picture(80, 80, 230));
        for (int i = 0; i < 25; ++i) add(item.get(), 40 + (i % 9) * 85.0f, 50 + (i / 9) * 90.0f, 0);
    }
    void add(Texture* t, float x, float y, float degrees) {
        engine::Sprite* s = engine::Sprite::createWithTexture(t);
        s->setPosition(x, y);
        s->setRotation(degrees);
        scene->addChild(s);
        sprites.push_back(s);
    }
};

void BM_SalonFrameScene(benchmark::State& state) {
    SalonFrame f;
    engine::Canvas canvas(f.target.get());
    for (auto _ : state) {
        f.scene->visit(canvas, AffineTransform::identity());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SalonFrameScene);

#ifdef RENDER_BENCH_BASELINE
// The same pictures at the same transforms, composited straight with pixman.
void BM_SalonFrameStraightPixman(benchmark::State& state) {
    SalonFrame f;
    struct Draw {
        pixman_image_t* image;
        pixman_transform_t transform;
        int x0, y0, x1, y1;
    };
    std::vector<Draw> draws;
    for (engine::Sprite* s : f.sprites) {
        const Texture& t = *s->texture();
        // Texture rows -> canvas rows, as the canvas maps them.
        const AffineTransform m = AffineTransform{1, 0, 0, -1, 0, static_cast<float>(kH)} * s->nodeToWorld() *
                                  AffineTransform{1, 0, 0, -1, 0, static_cast<float>(t.height())};
        const AffineTransform inv = *m.inverse();
        pixman_f_transform ft{};
        ft.m[0][0] = inv.a, ft.m[0][1] = inv.c, ft.m[0][2] = inv.tx;
        ft.m[1][0] = inv.b, ft.m[1][1] = inv.d, ft.m[1][2] = inv.ty;
        ft.m[2][2] = 1;
        Draw d{t.pixman(), {}, kW, kH, 0, 0};
        pixman_transform_from_pixman_f_transform(&d.transform, &ft);
        const engine::Rect box =
            engine::Rect(0, 0, static_cast<float>(t.width()), static_cast<float>(t.height())).transformed(m);
        d.x0 = std::max(0, static_cast<int>(box.minX()) - 1);
        d.y0 = std::max(0, static_cast<int>(box.minY()) - 1);
        d.x1 = std::min(kW, static_cast<int>(box.maxX()) + 2);
        d.y1 = std::min(kH, static_cast<int>(box.maxY()) + 2);
        draws.push_back(d);
    }
    for (auto _ : state) {
        for (const Draw& d : draws) {
            pixman_image_set_transform(d.image, &d.transform);
            pixman_image_set_filter(d.image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
            pixman_image_composite32(PIXMAN_OP_OVER, d.image, nullptr, f.target->pixman(), d.x0, d.y0, 0, 0,
                                     d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0);
            pixman_image_set_transform(d.image, nullptr);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SalonFrameStraightPixman);
#endif

// 100 live particles of a 32 x 32 disc, each with its own colour, added.
void BM_HundredParticles(benchmark::State& state) {
    char tmpl[] = "/tmp/render_bench.XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    engine::Image disc{32, 32, {}};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool in = (x - 15.5) * (x - 15.5) + (y - 15.5) * (y - 15.5) < 16 * 16;
            disc.rgba.insert(disc.rgba.end(), {255, 255, 255, static_cast<std::uint8_t>(in ? 255 : 0)});
        }
    engine::savePng(dir + "/bench_disc.png", disc);
    std::ofstream(dir + "/bench.plist")
        << "<plist><dict><key>maxParticles</key><integer>100</integer><key>duration</key><real>-1</real>"
           "<key>particleLifespan</key><real>2</real><key>angle</key><real>90</real><key>angleVariance</key>"
           "<real>180</real><key>speed</key><real>150</real><key>startParticleSize</key><real>32</real>"
           "<key>finishParticleSize</key><real>8</real><key>startColorRed</key><real>1</real>"
           "<key>startColorGreen</key><real>0.6</real><key>startColorAlpha</key><real>1</real>"
           "<key>finishColorBlue</key><real>1</real><key>finishColorAlpha</key><real>0.3</real>"
           "<key>rotationEnd</key><real>180</real><key>blendFuncSource</key><integer>770</integer>"
           "<key>blendFuncDestination</key><integer>1</integer>"
           "<key>textureFileName</key><string>bench_disc.png</string></dict></plist>";
    engine::Files::instance().setResourceDirs({dir});
    Frame f;
    RefPtr<engine::ParticleSystem> ps = engine::ParticleSystem::create("bench.plist");
    ps->setPosition(kW / 2.0f, kH / 2.0f);
    for (int i = 0; i < 180; ++i) ps->update(1.0f / 60);
    for (auto _ : state) {
        ps->visit(f.canvas, AffineTransform::identity());
        benchmark::ClobberMemory();
    }
    state.counters["particles"] = ps->particleCount();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_HundredParticles);

void BM_SaveFramePng(benchmark::State& state) {
    Frame f;
    f.canvas.drawTexture(*f.background, AffineTransform::identity(), Color3B::white(), 255,
                         BlendFunc::premultiplied());
    char tmpl[] = "/tmp/render_bench.XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::savePng(dir + "/Image_Save.png", f.target->toImage()));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveFramePng)->Unit(benchmark::kMillisecond);

}  // namespace

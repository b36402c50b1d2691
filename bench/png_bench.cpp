// A splash-sized picture (768 x 1024) made a texture, side by side in one
// run: read straight into the texture against the general reader's straight
// picture made a texture, as the cache made every picture before. On the
// pack's own splash (unfiltered, light deflate), on the same picture saved
// with libpng's default filters and compression, and on a painted picture
// of the same size saved so, as an artist's file would be.
// The counter vs_general is the direct read's time over the general one's.
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes packSplash() {
    std::ifstream in(std::string(MAKEOVER_PACK) + "/Potrait.png", std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), {});
}

// Straight RGBA saved with libpng's default filters and compression.
Bytes savedWithDefaults(const std::vector<std::uint8_t>& rgba, int w, int h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    Bytes out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr);
    out.resize(size);
    return out;
}

// Soft shading, hard outlines and a little grain: what compresses like art.
Bytes paintedSplash() {
    const int w = 768, h = 1024;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    std::uint32_t seed = 7;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int grain = static_cast<int>((seed >> 16) % 5) - 2;
            const double d = std::hypot(x - 384.0, y - 420.0);
            const bool inside = d < 300, outline = std::fabs(d - 300) < 3;
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            const auto shade = [&](double v) { return static_cast<std::uint8_t>(std::clamp(v + grain, 0.0, 255.0)); };
            p[0] = outline ? 40 : shade(inside ? 240 - d / 4 : 120 + y / 10.0);
            p[1] = outline ? 20 : shade(inside ? 190 - d / 5 : 160 + x / 12.0);
            p[2] = outline ? 60 : shade(inside ? 170 : 230 - y / 9.0);
            p[3] = y < 40 || y > h - 40 ? static_cast<std::uint8_t>(std::min(y, h - 1 - y) * 6) : 255;
        }
    return savedWithDefaults(rgba, w, h);
}

void BM_SplashToTexture(benchmark::State& state) {
    Bytes png;
    if (state.range(0) == 0) {
        png = packSplash();
    } else if (state.range(0) == 1) {
        png = paintedSplash();
    } else if (const auto pack = engine::decodePng(packSplash())) {
        png = savedWithDefaults(pack->rgba, pack->width, pack->height);
    }
    if (png.empty()) {
        state.SkipWithError("no picture to read");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double direct = 0, general = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        {
            auto texture = engine::decodePngTexture(png, "splash.png");
            benchmark::DoNotOptimize(texture);
            engine::AutoreleasePool::instance().drain();
        }
        const auto t1 = Clock::now();
        state.PauseTiming();
        {
            auto image = engine::decodePng(png);
            engine::RefPtr<engine::Texture> texture(engine::Texture::fromImage(*image, "splash.png"));
            benchmark::DoNotOptimize(texture);
            engine::AutoreleasePool::instance().drain();
        }
        const auto t2 = Clock::now();
        state.ResumeTiming();
        direct += std::chrono::duration<double>(t1 - t0).count();
        general += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["bytes"] = static_cast<double>(png.size());
    state.counters["vs_general"] = general > 0 ? direct / general : 0;
}
// 0: the pack's splash as the pack has it; 1: the painted picture; 2: the pack's splash saved with libpng's defaults.
BENCHMARK(BM_SplashToTexture)->ArgName("picture")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

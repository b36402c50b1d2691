#pragma once
// Random pictures drawn over random targets through a canvas, and a fixture
// that puts the renderer's settings back, for the renderer's tests that
// compare its paths pixel for pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/Canvas.h"
#include "engine/render/SpanCompositor.h"
#include "engine/render/Texture.h"
#include "engine/render/WorkerPool.h"
#include "engine/scene/Director.h"

namespace render_sheet {

using engine::BlendFactor;
using engine::Canvas;
using engine::RefPtr;
using engine::Texture;
using Pixels = std::vector<std::uint32_t>;

// Premultiplied texels of every kind: transparent, opaque and in between.
inline Pixels randomPixels(std::mt19937& rng, int w, int h) {
    Pixels out(static_cast<std::size_t>(w) * h);
    std::uniform_int_distribution<int> byte(0, 255), kind(0, 3);
    for (auto& p : out) {
        const int k = kind(rng);
        const std::uint32_t a = k == 0 ? 0 : k == 1 ? 255 : static_cast<std::uint32_t>(byte(rng));
        auto c = [&] { return static_cast<std::uint32_t>(byte(rng)) * a / 255; };
        p = (a << 24) | (c() << 16) | (c() << 8) | c();
    }
    return out;
}

inline RefPtr<Texture> textureOf(const Pixels& pixels, int w, int h) {
    RefPtr<Texture> t = Texture::create(w, h);
    std::copy(pixels.begin(), pixels.end(), t->pixels());
    return t;
}

inline Pixels pixelsOf(const Texture& t) {
    const std::uint32_t* p = t.pixels();
    return {p, p + static_cast<std::size_t>(t.width()) * t.height()};
}

// background, w x h, with draw recorded on a canvas over it and executed.
inline Pixels drawnOver(const Pixels& background, int w, int h, const std::function<void(Canvas&)>& draw) {
    RefPtr<Texture> target = textureOf(background, w, h);
    {
        Canvas canvas(target.get());
        draw(canvas);
    }
    return pixelsOf(*target);
}

// A random picture to draw and a random target to draw it over.
struct Sheet {
    int width, height;
    Pixels background;
    RefPtr<Texture> texture;
    Sheet(unsigned seed, int w, int h, int textureWidth, int textureHeight) : width(w), height(h) {
        std::mt19937 rng(seed);
        texture = textureOf(randomPixels(rng, textureWidth, textureHeight), textureWidth, textureHeight);
        background = randomPixels(rng, w, h);
    }
    Pixels drawn(const std::function<void(Canvas&)>& draw) const {
        return drawnOver(background, width, height, draw);
    }
};

// Puts the renderer's thread count and compositor back after each test.
struct RendererTest : ::testing::Test {
    static void use(int threads, bool span) {
        engine::WorkerPool::instance().setThreads(threads);
        engine::setSpanCompositorEnabled(span);
    }
    // The sheet with draw done on one thread by pixman alone and by the span
    // compositor, which must give the same pixels: pixman's.
    static Pixels drawnBothWays(const Sheet& sheet, const std::function<void(Canvas&)>& draw) {
        use(1, false);
        const Pixels pixman = sheet.drawn(draw);
        use(1, true);
        EXPECT_EQ(sheet.drawn(draw), pixman);
        return pixman;
    }
    void TearDown() override {
        use(0, true);
        engine::AutoreleasePool::instance().drain();
    }
};

// fn(kernel) with each span kernel this CPU runs in use, the one in use before put back after.
template <class F>
void forEachSpanKernel(F&& fn) {
    const engine::SpanKernel before = engine::spanKernel();
    for (engine::SpanKernel kernel : {engine::SpanKernel::Portable, engine::SpanKernel::Avx2})
        if (engine::setSpanKernel(kernel)) fn(kernel);
    engine::setSpanKernel(before);
}

// Every GL blend factor.
inline const std::vector<BlendFactor> kFactors = {
    BlendFactor::Zero,     BlendFactor::One,
    BlendFactor::SrcColor, BlendFactor::OneMinusSrcColor,
    BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha,
    BlendFactor::DstAlpha, BlendFactor::OneMinusDstAlpha,
    BlendFactor::DstColor, BlendFactor::OneMinusDstColor,
};

}  // namespace render_sheet

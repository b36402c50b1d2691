// Pictures only moved (whole or fractional positions, mirrored or not): the
// span compositor and pixman give the same pixels for every blend pair, tint
// and opacity, across the canvas's edges, and for a frame of them shared out
// in bands to any number of threads; the erase stamp and the overlay drawn
// under a photo take the span compositor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/render/Canvas.h"
#include "engine/render/DrawList.h"
#include "engine/render/SpanCompositor.h"
#include "engine/render/Texture.h"
#include "engine/render/WorkerPool.h"
#include "engine/scene/Director.h"
#include "render_sheet.h"

namespace {

using namespace render_sheet;
using engine::AffineTransform;
using engine::BlendFunc;
using engine::Color3B;

using RenderMoved = RendererTest;

struct Look {
    Color3B tint;
    std::uint8_t opacity;
};
constexpr Look kLooks[] = {{Color3B::white(), 255}, {Color3B::white(), 97}, {Color3B{90, 200, 250}, 140}};

TEST_F(RenderMoved, SpanCompositorAndPixmanGiveTheSamePixelsForEveryBlendPair) {
    constexpr int kTexW = 29, kTexH = 13;
    const Sheet sheet(8, 70, 50, kTexW, kTexH);
    // Canvas points of the picture's bottom left: inside, at whole pixels,
    // and across each edge of the canvas.
    const engine::Vec2 places[] = {
        {20.3f, 17.6f}, {31, 12}, {-5.25f, 40.8f}, {60.5f, -3.125f}, {7.0f, 44.5f}};
    int drawn = 0;
    for (const engine::Vec2 at : places)
        for (auto [flipX, flipY] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}})
            for (BlendFactor src : kFactors)
                for (BlendFactor dst : kFactors)
                    for (const Look& look : kLooks) {
                        const BlendFunc blend{src, dst};
                        SCOPED_TRACE(testing::Message()
                                     << "at " << at.x << ", " << at.y << ", flips " << flipX << flipY
                                     << ", blend (" << engine::glName(src) << ", " << engine::glName(dst)
                                     << "), opacity " << int{look.opacity});
                        auto draw = [&](Canvas& c) {
                            c.drawTexture(*sheet.texture, AffineTransform::translation(at.x, at.y), look.tint,
                                          look.opacity, blend, flipX, flipY);
                        };
                        const Pixels pixman = drawnBothWays(sheet, draw);
                        ASSERT_FALSE(HasFailure());
                        drawn += pixman != sheet.background;
                    }
    EXPECT_GT(drawn, 5 * 4 * 80 * 3) << "most pairs change the target";
}

// Paint into a photo needs no pixman: the erase stamp and the overlay take
// the span compositor wherever they are, as does a plain picture drawn OVER;
// a plain picture added at a whole pixel is pixman's add loop.
TEST_F(RenderMoved, TheEraseStampAndTheOverlayTakeTheSpanCompositor) {
    const Sheet sheet(9, 40, 40, 11, 7);
    RefPtr<Texture> target = textureOf(sheet.background, sheet.width, sheet.height);
    const BlendFunc overlay{BlendFactor::OneMinusDstAlpha, BlendFactor::One};
    using Path = engine::DrawCommand::Path;
    const struct {
        BlendFunc blend;
        engine::Vec2 at;
        Color3B tint;
        Path path;
    } cases[] = {
        {BlendFunc::erase(), {3.5f, 4.25f}, Color3B::white(), Path::Span},
        {BlendFunc::erase(), {10, 12}, Color3B::white(), Path::Span},
        {overlay, {3.5f, 4.25f}, Color3B::white(), Path::Span},
        {overlay, {10, 12}, Color3B::white(), Path::Span},
        {BlendFunc::premultiplied(), {3.5f, 4.25f}, Color3B::white(), Path::Span},
        {BlendFunc::premultiplied(), {10, 12}, {200, 100, 50}, Path::Span},
        {BlendFunc::premultiplied(), {10, 12}, Color3B::white(), Path::Span},
        {{BlendFactor::One, BlendFactor::One}, {10, 12}, Color3B::white(), Path::Pixman},
    };
    for (const auto& c : cases) {
        Canvas canvas(target.get());
        canvas.drawTexture(*sheet.texture, AffineTransform::translation(c.at.x, c.at.y), c.tint, 255,
                           c.blend);
        ASSERT_TRUE(canvas.recorded());
        ASSERT_EQ(canvas.recorded()->commands.size(), 1u);
        EXPECT_EQ(canvas.recorded()->commands[0].path, c.path)
            << "blend (" << engine::glName(c.blend.src) << ", " << engine::glName(c.blend.dst) << ") at "
            << c.at.x << ", " << c.at.y;
    }
}

// A frame's clear and the picture drawn first onto it run as one pass in
// each band: every clear colour, the picture at whole pixels across the
// frame's edges (and at a fraction, flipped, tinted and faded, which take
// the clear first), in frames from one pixel to several bands, on every
// kernel and thread count, give pixman's pixels.
TEST_F(RenderMoved, APictureDrawnOntoAClearGivesThePixelsOfTheClearThenTheDraw) {
    std::mt19937 rng(31);
    const engine::Color4F clears[] = {
        {0, 0, 0, 0}, {0, 0, 0, 1}, {0.2f, 0.5f, 0.9f, 0.6f}, {1, 0.3f, 0.1f, 1}, {0.5f, 1, 1, 0.02f}};
    for (auto [w, h] : {std::pair{1, 1}, {5, 3}, {37, 50}, {300, 70}}) {
        const Pixels background = randomPixels(rng, w, h);
        RefPtr<Texture> picture = textureOf(randomPixels(rng, w + 13, h + 7), w + 13, h + 7);
        RefPtr<Texture> small = textureOf(randomPixels(rng, 9, 4), 9, 4);
        struct Place {
            float x, y;
            bool flipX, flipY;
            Look look;
        };
        const float fw = static_cast<float>(w), fh = static_cast<float>(h);
        const Place places[] = {
            {0, 0, false, false, kLooks[0]},
            {-7, -3, false, false, kLooks[0]},
            {std::round(fw / 2), std::round(-fh / 3), false, true, kLooks[0]},
            {std::round(-fw / 3), std::round(fh / 2), false, false, kLooks[0]},
            {fw - 1, fh - 1, false, false, kLooks[0]},
            {-3, -2, true, false, kLooks[0]},
            {-2.5f, 1.25f, false, false, kLooks[0]},
            {-4, -1, false, false, kLooks[1]},
            {-4, -1, false, false, kLooks[2]},
        };
        for (const engine::Color4F& clear : clears)
            for (const Place& p : places) {
                auto draw = [&](Canvas& c) {
                    c.clear(clear);
                    c.drawTexture(*picture, AffineTransform::translation(p.x, p.y), p.look.tint,
                                  p.look.opacity, BlendFunc::premultiplied(), p.flipX, p.flipY);
                    c.drawTexture(*small, AffineTransform::translation(1, 0), Color3B::white(), 255,
                                  BlendFunc::premultiplied());
                };
                use(1, false);
                const Pixels want = drawnOver(background, w, h, draw);
                forEachSpanKernel([&](engine::SpanKernel kernel) {
                    for (int threads : {1, 2, 3, 8}) {
                        SCOPED_TRACE(testing::Message()
                                     << w << " x " << h << " frame, clear " << clear.r << " " << clear.g
                                     << " " << clear.b << " " << clear.a << ", picture at " << p.x << ", "
                                     << p.y << ", flips " << p.flipX << p.flipY << ", opacity "
                                     << int{p.look.opacity} << ", " << engine::spanKernelName(kernel) << ", "
                                     << threads << " threads");
                        use(threads, true);
                        EXPECT_EQ(drawnOver(background, w, h, draw), want);
                    }
                });
            }
    }
}

// A photo's worth of stamps at 768 x 1024: pictures moved to fractional and
// whole positions, tinted, faded, mirrored, erased through and drawn under,
// over every band of rows.
TEST_F(RenderMoved, EveryThreadCountGivesTheSamePixels) {
    constexpr int kW = 768, kH = 1024;
    std::mt19937 rng(12);
    const Pixels background = randomPixels(rng, kW, kH);
    std::vector<RefPtr<Texture>> pictures;
    for (auto [w, h] : {std::pair{120, 90}, {57, 33}, {8, 8}, {300, 41}, {1, 17}})
        pictures.push_back(textureOf(randomPixels(rng, w, h), w, h));
    struct Stamp {
        int picture;
        float x, y;
        Look look;
        BlendFunc blend;
        bool flipX, flipY;
    };
    std::vector<Stamp> stamps;
    std::uniform_real_distribution<float> x(-60, kW + 10), y(-60, kH + 10);
    std::uniform_int_distribution<int> picture(0, static_cast<int>(pictures.size()) - 1), kind(0, 9);
    const BlendFunc blends[] = {BlendFunc::premultiplied(),
                                BlendFunc::erase(),
                                {BlendFactor::OneMinusDstAlpha, BlendFactor::One},
                                {BlendFactor::SrcAlpha, BlendFactor::One},
                                {BlendFactor::One, BlendFactor::One}};
    for (int i = 0; i < 600; ++i) {
        const int k = kind(rng);
        Stamp s{picture(rng), x(rng), y(rng), kLooks[k % 3], blends[k % 5], k == 3, k == 7};
        if (k == 9 || (k == 0 && i % 2 == 0)) s.x = std::round(s.x), s.y = std::round(s.y);
        stamps.push_back(s);
    }
    auto draw = [&](Canvas& c) {
        for (const Stamp& s : stamps)
            c.drawTexture(*pictures[static_cast<std::size_t>(s.picture)],
                          AffineTransform::translation(s.x, s.y), s.look.tint, s.look.opacity, s.blend,
                          s.flipX, s.flipY);
    };
    use(1, false);
    const Pixels want = drawnOver(background, kW, kH, draw);
    EXPECT_NE(want, background);
    forEachSpanKernel([&](engine::SpanKernel kernel) {
        for (auto [threads, span] : {std::pair{1, true}, {2, true}, {3, true}, {8, true}, {8, false}}) {
            SCOPED_TRACE(testing::Message() << engine::spanKernelName(kernel) << ", " << threads
                                            << " threads, span compositor " << span);
            use(threads, span);
            const Pixels got = drawnOver(background, kW, kH, draw);
            std::size_t differ = 0;
            for (std::size_t i = 0; i < got.size(); ++i) differ += got[i] != want[i];
            EXPECT_EQ(differ, 0u);
        }
    });
}

// An erase stroke as the spa draws one: a round brush stamped a pixel apart
// (each at its own fraction of a pixel) along a slant and back over itself,
// so that most of each stamp falls where the ones before left the photo
// transparent; mirrored and faded stamps among them. Every kernel and thread
// count gives pixman's pixels.
TEST_F(RenderMoved, AnEraseStrokeGivesPixmansPixels) {
    constexpr int kW = 160, kH = 120, kSide = 30;
    std::mt19937 rng(29);
    Pixels photo = randomPixels(rng, kW, kH);
    for (std::size_t i = 0; i < photo.size(); ++i)
        if (i % kW < 12) photo[i] = 0;  // a transparent margin
    Pixels disc = randomPixels(rng, kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const double r = std::hypot(x + 0.5 - kSide / 2.0, y + 0.5 - kSide / 2.0);
            if (r > kSide / 2.0) disc[static_cast<std::size_t>(y) * kSide + x] = 0;
            if (r < kSide / 2.0 - 2) disc[static_cast<std::size_t>(y) * kSide + x] |= 0xff000000u;
        }
    RefPtr<Texture> brush = textureOf(disc, kSide, kSide);
    auto draw = [&](Canvas& c) {
        for (int i = 0; i < 240; ++i) {
            const float f = i < 160 ? i : 320 - i;  // out along the slant, and half way back
            c.drawTexture(*brush, AffineTransform::translation(-20 + f * 0.83f, 5 + f * 0.55f),
                          Color3B::white(), i % 37 == 5 ? 120 : 255, BlendFunc::erase(), i % 53 == 7,
                          i % 41 == 3);
        }
    };
    use(1, false);
    const Pixels want = drawnOver(photo, kW, kH, draw);
    EXPECT_NE(want, photo);
    forEachSpanKernel([&](engine::SpanKernel kernel) {
        for (int threads : {1, 3, 8}) {
            SCOPED_TRACE(testing::Message()
                         << engine::spanKernelName(kernel) << ", " << threads << " threads");
            use(threads, true);
            EXPECT_EQ(drawnOver(photo, kW, kH, draw), want);
        }
    });
}

// A new render target, or one cleared to transparent, takes its first draw
// as the samples themselves: pixman's pixels all the same, for pictures
// moved, scaled or turned, tinted or faded, and for the draws after it,
// recorded with it or after it was drawn.
TEST_F(RenderMoved, FirstDrawsIntoATransparentTargetArePixmans) {
    constexpr int kW = 90, kH = 70;
    std::mt19937 rng(5);
    RefPtr<Texture> picture = textureOf(randomPixels(rng, 37, 23), 37, 23);
    const AffineTransform places[] = {
        AffineTransform::translation(10.3f, 7.6f),
        AffineTransform::translation(-6.5f, 50.25f),
        AffineTransform::translation(20, 30),
        AffineTransform{1.7f, 0, 0, 1.3f, 4.2f, 3.9f},
        AffineTransform{0.8f, 0.6f, -0.6f, 0.8f, 40.5f, 2.25f},
    };
    for (const AffineTransform& place : places)
        for (const Look& look : kLooks)
            for (int mode : {0, 1, 2})  // new, cleared, drawn in between
                for (const BlendFunc blend : {BlendFunc::premultiplied(),
                                              BlendFunc{BlendFactor::OneMinusDstAlpha, BlendFactor::One}}) {
                    SCOPED_TRACE(testing::Message() << "at " << place.tx << ", " << place.ty << ", opacity "
                                                    << int{look.opacity} << ", mode " << mode);
                    auto drawn = [&](bool span) {
                        use(1, span);
                        RefPtr<Texture> target = Texture::create(kW, kH);
                        Canvas canvas(target.get());
                        if (mode == 1) canvas.clear({0, 0, 0, 0});
                        canvas.drawTexture(*picture, place, look.tint, look.opacity, blend);
                        if (mode == 2) canvas.flush();
                        canvas.drawTexture(*picture,
                                           AffineTransform::translation(place.tx + 9.5f, place.ty + 3),
                                           look.tint, look.opacity, blend);
                        canvas.flush();
                        return pixelsOf(*target);
                    };
                    const Pixels want = drawn(false);
                    EXPECT_NE(want, Pixels(want.size(), 0u));
                    EXPECT_EQ(drawn(true), want);
                }
}

}  // namespace

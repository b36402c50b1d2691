// Pictures drawn again and again at the same fraction of a pixel are drawn
// from their kept bilinear samples: every frame keeps pixman's pixels, for
// every operator the span compositor draws, mirrored or not, at any opacity,
// across the canvas's edges and in bands on several threads; a picture that
// changes is sampled afresh; what is kept stays within its budget and goes
// with its picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/render/SampleCache.h"
#include "render_sheet.h"

namespace {

using namespace render_sheet;
using engine::AffineTransform;
using engine::BlendFunc;
using engine::Color3B;

// Big enough to be worth keeping: 5,063 texels.
constexpr int kTexW = 83, kTexH = 61;
constexpr std::size_t kKeptBytes = std::size_t{kTexW + 1} * (kTexH + 1) * 4;

struct RenderSamples : RendererTest {
    std::size_t budget = engine::filteredSampleBudget();
    void TearDown() override {
        engine::setFilteredSampleBudget(budget);
        RendererTest::TearDown();
    }
};

// The span compositor's operators, as blend pairs.
const BlendFunc kSpanBlends[] = {BlendFunc::premultiplied(),
                                 {BlendFactor::One, BlendFactor::One},
                                 {BlendFactor::SrcAlpha, BlendFactor::One},
                                 BlendFunc::erase(),
                                 {BlendFactor::OneMinusDstAlpha, BlendFactor::One}};

TEST_F(RenderSamples, FramesDrawnFromKeptSamplesKeepPixmansPixels) {
    const Sheet sheet(21, 120, 90, kTexW, kTexH);
    // Bottom-left corners: a fraction inside, one across each edge, a fraction in one direction only.
    const engine::Vec2 places[] = {{20.3f, 17.6f}, {-5.25f, 40.8f}, {60.5f, -3.125f}, {71.7f, 50.2f}, {7.0f, 44.5f}};
    const struct {
        Color3B tint;
        std::uint8_t opacity;
        bool kept;  // a tint is applied to the texels before filtering: never kept
    } looks[] = {{Color3B::white(), 255, true}, {Color3B::white(), 97, true}, {Color3B{90, 200, 250}, 140, false}};
    for (const engine::Vec2 at : places)
        for (auto [flipX, flipY] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}})
            for (const BlendFunc& blend : kSpanBlends)
                for (const auto& look : looks) {
                    SCOPED_TRACE(testing::Message() << "at " << at.x << ", " << at.y << ", flips " << flipX << flipY
                                                    << ", blend (" << engine::glName(blend.src) << ", "
                                                    << engine::glName(blend.dst) << "), opacity "
                                                    << int{look.opacity});
                    // A picture of its own, so that what is kept is this draw's.
                    RefPtr<Texture> picture = textureOf(pixelsOf(*sheet.texture), kTexW, kTexH);
                    auto draw = [&](Canvas& c) {
                        c.drawTexture(*picture, AffineTransform::translation(at.x, at.y), look.tint, look.opacity,
                                      blend, flipX, flipY);
                    };
                    const std::size_t before = engine::filteredSampleBytes();
                    // The first frame is counted, the second makes the samples, the third reuses them.
                    for (int frame = 0; frame < 3; ++frame) {
                        drawnBothWays(sheet, draw);
                        ASSERT_FALSE(HasFailure()) << "frame " << frame;
                    }
                    // (SRC_ALPHA, ONE) below full opacity takes its texels times the opacity: a tint.
                    const bool selfMaskedTint = blend.src == BlendFactor::SrcAlpha && look.opacity != 255;
                    EXPECT_EQ(engine::filteredSampleBytes() - before, look.kept && !selfMaskedTint ? kKeptBytes : 0);
                    picture = nullptr;
                    engine::AutoreleasePool::instance().drain();
                }
}

TEST_F(RenderSamples, AFrameOfKeptPicturesInBandsOnSeveralThreadsKeepsPixmansPixels) {
    const Sheet sheet(22, 300, 260, kTexW, kTexH);
    std::vector<RefPtr<Texture>> pictures;
    for (int i = 0; i < 6; ++i) pictures.push_back(textureOf(pixelsOf(*sheet.texture), kTexW, kTexH));
    auto frame = [&](Canvas& c) {
        for (std::size_t i = 0; i < pictures.size(); ++i)
            c.drawTexture(*pictures[i], AffineTransform::translation(13.37f + 41.3f * i, 11.9f + 29.6f * i),
                          Color3B::white(), 255, BlendFunc::premultiplied(), i % 2 == 1);
    };
    use(1, false);
    const Pixels pixman = sheet.drawn(frame);
    for (int threads : {1, 4, 1})
        for (int round = 0; round < 2; ++round) {
            use(threads, true);
            EXPECT_EQ(sheet.drawn(frame), pixman) << threads << " threads, round " << round;
        }
}

TEST_F(RenderSamples, QuadsOfTrianglesDrawnAgainKeepPixmansPixels) {
    const Sheet sheet(23, 110, 100, kTexW, kTexH);
    RefPtr<Texture> picture = textureOf(pixelsOf(*sheet.texture), kTexW, kTexH);
    // A quad split in two, and a triangle alone, a fraction of a pixel off the grid.
    const float x = 10.4f, y = 12.7f;
    const engine::TexturedVertex vertices[] = {{x, y, 0, 0},
                                               {x + kTexW, y, kTexW, 0},
                                               {x + kTexW, y + kTexH, kTexW, kTexH},
                                               {x, y + kTexH, 0, kTexH}};
    for (const std::vector<std::uint16_t>& indices : {std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}, {0, 1, 3}}) {
        auto draw = [&](Canvas& c) {
            c.drawTriangles(*picture, vertices, 4, indices.data(), static_cast<int>(indices.size()),
                            Color3B::white(), 255, BlendFunc::premultiplied());
        };
        for (int frame = 0; frame < 3; ++frame) drawnBothWays(sheet, draw);
    }
}

// Written by hand or drawn into, the picture's samples are made again.
TEST_F(RenderSamples, APictureThatChangesIsSampledAfresh) {
    const Sheet sheet(24, 100, 80, kTexW, kTexH);
    RefPtr<Texture> picture = textureOf(pixelsOf(*sheet.texture), kTexW, kTexH);
    RefPtr<Texture> stamp = textureOf(Pixels(16 * 16, 0xff204080u), 16, 16);
    auto draw = [&](Canvas& c) {
        c.drawTexture(*picture, AffineTransform::translation(9.6f, 7.3f), Color3B::white(), 255,
                      BlendFunc::premultiplied());
    };
    for (int frame = 0; frame < 2; ++frame) drawnBothWays(sheet, draw);
    const struct {
        const char* change;
        void (*apply)(Texture&, Texture&);
    } changes[] = {
        {"written by hand", [](Texture& p, Texture&) { p.pixels()[5 * kTexW + 7] = 0xff00ff00u; }},
        {"drawn into", [](Texture& p, Texture& s) {
             Canvas c(&p);
             c.drawTexture(s, AffineTransform::translation(30, 20), Color3B::white(), 255, BlendFunc::premultiplied());
         }}};
    for (const auto& change : changes) {
        SCOPED_TRACE(change.change);
        change.apply(*picture, *stamp);
        // Each frame after a change as pixman draws the picture as it is now.
        for (int frame = 0; frame < 3; ++frame) drawnBothWays(sheet, draw);
    }
}

TEST_F(RenderSamples, WhatIsKeptStaysWithinTheBudgetLeastRecentlyUsedOutFirstAndGoesWithItsPicture) {
    const Sheet sheet(25, 100, 80, kTexW, kTexH);
    auto twice = [&](const Texture& picture, float fraction) {
        for (int frame = 0; frame < 2; ++frame)
            sheet.drawn([&](Canvas& c) {
                c.drawTexture(picture, AffineTransform::translation(3 + fraction, 4 + fraction), Color3B::white(),
                              255, BlendFunc::premultiplied());
            });
    };
    engine::setFilteredSampleBudget(0);
    ASSERT_EQ(engine::filteredSampleBytes(), 0u) << "no budget keeps nothing";
    RefPtr<Texture> a = textureOf(pixelsOf(*sheet.texture), kTexW, kTexH);
    twice(*a, 0.25f);
    EXPECT_EQ(engine::filteredSampleBytes(), 0u);

    // Room for two pictures' samples.
    engine::setFilteredSampleBudget(2 * kKeptBytes);
    RefPtr<Texture> b = textureOf(pixelsOf(*sheet.texture), kTexW, kTexH);
    RefPtr<Texture> c = textureOf(pixelsOf(*sheet.texture), kTexW, kTexH);
    twice(*a, 0.25f);
    twice(*b, 0.25f);
    EXPECT_EQ(engine::filteredSampleBytes(), 2 * kKeptBytes);
    twice(*a, 0.25f);  // a used again: b is now the least recently used
    twice(*c, 0.25f);
    EXPECT_EQ(engine::filteredSampleBytes(), 2 * kKeptBytes);
    // a and c are kept: drawing them again makes nothing new.
    twice(*a, 0.25f);
    twice(*c, 0.25f);
    EXPECT_EQ(engine::filteredSampleBytes(), 2 * kKeptBytes);

    // A second fraction of one picture is a second set of samples.
    twice(*c, 0.5f);
    EXPECT_EQ(engine::filteredSampleBytes(), 2 * kKeptBytes);
    c = nullptr;  // c goes, and both its sets with it
    engine::AutoreleasePool::instance().drain();
    EXPECT_EQ(engine::filteredSampleBytes(), 0u);

    // Drawn twice in one frame, as a target that changes every frame may be: not kept until a later frame.
    RefPtr<Texture> d = textureOf(pixelsOf(*sheet.texture), kTexW, kTexH);
    auto drawTwice = [&](Canvas& canvas) {
        for (int i = 0; i < 2; ++i)
            canvas.drawTexture(*d, AffineTransform::translation(5.5f, 6.5f), Color3B::white(), 255,
                               BlendFunc::premultiplied());
    };
    const Pixels once = sheet.drawn(drawTwice);
    EXPECT_EQ(engine::filteredSampleBytes(), 0u);
    EXPECT_EQ(sheet.drawn(drawTwice), once);
    EXPECT_EQ(engine::filteredSampleBytes(), kKeptBytes);
    d = nullptr;
    engine::AutoreleasePool::instance().drain();

    // Too big for half the budget: not kept at all.
    engine::setFilteredSampleBudget(kKeptBytes);
    twice(*a, 0.25f);
    EXPECT_EQ(engine::filteredSampleBytes(), 0u);
}

}  // namespace

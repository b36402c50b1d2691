// The software renderer: blend operators, tint, opacity, orientation and
// affine placement, on small targets.
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Canvas.h"
#include "engine/render/SpanCompositor.h"
#include "engine/render/Texture.h"
#include "media_support.h"

namespace {

using namespace media_test;
using engine::AffineTransform;
using engine::BlendFactor;
using engine::BlendFunc;
using engine::Canvas;
using engine::Color3B;
using engine::Texture;

constexpr Color3B kWhite{255, 255, 255};

// Callers that use the texture beyond a single call take it into a RefPtr.
Texture* solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    return Texture::fromImage(solidImage(w, h, r, g, b, a));
}

// Gives each test a fresh 16 x 16 target and a 4 x 4 opaque red picture. The target has to be
// declared before the canvas, which is built on its pointer. Expected pixels are written alpha
// first, then red, green, blue.
struct CanvasTest : ::testing::Test {
    engine::RefPtr<Texture> target = Texture::create(16, 16);
    Canvas canvas{target.get()};
    engine::RefPtr<Texture> red = solid(4, 4, 255, 0, 0);

    // (x, y) is where the picture's bottom left corner lands; without further arguments it is
    // drawn untinted, at full opacity, over what is there.
    void put(const Texture& t, float x, float y, BlendFunc blend = BlendFunc::premultiplied(),
             Color3B tint = kWhite, std::uint8_t opacity = 255) {
        canvas.drawTexture(t, AffineTransform::translation(x, y), tint, opacity, blend);
    }
    Pixel at(int x, int y) const { return pixelAt(*target, x, y); }
    static Pixel pixelOf(const Texture& t) { return pixelAt(t, 0, 0); }
    // Runs while the fixture's members still exist, so target and red are held by their RefPtrs
    // during the drain.
    void TearDown() override { engine::AutoreleasePool::instance().drain(); }
};

TEST_F(CanvasTest, OpaqueSquareDrawnOverLandsOnItsPixelsOnly) {
    EXPECT_EQ(target->opaquePixels(), 0);
    // The square covers x 2..5 and y 3..6. The checks take its first and last pixel, then the
    // first column to the right and the first row above; the count of 16 rules out stray pixels
    // elsewhere.
    put(*red, 2, 3);
    EXPECT_TRUE(near(at(2, 3), {255, 255, 0, 0}, 0));
    EXPECT_TRUE(near(at(5, 6), {255, 255, 0, 0}, 0));
    EXPECT_TRUE(near(at(6, 3), {0, 0, 0, 0}, 0));
    EXPECT_TRUE(near(at(2, 7), {0, 0, 0, 0}, 0));
    EXPECT_EQ(target->opaquePixels(), 16);
    EXPECT_EQ(canvas.drawCount(), 1);
}

TEST_F(CanvasTest, PictureTopRowIsDrawnAtTheTop) {
    // Rows top first: red over green over blue over black.
    engine::Image image{1, 4, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 0, 255}};
    engine::RefPtr<Texture> stripes = Texture::fromImage(image);
    put(*stripes, 0, 0);
    // Image rows run downwards but target rows upwards, so the first row of four lands at y 3 and
    // the last at y 0.
    EXPECT_TRUE(near(at(0, 3), {255, 255, 0, 0}, 0));
    EXPECT_TRUE(near(at(0, 0), {255, 0, 0, 0}, 0));
    // Flipped vertically, red comes to the bottom; flipped horizontally a
    // two-column picture swaps its columns.
    canvas.drawTexture(*stripes, AffineTransform::translation(1, 0), kWhite, 255, BlendFunc::premultiplied(),
                       false, true);
    EXPECT_TRUE(near(at(1, 0), {255, 255, 0, 0}, 0));
    engine::RefPtr<Texture> columns =
        Texture::fromImage(engine::Image{2, 1, {255, 0, 0, 255, 0, 0, 255, 255}});
    canvas.drawTexture(*columns, AffineTransform::translation(4, 10), kWhite, 255, BlendFunc::premultiplied(),
                       true, false);
    // Unflipped, red would be at x 4 and blue at x 5.
    EXPECT_TRUE(near(at(4, 10), {255, 0, 0, 255}, 0));
    EXPECT_TRUE(near(at(5, 10), {255, 255, 0, 0}, 0));
}

TEST_F(CanvasTest, EachBlendPairUsesItsOperator) {
    struct Case {
        const char* name;
        BlendFunc blend;
        Pixel onBlue;         // drawn with the red square over opaque blue
        Pixel onTransparent;  // over nothing
    };
    // Over opaque blue, add gives alpha 255 + 255, clamped to 255, and keeps both colours. Under
    // weighs red by 1 - 1 = 0 there, so blue stays, and by 1 over nothing. With an opaque source,
    // straight gives the same result as over.
    const BlendFunc add{BlendFactor::One, BlendFactor::One};
    const BlendFunc under{BlendFactor::OneMinusDstAlpha, BlendFactor::One};
    const BlendFunc straight{BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha};
    const Case cases[] = {
        {"over", BlendFunc::premultiplied(), {255, 255, 0, 0}, {255, 255, 0, 0}},
        {"erase", BlendFunc::erase(), {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"add", add, {255, 255, 0, 255}, {255, 255, 0, 0}},
        {"under", under, {255, 0, 0, 255}, {255, 255, 0, 0}},
        {"src-alpha", straight, {255, 255, 0, 0}, {255, 255, 0, 0}},
    };
    engine::RefPtr<Texture> blue = solid(4, 4, 0, 0, 255);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas.clear({0, 0, 0, 0});
        put(*blue, 0, 0);
        // Blue covers x 0..3 and red x 2..5. So x 3 shows the blend over blue, x 5 the blend over
        // nothing, and x 1 blue that the draw must not touch.
        put(*red, 2, 0, c.blend);
        EXPECT_TRUE(near(at(3, 1), c.onBlue, 1));
        EXPECT_TRUE(near(at(5, 1), c.onTransparent, 1));
        EXPECT_TRUE(near(at(1, 1), {255, 0, 0, 255}, 0)) << "blue outside the square stays";
    }
}

TEST_F(CanvasTest, EraseCutsAHoleThroughHalfTransparentCover) {
    canvas.clear({0, 0, 1, 1});
    engine::RefPtr<Texture> half = solid(4, 4, 255, 255, 255, 128);
    put(*red, 8, 8, BlendFunc::erase());
    put(*half, 0, 0, BlendFunc::erase());
    EXPECT_TRUE(near(at(9, 9), {0, 0, 0, 0}, 0));
    // Erasing with alpha 128 leaves 255 - 128 = 127 of both the alpha and the blue.
    EXPECT_TRUE(near(at(1, 1), {127, 0, 0, 127}, 1));
    EXPECT_TRUE(near(at(13, 13), {255, 0, 0, 255}, 0));
    // Only the full hole's 16 pixels drop out of the count. The 16 half-erased ones, at alpha 127,
    // are still counted, so opaquePixels does not ask for alpha 255.
    EXPECT_EQ(target->opaquePixels(), 16 * 16 - 16);
}

// GL's blend equation on premultiplied pixels: source x srcFactor +
// destination x dstFactor, per channel, clamped.
Pixel glBlend(BlendFunc blend, Pixel s, Pixel d) {
    // sc and dc are the channel being mixed. For the alpha channel they are the alphas themselves,
    // so there SrcColor acts like SrcAlpha and DstColor like DstAlpha.
    auto factor = [&](BlendFactor f, int sc, int dc) -> double {
        switch (f) {
            case BlendFactor::Zero: return 0;
            case BlendFactor::One: return 1;
            case BlendFactor::SrcColor: return sc / 255.0;
            case BlendFactor::OneMinusSrcColor: return 1 - sc / 255.0;
            case BlendFactor::SrcAlpha: return s.a / 255.0;
            case BlendFactor::OneMinusSrcAlpha: return 1 - s.a / 255.0;
            case BlendFactor::DstAlpha: return d.a / 255.0;
            case BlendFactor::OneMinusDstAlpha: return 1 - d.a / 255.0;
            case BlendFactor::DstColor: return dc / 255.0;
            case BlendFactor::OneMinusDstColor: return 1 - dc / 255.0;
        }
        return 0;
    };
    auto mix = [&](int sc, int dc) {
        const double v = sc * factor(blend.src, sc, dc) + dc * factor(blend.dst, sc, dc);
        // One with One can reach 510, hence the upper clamp. No lower one is needed, as all
        // factors lie between 0 and 1.
        return static_cast<int>(std::lround(std::min(v, 255.0)));
    };
    return {mix(s.a, d.a), mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b)};
}

TEST_F(CanvasTest, EveryBlendPairIsGLsEquationOnPremultipliedPixels) {
    // Half-transparent orange over half-transparent sky blue, and the same at
    // half opacity, for each of the hundred pairs; around the picture nothing changes.
    engine::RefPtr<Texture> orange = solid(4, 4, 250, 140, 40, 170);
    // Read back from the texture, so the reference starts from the pixels as stored, with their
    // rounding.
    const Pixel source = pixelOf(*orange);
    constexpr BlendFactor kAll[] = {
        BlendFactor::Zero,     BlendFactor::One,          BlendFactor::SrcColor, BlendFactor::OneMinusSrcColor,
        BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha, BlendFactor::DstAlpha, BlendFactor::OneMinusDstAlpha,
        BlendFactor::DstColor, BlendFactor::OneMinusDstColor,
    };
    for (BlendFactor src : kAll)
        for (BlendFactor dst : kAll)
            for (int opacity : {255, 128}) {
                const BlendFunc blend{src, dst};
                SCOPED_TRACE(testing::Message() << engine::glName(src) << ", " << engine::glName(dst) << " at "
                                                << opacity);
                canvas.clear({0.3f, 0.6f, 0.9f, 0.6f});
                // Read back as well, before the draw, so that the rounding of the clear colour
                // does not count as a blending error.
                const Pixel sky = at(0, 0);
                put(*orange, 6, 6, blend, kWhite, static_cast<std::uint8_t>(opacity));
                // Integer division rounded to nearest: alpha 170 at opacity 128 gives (21760 +
                // 127) / 255 = 85. At opacity 255 the value comes back unchanged.
                auto faded = [&](int c) { return (c * opacity + 127) / 255; };
                const Pixel s{faded(source.a), faded(source.r), faded(source.g), faded(source.b)};
                // One level of tolerance, since fading and blending may each round.
                EXPECT_TRUE(near(at(7, 8), glBlend(blend, s, sky), 1));
                // The picture covers 6..9 both ways, so these two pixels touch its border. Pairs
                // that change the target even where the source is empty, such as Zero with Zero,
                // would show here if they were applied beyond the picture.
                EXPECT_TRUE(near(at(5, 8), sky, 0)) << "left of the picture";
                EXPECT_TRUE(near(at(8, 10), sky, 0)) << "above the picture";
            }
}

TEST_F(CanvasTest, TintAndOpacityScaleThePicture) {
    engine::RefPtr<Texture> white = solid(4, 4, 255, 255, 255);
    put(*white, 0, 0, BlendFunc::premultiplied(), Color3B{255, 128, 0});
    EXPECT_TRUE(near(at(1, 1), {255, 255, 128, 0}));
    put(*red, 8, 0, BlendFunc::premultiplied(), kWhite, 128);
    EXPECT_TRUE(near(at(9, 1), {128, 128, 0, 0}));
    // Both at once, over opaque blue: half of the tint over half of the blue.
    engine::RefPtr<Texture> blue = solid(4, 4, 0, 0, 255);
    put(*blue, 0, 8);
    put(*white, 0, 8, BlendFunc::premultiplied(), Color3B{0, 255, 0}, 128);
    // Green at half opacity adds 128, and the blue keeps 255 x 127 / 255 = 127. The two alphas add
    // up to 255, so the target stays opaque.
    EXPECT_TRUE(near(at(1, 9), {255, 0, 128, 127}));
    // Opacity 0 leaves the target alone, whatever the blend.
    put(*red, 0, 8, BlendFunc::erase(), kWhite, 0);
    EXPECT_TRUE(near(at(1, 9), {255, 0, 128, 127}));
}

TEST_F(CanvasTest, ScaledAndRotatedPictureLandsWhereItsTransformPutsIt) {
    // 4 x 2, scaled by 2 then turned a quarter clockwise: (x, y) -> (2y, -2x),
    // moved to (8, 8): it covers x 8..12, y 0..8.
    engine::RefPtr<Texture> bar = solid(4, 2, 0, 255, 0);
    // The picture's far corner (4, 2) goes to (2 x 2 + 8, -2 x 4 + 8) = (12, 0).
    const AffineTransform t{0, -2, 2, 0, 8, 8};
    canvas.drawTexture(*bar, t, kWhite, 255, BlendFunc::premultiplied());
    EXPECT_TRUE(near(at(10, 4), {255, 0, 255, 0}, 0));
    EXPECT_TRUE(near(at(9, 1), {255, 0, 255, 0}, 0));
    EXPECT_TRUE(near(at(10, 10), {0, 0, 0, 0}, 0));
    EXPECT_TRUE(near(at(6, 4), {0, 0, 0, 0}, 0));
    EXPECT_TRUE(near(at(13, 4), {0, 0, 0, 0}, 0));
    // 4 x 8 pixels at least half covered; filtering softens a ring around them.
    int covered = 0;
    // Corner pixels are the closest call. Their centres lie a quarter texel inside both edges, so
    // linear filtering gives 0.75 x 0.75 x 255 = 143, still above 128. Pixels just outside an edge
    // reach at most 0.25 x 255 = 64 and are not counted.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) covered += at(x, y).a > 128;
    EXPECT_EQ(covered, 32);
}

TEST(MediaCanvasTurned, ThinTurnedPictureIsDrawnWholeAndNothingElse) {
    // Large enough that only the bands around the strand are composited.
    engine::RefPtr<Texture> target = Texture::create(128, 128);
    engine::RefPtr<Texture> strand = solid(4, 100, 0, 255, 0);
    Canvas canvas(target.get());
    for (float degrees : {45.0f, -30.0f, 80.0f}) {
        SCOPED_TRACE(degrees);
        canvas.clear({0, 0, 0, 0});
        // Read from right to left: the strand's centre (2, 50) goes to the origin, is turned
        // there, and then moves to the target's centre. Its ends stay about 50 pixels from (64,
        // 64), so nothing is cut off at any angle.
        const AffineTransform t = AffineTransform::translation(64, 64) *
                                  AffineTransform::rotationClockwise(degrees) *
                                  AffineTransform::translation(-2, -50);
        canvas.drawTexture(*strand, t, kWhite, 255, BlendFunc::premultiplied());
        // A turn with shifts can always be inverted, so the result is dereferenced unchecked.
        const AffineTransform back = *t.inverse();
        int inside = 0, wrong = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                // Each pixel's centre is taken back into the picture's own coordinates, where the
                // strand is an upright 4 x 100 box whatever the angle.
                const engine::Vec2 p = back.apply({x + 0.5f, y + 0.5f});
                const int a = pixelAt(*target, x, y).a;
                // Pixels at least 0.75 inside the box must be practically opaque, and those more
                // than 1.5 outside it empty. The band between belongs to the edge filter and is
                // left unchecked.
                if (p.x > 0.75f && p.x < 3.25f && p.y > 0.75f && p.y < 99.25f) {
                    ++inside;
                    wrong += a < 250;
                } else if (p.x < -1.5f || p.x > 5.5f || p.y < -1.5f || p.y > 101.5f) {
                    wrong += a != 0;
                }
            }
        // The inner box is 2.5 x 98.5, about 246 pixels. This keeps the test from passing because
        // hardly any pixel was tested as inside.
        EXPECT_GT(inside, 200);
        EXPECT_EQ(wrong, 0);
    }
    engine::AutoreleasePool::instance().drain();
}

TEST(MediaCanvasMagnified, TheSoftEdgeOfAMagnifiedPictureIsDrawnWhole) {
    // 4 x 4 opaque white, four times as large at (8, 8): the filter fades it
    // out over half a texel, two pixels, on every side.
    engine::RefPtr<Texture> target = Texture::create(40, 40);
    engine::RefPtr<Texture> white = solid(4, 4, 255, 255, 255);
    for (bool span : {true, false}) {
        SCOPED_TRACE(span ? "span compositor" : "pixman");
        // The switch is global and outlives this test, so it is turned back on at the end.
        engine::setSpanCompositorEnabled(span);
        Canvas canvas(target.get());
        canvas.clear({0, 0, 0, 0});
        canvas.drawTexture(*white, AffineTransform::translation(8, 8) * AffineTransform::scaling(4, 4), kWhite, 255,
                           BlendFunc::premultiplied());
        // Pairs of position and alpha. Column 6 has its centre at 6.5, which is (6.5 - 8) / 4 =
        // -0.375 texels from the edge; the fade gives 0.5 - 0.375 = 0.125, or 32. Column 8 is
        // 0.125 inside, so 0.625, or 159. At the far edge, column 24 is 0.125 outside, so 0.375,
        // or 96.
        const int expected[][2] = {{5, 0}, {6, 32}, {7, 96}, {8, 159}, {16, 255}, {24, 96}, {25, 32}, {26, 0}};
        for (auto [x, alpha] : expected) {
            EXPECT_NEAR(pixelAt(*target, x, 16).a, alpha, 1) << "column " << x;
            // The same table serves rows, because picture, scale and offset are equal in both
            // directions.
            EXPECT_NEAR(pixelAt(*target, 16, x).a, alpha, 1) << "row " << x;
        }
    }
    engine::setSpanCompositorEnabled(true);
    engine::AutoreleasePool::instance().drain();
}

TEST_F(CanvasTest, DegenerateOrFarAwayDrawsChangeNothing) {
    // A matrix of zeros flattens the picture to a point and has no inverse.
    canvas.drawTexture(*red, AffineTransform{0, 0, 0, 0, 4, 4}, kWhite, 255, BlendFunc::premultiplied());
    canvas.drawTexture(*red, AffineTransform::translation(1e9f, 5), kWhite, 255, BlendFunc::premultiplied());
    canvas.drawTexture(*red, AffineTransform::translation(-100, -100), kWhite, 255,
                       BlendFunc::premultiplied());
    // These offsets exceed the range of a 32-bit integer, unlike the plain misses above.
    canvas.drawTexture(*red, AffineTransform::translation(-1e12f, 3e12f), kWhite, 255,
                       BlendFunc::premultiplied());
    // This one can be inverted, but the picture shrinks to 4e-7 of a pixel.
    canvas.drawTexture(*red, AffineTransform{1e-7f, 0, 0, 1e-7f, 4, 4}, kWhite, 255,
                       BlendFunc::premultiplied());
    // One count covers all five draws, since none of them may leave a pixel.
    EXPECT_EQ(target->opaquePixels(), 0);
    // A target drawn into itself works from a copy.
    put(*red, 0, 0);
    canvas.drawTexture(*target, AffineTransform::translation(8, 8), kWhite, 255, BlendFunc::premultiplied());
    // (9, 9) shows what was at (1, 1) before the draw, the red square.
    EXPECT_TRUE(near(at(9, 9), {255, 255, 0, 0}, 0));
}

// A transparent clear skips the fill only while the target is known to be
// transparent beneath what it drops; every way its pixels change ends that.
TEST(MediaCanvasClear, TransparentClearsLeaveNothingOfWhatCameBefore) {
    // The texture comes before the canvas because the canvas is built on it.
    struct Target {
        engine::RefPtr<Texture> texture = Texture::create(16, 16);
        Canvas canvas{texture.get()};
        engine::RefPtr<Texture> red = solid(4, 4, 255, 0, 0);
        void put(float x, float y) {
            canvas.drawTexture(*red, AffineTransform::translation(x, y), kWhite, 255, BlendFunc::premultiplied());
        }
    };
    struct Case {
        const char* name;
        // A plain function pointer is enough, as the cases capture nothing and work only on the
        // Target they are given.
        void (*before)(Target&);
    };
    const Case cases[] = {
        {"recorded, not drawn", [](Target& t) { t.put(2, 2); }},
        {"drawn", [](Target& t) { t.put(2, 2), t.canvas.flush(); }},
        {"cleared to a colour", [](Target& t) { t.canvas.clear({0, 1, 0, 1}), t.canvas.flush(); }},
        {"written by hand", [](Target& t) { t.texture->pixels()[5] = 0xff0000ffu; }},
        {"cleared, then drawn",
         [](Target& t) {
             t.canvas.clear({0, 0, 0, 0}), t.canvas.flush();
             t.put(9, 9), t.canvas.flush();
         }},
        {"drawn into itself",
         [](Target& t) {
             t.put(0, 0), t.canvas.flush();
             t.canvas.drawTexture(*t.texture, AffineTransform::translation(8, 8), kWhite, 255,
                                  BlendFunc::premultiplied());
         }},
        {"made ready first",
         [](Target& t) {
             // No flush follows the draw, so the clear comes after the pixels were made ready and
             // a further draw was recorded.
             t.texture->commitPixels();
             t.put(2, 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new target for each case, so no history carries over from the one before.
        Target t;
        c.before(t);
        t.canvas.clear({0, 0, 0, 0});
        // The state left by `before` must be gone after one clear, whether or not its draws had
        // been flushed.
        EXPECT_EQ(t.texture->opaquePixels(), 0);
        // Cleared twice, then drawn: the draw alone.
        t.canvas.clear({0, 0, 0, 0});
        t.put(4, 4);
        // Exactly the new square's 16 pixels: leftovers would raise the count, and a clear applied
        // after the draw would lower it.
        EXPECT_EQ(t.texture->opaquePixels(), 16);
        EXPECT_TRUE(near(pixelAt(*t.texture, 4, 4), {255, 255, 0, 0}, 0));
    }
    engine::AutoreleasePool::instance().drain();
}

// Making a drawn target's memory ready keeps what it shows.
TEST_F(CanvasTest, CommittingPixelsKeepsWhatIsDrawn) {
    put(*red, 2, 3);
    // Called with no flush after the draw, so a picture that is only recorded has to survive this
    // call as well.
    target->commitPixels();
    EXPECT_EQ(target->opaquePixels(), 16);
}

}  // namespace

// Frames drawn damage-limited (the target keeps the last frame, only what
// changed is drawn again) against the same frames drawn whole, pixel for
// pixel, on one thread and on several; and the damage region's own rules.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Canvas.h"
#include "engine/render/Damage.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/render/WorkerPool.h"

namespace {

using namespace engine;

// Draws each frame twice, once through a canvas that keeps its target and redraws only the damage,
// and once whole into a new texture, and fails if a pixel differs. A test builds its draws with
// scene() and passes them to frame(), which returns how many pixels the limited canvas redrew.
// That count is measured against the frame before, so the order of the frame() calls matters. The
// last test gives random boxes to DamageRegion directly.
constexpr int kW = 300, kH = 400;
constexpr Color3B kWhite{255, 255, 255};

// A picture with something in every pixel, partly transparent, so a sample
// taken anywhere shows where it came from.
Texture* pattern(int w, int h, unsigned seed) {
    std::mt19937 random(seed);
    Image image{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
    for (auto& c : image.rgba) c = static_cast<std::uint8_t>(random());
    return Texture::fromImage(image);
}

AffineTransform placed(float x, float y, float degrees = 0, float scale = 1) {
    const AffineTransform t = AffineTransform::translation(x, y);
    return t * AffineTransform::rotationClockwise(degrees) * AffineTransform::scaling(scale, scale);
}

using Draw = std::function<void(Canvas&)>;

class DamageTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        WorkerPool::instance().setThreads(GetParam());
        limited.setDamageLimited(true);
    }
    void TearDown() override {
        WorkerPool::instance().setThreads(0);
        AutoreleasePool::instance().drain();
    }

    // Draws a frame damage-limited into the kept target and whole into a
    // fresh one; they must match. Returns the pixels the limited one redrew.
    long frame(const Draw& draw) {
        draw(limited);
        // Drawing must be finished before the pixels are compared: here by flush, for the whole
        // frame by the end of its canvas's scope.
        limited.flush();
        RefPtr<Texture> whole = Texture::create(kW, kH);
        {
            Canvas canvas(whole.get());
            draw(canvas);
        }
        // pixelsForReading leaves the target as the limited canvas knows it. pixels() counts as a
        // write from outside, as TargetWrittenElsewhereIsDrawnWhole shows, and would make the next
        // frame a whole one.
        const std::uint32_t* a = kept->pixelsForReading();
        const std::uint32_t* b = whole->pixelsForReading();
        for (int i = 0; i < kW * kH; ++i)
            if (a[i] != b[i]) {
                ADD_FAILURE() << "frame " << frames << ": pixel (" << i % kW << ", " << i / kW << ") is "
                              << std::hex << a[i] << ", drawn whole " << b[i];
                break;
            }
        ++frames;
        long area = 0;
        // The sum is a true pixel count only because the boxes never overlap, which the last test
        // checks.
        for (const PixelBox& box : limited.lastDamage()) area += box.area();
        return area;
    }

    // kept must stay declared before limited, which is built on it and destroyed before it.
    RefPtr<Texture> kept = Texture::create(kW, kH);
    Canvas limited{kept.get()};
    RefPtr<Texture> back = pattern(64, 64, 1), sprite = pattern(40, 30, 2), other = pattern(25, 35, 3);
    int frames = 0;

    // The usual frame: a clear, a background stretched over everything, then
    // what the case draws.
    Draw scene(const Draw& more, Color4F clear = {0, 0, 0, 1}) {
        // more and clear are copied into the result because it is run after scene() has returned.
        return [this, more, clear](Canvas& c) {
            c.clear(clear);
            c.drawTexture(*back, AffineTransform::scaling(kW / 64.0f, kH / 64.0f), kWhite, 255,
                          BlendFunc::premultiplied());
            more(c);
        };
    }
};

constexpr long kWhole = static_cast<long>(kW) * kH;

TEST_P(DamageTest, MovingSpriteRedrawsOnlyWhereItWasAndIs) {
    // One function for the step, so the repeat below is the same floats (a
    // compiler may fuse 1 + 0.1f * i on one CPU and not on another).
    auto step = [&](int i) {
        // i is copied because step has returned by the time frame() runs this; a reference to it
        // would dangle.
        return scene([&, i](Canvas& c) {
            c.drawTexture(*other, placed(200, 300), kWhite, 255, BlendFunc::premultiplied());
            c.drawTexture(*sprite, placed(20 + 7.3f * i, 40 + 3.6f * i, 10.0f * i, 1 + 0.1f * i), kWhite,
                          200, BlendFunc::premultiplied());
        });
    };
    for (int i = 0; i < 8; ++i) {
        // The first frame has nothing to keep and redraws all 120000 pixels. Later ones must stay
        // below 12000, enough for the old and the new place of the sprite but far from the whole
        // background.
        const long area = frame(step(i));
        if (i == 0)
            EXPECT_EQ(area, kWhole);
        else
            EXPECT_LT(area, kWhole / 10);
    }
    // The same frame again changes nothing.
    EXPECT_EQ(frame(step(7)), 0);
}

TEST_P(DamageTest, PictureDrawnIntoBetweenFramesIsDrawnAgain) {
    RefPtr<Texture> paint = Texture::create(50, 50);
    const Draw draw = scene([&](Canvas& c) {
        c.drawTexture(*paint, placed(100.5f, 120.25f), kWhite, 255, BlendFunc::premultiplied());
    });
    frame(draw);
    EXPECT_EQ(frame(draw), 0);
    {
        Canvas into(paint.get());  // as a render texture is drawn into
        into.drawTexture(*sprite, placed(5, 5), kWhite, 255, BlendFunc::premultiplied());
    }
    EXPECT_GT(frame(draw), 0);
    EXPECT_EQ(frame(draw), 0);
    // Row 10, column 10 of the 50 by 50 picture. One changed pixel must be enough to draw the
    // picture again, though the draw calls are the same, and the frame after that must settle at
    // 0.
    paint->pixels()[10 * 50 + 10] = 0xff00ff00u;  // written by hand
    EXPECT_GT(frame(draw), 0);
    EXPECT_EQ(frame(draw), 0);
}

TEST_P(DamageTest, SwappedRemovedAndAddedDraws) {
    auto two = [&](bool swapped, bool both) {
        return scene([=, this](Canvas& c) {
            // Swapping trades the places as well as the order: other is then at (150, 150), with
            // sprite over it at (160, 155).
            const Texture* first = swapped ? other.get() : sprite.get();
            const Texture* second = swapped ? sprite.get() : other.get();
            c.drawTexture(*first, placed(150, 150), kWhite, 255, BlendFunc::premultiplied());
            if (both) c.drawTexture(*second, placed(160, 155), kWhite, 255, BlendFunc::premultiplied());
            c.drawTexture(*sprite, placed(30, 300), kWhite, 255, BlendFunc::premultiplied());
        });
    };
    frame(two(false, true));
    EXPECT_GT(frame(two(true, true)), 0);   // the order of two overlapping pictures
    EXPECT_GT(frame(two(true, false)), 0);  // one taken out
    EXPECT_GT(frame(two(false, true)), 0);  // and back
    EXPECT_EQ(frame(two(false, true)), 0);
}

TEST_P(DamageTest, DrawPutInOrTakenOutMovesNothingAfterIt) {
    auto row = [&](bool extra) {
        return scene([=, this](Canvas& c) {
            for (int i = 0; i < 10; ++i) {
                // The extra draw shifts the eight sprites after it by one in the order of calls.
                // Matching draws by their number would redraw those, about 8 * 40 * 30 = 9600
                // pixels; the limit is 2400, while the extra picture itself covers 25 * 35 = 875.
                if (i == 2 && extra) c.drawTexture(*other, placed(140, 200), kWhite, 255, BlendFunc::premultiplied());
                c.drawTexture(*sprite, placed(5 + 29.5f * i, 20 + 37 * i), kWhite, 255, BlendFunc::premultiplied());
            }
        });
    };
    frame(row(false));
    EXPECT_LT(frame(row(true)), kWhole / 50);
    EXPECT_LT(frame(row(false)), kWhole / 50);
}

// A picture mostly transparent (a render texture with a little drawn in it):
// only where it is not transparent is damage.
TEST_P(DamageTest, TransparentPartsOfAPictureAreNoDamage) {
    RefPtr<Texture> layer = Texture::create(kW, kH);
    RefPtr<Texture> spot = Texture::create(60, 50);
    {
        Canvas into(spot.get());
        into.drawTexture(*sprite, placed(12.5f, 9.25f, 15), kWhite, 255, BlendFunc::premultiplied());
    }
    auto with = [&](float x, float turn) {
        return scene([=, this](Canvas& c) {
            c.drawTexture(*layer, AffineTransform{}, kWhite, 255, BlendFunc::premultiplied());
            c.drawTexture(*spot, placed(x, 150, turn, 1.6f), kWhite, 255, BlendFunc::premultiplied());
            c.drawTexture(*spot, placed(300 - x, 250, -turn, 0.7f), kWhite, 180, BlendFunc::erase());
        });
    };
    frame(with(40, 0));
    {
        Canvas into(layer.get());
        into.drawTexture(*other, placed(200.5f, 30), kWhite, 255, BlendFunc::premultiplied());
    }
    // The draw calls are as before and only a 25 by 35 patch of the layer is new. The layer spans
    // the target, so counting its full rectangle would give 120000 pixels against the 6000
    // allowed.
    EXPECT_LT(frame(with(40, 0)), kWhole / 20);
    for (int i = 1; i < 12; ++i) EXPECT_LT(frame(with(40 + 3.37f * i, 13.0f * i)), kWhole / 4);
}

TEST_P(DamageTest, ClearColourTintOpacityAndBlendChanges) {
    const BlendFunc multiply{BlendFactor::DstColor, BlendFactor::OneMinusSrcAlpha};
    auto with = [&](Color4F clear, Color3B tint, std::uint8_t opacity, BlendFunc blend) {
        return scene([=, this](Canvas& c) {
            c.drawTexture(*sprite, placed(60.5f, 70), tint, opacity, blend);
            c.drawTexture(*other, placed(220, 40, 30), tint, opacity, blend, true);
        },
                     clear);
    };
    frame(with({0, 0, 0, 1}, kWhite, 255, BlendFunc::premultiplied()));
    // From here each frame changes one thing against the one before: clear colour, tint, opacity,
    // blend, then green by a single step from 90 to 91, and last nothing. Only the clear colour
    // reaches the whole target; the other changes must stay below 12000 pixels.
    EXPECT_EQ(frame(with({0, 0, 0.5f, 1}, kWhite, 255, BlendFunc::premultiplied())), kWhole);
    EXPECT_LT(frame(with({0, 0, 0.5f, 1}, {200, 90, 40}, 255, BlendFunc::premultiplied())), kWhole / 10);
    EXPECT_LT(frame(with({0, 0, 0.5f, 1}, {200, 90, 40}, 120, BlendFunc::premultiplied())), kWhole / 10);
    EXPECT_LT(frame(with({0, 0, 0.5f, 1}, {200, 90, 40}, 120, multiply)), kWhole / 10);
    EXPECT_LT(frame(with({0, 0, 0.5f, 1}, {200, 91, 40}, 120, multiply)), kWhole / 10);
    EXPECT_EQ(frame(with({0, 0, 0.5f, 1}, {200, 91, 40}, 120, multiply)), 0);
}

TEST_P(DamageTest, MovedTriangleCorner) {
    auto mesh = [&](float x) {
        return scene([=, this](Canvas& c) {
            // The four corners make two triangles that share the edge from 0 to 2. Only corner 1
            // moves with x, so just the first triangle changes. The last two numbers of a corner
            // are a place in the 40 by 30 sprite, in pixels.
            const TexturedVertex v[4] = {
                {50, 50, 0, 0}, {x, 60, 40, 0}, {150, 180, 40, 30}, {40, 170, 0, 30}};
            const std::uint16_t index[6] = {0, 1, 2, 0, 2, 3};
            c.drawTriangles(*sprite, v, 4, index, 6, kWhite, 255, BlendFunc::premultiplied());
        });
    };
    frame(mesh(160));
    EXPECT_GT(frame(mesh(171.5f)), 0);
    EXPECT_EQ(frame(mesh(171.5f)), 0);
}

TEST_P(DamageTest, TargetWrittenElsewhereIsDrawnWhole) {
    const Draw draw = scene([&](Canvas& c) {
        c.drawTexture(*sprite, placed(80, 80), kWhite, 255, BlendFunc::premultiplied());
    });
    frame(draw);
    // The draws stay the same but the target no longer holds the last frame, so redrawing only
    // what changed would leave 0x55 bytes standing.
    std::memset(kept->pixels(), 0x55, static_cast<std::size_t>(kW) * kH * 4);
    EXPECT_EQ(frame(draw), kWhole);
    {
        Canvas elsewhere(kept.get());
        elsewhere.drawTexture(*other, placed(10, 10), kWhite, 255, BlendFunc::premultiplied());
    }
    EXPECT_EQ(frame(draw), kWhole);
    // A frame that does not start with a clear depends on what was there: whole too.
    const Draw noClear = [&](Canvas& c) {
        // One and Zero replace what is below and the picture covers the target, so the old
        // contents cannot show and the frame still matches one drawn into a new texture.
        c.drawTexture(*back, AffineTransform::scaling(kW / 64.0f, kH / 64.0f), kWhite, 255,
                      BlendFunc{BlendFactor::One, BlendFactor::Zero});
    };
    EXPECT_EQ(frame(noClear), kWhole);
    EXPECT_EQ(frame(noClear), kWhole);
}

INSTANTIATE_TEST_SUITE_P(Threads, DamageTest, ::testing::Values(1, 4),
                         [](const auto& info) { return std::to_string(info.param) + "threads"; });

// Whatever is added, the boxes cover it, never overlap and stay few.
TEST(DamageRegion, CoversWhatIsAddedWithFewBoxesThatNeverOverlap) {
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        DamageRegion region;
        std::vector<char> added(64 * 64, 0);
        const int count = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i) {
            const int x = static_cast<int>(random() % 60), y = static_cast<int>(random() % 60);
            const PixelBox box{x, y, x + 1 + static_cast<int>(random() % 12), y + 1 + static_cast<int>(random() % 12)};
            region.add(box);
            // Boxes can reach past 64, up to 59 + 1 + 11 = 71. The marks are clipped to the 64 by
            // 64 grid; the 80 by 80 one below leaves room for the region's own boxes.
            for (int yy = box.y0; yy < std::min(box.y1, 64); ++yy)
                for (int xx = box.x0; xx < std::min(box.x1, 64); ++xx) added[yy * 64 + xx] = 1;
        }
        // To keep to this limit the region may join boxes and so cover cells that were never
        // added; the checks below allow that.
        ASSERT_LE(region.boxes().size(), static_cast<std::size_t>(DamageRegion::kMostBoxes));
        std::vector<int> covered(80 * 80, 0);
        for (const PixelBox& b : region.boxes())
            for (int yy = b.y0; yy < b.y1; ++yy)
                for (int xx = b.x0; xx < b.x1; ++xx) ++covered[yy * 80 + xx];
        for (int yy = 0; yy < 80; ++yy)
            for (int xx = 0; xx < 80; ++xx) {
                ASSERT_LE(covered[yy * 80 + xx], 1) << "boxes overlap at " << xx << ", " << yy;
                if (xx < 64 && yy < 64 && added[yy * 64 + xx]) {
                    ASSERT_EQ(covered[yy * 80 + xx], 1);
                }
            }
    }
}

}  // namespace

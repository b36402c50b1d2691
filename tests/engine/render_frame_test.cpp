// The renderer's recorded frames: every thread count, both compositors and
// every span kernel the CPU runs give the same pixels for whole scene
// frames, and draws recorded into or from a texture are executed before
// anything reads or changes it.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "engine/render/Canvas.h"
#include "engine/render/SpanCompositor.h"
#include "engine/render/WorkerPool.h"
#include "engine/scene/RenderTexture.h"
#include "media_support.h"
#include "render_scene.h"

namespace {

using namespace media_test;
using engine::AffineTransform;
using engine::BlendFunc;
using engine::Canvas;
using engine::Color3B;
using engine::RefPtr;
using engine::Texture;
using engine::WorkerPool;

// Leaves the renderer's settings as it found them.
struct RenderSettings : ::testing::Test {
    // Both settings belong to the whole process, so they outlast the frame drawn under them. A
    // count of 0 gives the choice back to the pool: the hardware's threads, held to 1 to 8.
    void use(int threads, bool span) {
        WorkerPool::instance().setThreads(threads);
        engine::setSpanCompositorEnabled(span);
    }
    // Runs even when an assertion ends the test early, so the next test starts with the pool's own
    // thread count and the span compositor on. The span kernel is not reset here; a test that
    // changes it must put it back itself.
    void TearDown() override {
        use(0, true);
        engine::AutoreleasePool::instance().drain();
    }
};

// Copies the pixels, so the result stays as it was when the texture is drawn into again. The width
// is widened before the multiplication, so the count is worked out in size_t.
std::vector<std::uint32_t> pixelsOf(const Texture& t) {
    const std::uint32_t* p = t.pixels();
    return {p, p + static_cast<std::size_t>(t.width()) * t.height()};
}

// The salon frame with what the bare one lacks: tinted and faded strands,
// mirrored items, and a window-sized photo with erase stamps through it.
struct BusyFrame {
    render_scene::SalonFrame salon;
    BusyFrame() {
        const auto& strands = salon.strands();
        // The strides 3, 5 and 7 start at 0, 1 and 2, so the looks also meet on one strand: strand
        // 6 is tinted and faded, strand 9 tinted and stretched, strand 16 faded and stretched.
        for (std::size_t i = 0; i < strands.size(); i += 3) strands[i]->setColor({240, 180, 90});
        for (std::size_t i = 1; i < strands.size(); i += 5) strands[i]->setOpacity(150);
        for (std::size_t i = 2; i < strands.size(); i += 7) strands[i]->setScale(1.7f, 0.6f);
        salon.sprites().back()->setFlipX(true);
        engine::RenderTexture* photo =
            engine::RenderTexture::create(render_scene::kWidth, render_scene::kHeight);
        photo->setPosition(render_scene::kWidth / 2.0f, render_scene::kHeight / 2.0f);
        photo->begin();
        photo->draw(salon.sprites()[5]);
        // One white brush serves all the stamps. Erasing goes by the source's alpha, so the brush
        // must be opaque to cut right through the photo.
        RefPtr<Texture> brush = Texture::fromImage(solidImage(50, 50, 255, 255, 255, 255));
        for (int i = 0; i < 40; ++i) {
            engine::Sprite* stamp = engine::Sprite::createWithTexture(brush.get());
            stamp->setBlend(BlendFunc::erase());
            // The stamps run from (150, 600) to (520.5, 726.75). Steps of 9.5 and 3.25 take them
            // through four different fractions of a pixel, and at 0.7 of 50 pixels each is 35
            // wide, so neighbours overlap.
            stamp->setPosition(150 + i * 9.5f, 600 + i * 3.25f);
            stamp->setScale(0.7f);
            photo->draw(stamp);
        }
        photo->end();
        salon.scene()->addChild(photo, 5);
    }
};

TEST_F(RenderSettings, EveryThreadCountAndCompositorGivesTheSamePixels) {
    BusyFrame frame;
    RefPtr<Texture> target = Texture::create(render_scene::kWidth, render_scene::kHeight);
    use(1, false);  // pixman alone, on one thread
    frame.salon.render(target.get());
    // The reference must be a copy, because every later run draws into the same target.
    const std::vector<std::uint32_t> want = pixelsOf(*target);
    // Guards against a frame that draws nothing, which would match itself under every setting.
    EXPECT_GT(target->opaquePixels(), 0);
    // Kept so that the kernel can be put back after the loop. The loop's checks are EXPECTs, which
    // do not leave the test, so a mismatch still reaches that line.
    const engine::SpanKernel best = engine::spanKernel();
    for (engine::SpanKernel kernel : {engine::SpanKernel::Portable, engine::SpanKernel::Avx2}) {
        if (!engine::setSpanKernel(kernel)) continue;  // not on this CPU
        // The last pair turns the span compositor off at 8 threads, which tells a fault in sharing
        // out the work from one in the compositor.
        for (auto [threads, span] : {std::pair{1, true}, {2, true}, {3, true}, {8, true}, {8, false}}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, span compositor " << span << ", kernel "
                                            << engine::spanKernelName(kernel));
            use(threads, span);
            // The target still holds the frame before. Clearing takes it back to the transparent
            // start that the reference frame had, so nothing old shows through translucent draws.
            engine::Canvas(target.get()).clear({0, 0, 0, 0});
            frame.salon.render(target.get());
            const std::vector<std::uint32_t> got = pixelsOf(*target);
            // Counting the differences makes a failure print one number instead of two whole
            // frames of pixels.
            std::size_t differ = 0;
            for (std::size_t i = 0; i < got.size(); ++i) differ += got[i] != want[i];
            EXPECT_EQ(differ, 0u);
        }
    }
    engine::setSpanKernel(best);
}

TEST_F(RenderSettings, ThreadCountIsTheHardwaresAtMostEightUnlessSet) {
    use(0, true);
    const int hardware = static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may return 0 when the count is unknown, and the clamp turns that into
    // 1; a machine with 12 threads gives 8.
    EXPECT_EQ(WorkerPool::instance().threads(), std::clamp(hardware, 1, 8));
    use(3, true);
    EXPECT_EQ(WorkerPool::instance().threads(), 3);
}

TEST_F(RenderSettings, PoolRunsEveryIndexOnceAndNestedRunsInline) {
    for (int threads : {1, 4, 8}) {
        use(threads, true);
        // One counter for each index, atomic because calls may come from several threads at once.
        std::vector<std::atomic<int>> calls(200);
        std::mutex m;
        std::set<int> workers;
        std::atomic<int> nested{0};
        // The lambda holds the test's locals by reference and the counters are read straight
        // afterwards, so run must not return before its last call has ended.
        WorkerPool::instance().run(200, [&](int worker, int index) {
            calls[static_cast<std::size_t>(index)]++;
            {
                std::lock_guard lock(m);
                workers.insert(worker);
            }
            // Index 7 comes up once, so the five inner calls add 1 each if they keep the outer
            // worker's number. A single call under another number would make the sum 104 instead
            // of 5.
            if (index == 7)
                WorkerPool::instance().run(5, [&](int inner, int) { nested += inner == worker ? 1 : 100; });
        });
        for (auto& c : calls) EXPECT_EQ(c.load(), 1);
        EXPECT_EQ(nested.load(), 5) << "a nested run stays on its thread";
        // Only the range of the numbers is checked, since a quick worker may take every index and
        // leave others idle. With one thread the outcome is fixed: worker 0 alone.
        for (int w : workers) EXPECT_TRUE(w >= 0 && w < threads) << w;
        if (threads == 1) {
            EXPECT_EQ(workers, std::set<int>{0});
        }
    }
}

using RecordedDraws = MediaTest;

TEST_F(RecordedDraws, ARenderTextureIsDrawnElsewhereAsItWasWhenThatDrawWasRecorded) {
    RefPtr<engine::RenderTexture> rt = engine::RenderTexture::create(8, 8);
    RefPtr<Texture> screen = Texture::create(16, 16);
    RefPtr<engine::Sprite> red =
        engine::Sprite::createWithTexture(Texture::fromImage(solidImage(8, 8, 255, 0, 0, 255)));
    RefPtr<engine::Sprite> blue =
        engine::Sprite::createWithTexture(Texture::fromImage(solidImage(8, 8, 0, 0, 255, 255)));
    // The sprites are placed by their centres, so at (4, 4) each 8 x 8 picture covers the whole of
    // rt, and blue leaves nothing of red.
    red->setPosition(4, 4);
    blue->setPosition(4, 4);
    rt->draw(red.get());
    Canvas canvas(screen.get());
    rt->setPosition(4, 4);
    rt->visit(canvas, AffineTransform::identity());  // records a draw from rt
    rt->draw(blue.get());                            // rt changes afterwards
    EXPECT_EQ(rt->opaquePixels(), 64);
    // The expected values run alpha, red, green, blue, unlike solidImage's red, green, blue,
    // alpha. Blue here would mean that the recorded draw ran only after rt had changed.
    EXPECT_TRUE(near(pixelAt(*screen, 3, 3), {255, 255, 0, 0}, 0)) << "the screen holds rt as it was";
    EXPECT_TRUE(near(pixelAt(*rt->texture(), 3, 3), {255, 0, 0, 255}, 0));
}

TEST_F(RecordedDraws, PixelsHandedOutAreSettledBothWays) {
    RefPtr<Texture> picture = Texture::fromImage(solidImage(4, 4, 0, 255, 0, 255));
    RefPtr<Texture> target = Texture::create(8, 8);
    Canvas canvas(target.get());
    canvas.drawTexture(*picture, AffineTransform::translation(2, 2), Color3B::white(), 255,
                       BlendFunc::premultiplied());
    // Changing the picture's pixels runs the draw of it first ...
    std::uint32_t* p = picture->pixels();
    // Sixteen pixels are the whole 4 x 4 picture, and the value is opaque red with alpha in the
    // top byte.
    std::fill(p, p + 16, 0xffff0000u);
    // The picture is already red in memory, so green in the target proves that the draw ran before
    // the pointer was handed out.
    EXPECT_TRUE(near(pixelAt(*target, 3, 3), {255, 0, 255, 0}, 0));
    // ... and a draw into the target is there when its pixels are read.
    canvas.drawTexture(*picture, AffineTransform::translation(2, 2), Color3B::white(), 255,
                       BlendFunc::premultiplied());
    EXPECT_TRUE(near(pixelAt(*target, 3, 3), {255, 255, 0, 0}, 0));
    // Both draws count, although the first was carried out before the second was recorded.
    EXPECT_EQ(canvas.drawCount(), 2);
}

TEST_F(RecordedDraws, AChangedPictureIsDrawnTurnedAsItIsNow) {
    // The span compositor keeps a picture's taps laid out; a change to the
    // picture, by its pixels or by drawing into it, must be seen.
    RefPtr<engine::RenderTexture> rt = engine::RenderTexture::create(8, 8);
    RefPtr<engine::Sprite> red =
        engine::Sprite::createWithTexture(Texture::fromImage(solidImage(8, 8, 255, 0, 0, 255)));
    red->setPosition(4, 4);
    rt->draw(red.get());
    RefPtr<Texture> target = Texture::create(24, 24);
    // The rightmost map applies first: the picture's centre goes to the origin, is turned there,
    // then moves to (12, 12). The pixel read below therefore lies well inside the picture at this
    // angle.
    const AffineTransform turned = AffineTransform::translation(12, 12) *
                                   AffineTransform::rotationClockwise(30) *
                                   AffineTransform::translation(-4, -4);
    // The clear keeps an earlier colour from passing for the new one: a draw that went missing
    // would leave the pixel transparent.
    auto drawTurned = [&](const Texture& t) {
        Canvas canvas(target.get());
        canvas.clear({0, 0, 0, 0});
        canvas.drawTexture(t, turned, Color3B::white(), 255, BlendFunc::premultiplied());
    };
    Texture* picture = rt->texture();
    drawTurned(*picture);
    EXPECT_TRUE(near(pixelAt(*target, 12, 12), {255, 255, 0, 0}, 0));
    RefPtr<engine::Sprite> green =
        engine::Sprite::createWithTexture(Texture::fromImage(solidImage(8, 8, 0, 255, 0, 255)));
    green->setPosition(4, 4);
    // The first kind of change: the picture is drawn into, and nothing here asks for its pixels
    // before it is drawn again. Red in the next check would come from the old layout.
    rt->draw(green.get());
    drawTurned(*picture);
    EXPECT_TRUE(near(pixelAt(*target, 12, 12), {255, 0, 255, 0}, 0));
    // The second kind: all 64 pixels are overwritten through the pointer with opaque blue.
    std::uint32_t* p = picture->pixels();
    std::fill(p, p + 64, 0xff0000ffu);
    drawTurned(*picture);
    EXPECT_TRUE(near(pixelAt(*target, 12, 12), {255, 0, 0, 255}, 0));
}

TEST_F(RecordedDraws, TwoCanvasesOnOneTargetKeepTheirOrder) {
    RefPtr<Texture> target = Texture::create(4, 4);
    RefPtr<Texture> red = Texture::fromImage(solidImage(4, 4, 255, 0, 0, 255));
    RefPtr<Texture> green = Texture::fromImage(solidImage(4, 4, 0, 255, 0, 255));
    Canvas first(target.get()), second(target.get());
    first.drawTexture(*red, AffineTransform::identity(), Color3B::white(), 255, BlendFunc::premultiplied());
    second.drawTexture(*green, AffineTransform::identity(), Color3B::white(), 128,
                       BlendFunc::premultiplied());
    // Pure blue is possible only if the clear runs last. Were each canvas's draws run as a group,
    // first's and then second's, the green at 128 would lie over the blue and leave about half of
    // each.
    first.clear({0, 0, 1, 1});  // after the green one, so it covers it
    EXPECT_TRUE(near(pixelAt(*target, 1, 1), {255, 0, 0, 255}, 0));
}

}  // namespace

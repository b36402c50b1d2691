// Render textures: drawing nodes into them, clears, and the PNG save that
// runs in a later frame's render.
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/Ref.h"
#include "engine/render/Canvas.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "media_support.h"

namespace {

using namespace media_test;
using engine::BlendFunc;
using engine::RefPtr;
using engine::RenderTexture;
using engine::Sprite;
using engine::Texture;

// Makes an opaque one-colour sprite. The caller gets a plain pointer and must put it in a RefPtr
// or under a parent before the autorelease pool is drained. The default side of 4 is where the
// counts of 16 pixels in the tests come from.
Sprite* square(std::uint8_t r, std::uint8_t g, std::uint8_t b, int size = 4) {
    return Sprite::createWithTexture(Texture::fromImage(solidImage(size, size, r, g, b, 255)));
}

using RenderTextureTest = MediaTest;

TEST_F(RenderTextureTest, StartsTransparentAndShowsItselfCentred) {
    // A side of zero or less is refused with a null pointer, not with an empty texture, so callers
    // with computed sizes have to check the result.
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
    EXPECT_EQ(RenderTexture::create(10, -1), nullptr);
    RefPtr<RenderTexture> rt = RenderTexture::create(16, 8);
    ASSERT_TRUE(rt);
    EXPECT_EQ(rt->opaquePixels(), 0);
    EXPECT_EQ(rt->clears(), 0) << "making it is not a clear";
    EXPECT_EQ(rt->draws(), 0);
    EXPECT_EQ(rt->contentSize(), engine::Size(16, 8));
    EXPECT_EQ(rt->anchor(), engine::Vec2(0.5f, 0.5f));
    nlohmann::json out;
    rt->describe(out);
    EXPECT_EQ(out["clears"], 0);
    EXPECT_EQ(out["draws"], 0);
    EXPECT_EQ(out["opaque"], 0);
}

TEST_F(RenderTextureTest, DrawsTheNodeWithItsOwnTransformOnlyAsItIsAtTheCall) {
    RefPtr<RenderTexture> rt = RenderTexture::create(16, 16);
    RefPtr<engine::Node> parent = engine::Node::create();
    parent->setPosition(100, 100);  // not applied: only the node's own transform counts
    parent->setScale(3);
    Sprite* red = square(255, 0, 0);
    red->setPosition(4, 4);  // centre anchor: covers 2..6
    Sprite* child = square(0, 255, 0, 2);
    child->setPosition(6, 6);  // in red's space: covers 5..7, so 7..9 in the target
    red->addChild(child);
    parent->addChild(red);

    rt->begin();
    rt->draw(red);
    red->setPosition(12, 12);  // moving it afterwards changes nothing drawn
    rt->end();
    // Flushing before the texture is taken makes sure the pixels read below are those of the
    // finished drawing.
    rt->flush();
    const Texture& t = *rt->texture();
    EXPECT_TRUE(near(pixelAt(t, 3, 3), {255, 255, 0, 0}, 0));
    EXPECT_TRUE(near(pixelAt(t, 8, 8), {255, 0, 255, 0}, 0));
    // This is where red would be if its later move had counted.
    EXPECT_TRUE(near(pixelAt(t, 12, 12), {0, 0, 0, 0}, 0));
    // Red covers 4 x 4 and the child 2 x 2. They do not overlap, 2..6 against 7..9, so the areas
    // simply add up. The child does not count as a draw of its own.
    EXPECT_EQ(rt->opaquePixels(), 16 + 4);
    EXPECT_EQ(rt->draws(), 1);
}

TEST_F(RenderTextureTest, HiddenNodesDrawNothingAndParentlessNodesDraw) {
    RefPtr<RenderTexture> rt = RenderTexture::create(16, 16);
    RefPtr<Sprite> hidden = square(255, 0, 0);
    hidden->setPosition(8, 8);
    hidden->setVisible(false);
    rt->begin();
    rt->draw(hidden.get());
    rt->draw(nullptr);
    rt->end();
    // Neither the hidden node nor the null pointer leaves a pixel or counts as a draw, so callers
    // may pass both without checking first.
    EXPECT_EQ(rt->opaquePixels(), 0);
    EXPECT_EQ(rt->draws(), 0);

    // A visible parent with a hidden child draws only itself.
    RefPtr<Sprite> shown = square(0, 0, 255);
    shown->setPosition(8, 8);
    Sprite* child = square(255, 0, 0);
    child->setVisible(false);
    shown->addChild(child);
    rt->begin();
    rt->draw(shown.get());
    rt->end();
    // Had the child been drawn, its centre would sit on the parent's lower left corner at (6, 6).
    // It would cover 4..8, stick out of the parent's 6..10 and bring the count to 28.
    EXPECT_EQ(rt->opaquePixels(), 16);
    EXPECT_EQ(rt->draws(), 1);
}

TEST_F(RenderTextureTest, EraseStampsCutHolesAndClearsAreCounted) {
    RefPtr<RenderTexture> rt = RenderTexture::create(16, 16);
    rt->beginWithClear(0, 0, 1, 1);
    RefPtr<Sprite> brush = square(255, 255, 255);
    // With the erase blend only the brush's alpha matters. Its white never reaches the target, and
    // an opaque brush takes the pixels under it down to fully transparent black.
    brush->setBlend(BlendFunc::erase());
    brush->setPosition(8, 8);
    rt->draw(brush.get());
    rt->end();
    EXPECT_EQ(rt->clears(), 1);
    // The clear filled all 16 x 16 = 256 pixels with opaque blue, and the brush took out its 4 x
    // 4.
    EXPECT_EQ(rt->opaquePixels(), 256 - 16);
    EXPECT_TRUE(near(pixelAt(*rt->texture(), 8, 8), {0, 0, 0, 0}, 0));

    rt->begin();  // keeps the content
    rt->end();
    EXPECT_EQ(rt->opaquePixels(), 256 - 16);
    // A clear also works outside begin and end, and adds to the same counter as beginWithClear.
    rt->clear(0, 0, 0, 0);
    EXPECT_EQ(rt->clears(), 2);
    EXPECT_EQ(rt->opaquePixels(), 0);

    // Colours out of range are held at their ends; a channel that is no number counts as 0.
    const float nan = std::nanf("");
    struct ClearCase {
        float r, g, b, a;
        Pixel expected;
    };
    // Expected values are in Pixel's order of alpha, red, green, blue, while the inputs are r, g,
    // b, a. The channels are premultiplied, so in the third row an alpha of 0 wipes out the red
    // that was held at 1.
    const ClearCase cases[] = {
        {nan, nan, nan, nan, {0, 0, 0, 0}},
        {nan, 1, 0, 1, {255, 0, 255, 0}},
        {2, -1, 0.5f, nan, {0, 0, 0, 0}},
        {2, -1, 1, 5, {255, 255, 0, 255}},
    };
    for (const ClearCase& c : cases) {
        rt->clear(c.r, c.g, c.b, c.a);
        EXPECT_TRUE(near(pixelAt(*rt->texture(), 3, 3), c.expected, 0))
            << c.r << " " << c.g << " " << c.b << " " << c.a;
    }
}

TEST_F(RenderTextureTest, ShownInTheSceneAsItsPicture) {
    RefPtr<RenderTexture> rt = RenderTexture::create(4, 4);
    rt->clear(1, 0, 0, 1);
    rt->setPosition(8, 8);
    RefPtr<Texture> screen = Texture::create(16, 16);
    engine::Canvas canvas(screen.get());
    rt->visit(canvas, engine::AffineTransform::identity());
    EXPECT_TRUE(near(pixelAt(*screen, 7, 7), {255, 255, 0, 0}, 0));
    // The 4 x 4 texture is centred on (8, 8), so it covers 6..10 in both directions, and (7, 7)
    // lies inside.
    EXPECT_EQ(screen->opaquePixels(), 16);
}

// Holds copies of what the callback saw, because the render texture may be gone by the time the
// checks run. Starting at zero calls lets a test tell a callback that never came from one that
// reported false.
struct SaveResult {
    int calls = 0;
    std::uint64_t frame = 0;
    std::string path;
    bool written = false;
    int width = 0;
};

TEST_F(RenderTextureTest, SaveWritesAPngOfItsSizeOnALaterFrame) {
    SaveResult result;
    {
        RenderTexture* rt = RenderTexture::create(12, 9);
        rt->clear(0, 1, 0, 1);
        rt->saveToFile("Image_Save.png", [&](RenderTexture* target, const std::string& path, bool written) {
            ++result.calls;
            result.frame = engine::Director::instance().frameCount();
            result.path = path;
            result.written = written;
            result.width = target->texture()->width();  // still alive, though nothing owns it
        });
    }
    // Nothing but the pending save holds the render texture now.
    engine::AutoreleasePool::instance().drain();
    EXPECT_EQ(result.calls, 0) << "not written at the call";
    // Read before the tick, because the callback must see the number of the frame being rendered.
    // The equality below means the counter has not moved on yet when the saves are written.
    const std::uint64_t before = engine::Director::instance().frameCount();
    engine::Director::instance().tick(engine::kFrameMicros);
    // Asserted rather than expected, since the checks after it mean nothing if the callback did
    // not run.
    ASSERT_EQ(result.calls, 1);
    EXPECT_EQ(result.frame, before);
    EXPECT_TRUE(result.written);
    EXPECT_EQ(result.width, 12);
    EXPECT_EQ(result.path, engine::Files::instance().writableDir() + "Image_Save.png");
    auto png = engine::loadPng(result.path);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 12);
    EXPECT_EQ(png->height, 9);
    // The first pixel is read as r, g, b, a bytes, so the green clear gives 0, 255, 0, 255.
    EXPECT_EQ(png->rgba[0], 0);
    EXPECT_EQ(png->rgba[1], 255);
    EXPECT_EQ(png->rgba[3], 255);
    // A second frame shows that the request was removed once it had been served.
    engine::Director::instance().tick(engine::kFrameMicros);
    EXPECT_EQ(result.calls, 1) << "called back once";
}

// A save asked for during a frame (here from its input, as a Share tap is)
// waits for the next frame's render.
TEST_F(RenderTextureTest, SaveAskedForDuringAFrameRunsInTheNextFramesRender) {
    RefPtr<RenderTexture> rt = RenderTexture::create(4, 4);
    int calls = 0;
    // The event is held until the next tick, so saveToFile is called in the middle of that frame.
    // The lambdas capture by reference, and both rt and calls outlive the two ticks below.
    engine::Director::instance().queueHostEvent([&] {
        rt->saveToFile("Image_Save.png", [&](RenderTexture*, const std::string&, bool) { ++calls; });
    });
    engine::Director::instance().tick(engine::kFrameMicros);
    EXPECT_EQ(calls, 0) << "not in the frame that asked for it";
    engine::Director::instance().tick(engine::kFrameMicros);
    EXPECT_EQ(calls, 1);
}

TEST_F(RenderTextureTest, SaveThatCannotBeWrittenReportsFalse) {
    LogCapture logs;
    RefPtr<RenderTexture> rt = RenderTexture::create(4, 4);
    SaveResult result;
    rt->saveToFile("no/such/dir/Image_Save.png", [&](RenderTexture*, const std::string& path, bool written) {
        ++result.calls;
        result.path = path;
        result.written = written;
    });
    engine::Director::instance().tick(engine::kFrameMicros);
    // A failed write still calls back exactly once, so a caller waiting for the result is not left
    // hanging.
    ASSERT_EQ(result.calls, 1);
    EXPECT_FALSE(result.written);
    EXPECT_FALSE(std::filesystem::exists(result.path));
    // The failure is also logged, in one line that contains the file name.
    EXPECT_EQ(logs.mentioning("Image_Save.png"), 1);
}

}  // namespace

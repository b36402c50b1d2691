// Sprites from picture files: their size, a texture swap, a missing picture,
// and the director drawing the scene scaled from design units to the canvas.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>

#include "engine/platform/Files.h"
#include "engine/render/Canvas.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "scene_fixture.h"

namespace scenetest {
namespace {

// Makes two small solid-colour PNGs in a fresh temporary directory before each test and points the
// resource lookup at that directory, so sprites can be created by bare file name. The texture
// cache is a shared singleton, so it is emptied before the pictures are written and again
// afterwards, and no texture carries over between tests. The tests then check a sprite's geometry,
// its empty state when the picture is missing, and the pixels of one director tick drawn into an
// off-screen texture.
class SceneSprite : public DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        std::string tmpl = (std::filesystem::temp_directory_path() / "scene_sprite.XXXXXX").string();
        // mkdtemp replaces the X characters in place, so the template has to be a writable string.
        dir = mkdtemp(tmpl.data());
        engine::Files::instance().setResourceDirs({dir.string()});
        engine::TextureCache::instance().clear();
        picture("scene_wide.png", 40, 20, {255, 0, 0, 255});
        picture("scene_tall.png", 10, 30, {0, 0, 255, 255});
    }
    void TearDown() override {
        engine::TextureCache::instance().clear();
        DirectorFixture::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void picture(const std::string& name, int w, int h, std::array<std::uint8_t, 4> rgba) {
        engine::Image image{w, h, {}};
        for (int i = 0; i < w * h; ++i) image.rgba.insert(image.rgba.end(), rgba.begin(), rgba.end());
        // A failed ASSERT here returns only from this helper, but gtest still records it as fatal
        // and skips the test body.
        ASSERT_TRUE(engine::savePng((dir / name).string(), image));
    }
    std::filesystem::path dir;
};

TEST_F(SceneSprite, ContentSizeIsThePicturesAndFollowsASwap) {
    engine::Sprite* s = engine::Sprite::create("scene_wide.png");
    EXPECT_EQ(s->contentSize(), engine::Size(40, 20));
    EXPECT_EQ(s->anchor(), engine::Vec2(0.5f, 0.5f));
    EXPECT_EQ(s->file(), "scene_wide.png");
    s->setPosition(100, 100);
    s->setScale(2);
    s->setTexture("scene_tall.png");
    EXPECT_EQ(s->contentSize(), engine::Size(10, 30));
    EXPECT_EQ(s->position(), engine::Vec2(100, 100));  // placement stays
    EXPECT_EQ(s->scaleX(), 2);
    // The box combines the new picture with the kept scale: 10 x 30 at scale 2 gives 20 x 60.
    const engine::Rect box = s->boundingBox();
    EXPECT_FLOAT_EQ(box.size.width, 20);
    EXPECT_FLOAT_EQ(box.size.height, 60);
}

TEST_F(SceneSprite, AMissingPictureGivesAnEmptySpriteAndOneLogLine) {
    engine::Sprite* s = engine::Sprite::create("scene_nowhere.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->texture(), nullptr);
    EXPECT_EQ(s->contentSize(), engine::Size(0, 0));
    engine::Sprite::create("scene_nowhere.png");
    int mentions = 0;
    // Each comparison adds 0 or 1, so this counts log lines over both create calls.
    for (const auto& line : logs) mentions += line.find("scene_nowhere.png") != std::string::npos;
    EXPECT_EQ(mentions, 1);

    // A swap to a missing picture empties the sprite too.
    engine::Sprite* swapped = engine::Sprite::create("scene_wide.png");
    swapped->setTexture("scene_nowhere.png");
    EXPECT_EQ(swapped->contentSize(), engine::Size(0, 0));
    EXPECT_FALSE(swapped->boundingBox().containsPoint(swapped->position()));
}

TEST_F(SceneSprite, TheSceneIsDrawnScaledToTheCanvas) {
    engine::Layer* layer = runScene();
    engine::Sprite* red = engine::Sprite::create("scene_wide.png");  // 40 x 20
    // With the anchor in the corner, the picture covers design y 100..120, which is canvas y
    // 50..60.
    red->setAnchor({0, 0});
    red->setPosition(100, 100);
    layer->addChild(red);
    engine::Sprite* hidden = engine::Sprite::create("scene_tall.png");
    hidden->setAnchor({0, 0});
    hidden->setPosition(300, 300);
    hidden->setVisible(false);
    layer->addChild(hidden);

    // Half the window's size: design x 100..140 lands on canvas x 50..70.
    engine::RefPtr<engine::Texture> target(engine::Texture::create(384, 512));
    engine::Canvas canvas(target.get());
    engine::Director::instance().tick(engine::kFrameMicros, &canvas);
    // Rows are stored from the top while yUp counts from the bottom: yUp 55 of 512 is row 456.
    auto argb = [&](int x, int yUp) {
        return target->pixels()[static_cast<std::size_t>(target->height() - 1 - yUp) * target->width() + x];
    };
    EXPECT_EQ(argb(60, 55), 0xFFFF0000u);
    EXPECT_EQ(argb(75, 55), 0xFF000000u);    // right of the picture: the cleared background
    EXPECT_EQ(argb(60, 65), 0xFF000000u);    // above it
    // Drawn, it would cover canvas x 150..155 and y 150..165, so this point lies inside it.
    EXPECT_EQ(argb(152, 155), 0xFF000000u);  // the hidden one is not drawn
}

}  // namespace
}  // namespace scenetest

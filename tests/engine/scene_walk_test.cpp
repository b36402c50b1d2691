// The walk that records a frame leaves out a picture wholly outside the
// canvas, and only such a picture: every pixel is what drawing it anyway
// gives, along every edge, turned, scaled, and under a blend that changes
// the pixels round a picture as well as under it.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/Canvas.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "render_scene.h"
#include "scene_fixture.h"

namespace scenetest {
namespace {

using engine::AffineTransform;
using engine::BlendFactor;
using engine::BlendFunc;
using engine::Canvas;
using engine::RefPtr;
using engine::Texture;

constexpr int kW = 24, kH = 18;

std::vector<std::uint32_t> pixelsOf(const Texture& t) {
    const std::uint32_t* p = t.pixels();
    return {p, p + static_cast<std::size_t>(t.width()) * t.height()};
}

using SceneWalk = DirectorFixture;

TEST_F(SceneWalk, APictureIsLeftOutOnlyWhenItDrawsNothingInTheFrame) {
    RefPtr<Texture> picture = Texture::fromImage(render_scene::gradient(6, 5, 200));
    RefPtr<Texture> walked = Texture::create(kW, kH), drawn = Texture::create(kW, kH);
    // Multiply: outside the picture it multiplies by transparent black, so
    // the draw's whole box counts, not only the picture's footprint.
    const BlendFunc multiply{BlendFactor::DstColor, BlendFactor::Zero};
    struct Look {
        float scaleX, scaleY, rotation;
        BlendFunc blend;
    };
    const Look looks[] = {{1, 1, 0, BlendFunc::premultiplied()},
                          {1, 1, 0, multiply},
                          {0.3f, 0.45f, 0, multiply},
                          {2.5f, 1.5f, 33, multiply},
                          {1, 1, 90, BlendFunc::premultiplied()}};
    int skipped = 0, kept = 0;
    for (const Look& look : looks) {
        // Across each edge in quarter pixels, d beyond it: from inside to well outside.
        for (float d = -3; d <= 14; d += 0.25f) {
            const engine::Vec2 places[] = {{-d, kH / 2.0f}, {kW + d, kH / 2.0f}, {kW / 2.0f, -d}, {kW / 2.0f, kH + d}};
            for (const engine::Vec2 place : places) {
                SCOPED_TRACE(testing::Message() << "at " << place.x << ", " << place.y << " scale " << look.scaleX
                                                << " turn " << look.rotation);
                RefPtr<engine::Sprite> sprite(engine::Sprite::createWithTexture(picture.get()));
                sprite->setPosition(place);
                sprite->setScale(look.scaleX, look.scaleY);
                sprite->setRotation(look.rotation);
                sprite->setBlend(look.blend);
                int calls = 0;
                for (Texture* target : {walked.get(), drawn.get()}) {
                    Canvas canvas(target);
                    canvas.clear({0.5f, 0.25f, 0.75f, 1});
                    if (target == walked.get())
                        sprite->visit(canvas, AffineTransform::identity());
                    else
                        sprite->draw(canvas, sprite->nodeToParent());  // drawn whatever its place
                    calls = target == walked.get() ? canvas.drawCount() : calls;
                    canvas.flush();
                }
                ASSERT_EQ(pixelsOf(*walked), pixelsOf(*drawn));
                ++(calls == 0 ? skipped : kept);
            }
        }
    }
    // The far ones are left out, the near ones drawn.
    EXPECT_GT(skipped, 100);
    EXPECT_GT(kept, 100);
}

TEST_F(SceneWalk, AChildOutsideItsParentsBoxIsDrawn) {
    RefPtr<Texture> picture = Texture::fromImage(render_scene::gradient(6, 5, 255));
    RefPtr<Texture> target = Texture::create(kW, kH);
    // A panel slid far out of the frame, whose one picture stands back inside it.
    RefPtr<engine::Sprite> panel(engine::Sprite::createWithTexture(picture.get()));
    panel->setPosition(-500, -500);
    engine::Sprite* child = engine::Sprite::createWithTexture(picture.get());
    child->setPosition(510, 510);
    panel->addChild(child);
    Canvas canvas(target.get());
    panel->visit(canvas, AffineTransform::identity());
    EXPECT_EQ(canvas.drawCount(), 1);  // the child; the panel's own picture is left out
}

}  // namespace
}  // namespace scenetest

// An unturned draw is recorded the short way (its matrix worked out without
// the turn's entries, a picture drawn again with the last record's look
// copying that record): every field of every record is the one the general
// way writes, bit for bit, over fractional and negative positions, scales,
// mirrors and positions at the edges of 16.16 rounding; a sprite at its
// picture's size records what its map with the fit multiplied in records;
// and a stroke's stamp drawn without the walk records what the walk records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/render/Canvas.h"
#include "engine/render/DrawList.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "render_sheet.h"

namespace {

using namespace render_sheet;
using engine::AffineTransform;
using engine::BlendFunc;
using engine::Color3B;
using engine::DrawCommand;
using engine::DrawList;

template <class T>
bool sameBits(const T& a, const T& b) {
    // For an array, T is the array type, so sizeof covers all its elements. Unlike ==, the
    // comparison tells 0.0 from -0.0 and accepts two NaNs with the same bits. Any padding would be
    // compared too, so pass types without it.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every field a record holds, doubles bit for bit (a zero's sign included).
void expectSameRecords(const DrawList& fast, const DrawList& general) {
    // The loops below index both lists by the first one's size, so unequal sizes must stop here.
    // ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(fast.commands.size(), general.commands.size());
    ASSERT_EQ(fast.sources.size(), general.sources.size());
    // Sources are compared by address, so both lists must be recorded from the same texture
    // objects, not from equal copies.
    for (std::size_t i = 0; i < fast.sources.size(); ++i)
        EXPECT_EQ(fast.sources[i].texture.get(), general.sources[i].texture.get());
    // Of the triangles and samples only the number is compared; the pixels checked by the callers
    // stand for their contents.
    EXPECT_EQ(fast.triangles.size(), general.triangles.size());
    EXPECT_EQ(fast.samples.size(), general.samples.size());
    for (std::size_t i = 0; i < fast.commands.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "record " << i);
        const DrawCommand& a = fast.commands[i];
        const DrawCommand& b = general.commands[i];
        EXPECT_EQ(a.path, b.path);
        EXPECT_EQ(a.clearPixel, b.clearPixel);
        EXPECT_EQ(a.source, b.source);
        // Grouping the numbers in a vector makes a failure print all of them together.
        EXPECT_EQ((std::vector{a.x0, a.y0, a.x1, a.y1, a.triangle}), (std::vector{b.x0, b.y0, b.x1, b.y1, b.triangle}));
        EXPECT_TRUE(sameBits(a.corners, b.corners));
        // The values are printed because sameBits by itself reports only true or false.
        EXPECT_TRUE(sameBits(a.weightPerRow, b.weightPerRow)) << a.weightPerRow << " " << b.weightPerRow;
        EXPECT_TRUE(sameBits(a.transform.matrix, b.transform.matrix));
        const engine::SpanDraw &s = a.span, &t = b.span;
        EXPECT_EQ((std::vector<std::int64_t>{s.xx, s.xy, s.yx, s.yy, s.x0, s.y0}),
                  (std::vector<std::int64_t>{t.xx, t.xy, t.yx, t.yy, t.x0, t.y0}));
        EXPECT_EQ(s.bits, t.bits);
        EXPECT_EQ(s.quads, t.quads);
        EXPECT_EQ(s.margin, t.margin);
        EXPECT_EQ(s.alphaColumns, t.alphaColumns);
        EXPECT_EQ((std::vector{s.width, s.height, s.stride}), (std::vector{t.width, t.height, t.stride}));
        EXPECT_EQ(s.op, t.op);
        EXPECT_EQ(s.texelTint, t.texelTint);
        EXPECT_EQ(s.opacity, t.opacity);
        EXPECT_EQ(s.ontoTransparent, t.ontoTransparent);
        EXPECT_EQ(a.op, b.op);
        EXPECT_EQ(a.mask, b.mask);
        EXPECT_EQ(a.opacity, b.opacity);
        EXPECT_TRUE(a.blend == b.blend);
        EXPECT_EQ(a.generation, b.generation);
        EXPECT_EQ(a.tintKey, b.tintKey);
    }
}

// otherScale comes last and has a default, so a case that leaves it out keeps one scale for all
// its draws.
struct RecordCase {
    const char* name;
    float scaleX, scaleY;
    bool flipX, flipY;
    BlendFunc blend;
    Color3B tint;
    std::uint8_t opacity;
    float otherScale = 0;  // above 0: every other draw at this scale instead
};

// A mirror can come from a flip or from a negative scale, and one case mixes the two. A third has
// no exact float, so that case's matrix entries carry rounding.
const RecordCase kCases[] = {
    {"erase stamps", 1, 1, false, false, BlendFunc::erase(), Color3B::white(), 255},
    {"erase stamps, scaled", 0.3f, 0.3f, false, false, BlendFunc::erase(), Color3B::white(), 255},
    {"erase stamps, moved then scaled", 1, 1, false, false, BlendFunc::erase(), Color3B::white(), 255, 0.6f},
    {"mirrored by flips", 1, 1, true, true, BlendFunc::erase(), Color3B::white(), 255},
    {"mirrored by scale", -1, 0.6f, false, true, BlendFunc::premultiplied(), Color3B::white(), 255},
    {"stretched, tinted", 2.7f, 1.0f / 3, true, false, BlendFunc::premultiplied(), Color3B{90, 200, 250}, 140},
    {"drawn under", 1.25f, 1.25f, false, false, {engine::BlendFactor::OneMinusDstAlpha, engine::BlendFactor::One},
     Color3B::white(), 97},
    {"added", 0.5f, 2, false, false, {engine::BlendFactor::One, engine::BlendFactor::One}, Color3B::white(), 255},
    {"GL's equation", 1, 1, false, false, {engine::BlendFactor::DstColor, engine::BlendFactor::Zero},
     Color3B::white(), 200},
};

// Bottom-left points: fractional, whole, negative, far outside, and a hair
// either side of where 16.16 rounding turns.
std::vector<engine::Vec2> places() {
    std::vector<engine::Vec2> out;
    // Runs on a slant from (-30.25, 70.5) to about (56.74, -3.16), so pictures cross the edges of
    // a small target as well as its inside.
    for (int i = 0; i < 120; ++i) out.push_back({-30.25f + i * 0.731f, 70.5f - i * 0.619f});
    for (int n : {-17, 0, 3, 41})
        for (int k : {0, 1, 0x7fff, 0x8000, 0xffff})
            for (double nudge : {-1e-7, 0.0, 1e-7}) {
                // Adding 0.5 to k puts the value half way between two 16.16 steps: n = 0 and k =
                // 0x8000 give 32768.5 / 65536, about 0.5000076. The sum is made in double and
                // rounded to float once, at the end.
                const auto v = static_cast<float>(n + (k + 0.5) / 65536.0 + nudge);
                out.push_back({v, v * 0.75f});
            }
    // A million is beyond the 32768 that signed 16.16 can hold, and 3e9 is beyond a 32-bit int
    // even as a whole pixel, so these points test how far-off draws are left out.
    for (float far : {-1e6f, 1e6f, 3e9f}) out.push_back({far, 10});
    return out;
}

using RenderRecord = RendererTest;

TEST_F(RenderRecord, UnturnedDrawsRecordWhatTheGeneralWayRecords) {
    const Sheet sheet(3, 64, 72, 17, 9);
    // A second picture of another size, made from the first 35 background pixels.
    const RefPtr<Texture> other = textureOf(Pixels(sheet.background.begin(), sheet.background.begin() + 7 * 5), 7, 5);
    const std::vector<engine::Vec2> at = places();
    for (const RecordCase& c : kCases)
        for (bool cleared : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (cleared ? ", onto a cleared target" : ""));
            // The same draws twice, the short way and the general way; another
            // picture now and then, so runs of one look start over.
            auto record = [&](bool fast, Canvas& canvas) {
                // The switch is global, so each pass sets it before its first draw and turns it
                // back on after its last. Left off, it would send later draws the general way and
                // both sides of a comparison would take one path.
                engine::setUnturnedFastPath(fast);
                if (cleared) canvas.clear({0, 0, 0, 0});
                for (std::size_t i = 0; i < at.size(); ++i) {
                    // Odd draws take the other scale, so neighbouring draws differ in scale while
                    // picture, tint and blend stay the same; a copied record must not keep the old
                    // scale.
                    const bool rescaled = c.otherScale > 0 && i % 2;
                    // Scaling applies first, about the picture's bottom left, and the move second,
                    // so the point in at is where that corner lands whatever the scale.
                    const AffineTransform map =
                        AffineTransform::translation(at[i].x, at[i].y) *
                        AffineTransform::scaling(rescaled ? c.otherScale : c.scaleX, rescaled ? c.otherScale : c.scaleY);
                    canvas.drawTexture(*sheet.texture, map, c.tint, c.opacity, c.blend, c.flipX, c.flipY);
                    // With 183 places this happens after draws 36, 73, 110 and 147. The draw that
                    // follows finds another picture's record last and cannot copy it.
                    if (i % 37 == 36)
                        canvas.drawTexture(*other, map, Color3B::white(), 255, BlendFunc::premultiplied());
                }
                engine::setUnturnedFastPath(true);
            };
            // Each pass has its own target with equal pixels, so neither the draws waiting on one
            // nor their results can reach the other.
            const RefPtr<Texture> fastTarget = textureOf(sheet.background, sheet.width, sheet.height);
            const RefPtr<Texture> generalTarget = textureOf(sheet.background, sheet.width, sheet.height);
            Canvas fast(fastTarget.get()), general(generalTarget.get());
            record(true, fast);
            record(false, general);
            ASSERT_NE(fast.recorded(), nullptr);
            // The records are compared while they still wait; the flushes below carry them out.
            expectSameRecords(*fast.recorded(), *general.recorded());
            // Places far outside may leave no record, so the number is not exact. More than 91 of
            // them shows that the comparison was not between two nearly empty lists.
            EXPECT_GT(fast.recorded()->commands.size(), at.size() / 2);
            fast.flush();
            general.flush();
            EXPECT_EQ(pixelsOf(*fastTarget), pixelsOf(*generalTarget));
        }
}

TEST_F(RenderRecord, ASpriteAtItsPicturesSizeRecordsItsMapWithTheFit) {
    const Sheet sheet(5, 40, 30, 11, 6);
    // The negative zero is there for its sign: sameBits fails if one way turns it into a plain
    // zero and the other does not.
    const engine::Vec2 positions[] = {{0, 0}, {-0.0f, 12.5f}, {5.5f, -3}, {20.37f, 14.01f}, {-2, 27}};
    // Only the unturned sprite can be recorded the short way; the quarter turn and the odd angle
    // check the same equality for maps with a turn in them.
    for (float turn : {0.0f, 90.0f, 33.0f})
        for (const engine::Vec2 p : positions) {
            SCOPED_TRACE(testing::Message() << "at " << p.x << ", " << p.y << ", turned " << turn);
            RefPtr<engine::Sprite> sprite = engine::Sprite::createWithTexture(sheet.texture.get());
            sprite->setPosition(p);
            sprite->setRotation(turn);
            const RefPtr<Texture> a = textureOf(sheet.background, sheet.width, sheet.height);
            const RefPtr<Texture> b = textureOf(sheet.background, sheet.width, sheet.height);
            Canvas viaSprite(a.get()), viaMap(b.get());
            sprite->visit(viaSprite, AffineTransform::identity());
            // The identity and the scaling by 1 look idle but are part of the test: this is the
            // full product, in the walk's order, that the sprite's record must equal to the last
            // bit. The sprite's tint, opacity and blend were left alone, so white, 255 and
            // premultiplied must be its defaults.
            viaMap.drawTexture(*sheet.texture,
                               AffineTransform::identity() * sprite->nodeToParent() * AffineTransform::scaling(1, 1),
                               Color3B::white(), 255, BlendFunc::premultiplied());
            ASSERT_NE(viaSprite.recorded(), nullptr);
            ASSERT_NE(viaMap.recorded(), nullptr);
            expectSameRecords(*viaSprite.recorded(), *viaMap.recorded());
        }
}

// A stamp is drawn as the walk would put it (under identity x nodeToParent,
// left out when outside), without the walk: the same records, and through a
// render texture the same pixels and count of draws.
TEST_F(RenderRecord, AStampRecordsWhatTheWalkRecords) {
    const Sheet sheet(9, 48, 40, 13, 10);
    const RefPtr<engine::Sprite> stamp = engine::Sprite::createWithTexture(sheet.texture.get());
    stamp->setBlend(BlendFunc::erase());
    const std::vector<engine::Vec2> at = places();
    // The picture's own size, a shrunken one, and one mirrored across and stretched by unequal
    // factors.
    for (const engine::Vec2 scale : {engine::Vec2{1, 1}, engine::Vec2{0.3f, 0.3f}, engine::Vec2{-1.5f, 2}}) {
        SCOPED_TRACE(testing::Message() << "scaled " << scale.x << ", " << scale.y);
        stamp->setScale(scale.x, scale.y);
        const RefPtr<Texture> a = textureOf(sheet.background, sheet.width, sheet.height);
        const RefPtr<Texture> b = textureOf(sheet.background, sheet.width, sheet.height);
        Canvas stamped(a.get()), walked(b.get());
        const RefPtr<engine::RenderTexture> stampedPhoto = engine::RenderTexture::create(sheet.width, sheet.height);
        const RefPtr<engine::RenderTexture> walkedPhoto = engine::RenderTexture::create(sheet.width, sheet.height);
        // Both photos start from the same picture, since erasing from an empty one would change
        // nothing. The copy fills them exactly, as they have the background's width and height.
        for (engine::RenderTexture* photo : {stampedPhoto.get(), walkedPhoto.get()})
            std::copy(sheet.background.begin(), sheet.background.end(), photo->texture()->pixels());
        for (const engine::Vec2 p : at) {
            stamp->setPosition(p);
            // draw is handed the finished map, while visit works it out from the parent's
            // identity. One sprite serves all four calls, so position, scale and blend cannot
            // differ between them.
            stamp->draw(stamped, stamp->nodeToParent());
            stamp->visit(walked, AffineTransform::identity());
            stampedPhoto->drawStamp(stamp.get());
            walkedPhoto->draw(stamp.get());
        }
        ASSERT_NE(stamped.recorded(), nullptr);
        ASSERT_NE(walked.recorded(), nullptr);
        expectSameRecords(*stamped.recorded(), *walked.recorded());
        // Many places lie outside the photo, so the counts agree only if both ways treat a stamp
        // that is left out alike.
        EXPECT_EQ(stampedPhoto->draws(), walkedPhoto->draws());
        stampedPhoto->flush();
        walkedPhoto->flush();
        EXPECT_EQ(pixelsOf(*stampedPhoto->texture()), pixelsOf(*walkedPhoto->texture()));
        // Without this, stamps that erased nothing would pass the comparison above.
        EXPECT_NE(pixelsOf(*stampedPhoto->texture()), sheet.background);
    }
}

}  // namespace

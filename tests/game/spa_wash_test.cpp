// The spa's wash and mask treatments, dragged over the face in process: the
// soap's and the masks' snapshot, stroke, coverage and finish, the shower's
// wash, dirt and drops, the towel's drying, the photo's real pixels and a
// drag far out of the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Harness.h"
#include "SpaTables.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "spa_stage.h"
#include "spa_support.h"

namespace {

namespace spa = makeover::spa;
using gametest::spa::SpaStage;

const engine::Vec2 kSoapThumb{172.9f, 152.21f};
const engine::Vec2 kShowerThumb{374, 173.61f};
const engine::Vec2 kTowelThumb{579.21f, 144.65f};
const engine::Vec2 kBrushThumb{233.31f, 175.12f};

// Coverage point k (1..45) as placed.
engine::Vec2 point(int k) {
    return {spa::kFaceDumy[k - 1].x, spa::kFaceDumy[k - 1].y};
}

void pickUp(SpaStage& s, engine::Vec2 thumb) {
    s.down(thumb.x, thumb.y);
    s.frames(1);
}

// A step onto p followed by a step of length 0 there, so the stroke's last
// point (which trails one step behind) lands on p.
void settle(SpaStage& s, engine::Vec2 p) {
    s.step(p.x, p.y);
    s.step(p.x, p.y);
}

struct Pixel {
    int r, g, b, a;
    bool operator==(const Pixel&) const = default;
};
Pixel pixelAt(const engine::Image& image, float x, float y) {
    const std::size_t row = static_cast<std::size_t>(image.height - 1 - static_cast<int>(y));
    const std::size_t at = (row * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 4;
    return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2], image.rgba[at + 3]};
}

TEST(SpaSoap, CoversFortyPointsInOneDragAndFinishes) {
    SpaStage s;
    Spa* spa = s.spa;
    pickUp(s, kSoapThumb);
    ASSERT_EQ(spa->selectedTool, Spa::kSoap);
    const int clearsBefore = spa->photo->clears();

    // The first move takes the snapshot: the overlay shows with the overlay
    // blend, the photo comes up to z 1, 28 copies are drawn into it.
    s.step(point(1).x, point(1).y);
    EXPECT_EQ(spa->soapOverlay->tag(), 1);
    EXPECT_TRUE(spa->soapOverlay->visible());
    EXPECT_EQ(spa->soapOverlay->blend(),
              (engine::BlendFunc{engine::BlendFactor::OneMinusDstAlpha, engine::BlendFactor::One}));
    EXPECT_EQ(spa->photo->localZ(), 1);
    EXPECT_GT(spa->photo->opaquePixels(), 0);
    for (engine::Sprite* copy :
         {spa->bodyCopy, spa->dirt2Copy, spa->pimpleCopies[4], spa->strayHairCopies[9]})
        EXPECT_FALSE(copy->visible());

    std::vector<int> counts;
    for (int k = 1; k <= 45 && spa->dumyCount < 72; ++k) {
        for (int twice = 0; twice < 2 && spa->dumyCount < 72; ++twice) {
            s.step(point(k).x, point(k).y);
            counts.push_back(spa->dumyCount);
        }
    }
    ASSERT_EQ(counts.back(), 72) << "no finish";
    // One new point at most per step, and the 40th is the finish itself.
    for (std::size_t i = 1; i + 1 < counts.size(); ++i) EXPECT_LE(counts[i] - counts[i - 1], 1);
    EXPECT_EQ(counts[counts.size() - 2], 39);
    EXPECT_EQ(s.finishes(), 1);
    EXPECT_EQ(s.plays("object_tap_sparkle.mp3"), 1);
    EXPECT_EQ(s.countLogs("teeemp 1"), 2);  // the pick-up and the finish
    EXPECT_EQ(spa->photo->clears(), clearsBefore + 1);
    EXPECT_EQ(spa->photo->opaquePixels(), 0);
    EXPECT_TRUE(spa->soapOverlay->visible());
    // The soap and its followers stand on the stroke's last point.
    EXPECT_EQ(spa->soapSprite->position(), spa->dumyProbe->position());
    EXPECT_EQ(spa->eraserBrush->position(), spa->dumyProbe->position());

    // More points in the same drag count on without a second finish.
    for (int k = 1; k <= 45; ++k) settle(s, point(k));
    EXPECT_GT(spa->dumyCount, 72);
    EXPECT_EQ(s.finishes(), 1);
    // The loop: started on the face once, stopped at the release by its id.
    EXPECT_EQ(s.plays("soap_mask.mp3"), 1);
    EXPECT_EQ(spa->loopSoundOn, 1);
    const unsigned int loop = spa->loopSoundId;
    s.up(point(45).x, point(45).y);
    s.frames(1);
    EXPECT_EQ(spa->dumyCount, 0);
    EXPECT_EQ(spa->soapOverlay->tag(), 0);
    for (int k = 1; k <= 70; ++k) EXPECT_EQ(spa->FaceDumy[k]->tag(), 0) << k;
    EXPECT_EQ(s.audio.back().op, "stopEffect");
    EXPECT_EQ(s.audio.back().args.at("id"), loop);
}

// Coverage never carries from one drag to the next, and points 46..70 never count.
TEST(SpaSoap, ADragThatStopsShortStartsAgainFromNothing) {
    SpaStage s;
    Spa* spa = s.spa;
    pickUp(s, kSoapThumb);
    for (int k = 1; k <= 45 && spa->dumyCount < 39; ++k) {
        s.step(point(k).x, point(k).y);
        if (spa->dumyCount < 39) s.step(point(k).x, point(k).y);
    }
    ASSERT_EQ(spa->dumyCount, 39);
    s.up(0, 0);
    s.wait(0.4);  // the soap thumbnail is busy for 0.25 s
    EXPECT_EQ(s.finishes(), 0);
    const int drawsBefore = spa->photo->draws();
    pickUp(s, kSoapThumb);
    EXPECT_EQ(spa->dumyCount, 0);
    s.step(0, 0);  // the origin, where the unplaced points stand
    s.step(0, 0);
    EXPECT_EQ(spa->dumyCount, 0);
    EXPECT_EQ(spa->soapOverlay->tag(), 1);
    EXPECT_GE(spa->photo->draws() - drawsBefore, 28);  // a new snapshot of the face
}

TEST(SpaMask, PaintsItsOverlayAndFinishesWithoutTheCompletionCheck) {
    SpaStage s;
    Spa* spa = s.spa;
    s.toPage(2);
    pickUp(s, kBrushThumb);
    ASSERT_EQ(spa->selectedTool, Spa::kMask1);
    // The probe rides 100 above the finger.
    for (int k = 1; k <= 45 && spa->dumyCount < 72; ++k) settle(s, {point(k).x, point(k).y - 100});
    EXPECT_EQ(spa->dumyCount, 72);
    EXPECT_TRUE(spa->mask1Overlay->visible());
    EXPECT_EQ(spa->mask1Overlay->tag(), 1);
    EXPECT_FALSE(spa->soapOverlay->visible());
    EXPECT_EQ(s.finishes(), 1);
    EXPECT_EQ(spa->photo->opaquePixels(), 0);
    EXPECT_EQ(s.countLogs("teeemp"), 1);  // only the pick-up's
    EXPECT_EQ(s.plays("applying_mask.mp3"), 1);
    // The brush follows the stroke point, the eraser the stamp 100 above it.
    EXPECT_NEAR(spa->eraserBrush->position().y - spa->brush1Sprite->position().y, 100, 1e-3);
    // Off the face the loop stops on every step.
    s.step(700, 900);
    s.step(700, 900);
    EXPECT_EQ(spa->loopSoundOn, 0);
    s.up(700, 900);
    s.frames(1);
    EXPECT_EQ(spa->mask1Overlay->tag(), 0);
}

TEST(SpaPhoto, ASoapStrokePaintsFoamWhereTheFingerWent) {
    SpaStage s;
    Spa* spa = s.spa;
    pickUp(s, kSoapThumb);
    s.step(300, 450);
    s.step(450, 450);  // a stroke from (450, 450) back to (300, 450)
    const engine::Image photo = spa->photo->texture()->toImage();
    const engine::Image foam = spa->soapOverlay->texture()->toImage();
    const Pixel fill = pixelAt(foam, 180, 230);
    EXPECT_EQ(pixelAt(photo, 375, 450), fill);
    EXPECT_EQ(pixelAt(photo, 320, 452), fill);
    // Away from the stroke the snapshot of the face stays.
    const Pixel face = pixelAt(photo, 300, 650);
    EXPECT_GT(face.a, 0);
    EXPECT_NE(face, fill);
}

// Through the runner: the screenshot shows the foam where the finger went
// and nothing changes away from the stroke; a step to a point far out of the
// window still ends at once.
TEST(SpaPhoto, TheScreenshotShowsTheFoamAlongTheStroke) {
    auto run = gametest::spa::runSpa(harness::script("spa_soap_stroke.txt"));
    ASSERT_EQ(run.status, 0) << run.output;
    auto snapshot = engine::loadPng(run.path("snapshot.png"));
    auto foam = engine::loadPng(run.path("foam.png"));
    ASSERT_TRUE(snapshot && foam);
    // Foam on the stroke; away from it the frames differ at most by the glitter's shimmer.
    auto distance = [](const Pixel& p, const Pixel& q) {
        return std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
    };
    for (float x : {320.0f, 375.0f, 430.0f})
        EXPECT_GT(distance(pixelAt(*foam, x, 450), pixelAt(*snapshot, x, 450)), 10) << x;
    for (auto [x, y] : {std::pair{375.0f, 650.0f}, {500.0f, 600.0f}, {250.0f, 350.0f}})
        EXPECT_LE(distance(pixelAt(*foam, x, y), pixelAt(*snapshot, x, y)), 3) << x << " " << y;
    const nlohmann::json foamDump = run.dump("foam.json");
    const nlohmann::json& photo = harness::node(foamDump, "photo");
    EXPECT_EQ(photo.at("z"), 1);
    EXPECT_GT(photo.at("opaque").get<long>(), 0);
    const nlohmann::json released = run.dump("released.json");
    EXPECT_EQ(gametest::spa::state(released).at("selectedTool"), 0);
    EXPECT_EQ(gametest::spa::texture(released, "soapThumb"), "Soap_Thumb1.png");
}

TEST(SpaPhoto, TheShowerErasesThePhotoAlongItsStroke) {
    SpaStage s;
    Spa* spa = s.spa;
    pickUp(s, kSoapThumb);
    settle(s, {300, 650});
    s.up(300, 650);
    s.frames(2);
    const long before = spa->photo->opaquePixels();
    ASSERT_GT(before, 0);
    EXPECT_EQ(pixelAt(spa->photo->texture()->toImage(), 400, 560).a > 0, true);
    pickUp(s, kShowerThumb);
    s.step(350, 450);
    s.step(450, 450);  // stamps 110 above: y 560, x 350..450
    const engine::Image photo = spa->photo->texture()->toImage();
    EXPECT_EQ(pixelAt(photo, 400, 560).a, 0);
    EXPECT_EQ(pixelAt(photo, 360, 580).a, 0);
    EXPECT_GT(pixelAt(photo, 400, 700).a, 0);
    // A stroke about 100 long with a 50-wide stamp clears some 5000 pixels.
    EXPECT_LT(spa->photo->opaquePixels(), before - 4000);
    // The spray rides on the stamps, 20 (plain) left and 120 above the stroke point.
    EXPECT_NEAR(spa->showerParticle->position().x, 350 - 20, 1.01f);
    EXPECT_NEAR(spa->showerParticle->position().y, 450 + 120, 1e-3);
    EXPECT_NEAR(spa->showerSprite->position().y, 450 + 100, 1e-3);
}

// The shower after the soap's pick-up: the page's dirt fades by 2 a step down
// to 49, the drops rise by 1 a step, and at drop 240 with 40 points the wash finishes.
TEST(SpaShower, WashesTheDirtAndRaisesTheDropsToItsFinish) {
    SpaStage s;
    Spa* spa = s.spa;
    s.tap(kSoapThumb.x, kSoapThumb.y);
    ASSERT_TRUE(spa->stepDone[1]);
    pickUp(s, kShowerThumb);
    const int clears = spa->photo->clears();
    int steps = 0;
    bool finished = false;
    while (!finished && steps < 400) {
        for (int k = 1; k <= 45 && !finished; ++k) {
            // The eraser rides 110 above the finger.
            s.step(point(k).x, point(k).y - 110);
            ++steps;
            const int expected = std::max(49, 255 - 2 * steps);
            if (steps < 240) {
                EXPECT_EQ(spa->dirtSprite->opacity(), expected) << steps;
                EXPECT_EQ(spa->dirtCopy->opacity(), spa->dirtSprite->opacity());
                EXPECT_EQ(spa->waterDrops[7]->opacity(), steps);
            }
            finished = s.finishes() > 0;
        }
    }
    EXPECT_EQ(steps, 240);
    EXPECT_GE(spa->dumyCount, 40);
    EXPECT_EQ(spa->dirtSprite->opacity(), 0);
    EXPECT_EQ(spa->dirtCopy->opacity(), 0);
    EXPECT_EQ(spa->dirt1Sprite->opacity(), 255);  // only the page's own layer
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(spa->waterDrops[n]->opacity(), 255) << n;
    EXPECT_EQ(spa->photo->clears(), clears + 1);
    EXPECT_EQ(spa->dumyCount < 72, true);  // the shower never marks 72
    // Drops at 255 neither rise nor finish again.
    for (int k = 1; k <= 20; ++k) s.step(point(k).x, point(k).y - 110);
    EXPECT_EQ(s.finishes(), 1);
    EXPECT_EQ(s.plays("p1_p2_p4_shower.mp3"), 1);
}

TEST(SpaShower, EdgesOfTheFinish) {
    struct Row {
        const char* what;
        bool soapFirst;
        int drop1;     // drop 1 before the step (all drops alike)
        int finishes;  // after one step with 40 points covered
        int dirt;      // dirt layer 1 after it
    };
    for (const Row& row : {Row{"before the soap: no fading, gone at the finish", false, 239, 1, 0},
                           Row{"drop 1 at 238: not yet", true, 238, 0, 253},
                           Row{"drop 1 at 250: no rise, finishes", true, 250, 1, 0},
                           Row{"drops at 255: no rise, no finish", true, 255, 0, 253}}) {
        SCOPED_TRACE(row.what);
        SpaStage s;
        Spa* spa = s.spa;
        if (row.soapFirst) s.tap(kSoapThumb.x, kSoapThumb.y);
        pickUp(s, kShowerThumb);
        for (int n = 1; n <= 10; ++n) spa->waterDrops[n]->setOpacity(row.drop1);
        spa->dumyCount = 40;  // as after 40 steps over the face
        s.step(400, 400);
        EXPECT_EQ(s.finishes(), row.finishes);
        EXPECT_EQ(spa->dirtSprite->opacity(), row.dirt);
        EXPECT_EQ(spa->dirtCopy->opacity(), row.dirt);
    }
}

TEST(SpaTowel, DriesTheDropsOneByOneToItsFinish) {
    SpaStage s;
    Spa* spa = s.spa;
    for (int n = 1; n <= 10; ++n) {
        spa->waterDrops[n]->stopAllActions();  // no drip: the drops hold still
        spa->waterDrops[n]->setScale(1);
        spa->waterDrops[n]->setOpacity(100);
    }
    spa->waterDrops[3]->setOpacity(80);  // too faint to dry
    pickUp(s, kTowelThumb);
    const engine::Vec2 drop1 = spa->waterDrops[1]->position();
    for (int i = 1; i <= 7; ++i) {
        s.step(drop1.x, drop1.y);
        EXPECT_EQ(spa->waterDrops[1]->opacity(), 100 - 2 * i);
    }
    s.step(drop1.x, drop1.y);  // 84: dried
    EXPECT_EQ(spa->waterDrops[1]->opacity(), 0);
    EXPECT_EQ(spa->dropCount, 1);
    EXPECT_EQ(s.plays("p1_bubble on face.mp3"), 1);
    EXPECT_NEAR(spa->towelSprite->position().x, drop1.x, 1e-3);
    EXPECT_NEAR(spa->towelSprite->position().y, drop1.y, 1e-3);
    const engine::Vec2 drop3 = spa->waterDrops[3]->position();
    s.step(drop3.x, drop3.y);
    EXPECT_EQ(spa->waterDrops[3]->opacity(), 80);
    EXPECT_EQ(spa->dropCount, 1);

    for (int n = 2; n <= 10; ++n) spa->waterDrops[n]->setOpacity(n == 3 ? 86 : 87);
    for (int n = 2; n <= 10; ++n) {
        const engine::Vec2 at = spa->waterDrops[n]->position();
        for (int i = 0; i < 3 && spa->waterDrops[n]->opacity() > 0; ++i) s.step(at.x, at.y);
        EXPECT_EQ(spa->waterDrops[n]->opacity(), 0) << n;
    }
    EXPECT_EQ(spa->dropCount, 11);
    EXPECT_EQ(s.finishes(), 1);
    // Off the face the towel's loop stops.
    s.step(700, 950);
    EXPECT_EQ(spa->loopSoundOn, 0);
}

// A drag step to a point far out of the window draws a bounded stroke, and
// the soap ends on the stroke's last point.
TEST(SpaStroke, AFarDragIsBounded) {
    SpaStage s;
    Spa* spa = s.spa;
    pickUp(s, kSoapThumb);
    settle(s, {400, 500});
    const int before = spa->photo->draws();
    s.step(1.0e7f, -1.0e7f);
    EXPECT_LE(spa->photo->draws() - before, 1281 + 1);  // the window's diagonal in stamps, and the overlay
    EXPECT_EQ(spa->soapSprite->position(), engine::Vec2(400, 500));
    s.step(400, 500);
    EXPECT_LE(spa->photo->draws() - before, 2 * (1281 + 1));
    EXPECT_EQ(spa->soapSprite->position(), engine::Vec2(1.0e7f, -1.0e7f));
    s.up(400, 500);
    s.frames(1);
    EXPECT_EQ(spa->selectedTool, 0);
}

}  // namespace

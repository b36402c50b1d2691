// The hair salon's tools under the finger: scissors, trimmer, razor and hair
// oil on known strands; comb, blower, the three styling tools and the colour
// bottles; the end of a drag and the tools' loops; the panel's paging and the
// body-colour list.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "Harness.h"
#include "ScrollLayer.h"
#include "SideList.h"
#include "engine/scene/ParticleSystem.h"
#include "hair_salon.h"

namespace {

using engine::Size;
using engine::Sprite;
using engine::Vec2;
using gametest::hair::Options;
using gametest::hair::Salon;

// The point `along` units from a strand's root in the direction it points
// (rotation clockwise from straight up), in the scene layer's space.
Vec2 alongStrand(const Sprite* strand, float along) {
    const float r = strand->rotation() * 3.14159265f / 180;
    return strand->position() + Vec2(std::sin(r), std::cos(r)) * along;
}

// Hides every strand but the given ones, so only they can be under a point.
void isolate(Salon& s, std::initializer_list<Sprite*> keep) {
    const std::set<Sprite*> kept(keep);
    for (int n = 0; n < s.salon->FrontHairCount; ++n) s.front(n)->setVisible(kept.count(s.front(n)) == 1);
    for (int n = 0; n < s.salon->BackHairCount; ++n) s.back(n)->setVisible(kept.count(s.back(n)) == 1);
}

// One drag step: down at `from`, one move to `to` (10 or more away), up there.
void stroke(Salon& s, Vec2 from, Vec2 to) {
    s.down(from);
    s.move(to);
    s.up(to);
}

Sprite* hangingStrand(Salon& s, int n, float length) {
    Sprite* strand = s.front(n);
    strand->setRotation(180);
    strand->setScaleY(length);
    return strand;
}

// ---- cutting and regrowth ----

TEST(HairSalonCutting, ScissorsCutToTheFingerAndDropAPieceOneTimeInTwo) {
    for (std::uint32_t bit : {1u, 0u}) {
        SCOPED_TRACE(bit);
        Salon s;
        s.salon->scrollTouchHandler(4);
        Sprite* strand = hangingStrand(s, 3, 0.9f);
        isolate(s, {strand});
        const Vec2 root = strand->position();
        engine::queueRandomValues({bit, 123});
        stroke(s, root + Vec2(0, -40), root + Vec2(0, -100.7f));
        EXPECT_FLOAT_EQ(strand->scaleY(), 0.25f);  // d 100 of a picture 400 high
        ASSERT_EQ(s.count("fallingPiece"), static_cast<int>(bit));
        if (!bit) continue;
        engine::Sprite* piece = static_cast<Sprite*>(Salon::find(s.salon, "fallingPiece"));
        EXPECT_FLOAT_EQ(piece->scaleY(), 0.65f);
        EXPECT_FLOAT_EQ(piece->scaleX(), 1);
        EXPECT_EQ(piece->localZ(), strand->localZ());
        EXPECT_EQ(piece->color(), strand->color());
        EXPECT_EQ(piece->texture(), strand->texture());
        EXPECT_EQ(piece->runningActionCount(), 4);
        s.stage.wait(0.5);
        EXPECT_EQ(s.count("fallingPiece"), 0) << "gone after 0.5 s";
    }
}

TEST(HairSalonCutting, ShortStrandsAreLeftShavedOrHidden) {
    struct Row {
        const char* tool;
        int item;
        int pieces;
        float scaleX, scaleY;
        bool visible;
    };
    // A strand 0.15 long (not above 0.2): the finger 30 below its root.
    for (const Row& row : {Row{"scissors", 4, 0, 1, 0.15f, true}, Row{"trimmer", 5, 1, 0.04f, 0.04f, true},
                           Row{"razor", 6, 1, 1, 0.15f, false}}) {
        SCOPED_TRACE(row.tool);
        Salon s;
        s.salon->scrollTouchHandler(row.item);
        Sprite* strand = hangingStrand(s, 3, 0.15f);
        isolate(s, {strand});
        const Vec2 root = strand->position();
        stroke(s, root + Vec2(0, -10), root + Vec2(0, -30.5f));
        EXPECT_FLOAT_EQ(strand->scaleX(), row.scaleX);
        EXPECT_FLOAT_EQ(strand->scaleY(), row.scaleY);
        EXPECT_EQ(strand->visible(), row.visible);
        EXPECT_EQ(s.count("fallingPiece"), row.pieces);
        if (row.pieces) {
            // The piece of a shaved strand is 0.04 - f long: f = 30/400.
            auto* piece = static_cast<Sprite*>(Salon::find(s.salon, "fallingPiece"));
            EXPECT_FLOAT_EQ(piece->scaleY(), row.scaleY - 0.075f);
        }
    }
}

TEST(HairSalonCutting, RazorCutsLongStrandsToTheFinger) {
    Salon s;
    s.salon->scrollTouchHandler(6);
    Sprite* strand = hangingStrand(s, 3, 0.8f);
    isolate(s, {strand});
    const Vec2 root = strand->position();
    engine::queueRandomValues({0});
    stroke(s, root + Vec2(0, -40), root + Vec2(0, -200.9f));
    EXPECT_FLOAT_EQ(strand->scaleY(), 0.5f);
    EXPECT_TRUE(strand->visible());
}

TEST(HairSalonCutting, RazorReachesAShavedStrandWithItsWideProbe) {
    Salon s;
    Sprite* strand = s.front(3);
    isolate(s, {strand});
    strand->setScale(0.04f);  // shaved: 0.8 x 16 units
    s.salon->scrollTouchHandler(6);
    const Vec2 root = strand->position();
    // 25 units right of the root: off the strand, inside the 60-unit probe.
    stroke(s, root + Vec2(25, 30), root + Vec2(25, 0));
    EXPECT_FALSE(strand->visible());
    EXPECT_EQ(s.count("fallingPiece"), 1);
    EXPECT_FLOAT_EQ(s.salon->touchDot->scaleX(), 1) << "back to designScale after the wide test";
}

TEST(HairSalonCutting, HairOilRegrowsShortStrandsAndShowsHiddenOnes) {
    Salon s;
    Sprite* shortOne = hangingStrand(s, 3, 0.5f);
    Sprite* hidden = s.front(20);
    hidden->setScale(0.04f);
    hidden->setVisible(false);
    Sprite* full = s.front(21);
    full->setScaleY(1);
    full->setVisible(false);
    // The oil is in hand from the start.
    ASSERT_TRUE(s.salon->isHairOil);
    stroke(s, shortOne->position() + Vec2(0, -40), shortOne->position() + Vec2(0, -60));
    EXPECT_FLOAT_EQ(shortOne->scaleY(), 0.6f);
    EXPECT_FLOAT_EQ(shortOne->scaleX(), 1);
    EXPECT_EQ(s.salon->oilParticle->position(), Vec2(4545, 564564)) << "parked at the drag's end";
    // The hidden, shaved strand through the probe's box over its root.
    stroke(s, hidden->position() + Vec2(0, 30), hidden->position() + Vec2(3, 0));
    EXPECT_TRUE(hidden->visible());
    EXPECT_FLOAT_EQ(hidden->scaleX(), 1);
    EXPECT_FLOAT_EQ(hidden->scaleY(), 0.14f);
    // A hidden strand at full length stays hidden.
    stroke(s, full->position() + Vec2(0, 30), full->position());
    EXPECT_FALSE(full->visible());
    EXPECT_FLOAT_EQ(full->scaleY(), 1);
}

TEST(HairSalonCutting, HairOilFollowsTheFingerDuringTheDrag) {
    Salon s;
    const Vec2 p{100, 900};
    s.down(p);
    s.move(p + Vec2(0, -20));
    EXPECT_EQ(s.salon->oilParticle->position(), p + Vec2(0, -20));
    EXPECT_EQ(s.salon->touchDot->position(), p + Vec2(0, -20));
    s.up(p + Vec2(0, -20));
}

// On a tall screen the scene layer is squashed: the tools still act on the
// strand under the finger.
TEST(HairSalonCutting, TallScreenCutsTheStrandUnderTheFinger) {
    Salon s(Options{{768, 1024}, true});
    s.salon->scrollTouchHandler(4);
    Sprite* strand = hangingStrand(s, 3, 0.9f);  // 345.6 long below its root
    isolate(s, {strand});
    // Near the tip: read as a world point, this layer point would lie past it.
    const Vec2 local = strand->position() + Vec2(0, -340.5f);
    const Vec2 finger = s.salon->toWorldSpace(local);
    ASSERT_GT(std::abs(finger.y - local.y), 20) << "the layer's space differs from the world's";
    engine::queueRandomValues({0});
    stroke(s, s.salon->toWorldSpace(strand->position() + Vec2(0, -100)), finger);
    EXPECT_NEAR(strand->scaleY(), 0.85f, 1e-4);
}

// ---- turning, styling and colour ----

TEST(HairSalonStyling, CombPointsTheStrandsAlongTheDrag) {
    struct Row {
        const char* way;
        Vec2 from, to;  // from the middle of the strand, 20 wide
        float rotation;
    };
    for (const Row& row : {Row{"up", {0, 0}, {0, 12}, 0}, Row{"down", {0, 0}, {0, -12}, 180},
                           Row{"right", {-5, 0}, {5, 0}, 90}, Row{"left", {5, 0}, {-5, 0}, -90}}) {
        SCOPED_TRACE(row.way);
        Salon s;
        s.salon->scrollTouchHandler(2);
        Sprite* strand = hangingStrand(s, 3, 0.9f);
        isolate(s, {strand});
        s.salon->SetPreviousRotation();
        const Vec2 middle = alongStrand(strand, 150);
        const Vec2 from = middle + row.from;
        s.down(from);
        EXPECT_EQ(s.salon->touchDot->position(), from);
        s.move(middle + row.to);
        EXPECT_FLOAT_EQ(strand->rotation(), row.rotation);
        EXPECT_FLOAT_EQ(s.salon->combAngleFront[3], row.rotation);
        EXPECT_FLOAT_EQ(s.salon->previousRotationFront[3], row.rotation);
        s.up(middle + row.to);
    }
}

TEST(HairSalonStyling, CombAfterABlowTurnsItsFirstStrandFromItsStaleMemory) {
    Salon s;
    Sprite* first = s.front(3);
    Sprite* second = s.front(4);
    isolate(s, {first, second});
    // Both remember hanging down, but a blow has turned them to point left.
    for (int n : {3, 4}) {
        Sprite* strand = s.front(n);
        strand->setPosition(first->position());
        strand->setScaleY(0.9f);
        strand->setRotation(270);
        s.salon->previousRotationFront[n] = 180;
    }
    s.salon->scrollTouchHandler(2);
    const Vec2 from = alongStrand(first, 100);
    s.down(from);
    s.move(from + Vec2(-12, 0));  // a = -90
    EXPECT_NEAR(first->rotation(), 0, 1e-4) << "270 + (-90 - the stale 180)";
    EXPECT_FLOAT_EQ(second->rotation(), -90) << "recorded by the first: exactly the drag's direction";
    s.up(from + Vec2(-12, 0));
}

TEST(HairSalonStyling, BlowerTurnsStrandsAwayAndLayersTheFrontAroundTheFinger) {
    Salon s;
    s.salon->scrollTouchHandler(3);
    Sprite* onRoot = s.front(3);
    Sprite* shaved = s.front(40);
    shaved->setScale(0.04f);
    const float shavedTurn = shaved->rotation();
    Sprite* hidden = s.front(41);
    hidden->setVisible(false);
    const float hiddenTurn = hidden->rotation();
    const Vec2 at = onRoot->position();
    s.down(at + Vec2(0, 50));
    const float dryerTurn = s.front(1)->rotation();  // the air takes it before the blow
    s.move(at);
    EXPECT_FLOAT_EQ(onRoot->rotation(), 270) << "atan2f(0, 0) is 0: pointing left";
    EXPECT_EQ(shaved->rotation(), shavedTurn);
    EXPECT_EQ(hidden->rotation(), hiddenTurn);
    for (int n = 0; n < 145; ++n) {
        const Vec2 root = s.front(n)->position();
        EXPECT_EQ(s.front(n)->localZ(), static_cast<int>(1800 - root.distance(at))) << n;
    }
    // A strand below and right of the finger points down and right, away from it.
    Sprite* back = s.back(40);  // (568.2, 617.83)
    const Vec2 d = back->position() - at;
    EXPECT_NEAR(back->rotation(), 270 - std::atan2(-d.y, -d.x) * 57.29578f, 1e-3);
    EXPECT_EQ(back->localZ(), 0);
    // The dryer's air at the finger, turned as front strand 1.
    EXPECT_EQ(s.salon->dryerParticle->position(), at);
    EXPECT_FLOAT_EQ(s.salon->dryerParticle->rotation(), dryerTurn);
    EXPECT_EQ(s.played("Kavrel_blower.mp3", true), 1);
    s.up(at);
}

TEST(HairSalonStyling, BlowerFlapsTheLongStrandsFromTheTouchUntilADragEnds) {
    Salon s;
    s.salon->scrollTouchHandler(3);
    s.front(7)->setScale(0.04f);
    s.tap({100, 900});  // a tap starts the flap and ends nothing
    int flapping = 0;
    for (int n = 0; n < 145; ++n) flapping += s.front(n)->runningActionCount();
    for (int n = 0; n < 98; ++n) flapping += s.back(n)->runningActionCount();
    EXPECT_EQ(flapping, 242) << "every long strand, not the shaved one";
    EXPECT_EQ(s.front(7)->runningActionCount(), 0);
    s.stage.wait(0.5);
    std::set<std::string> pictures;
    for (int n = 0; n < 145; ++n) pictures.insert(s.front(n)->file());
    EXPECT_TRUE(pictures.count("Kavrel_Straight_Hair_2.png") || pictures.count("Kavrel_Curl_Hair_2.png"));
    stroke(s, {100, 900}, {100, 870});
    for (int n = 0; n < 145; ++n) EXPECT_EQ(s.front(n)->runningActionCount(), 0) << n;
    // Stopped where they were: the type stays, the picture may be the second frame.
    EXPECT_EQ(s.salon->isFrontHairStraight[0], 2);
}

TEST(HairSalonStyling, StylingToolsGiveTheirPictureAndType) {
    struct Row {
        int item;
        int type;
        const char* picture;
    };
    // Item 8, the curly-tool picture, gives the soft curl; item 9 the curl.
    for (const Row& row : {Row{7, 1, "Kavrel_Straight_Hair_1.png"}, Row{8, 3, "Kavrel_Soft_Curl_Hair_1.png"},
                           Row{9, 2, "Kavrel_Curl_Hair_1.png"}}) {
        SCOPED_TRACE(row.item);
        Salon s;
        Sprite* strand = s.front(0);  // curl from the default style
        Sprite* shaved = s.front(1);
        isolate(s, {strand, shaved});
        shaved->setPosition(strand->position());
        shaved->setRotation(strand->rotation());
        shaved->setScaleX(0.04f);
        s.front(2)->setVisible(false);
        const float turn = strand->rotation();
        const engine::Color3B colour = strand->color();
        s.salon->scrollTouchHandler(row.item);
        stroke(s, alongStrand(strand, 100), alongStrand(strand, 120));
        EXPECT_EQ(strand->file(), row.picture);
        EXPECT_EQ(s.salon->isFrontHairStraight[0], row.type);
        EXPECT_EQ(strand->rotation(), turn);
        EXPECT_EQ(strand->color(), colour);
        EXPECT_EQ(s.salon->isFrontHairStraight[1], 2) << "a shaved strand is passed over";
    }
}

TEST(HairSalonStyling, BottleTintsTheStrandsUnderTheFingerWithASpray) {
    Salon s;
    s.salon->scrollTouchHandler(12);
    EXPECT_TRUE(s.salon->isColor);
    EXPECT_EQ(s.salon->selectedColor.r, 250);
    EXPECT_EQ(s.salon->selectedColor.g, 237);
    EXPECT_EQ(s.salon->selectedColor.b, 8);
    Sprite* strand = hangingStrand(s, 3, 0.9f);
    Sprite* shaved = s.front(20);
    isolate(s, {strand, shaved});
    shaved->setPosition(strand->position());
    shaved->setRotation(180);
    shaved->setScaleX(0.04f);
    const engine::Color3B before = shaved->color();
    const Vec2 at = alongStrand(strand, 120);
    s.down(alongStrand(strand, 100));
    s.move(at);
    EXPECT_EQ(strand->color(), (engine::Color3B{250, 237, 8}));
    EXPECT_EQ(shaved->color(), before);
    ASSERT_EQ(s.count("colourSpray"), 1);
    auto* spray = static_cast<Sprite*>(Salon::find(s.salon, "colourSpray"));
    EXPECT_EQ(spray->position(), at);
    EXPECT_EQ(spray->localZ(), strand->localZ() + 1);
    EXPECT_EQ(spray->color(), strand->color());
    EXPECT_EQ(spray->file(), "Kavrel_HairParticleImage.png");
    EXPECT_EQ(s.played("Kavrel_spray.mp3", true), 1);
    s.stage.wait(0.2);
    EXPECT_EQ(s.count("colourSpray"), 0);
    s.up(at);
}

// ---- the drag, its end and the loops ----

TEST(HairSalonTouch, OnlyStepsOfTenRunTheTool) {
    Salon s;
    s.salon->scrollTouchHandler(4);
    const Vec2 p{100, 900};
    s.down(p);
    s.move(p + Vec2(0, -9.9f));
    EXPECT_EQ(s.salon->touchDot->position(), Vec2(650, 100)) << "no step yet";
    EXPECT_EQ(s.salon->lastMovePoint, p);
    s.move(p + Vec2(0, -10));
    EXPECT_EQ(s.salon->touchDot->position(), p + Vec2(0, -10));
    EXPECT_EQ(s.salon->lastMovePoint, p + Vec2(0, -10));
    s.up(p + Vec2(0, -10));
}

TEST(HairSalonTouch, ADragStartsOneLoopAndItsEndCleansUp) {
    Salon s;
    s.salon->scrollTouchHandler(5);
    const std::size_t before = s.stage.audio.size();
    s.drag({100, 900}, {100, 700}, 5);
    EXPECT_EQ(s.played("Kavrel_hair trimmer.mp3", true), 1);
    EXPECT_EQ(s.stage.audio.back().op, "stopAllEffects");
    EXPECT_GT(s.stage.audio.size(), before + 1);
    EXPECT_TRUE(s.salon->isToolSoundArmed);
    EXPECT_EQ(s.salon->touchDot->position(), Vec2(454564, 5454));
    EXPECT_FLOAT_EQ(s.salon->touchDot->scaleX(), 1);
    EXPECT_EQ(s.salon->dryerParticle->position(), Vec2(4545, 564564));
    EXPECT_EQ(s.stage.countLogs("Vec2(100.00*POSX, 700.00*POSY);"), 1);
    s.drag({100, 900}, {100, 700}, 5);
    EXPECT_EQ(s.played("Kavrel_hair trimmer.mp3", true), 2) << "re-armed by the drag's end";
}

TEST(HairSalonTouch, ADragThatEndsWhereItBeganLeavesItsLoopPlaying) {
    Salon s;
    s.salon->scrollTouchHandler(2);
    const Vec2 p{100, 900};
    s.down(p);
    s.move(p + Vec2(0, -30));
    s.move(p + Vec2(0, -5));
    s.up(p + Vec2(0, -5));
    EXPECT_EQ(s.played("Kavrel_comb.mp3", true), 1);
    EXPECT_NE(s.stage.audio.back().op, "stopAllEffects") << "no cleanup: the loop plays on";
    EXPECT_FALSE(s.salon->isToolSoundArmed);
    EXPECT_EQ(s.stage.countLogs("Vec2("), 0);
    s.drag(p, p + Vec2(0, -50), 3);
    EXPECT_EQ(s.played("Kavrel_comb.mp3", true), 1) << "not re-armed until a drag ends 10 away";
}

TEST(HairSalonTouch, EachToolHasItsLoop) {
    struct Row {
        int item;
        const char* loop;
    };
    for (const Row& row :
         {Row{1, "Kavrel_hair restoration.mp3"}, Row{2, "Kavrel_comb.mp3"}, Row{3, "Kavrel_blower.mp3"},
          Row{4, "Kavrel_scissor cut.mp3"}, Row{5, "Kavrel_hair trimmer.mp3"}, Row{6, "Kavrel_razer.mp3"},
          Row{7, "Kavrel_hair straightener.mp3"}, Row{8, "Kavrel_hair design machine sound.mp3"},
          Row{9, "Kavrel_hair design machine sound.mp3"}, Row{17, "Kavrel_spray.mp3"}}) {
        SCOPED_TRACE(row.item);
        Salon s;
        s.salon->scrollTouchHandler(row.item);
        s.drag({400, 1000}, {400, 960}, 2);
        EXPECT_EQ(s.played(row.loop, true), 1);
        int loops = 0;
        for (const auto& call : s.stage.audio)
            loops += call.op == "playEffect" && call.args.value("loop", false);
        EXPECT_EQ(loops, 1);
    }
    Salon s;
    s.salon->scrollTouchHandler(25);
    s.drag({400, 1000}, {400, 960}, 2);
    for (const auto& call : s.stage.audio)
        EXPECT_FALSE(call.op == "playEffect" && call.args.value("loop", false));
}

// ---- the panel ----

Vec2 itemPoint(const Salon& s, int n) {
    const Sprite* item = s.salon->panelItems[n];
    return item->position() + Vec2(0, item->contentSize().height / 2);
}
const Vec2 kNext{727.91f, 148.05f};
const Vec2 kPrev{41, 148.05f};

TEST(HairSalonPanel, ChoosingAnItemArmsItsToolWithTheTapSound) {
    Salon s;
    s.stage.wait(0.3);  // item 1 in mid-hop
    s.tap(itemPoint(s, 2));
    const HairSalon& h = *s.salon;
    EXPECT_TRUE(h.isComb);
    EXPECT_FALSE(h.isHairOil);
    EXPECT_EQ(s.played("Kavrel_tap button.mp3", false), 1);
    EXPECT_EQ(h.panelItems[1]->position(), Vec2(184, 110)) << "back home";
    EXPECT_EQ(h.panelItems[1]->runningActionCount(), 0);
    EXPECT_EQ(h.panelItems[2]->runningActionCount(), 1);
    EXPECT_TRUE(h.panelShadows[1]->visible());
    EXPECT_FALSE(h.panelShadows[2]->visible());
    // The tap sound comes after the reset's stop.
    ASSERT_GE(s.stage.audio.size(), 2u);
    EXPECT_EQ(s.stage.audio[s.stage.audio.size() - 2].op, "stopAllEffects");
    EXPECT_EQ(s.stage.audio.back().args.value("file", ""), "Kavrel_tap button.mp3");
    // The same item again: the sound again, the hop restarted.
    s.tap(itemPoint(s, 2));
    EXPECT_EQ(s.played("Kavrel_tap button.mp3", false), 2);
    EXPECT_TRUE(h.isComb);
}

TEST(HairSalonPanel, ArrowsPageTheItemsAndChooseThePagesFirst) {
    Salon s;
    struct Step {
        Vec2 arrow;
        int page;
        int first;
        int last;
        int next, prev;
    };
    const std::vector<Step> steps = {
        {kNext, 2, 4, 6, 255, 255},   {kNext, 3, 7, 9, 255, 255},   {kNext, 4, 10, 13, 255, 255},
        {kNext, 5, 14, 17, 255, 255}, {kNext, 6, 18, 21, 255, 255}, {kNext, 7, 22, 25, 100, 255},
        {kNext, 7, 22, 25, 100, 255}, {kPrev, 6, 18, 21, 255, 255}, {kPrev, 5, 14, 17, 255, 255},
        {kPrev, 4, 10, 13, 255, 255}, {kPrev, 3, 7, 9, 255, 255},   {kPrev, 2, 4, 6, 255, 255},
        {kPrev, 1, 1, 3, 255, 100},   {kPrev, 1, 1, 3, 255, 100},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.page);
        s.tap(step.arrow);
        s.stage.wait(0.6);
        const HairSalon& h = *s.salon;
        EXPECT_EQ(h.panelPage, step.page);
        EXPECT_EQ(h.panelNext->opacity(), step.next);
        EXPECT_EQ(h.panelPrev->opacity(), step.prev);
        for (int n = 1; n <= 25; ++n) {
            const bool shown = n >= step.first && n <= step.last;
            EXPECT_FLOAT_EQ(h.panelItems[n]->scaleY(), shown ? 1 : 0) << n;
            EXPECT_EQ(h.panelItems[n]->runningActionCount(), n == step.first ? 1 : 0) << n;
        }
        EXPECT_FALSE(h.panelShadows[step.first]->visible());
    }
    EXPECT_TRUE(s.salon->isHairOil);
}

TEST(HairSalonPanel, PagingPressesTheArrowAndPopsTheNewItems) {
    Salon s;
    s.tap(kNext);
    const HairSalon& h = *s.salon;
    EXPECT_TRUE(h.isScissor);
    EXPECT_EQ(s.played("Kavrel_tap button.mp3", false), 1);
    EXPECT_EQ(h.panelNext->runningActionCount(), 1);
    // The press dips to 0.9; the pop overshoots to about 1.1 and settles at 1.
    float smallest = 1;
    float largest = 0;
    for (int f = 0; f < 30; ++f) {
        s.stage.frames(1);
        smallest = std::min(smallest, h.panelNext->scaleX());
        largest = std::max(largest, h.panelItems[5]->scaleY());
    }
    EXPECT_NEAR(smallest, 0.9f, 0.005);
    EXPECT_NEAR(largest, 1.1f, 0.01);
    EXPECT_FLOAT_EQ(h.panelItems[5]->scaleY(), 1);
    EXPECT_FLOAT_EQ(h.panelNext->scaleX(), 1);
    // Within 0.3 s of a press the arrow does not page: the touch goes to the tool.
    s.tap(kNext);
    s.stage.wait(0.1);
    s.tap(kNext);
    s.stage.wait(0.6);
    EXPECT_EQ(h.panelPage, 3);
}

// Choosing stops every item's actions, a pop still growing the page among
// them: the page's items still end at full size.
TEST(HairSalonPanel, ChoosingDuringThePopLeavesThePageAtFullSize) {
    Salon s;
    s.tap(kNext);
    s.stage.wait(0.05);
    ASSERT_LT(s.salon->panelItems[5]->scaleY(), 0.9f) << "the pop is still growing";
    s.tap(itemPoint(s, 5));
    s.stage.wait(1);
    const HairSalon& h = *s.salon;
    EXPECT_TRUE(h.isTrimmer);
    for (int n = 4; n <= 6; ++n) {
        EXPECT_FLOAT_EQ(h.panelItems[n]->scaleX(), 1) << n;
        EXPECT_FLOAT_EQ(h.panelItems[n]->scaleY(), 1) << n;
    }
    EXPECT_EQ(h.panelItems[5]->runningActionCount(), 1) << "the hop";
    EXPECT_FLOAT_EQ(h.panelItems[1]->scaleY(), 0) << "other pages stay flat";
}

// ---- the body-colour list ----

// The thumbnail of body colour n on its page, in the world: pages stand at
// (330, 250) when shown; the thumbnails at x 384, y 180 + 100 k.
Vec2 thumbPoint(int n) {
    return {330 + 384, 250 + 180 + 100.0f * static_cast<float>((n - 1) % 4)};
}
const Vec2 kPageUp{722.4f, 950};
const Vec2 kPageDown{722.4f, 270};

void openBodyList(Salon& s) {
    for (int i = 0; i < 6; ++i) {
        s.tap(kNext);
        s.stage.wait(0.35);
    }
    s.stage.wait(0.3);
    s.tap(itemPoint(s, 25));
}

TEST(HairSalonBodyColour, ItemTwentyFiveOpensTheListOnPageOne) {
    Salon s;
    openBodyList(s);
    const HairSalon& h = *s.salon;
    ASSERT_TRUE(h.isBodyColor);
    EXPECT_TRUE(h.sidePanel->visible());
    EXPECT_FLOAT_EQ(h.pageUp->scaleX(), 1);
    EXPECT_FLOAT_EQ(h.pageDown->scaleY(), 1);
    EXPECT_EQ(h.pageUp->opacity(), 150);
    EXPECT_EQ(currentScreen, 1);
    s.stage.frames(1);
    EXPECT_EQ(h.bodyScroller->position(), Vec2(0, 0));
    // A dimmed up arrow does nothing.
    s.tap(kPageUp);
    s.stage.wait(0.4);
    EXPECT_EQ(currentScreen, 1);
    EXPECT_EQ(s.stage.countAudio("playEffect"), 7 + 0) << "seven panel taps, no list sound";
}

TEST(HairSalonBodyColour, ArrowsPageTheListAndAThumbnailColoursTheBody) {
    Salon s;
    openBodyList(s);
    const HairSalon& h = *s.salon;
    s.tap(kPageDown);
    EXPECT_EQ(s.played("tap.mp3", false), 1);
    EXPECT_EQ(h.pageUp->opacity(), 255);
    EXPECT_TRUE(h.isScheduled("SetNext"));
    s.stage.wait(0.3);
    EXPECT_EQ(currentScreen, 2);
    EXPECT_EQ(h.pageDown->opacity(), 150);
    s.stage.wait(0.2);  // the arrow's bounce ends
    EXPECT_EQ(h.bodyScroller->position(), Vec2(0, -974));
    s.tap(thumbPoint(6));
    EXPECT_EQ(h.selectedItemTag, 1306);
    EXPECT_EQ(s.played("tap.mp3", false), 2);
    EXPECT_EQ(s.count("starTrail"), 1);
    s.stage.wait(0.5);
    EXPECT_EQ(Body_No, 6);
    EXPECT_EQ(h.bodySprite->file(), "Mackup_Use_body6.png");
    EXPECT_EQ(s.played("object_tap_sparkle.mp3", false), 1);
    auto* burst = static_cast<engine::ParticleSystem*>(Salon::find(s.salon, "sparkleBurst"));
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->localZ(), 200);
    EXPECT_EQ(burst->position(), h.bodySprite->position() + Vec2(0, 150));
    // Up again: page 1, its thumbnails only.
    s.tap(kPageUp);
    s.stage.wait(0.5);
    EXPECT_EQ(currentScreen, 1);
    EXPECT_EQ(h.pageUp->opacity(), 150);
    EXPECT_EQ(h.pageDown->opacity(), 255);
    s.tap(thumbPoint(2));
    s.stage.wait(0.6);
    EXPECT_EQ(Body_No, 2);
}

TEST(HairSalonBodyColour, TheLastThumbnailTappedIsTheColourApplied) {
    Salon s;
    openBodyList(s);
    s.tap(thumbPoint(1));
    s.stage.wait(0.2);
    s.tap(thumbPoint(3));
    s.stage.wait(0.2);
    // Another item before the step: the colour still comes.
    s.tap(itemPoint(s, 24));
    EXPECT_FALSE(s.salon->isBodyColor);
    s.stage.wait(0.2);
    EXPECT_EQ(Body_No, 3);
}

// A page step still pending when the list closed runs from the reset's page
// 1: up takes currentScreen to 0. A thumbnail tap then finds no page to scan.
TEST(HairSalonBodyColour, APendingStepAfterTheListClosedStillRunsAndCrashesNothing) {
    Salon s;
    openBodyList(s);
    s.tap(kPageDown);
    s.stage.wait(0.5);
    ASSERT_EQ(currentScreen, 2);
    s.tap(kPageUp);
    s.tap(itemPoint(s, 25));  // closes and reopens the list on page 1
    s.stage.wait(0.3);
    EXPECT_EQ(currentScreen, 0);
    EXPECT_EQ(s.salon->bodyScroller->position(), Vec2(0, 974));
    s.stage.wait(0.2);
    const int tag = s.salon->selectedItemTag;
    for (int n = 1; n <= 4; ++n) s.tap(thumbPoint(n));
    EXPECT_EQ(s.salon->selectedItemTag, tag);
    EXPECT_FALSE(s.salon->isScheduled("SetObject"));
    // A down step after another item was chosen: page 2, the list back at x 0, all else closed.
    s.tap(itemPoint(s, 25));
    s.tap(kPageDown);
    s.tap(itemPoint(s, 24));
    s.stage.wait(0.35);
    EXPECT_EQ(currentScreen, 2);
    EXPECT_EQ(s.salon->bodyScroller->position().x, 0);
    EXPECT_FALSE(s.salon->sidePanel->visible());
}

// Closing the list while a tapped arrow still bounces: the arrows stay
// hidden, whichever page step follows.
TEST(HairSalonBodyColour, ClosingTheListDuringAnArrowsBounceKeepsTheArrowsHidden) {
    for (const bool down : {true, false}) {
        SCOPED_TRACE(down ? "down" : "up");
        Salon s;
        openBodyList(s);
        if (!down) {
            s.tap(kPageDown);
            s.stage.wait(0.5);
        }
        s.tap(down ? kPageDown : kPageUp);
        s.stage.wait(0.1);
        s.tap(itemPoint(s, 24));
        s.stage.wait(1);
        const HairSalon& h = *s.salon;
        EXPECT_EQ(currentScreen, down ? 2 : 0) << "the pending step still ran";
        for (const Sprite* arrow : {h.pageUp, h.pageDown}) {
            EXPECT_FLOAT_EQ(arrow->scaleX(), 0);
            EXPECT_FLOAT_EQ(arrow->scaleY(), 0);
        }
        EXPECT_FALSE(h.sidePanel->visible());
    }
}

TEST(HairSalonBodyColour, ChoosingTheColourCarriesToTheNextVisit) {
    auto run = harness::run(harness::script("hair_body_colour.txt"), {"--start", "HairSalon"});
    ASSERT_EQ(run.status, 0) << run.output;
    const nlohmann::json applied = run.dump("applied.json");
    EXPECT_EQ(applied.at("globals").at("Body_No"), 7);
    EXPECT_EQ(harness::node(applied, "bodySprite").at("texture"), "Mackup_Use_body7.png");
    const nlohmann::json again = run.dump("again.json");
    EXPECT_EQ(again.at("scene"), "HairSalon");
    EXPECT_EQ(harness::node(again, "bodySprite").at("texture"), "Character_body7.png");
    // Nothing else of the visit stays: the list is closed, the oil in hand.
    const nlohmann::json* salon = nullptr;
    for (const auto& child : again.at("tree").at("children"))
        if (child.value("class", "") == "HairSalon") salon = &child;
    ASSERT_NE(salon, nullptr);
    EXPECT_EQ(salon->at("state").at("isBodyColor"), false);
    EXPECT_EQ(salon->at("state").at("isHairOil"), true);
    EXPECT_EQ(salon->at("state").at("panelPage"), 1);
}

}  // namespace

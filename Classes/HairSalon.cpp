// The hair salon. Sections, in file order: set-up (backdrop, body-colour list,
// face, probes, strands, tool panel), the panel (items, flags, pages),
// touches, the strands (each tool's drag step, styling), the body-colour list,
// dump.
#include "HairSalon.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "ItemApply.h"
#include "Placement.h"
#include "ScrollLayer.h"
#include "SideList.h"
#include "engine/actions/Ease.h"
#include "engine/actions/Instant.h"
#include "engine/actions/Interval.h"
#include "engine/core/Format.h"
#include "engine/core/Random.h"
#include "engine/input/Touch.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"

using makeover::hair::kMaxStrands;

// Every per-strand array has room for every strand the counts can name.
static_assert(sizeof(HairSalon::FrontHair) / sizeof(HairSalon::FrontHair[0]) >= kMaxStrands);
// The counts are clamped to kMaxStrands in plantStrands, so these sizes are what lets the strand
// loops index the arrays with no bounds check of their own.
static_assert(sizeof(HairSalon::BackHair) / sizeof(HairSalon::BackHair[0]) >= kMaxStrands);
static_assert(sizeof(HairSalon::isFrontHairStraight) / sizeof(int) >= kMaxStrands);
static_assert(sizeof(HairSalon::isBackHairStraight) / sizeof(int) >= kMaxStrands);
static_assert(sizeof(HairSalon::previousRotationFront) / sizeof(float) >= kMaxStrands);
static_assert(sizeof(HairSalon::previousRotationBack) / sizeof(float) >= kMaxStrands);
static_assert(sizeof(HairSalon::combAngleFront) / sizeof(float) >= kMaxStrands);
static_assert(sizeof(HairSalon::combAngleBack) / sizeof(float) >= kMaxStrands);
// Strictly greater, because items are numbered from 1: the array needs kPanelItems + 1 slots and
// slot 0 stays unused.
static_assert(sizeof(HairSalon::panelItems) / sizeof(HairSalon::panelItems[0]) > makeover::hair::kPanelItems);

namespace {

namespace hair = makeover::hair;
using engine::Vec2;
using makeover::indexedName;
using makeover::scaled;
using makeover::scaleXY;

// The panel layer and the tool particles must stay above the strands: a blow gives front strands a
// z of up to 1800. The strip and item values are compared only inside panelLayer, not with the
// scene's own children.
constexpr int kPanelLayerZ = 8000;
constexpr int kStripZ = 6009;
constexpr int kItemZ = 8000;
constexpr int kFaceZ = 2;
constexpr int kLipZ = 4;
constexpr int kLashZ = 5;
// Below the backdrop's 0, so the dot is not seen. It is kept for its position and bounding box,
// which the razor and the hair oil test against strands.
constexpr int kTouchDotZ = -1000;
constexpr int kToolParticleZ = 6010;
constexpr int kFrontHairZ = 2;
constexpr int kBackHairZ = 0;
constexpr int kSettingPanelZ = 10000;
constexpr int kItemTagBase = 10000;
constexpr int kPanelArrowDimmed = 100;  // fainter than a side list's dimmed arrow (150)
// Also the line between a tap and a drag in onTouchEnded. Measured in the scene layer's space, not
// in screen pixels.
constexpr float kDragStep = 10;         // finger travel that makes a drag step
constexpr float kBlowerReach = 1800;    // z = 1800 - distance, while that is at least 1
const Vec2 kParked{4545, 564564};       // the tool particles out of sight
const Vec2 kDotParked{454564, 5454};    // the probe out of sight after a drag
// Degrees per radian as the salon has always turned strands: the float
// 57.29578, widened where the angle is worked out in double.
constexpr float kRadToDeg = 57.29578f;
// Pins the widened value: the comb works in double and the blower in float, and a more exact
// constant would shift the comb's angles slightly.
static_assert(static_cast<double>(kRadToDeg) == 57.295780181884766);

using makeover::windowSize;
// The design divisors: 768 across the shorter side, 1024 along the longer.
double divisorX() {
    // Portrait gives 768 here and 1024 in divisorY, landscape the reverse. A square window fails
    // both comparisons and gets 1024 on both axes.
    engine::Size w = windowSize();
    return w.width < w.height ? 768.0 : 1024.0;
}
double divisorY() {
    engine::Size w = windowSize();
    return w.width > w.height ? 768.0 : 1024.0;
}
// A design point computed in double from the window size, stored as float.
Vec2 designPoint(double x, double y) {
    // Multiplies before dividing and narrows once at the end. In a 1536 x 2048 window the design
    // point (384, 512) becomes 1536 * 384 / 768 = 768 and 2048 * 512 / 1024 = 1024.
    engine::Size w = windowSize();
    return Vec2(static_cast<float>(static_cast<double>(w.width) * x / divisorX()),
                static_cast<float>(static_cast<double>(w.height) * y / divisorY()));
}

// A strand is long while it is not shaved.
bool isLong(const engine::Node* strand) {
    // Tests the width because cutting changes only scaleY, so a strand cut very short still counts
    // as long. The trimmer's shave sets both scales to 0.04 * designScale, under this limit. The
    // razor's hiding leaves the width alone, so callers test visibility separately.
    return static_cast<double>(strand->scaleX()) > 0.05 * static_cast<double>(designScale);
}

// The jump has no displacement, so a round ends where it began and the item does not drift. It
// never finishes by itself: stopping it can leave the item in mid-hop, which is why resetPosition
// follows the stop in scrollTouchHandler.
engine::Action* itemBounce() {
    return engine::RepeatForever::create(
        engine::EaseIn::create(engine::JumpBy::create(0.6f, Vec2(0, 0), 15, 1), 1.0f));
}

// The loop runs until stopAllEffects, which ResetAllFlag and onTouchEnded call. No handle is kept,
// so one loop cannot be stopped alone.
void playLoop(const char* file) {
    engine::Audio::instance().playEffect(file, true, 1.0f, 0.0f, 1.0f);
}

// The flag each item arms; bottles and the body-colour item are handled apart.
bool HairSalon::*const kItemFlags[] = {
    nullptr,
    &HairSalon::isHairOil,   // 1
    &HairSalon::isComb,      // 2
    &HairSalon::isBlower,    // 3
    &HairSalon::isScissor,   // 4
    &HairSalon::isTrimmer,   // 5
    &HairSalon::isRazor,     // 6
    &HairSalon::isStraight,  // 7
    &HairSalon::isSoftCurl,  // 8: the curly-tool picture arms the soft curl
    &HairSalon::isCurl,      // 9: the soft-curly picture arms the curl
};

// What a drag step runs, in the order the flags are tested, with the tool's
// loop.
struct Tool {
    // Pointers to members, so onTouchMoved can test the flag and call the method on its own object
    // without a branch per tool.
    bool HairSalon::*flag;
    void (HairSalon::*method)(Vec2);
    const char* loop;
};
// ResetAllFlag clears these flags before an item arms one, so normally a single row matches. The
// body-colour flag has no row: dragging while that list is open runs no tool.
const Tool kTools[] = {
    {&HairSalon::isComb, &HairSalon::CombMethod, "Kavrel_comb.mp3"},
    {&HairSalon::isBlower, &HairSalon::BlowerMethod, "Kavrel_blower.mp3"},
    {&HairSalon::isScissor, &HairSalon::SccisorMethod, "Kavrel_scissor cut.mp3"},
    {&HairSalon::isTrimmer, &HairSalon::TrimmerMethod, "Kavrel_hair trimmer.mp3"},
    {&HairSalon::isHairOil, &HairSalon::HairOilMethod, "Kavrel_hair restoration.mp3"},
    {&HairSalon::isStraight, &HairSalon::StraightMethod, "Kavrel_hair straightener.mp3"},
    {&HairSalon::isCurl, &HairSalon::CurlMethod, "Kavrel_hair design machine sound.mp3"},
    {&HairSalon::isSoftCurl, &HairSalon::SoftCurlMethod, "Kavrel_hair design machine sound.mp3"},
    {&HairSalon::isColor, &HairSalon::ColorMethod, "Kavrel_spray.mp3"},
    {&HairSalon::isRazor, &HairSalon::RazorMethod, "Kavrel_razer.mp3"},
};

using makeover::jsonPoint;

}  // namespace

// Front strands in index order, then back strands.
template <class Fn>
void HairSalon::forEachStrand(Fn&& fn) {
    // The Strand handed to fn refers into the per-strand arrays, so assigning s.hairType or
    // s.combAngle, even through a const Strand, updates the salon's own record. Empty slots are
    // skipped, and fn never sees a null sprite.
    for (int n = 0; n < FrontHairCount; ++n)
        if (FrontHair[n])
            fn(Strand{FrontHair[n], isFrontHairStraight[n], previousRotationFront[n], combAngleFront[n]});
    for (int n = 0; n < BackHairCount; ++n)
        if (BackHair[n])
            fn(Strand{BackHair[n], isBackHairStraight[n], previousRotationBack[n], combAngleBack[n]});
}

engine::Scene* HairSalon::createScene() {
    return makeover::createSceneOf<HairSalon>("HairSalon");
}

// ---- set-up ----

bool HairSalon::init() {
    if (!engine::Layer::init()) return false;
    // Armed means the next drag step starts its tool's loop; the step then disarms it so the loop
    // is not started again on later steps.
    isToolSoundArmed = true;
    panelLayer = engine::Layer::create();
    panelLayer->setName("panelLayer");
    addChild(panelLayer, kPanelLayerZ);
    placeBackdrop();
    // The list, the particles and the strands must exist before the ResetAllFlag and BlowerMethod
    // calls below: ResetAllFlag closes the list and moves both particles without a null check, and
    // BlowerMethod has nothing to order until strands are planted.
    buildBodyList();
    placeFace();
    placeProbes();
    plantStrands();

    // The start styling: the first blow lays the front strands over each
    // other by their distance to a point above the head; the default
    // hairstyle then replaces every rotation and keeps that order.
    ResetAllFlag();
    BlowerMethod(Vec2(windowSize().width * 283 / static_cast<float>(divisorX()),
                      windowSize().height * 1003 / static_cast<float>(divisorY())));
    // Set after ResetAllFlag, which would clear it. It matches item 1, which buildToolPanel sets
    // bouncing, so the scene opens with the hair oil in hand and a drag works before anything is
    // picked.
    isHairOil = true;
    SetDefaultHait();

    buildToolPanel();
    registerSceneListeners();
    panelPage = 1;
    // Dimming also disables: onTouchBegan takes an arrow only at full kArrowEnabled opacity, so
    // page 1 cannot be turned back to page 0.
    panelPrev->setOpacity(kPanelArrowDimmed);

    addSettingPanel(kSettingPanelZ);
    // Last of the set-up, since it overwrites scales and positions given to the backdrop and the
    // strip earlier.
    if (isIphone5) applyTallScreen();
    return true;
}

void HairSalon::placeBackdrop() {
    const engine::Size w = windowSize();
    background = makeover::placeSprite(this, "HairSalon_BG.png", "background",
                                       Vec2(w.width / 2, w.height / 2), scaleXY(), 0);
    panelStrip = makeover::placeSprite(panelLayer, "Spa_Panel.png", "panelStrip", Vec2(w.width / 2, 0),
                                       scaleXY(), kStripZ);
    // Anchored at the middle of its bottom edge, so the strip stands on the screen's edge and
    // applyTallScreen's larger scale makes it grow upwards only.
    panelStrip->setAnchor(Vec2(0.5f, 0));
    panelNext = makeover::placeSprite(panelLayer, "Spa_Next.png", "panelNext", scaled(727.91f, 148.05f),
                                      scaleXY(), kStripZ);
    panelPrev = makeover::placeSprite(panelLayer, "Spa_Prev.png", "panelPrev", Vec2(41, 148.05f * POSY),
                                      scaleXY(), kStripZ);

    engine::ParticleSystem* glitter = engine::ParticleSystem::create("Glitter.plist");
    addChild(glitter, 0);
    glitter->setPosition(w.width / 2, w.height / 2);
    glitter->setScale(POSX, POSY);
}

void HairSalon::buildBodyList() {
    placeBodyColourFrame(this);
    buildBodyColourPages(this, false);
    engine::log("BodyNo %d", Body_No);
}

// Sprites that share kFaceZ are drawn in the order they are added, so the body comes after the eye
// back and eyeball and covers them where its picture is opaque. Changing the order of these calls
// changes the face. Lip and lashes have higher z values and do not depend on it.
void HairSalon::placeFace() {
    eyeBackSprite = makeover::placeSprite(this, "SpaChar_Eyeback.png", "eyeBackSprite",
                                          Vec2(389.49f, 566.91f), scaleXY(), kFaceZ);
    eyeBallSprite = makeover::placeSprite(this, "SpaChar_Eyeball.png", "eyeBallSprite", Vec2(385.5f, 567.41f),
                                          scaleXY(), kFaceZ);
    bodySprite = makeover::placeSprite(this, engine::format("Character_body%d.png", Body_No), "bodySprite",
                                       scaled(368.03f, 247.93f), scaleXY(), kFaceZ);
    eyeLinerSprite = makeover::placeSprite(this, "SpaChar_EyeLiner.png", "eyeLinerSprite",
                                           scaled(387.99f, 568.41f), scaleXY(), kFaceZ);
    eyeLashSprite = makeover::placeSprite(this, "SpaChar_Eyelash.png", "eyeLashSprite",
                                          scaled(388.49f, 559.42f), scaleXY(), kLashZ);
    eyeBrowSprite = makeover::placeSprite(this, "SpaChar_eyebrow.png", "eyeBrowSprite",
                                          scaled(386.99f, 633.8f), scaleXY(), kFaceZ);
    lipSprite =
        makeover::placeSprite(this, "SpaChar_Lip.png", "lipSprite", scaled(387, 401.18f), scaleXY(), kLipZ);
}

void HairSalon::placeProbes() {
    touchDot = makeover::placeSprite(this, "Kavrel_Black_Dot.png", "touchDot", scaled(650, 100), scaleXY(),
                                     kTouchDotZ);
    // Far outside any window, so the particle systems can exist from the start without being seen.
    // A tool shows its effect by moving the system to the finger, and ResetAllFlag or the end of a
    // drag parks it again.
    const Vec2 faraway = designPoint(65445550, 1005445);
    dryerParticle = engine::ParticleSystem::create("drier.plist");
    dryerParticle->setName("dryerParticle");
    dryerParticle->setPosition(faraway);
    dryerParticle->setScale(POSX, POSY);
    addChild(dryerParticle, kToolParticleZ);
    oilParticle = engine::ParticleSystem::create("magic.plist");
    oilParticle->setName("oilParticle");
    oilParticle->setPosition(faraway);
    oilParticle->setScale(POSX, POSY);
    addChild(oilParticle, kToolParticleZ);
}

void HairSalon::plantStrands() {
    for (const hair::RootPoint& p : hair::frontRoots()) PositionsFrontHair.push_back(designPoint(p.x, p.y));
    for (const hair::RootPoint& p : hair::backRoots()) PositionsBackHair.push_back(designPoint(p.x, p.y));
    // Roots past kMaxStrands stay in the position list but get no strand, so the list can be
    // longer than the count. Loops over strands must use the count, not the list's size.
    FrontHairCount = static_cast<int>(std::min<std::size_t>(PositionsFrontHair.size(), kMaxStrands));
    BackHairCount = static_cast<int>(std::min<std::size_t>(PositionsBackHair.size(), kMaxStrands));

    auto plant = [this](const char* member, int n, Vec2 root, int z) {
        engine::Sprite* strand = engine::Sprite::create(hair::hairPicture(hair::kStraight));
        strand->setName(indexedName(member, n));
        strand->setPosition(root);
        strand->setScaleX(POSX);
        strand->setScaleY(POSY);
        // Near the bottom of the picture, at the root. Rotation therefore swings the strand about
        // its root, a smaller scaleY shortens it from the tip, and the sprite's position can serve
        // as the root in cutFraction and BlowerMethod.
        strand->setAnchor(Vec2(0.5f, 0.04f));
        strand->setColor(defaultHairColor);
        addChild(strand, z);
        return strand;
    };
    for (int n = 0; n < FrontHairCount; ++n) {
        // Front strands share z 2 with the face but are added after it, so they cover it; the back
        // strands' 0 keeps them behind the face and in front of the backdrop. The first blow then
        // raises the front ones further.
        FrontHair[n] = plant("FrontHair", n, PositionsFrontHair[static_cast<std::size_t>(n)], kFrontHairZ);
        isFrontHairStraight[n] = hair::kStraight;
    }
    for (int n = 0; n < BackHairCount; ++n) {
        BackHair[n] = plant("BackHair", n, PositionsBackHair[static_cast<std::size_t>(n)], kBackHairZ);
        isBackHairStraight[n] = hair::kStraight;
    }
}

void HairSalon::buildToolPanel() {
    using hair::kPanelItems;
    for (int n = 1; n <= kPanelItems; ++n) {
        engine::Sprite* item = engine::Sprite::create(hair::panelItem(n)->picture);
        item->setName(indexedName("panelItems", n));
        panelItems[n] = item;
        item->setTag(kItemTagBase + n);
        // Anchored at its foot, so an item squashed to scaleY 0 pops up from the panel when its
        // page opens.
        item->setAnchor(Vec2(0.5f, 0));
        panelLayer->addChild(item, kItemZ);
    }
    // Needs the items made in the loop above. The shadows and tints below are children of the
    // items, so they follow them and are placed from the item's own picture size, without the
    // screen scale.
    resetPosition();
    for (int n = 1; n <= kPanelItems; ++n) {
        const hair::PanelItem& row = *hair::panelItem(n);
        const engine::Size box = panelItems[n]->contentSize();
        engine::Sprite* shadow =
            makeover::placeSprite(panelItems[n], row.shadow, indexedName("panelShadows", n),
                                  Vec2(box.width / 2 + row.shadowDx, row.shadowDy), Vec2(1, 1), -1);
        panelShadows[n] = shadow;
        // The items outside the bottle range have no tint layer, and their bottleTints slot is
        // left unset by this loop.
        if (n < hair::kFirstBottle || n > hair::kLastBottle) continue;
        bottleTints[n] = makeover::placeSprite(panelItems[n], "Kavrel_Color_Bottle_Part2.png",
                                               indexedName("bottleTints", n),
                                               Vec2(box.width / 2, box.height / 2), Vec2(1, 1), 0);
        // The tint is also where the paint comes from: scrollTouchHandler reads this sprite's
        // colour back into selectedColor, so changing it changes what the bottle sprays.
        bottleTints[n]->setColor(hair::bottleTint(n));
    }
    panelItems[1]->runAction(itemBounce());
    panelShadows[1]->setVisible(false);
    // Items 1 to 3 stay at full height as the opening page; the others are flattened until
    // turnPanelPage pops them up. This has to agree with what pageItems gives for page 1.
    for (int n = 4; n <= kPanelItems; ++n) panelItems[n]->setScaleY(0);
}

// The scene layer is squashed to 0.75 and the backdrop stretched to 1.35 against it: 0.75 * 1.35 =
// 1.0125, just over its natural height. The panel layer is a child and is squashed too, so touches
// must be converted into a node's own space rather than compared in screen units.
void HairSalon::applyTallScreen() {
    setScaleY(0.75f);
    background->setScaleY(1.35f);
    panelLayer->setPositionY(static_cast<float>(-iphone5_Pos));
    panelStrip->setScaleY(1.2f);
    panelStrip->setPosition(windowSize().width / 2, -10);
}

// ---- the panel ----

void HairSalon::scrollTouchHandler(int item) {
    // The number indexes the panel arrays and kItemFlags, so anything outside the panel is dropped
    // before a flag or a sound changes.
    if (item < 1 || item > hair::kPanelItems) return;
    // Comes before the tap sound and the choice: it silences all effects, closes the body-colour
    // list and clears the flags. Run later, it would cut the tap sound and undo the new tool.
    ResetAllFlag();
    makeover::playEffectOnce("Kavrel_tap button.mp3");
    if (item < hair::kFirstBottle) {
        // kItemFlags is indexed with no check beyond this range, so it must have an entry for each
        // number below kFirstBottle. A new item placed before the bottles needs a new row at the
        // same index.
        this->*kItemFlags[item] = true;
    } else if (item <= hair::kLastBottle) {
        isColor = true;
        if (bottleTints[item]) {
            const engine::Color3B c = bottleTints[item]->color();
            selectedColor = {c.r, c.g, c.b};
        }
    } else {
        isBodyColor = true;
        openBodyColourList();
    }
    // Lets the first drag step with the new tool start that tool's loop, since ResetAllFlag has
    // just stopped the old one.
    isToolSoundArmed = true;
    for (int n = 1; n <= hair::kPanelItems; ++n) {
        // Stops the old item's bounce wherever it is in its hop; resetPosition below then puts it
        // back on its place before the chosen item starts its own bounce from there.
        panelItems[n]->stopAllActions();
        panelShadows[n]->setVisible(true);
    }
    resetPosition();
    panelItems[item]->runAction(itemBounce());
    panelShadows[item]->setVisible(false);
}

// Restores places only. Scale is untouched, so items of the other pages stay flattened.
void HairSalon::resetPosition() {
    for (int n = 1; n <= hair::kPanelItems; ++n) {
        if (!panelItems[n]) continue;
        const hair::PanelItem& row = *hair::panelItem(n);
        panelItems[n]->setPosition(row.x, row.y * POSY);
    }
}

// Leaves no tool armed, so the caller sets its one flag afterwards. It does not touch
// isToolSoundArmed or selectedColor; scrollTouchHandler handles both itself.
void HairSalon::ResetAllFlag() {
    engine::Audio::instance().stopAllEffects();
    dryerParticle->setPosition(kParked);
    oilParticle->setPosition(kParked);
    // A tapped arrow's bounce would otherwise grow it back on a closed list.
    closeBodyColourList();
    isBodyColor = isHairOil = isScissor = isBlower = isComb = isStraight = false;
    isCurl = isSoftCurl = isTrimmer = isRazor = isColor = false;
}

void HairSalon::turnPanelPage(int step) {
    engine::Sprite* pressed = step > 0 ? panelNext : panelPrev;
    engine::Sprite* other = step > 0 ? panelPrev : panelNext;
    // The 0.3 second pulse is also a lock: onTouchBegan refuses an arrow that has a running
    // action, so a quick second tap cannot turn another page.
    pressed->runAction(engine::Sequence::create(
        {engine::ScaleTo::create(0.15f, 0.9f), engine::ScaleTo::create(0.15f, 1.0f)}));
    panelPage += step;
    // After a step there is a page behind, so the opposite arrow is enabled first and the tests at
    // the end dim whichever arrow has reached its limit. Stepping from page 1 to 2 enables
    // panelPrev, and panelNext dims only if 2 is the last page.
    other->setOpacity(makeover::kArrowEnabled);
    for (int n = 1; n <= hair::kPanelItems; ++n) {
        panelItems[n]->stopAllActions();
        panelItems[n]->setScaleY(0);
        panelShadows[n]->setVisible(true);
    }
    int first = 0;
    int last = -1;
    if (hair::pageItems(panelPage, first, last)) {
        // Turning a page also picks its first item, so the tool in hand changes. This must run
        // before the pop below, because it stops the actions of all items and would freeze the pop
        // at height 0.
        scrollTouchHandler(first);
        for (int n = first; n <= last; ++n)
            panelItems[n]->runAction(engine::EaseBackOut::create(engine::ScaleTo::create(0.5f, 1.0f)));
    }
    if (panelPage >= hair::kPanelPages) panelNext->setOpacity(kPanelArrowDimmed);
    if (panelPage <= 1) panelPrev->setOpacity(kPanelArrowDimmed);
}

// ---- touches ----

bool HairSalon::onTouchBegan(engine::Touch* touch) {
    // One touch is kept in three spaces: tapLocation for the whole view, panelTouchLocation for
    // the items and arrows, touchLocation for the strands. Where a conversion gives no result,
    // kNowhere stands in for the point.
    tapLocation = engine::Director::instance().toGL(touch->location());
    panelTouchLocation = panelLayer->toNodeSpace(tapLocation).value_or(makeover::kNowhere);
    touchLocation = toNodeSpace(tapLocation).value_or(makeover::kNowhere);
    // touchStart stays fixed for the whole touch: the comb takes its direction from it and
    // onTouchEnded tells a tap from a drag by it. lastMovePoint moves on with the drag steps.
    touchStart = touchLocation;
    lastMovePoint = touchLocation;

    // Items are tried first, then the arrows, and only a touch that neither takes reaches the tool
    // in hand. A tap on the panel therefore never starts the flap or picks a body colour.
    for (int n = 1; n <= hair::kPanelItems; ++n) {
        if (panelItems[n]->boundingBox().containsPoint(panelTouchLocation)) {
            scrollTouchHandler(n);
            // The choice stopped every item's actions, a page's pop among
            // them: its items stand at full size, not where the pop stopped.
            int first = 0;
            int last = -1;
            if (hair::pageItems(panelPage, first, last))
                for (int i = first; i <= last; ++i) panelItems[i]->setScale(1);
            return true;
        }
    }
    auto arrowTakes = [this](const engine::Sprite* arrow) {
        return arrow->boundingBox().containsPoint(panelTouchLocation) &&
               arrow->opacity() == makeover::kArrowEnabled && arrow->runningActionCount() == 0;
    };
    if (arrowTakes(panelNext)) {
        turnPanelPage(+1);
        return true;
    }
    if (arrowTakes(panelPrev)) {
        turnPanelPage(-1);
        return true;
    }
    // The flap starts when the finger goes down, before any movement; the turning of strands waits
    // for the first drag step.
    if (isBlower) startBlowerFlap();
    if (isComb) touchDot->setPosition(touchLocation);
    if (isBodyColor) bodyListTap();
    return true;
}

void HairSalon::onTouchMoved(engine::Touch* touch) {
    touchLocation = makeover::touchInNode(this, touch);
    // Distance is counted from the last step that ran, not the last event. With the finger 4, 8
    // and then 12 units from the start, only the third event runs a step, and the next is measured
    // from 12.
    if (lastMovePoint.distance(touchLocation) < kDragStep) return;
    lastMovePoint = touchLocation;
    for (const Tool& tool : kTools) {
        if (!(this->*tool.flag)) continue;
        if (tool.flag == &HairSalon::isBlower && FrontHairCount > 1 && FrontHair[1]) {
            dryerParticle->setPosition(touchLocation);
            dryerParticle->setRotation(FrontHair[1]->rotation());
        }
        (this->*tool.method)(touchLocation);
        // The file loops by itself, so one start serves the whole drag; onTouchEnded arms it
        // again.
        if (isToolSoundArmed) {
            playLoop(tool.loop);
            isToolSoundArmed = false;
        }
    }
}

void HairSalon::onTouchEnded(engine::Touch* touch) {
    tapLocation = engine::Director::instance().toGL(touch->location());
    touchLocation = toNodeSpace(tapLocation).value_or(makeover::kNowhere);
    // A tap ends here; what follows tidies up after a drag. The length is the straight line from
    // start to end, not the path travelled.
    if (touchStart.distance(touchLocation) < kDragStep) return;
    engine::log("Vec2(%0.2f*POSX, %0.2f*POSY);", touchLocation.x, touchLocation.y);
    // Ends the endless flap that startBlowerFlap gave the strands.
    for (int n = 0; n < BackHairCount; ++n)
        if (BackHair[n]) BackHair[n]->stopAllActions();
    for (int n = 0; n < FrontHairCount; ++n)
        if (FrontHair[n]) FrontHair[n]->stopAllActions();
    dryerParticle->setPosition(kParked);
    oilParticle->setPosition(kParked);
    isToolSoundArmed = true;
    touchDot->setScale(designScale);
    // The probe goes out of sight so that its box lies over no strand between drags.
    touchDot->setPosition(kDotParked);
    engine::Audio::instance().stopAllEffects();
}

void HairSalon::startBlowerFlap() {
    forEachStrand([](const Strand& s) {
        if (!isLong(s.sprite)) return;
        // The random number is scaled to 0..1, so a frame lasts from 0.05 to 0.2 seconds. A
        // separate draw per strand keeps the hair from flapping in step.
        const double r = static_cast<double>(engine::random32()) / 4294967295.0;
        const float delay = static_cast<float>(0.05 + 0.15 * r);
        // The two frames come from the strand's current style, so a curled strand flaps as a curl.
        // The action has no end of its own and relies on onTouchEnded to stop it.
        s.sprite->runAction(engine::RepeatForever::create(engine::Animate::create(
            {hair::hairPicture(s.hairType), hair::hairFlapPicture(s.hairType)}, delay)));
    });
}

// ---- the strands ----

// The strand's own picture rectangle holds the point. The point is in the
// scene layer's space and the strand is the layer's child, so it is carried
// in by the strand's own inverse: the finger's place also on a squashed
// (tall-screen) layer.
bool HairSalon::strandUnder(const engine::Sprite* strand, Vec2 point, bool mustBeVisible) const {
    // The hair oil passes false, as it has to find strands that the razor hid; the other tools
    // leave hidden strands alone.
    if (mustBeVisible && !strand->visible()) return false;
    const auto toStrand = strand->parentToNode();
    // A strand with no inverse, such as one scaled to nothing, lies under no point.
    if (!toStrand) return false;
    const engine::Size size = strand->contentSize();
    return engine::Rect(0, 0, size.width, size.height).containsPoint(toStrand->apply(point));
}

namespace {

// The cut fraction: the length scale at which the strand's picture would end
// at the point.
float cutFraction(const engine::Sprite* strand, Vec2 point) {
    // The strand's position is its root, so this is the distance from root to finger, cut to whole
    // units, over the unscaled picture height. With a picture 200 high and a point 90.7 away it is
    // 90 / 200 = 0.45.
    const float d = std::trunc(strand->position().distance(point));
    return d / strand->contentSize().height;
}

// Two conditions: the strand is longer than a fifth of full length, and the cut falls short of its
// present length. With POSY at 1 and a limit of 0.45, a strand at 0.9 can be cut, one at 0.4 is
// already shorter, and one at 0.15 is too short for any limit.
bool cuttable(const engine::Sprite* strand, float limit) {
    return static_cast<double>(strand->scaleY()) > 0.2 * static_cast<double>(POSY) &&
           strand->scaleY() > limit;
}

}  // namespace

void HairSalon::SccisorMethod(Vec2 point) {
    touchDot->setPosition(point);
    forEachStrand([&](const Strand& s) {
        if (!strandUnder(s.sprite, point, true)) return;
        const float f = cutFraction(s.sprite, point);
        if (!cuttable(s.sprite, f)) return;
        // About half of the cuts drop a piece. It must be made before the strand is shortened,
        // because the piece's length is the strand's present scaleY minus what will remain: with
        // designScale 1, a strand at 0.9 cut at 0.45 drops a piece of 0.45.
        if (engine::random32() & 1u) ParticleGenerator(s.sprite, point, f);
        s.sprite->setScaleY(designScale * f);
    });
}

// Cuts like the scissors, but where they would leave a strand alone, because it is short or the
// point lies past its length, the trimmer shaves it.
void HairSalon::TrimmerMethod(Vec2 point) {
    touchDot->setPosition(point);
    forEachStrand([&](const Strand& s) {
        if (!strandUnder(s.sprite, point, true)) return;
        const float f = cutFraction(s.sprite, point);
        if (cuttable(s.sprite, f)) {
            if (engine::random32() & 1u) ParticleGenerator(s.sprite, point, f);
            s.sprite->setScaleY(designScale * f);
            return;
        }
        // Both scales go to 0.04 of full size, below isLong's 0.05. From then on the comb, blower,
        // colour and curling tools pass the strand by until the hair oil restores its width.
        s.sprite->setScale(static_cast<float>(0.04 * static_cast<double>(designScale)));
        ParticleGenerator(s.sprite, point, f);
    });
}

void HairSalon::RazorMethod(Vec2 point) {
    touchDot->setPosition(point);
    forEachStrand([&](const Strand& s) {
        bool under = false;
        // A strand narrower than full width has been shaved and is too small to hit with a point.
        // For it the dot is tripled and the two boxes are tested for overlap instead.
        const bool wide = s.sprite->scaleX() < designScale;
        if (wide) {
            touchDot->setScale(3 * designScale);
            touchDot->setPosition(point);
            under = s.sprite->visible() && touchDot->boundingBox().intersectsRect(s.sprite->boundingBox());
        } else {
            under = strandUnder(s.sprite, point, true);
        }
        if (under) {
            const float f = cutFraction(s.sprite, point);
            // A strand long enough is first cut at the point; otherwise it is hidden. With scales
            // of 1, a shaved strand at 0.04 fails the 0.2 limit and goes at once. It is only made
            // invisible, so the hair oil can bring it back.
            if (cuttable(s.sprite, POSY * f)) {
                if (engine::random32() & 1u) ParticleGenerator(s.sprite, point, f);
                s.sprite->setScaleY(POSY * f);
            } else {
                s.sprite->setVisible(false);
                ParticleGenerator(s.sprite, point, f);
            }
        }
        // Put back within the same strand's turn, so the dot's enlarged size does not carry over
        // to later strands or tools.
        if (wide) touchDot->setScale(designScale);
    });
}

void HairSalon::HairOilMethod(Vec2 point) {
    oilParticle->setPosition(point);
    touchDot->setPosition(point);
    forEachStrand([&](const Strand& s) {
        // Hidden strands count, and a root inside the dot's box is enough, since a shaved strand's
        // own rectangle is too small to hit reliably.
        const bool reached = strandUnder(s.sprite, point, false) ||
                             touchDot->boundingBox().containsPoint(s.sprite->position());
        if (!reached || !(s.sprite->scaleY() < designScale)) return;
        // Full width returns at once, which makes a shaved strand long again for the other tools,
        // while the length grows by a tenth per step. With designScale 1, a strand at 0.04 goes to
        // 0.14 and on to 0.94, then to 1.04, where the test above stops it.
        s.sprite->setScaleX(POSX);
        s.sprite->setScaleY(static_cast<float>(static_cast<double>(s.sprite->scaleY()) +
                                               0.1 * static_cast<double>(designScale)));
        s.sprite->setVisible(true);
    });
}

// Drops a copy of the strand's cut end. The copy takes the texture, width and colour from the
// strand as it is at the call, so a curled or dyed strand sheds matching pieces.
void HairSalon::ParticleGenerator(engine::Sprite* strand, Vec2 point, float fraction) {
    engine::Sprite* piece = engine::Sprite::createWithTexture(strand->texture());
    piece->setName("fallingPiece");
    piece->setPosition(point);
    piece->setScaleX(strand->scaleX());
    piece->setScaleY(strand->scaleY() - designScale * fraction);
    piece->setColor(strand->color());
    addChild(piece, strand->localZ());
    // Fade, fall and spin run side by side for half a second. The removal waits the same time, so
    // a longer fade needs a longer delay or the piece vanishes before it has faded.
    piece->runAction(engine::FadeOut::create(0.5f));
    piece->runAction(engine::MoveTo::create(0.5f, Vec2(point.x, point.y - 100 * POSY)));
    piece->runAction(engine::RotateTo::create(0.5f, static_cast<float>(engine::random32() % 360)));
    piece->runAction(
        engine::Sequence::create({engine::DelayTime::create(0.5f), engine::RemoveSelf::create()}));
}

void HairSalon::CombMethod(Vec2 point) {
    touchDot->setPosition(point);
    forEachStrand([&](const Strand& s) {
        if (!strandUnder(s.sprite, point, true) || !isLong(s.sprite)) return;
        // The direction runs from where the touch began, not from the last step, so a long stroke
        // settles on one angle. With x given first to atan2, a stroke straight up is 0 degrees and
        // one to the right is 90.
        const double dx = static_cast<double>(point.x) - static_cast<double>(touchStart.x);
        const double dy = static_cast<double>(point.y) - static_cast<double>(touchStart.y);
        const float a = static_cast<float>(std::atan2(dx, dy) * static_cast<double>(kRadToDeg));
        s.combAngle = a;
        // Turns by the difference from the recorded angle. When the record matches the present
        // rotation the strand ends exactly at a: at 30, recorded 30, stroke 90, the result is 30 +
        // 60 = 90. The record is renewed right after, so the next step starts from a difference of
        // 0.
        s.sprite->setRotation(s.sprite->rotation() + (a - s.previousRotation));
        SetPreviousRotation();
    });
}

// Both points are ignored. The blower passes the negated angle from root to dryer, and 270 turns
// the strand away from it: a dryer straight above gives -90 + 270 = 180, so a strand that grows
// upwards at rotation 0 hangs down.
float HairSalon::changingAngleAccordingToCoordinateSystem(Vec2, Vec2, float angle) {
    return angle + 270;
}

void HairSalon::BlowerMethod(Vec2 point) {
    auto turn = [&](engine::Sprite* strand) {
        // Shaved and hidden strands keep their angle, but the loop below still reorders them by
        // distance.
        if (!strand->visible() || !isLong(strand)) return;
        const Vec2 root = strand->position();
        const float a = std::atan2(point.y - root.y, point.x - root.x) * kRadToDeg;
        strand->setRotation(changingAngleAccordingToCoordinateSystem(root, point, -a));
    };
    for (int n = 0; n < FrontHairCount; ++n) {
        engine::Sprite* strand = FrontHair[n];
        if (!strand) continue;
        turn(strand);
        // Nearer the point is drawn over farther; among equal z the later index.
        const float g = kBlowerReach - strand->position().distance(point);
        // A front strand 300.5 from the point gets 1499.5, cut to z 1499. Beyond 1799 the old z is
        // kept, so no strand drops to 0 or below. Back strands are only turned and stay behind the
        // face.
        if (g >= 1) reorderChild(strand, static_cast<int>(g));
    }
    for (int n = 0; n < BackHairCount; ++n)
        if (BackHair[n]) turn(BackHair[n]);
}

// Changes the picture and the recorded style together: the flap and SetDefaultHait choose pictures
// from the record, and a mismatch would show another style there. Length, colour and angle stay as
// they were.
void HairSalon::restyle(Vec2 point, int hairType) {
    touchDot->setPosition(point);
    forEachStrand([&](const Strand& s) {
        if (!strandUnder(s.sprite, point, true) || !isLong(s.sprite)) return;
        s.sprite->setTexture(hair::hairPicture(hairType));
        s.hairType = hairType;
    });
}

void HairSalon::StraightMethod(Vec2 point) {
    restyle(point, hair::kStraight);
}
void HairSalon::CurlMethod(Vec2 point) {
    restyle(point, hair::kCurl);
}
void HairSalon::SoftCurlMethod(Vec2 point) {
    restyle(point, hair::kSoftCurl);
}

void HairSalon::ColorMethod(Vec2 point) {
    // selectedColor holds wider integers than a colour channel, so each is masked to its low byte
    // before narrowing.
    const engine::Color3B colour{static_cast<std::uint8_t>(selectedColor.r & 0xff),
                                 static_cast<std::uint8_t>(selectedColor.g & 0xff),
                                 static_cast<std::uint8_t>(selectedColor.b & 0xff)};
    forEachStrand([&](const Strand& s) {
        if (!strandUnder(s.sprite, point, true) || !isLong(s.sprite)) return;
        s.sprite->setColor(colour);
        engine::Sprite* spray = engine::Sprite::create("Kavrel_HairParticleImage.png");
        spray->setName("colourSpray");
        spray->setPosition(point);
        spray->setScale(designScale);
        spray->setColor(s.sprite->color());
        // One above the strand just painted, so the puff shows over it. It takes the new colour,
        // fades in 0.15 seconds and is removed at that same moment.
        addChild(spray, s.sprite->localZ() + 1);
        spray->runAction(engine::FadeOut::create(0.15f));
        spray->runAction(
            engine::Sequence::create({engine::DelayTime::create(0.15f), engine::RemoveSelf::create()}));
    });
}

// Records the angles of all planted strands, not just the one combed. The comb measures its turns
// against this record, so code that sets rotations for good should call it, as SetDefaultHait
// does.
void HairSalon::SetPreviousRotation() {
    for (int n = 0; n < FrontHairCount; ++n)
        if (FrontHair[n]) previousRotationFront[n] = FrontHair[n]->rotation();
    for (int n = 0; n < BackHairCount; ++n)
        if (BackHair[n]) previousRotationBack[n] = BackHair[n]->rotation();
}

// Does nothing for null or for a node that hangs under another parent, such as an item in
// panelLayer.
void HairSalon::RemoveChildSeq(engine::Node* node) {
    if (node && node->parent() == this) removeChild(node, false);
}

void HairSalon::SetDefaultHait() {
    const double height = windowSize().height;
    auto style = [height](engine::Sprite* strand, int& hairType, const hair::StyleRow& row) {
        strand->setRotation(row.rotation);
        // The factor is a length in design terms: in a portrait window 2048 high, 0.5 becomes 2048
        // * 0.5 / 1024 = 1. Width, visibility and drawing order are left alone.
        strand->setScaleY(static_cast<float>(height * row.factor / divisorY()));
        hairType = row.hairType;
        strand->setColor(row.colour);
    };
    // Rows address strands by number; a strand the counts do not hold is skipped.
    const auto front = hair::frontStyle();
    for (int n = 0; n < static_cast<int>(front.size()); ++n)
        if (n < FrontHairCount && FrontHair[n]) style(FrontHair[n], isFrontHairStraight[n], front[n]);
    const auto back = hair::backStyle();
    for (int n = 0; n < static_cast<int>(back.size()); ++n)
        if (n < BackHairCount && BackHair[n]) style(BackHair[n], isBackHairStraight[n], back[n]);
    // Pictures are set after the styles have been filled in, and for strands without a row too,
    // which keep the style they had.
    forEachStrand([](const Strand& s) { s.sprite->setTexture(hair::hairPicture(s.hairType)); });
    SetPreviousRotation();
}

// ---- the body-colour list ----

void HairSalon::bodyListTap() {
    // Positive is the next page, negative the one before, and 0 means no arrow was hit. An arrow
    // tap returns early so that it cannot also pick a colour beneath it.
    const int turn = bodyColourArrowTap(touchLocation);
    if (turn > 0) MAKEOVER_DEFER(SetNext, 0.3);
    if (turn < 0) MAKEOVER_DEFER(SetBack, 0.3);
    if (turn != 0) return;
    // The tag is stored now and read when SetObject runs half a second later, so if another colour
    // is picked in between, the later tag is the one applied.
    scanBodyColours(this, tapLocation, bodySprite->position() + Vec2(0, 150), [this](int tag) {
        selectedItemTag = tag;
        MAKEOVER_DEFER(SetObject, 0.5);
    });
}

// A page step still pending when the list closed steps currentScreen all the same.
void HairSalon::SetNext() {
    stepBodyColours(+1, makeover::PageBounds::Open);
}

void HairSalon::SetBack() {
    stepBodyColours(-1, makeover::PageBounds::Open);
}

void HairSalon::SetObject() {
    // Accepts kTagBase + 1 to kTagBase + 99, giving body numbers 1 to 99. Another tag, such as one
    // left from before any choice, changes neither Body_No nor the picture.
    if (selectedItemTag <= kTagBase || selectedItemTag > kTagBase + 99) return;
    Body_No = selectedItemTag - kTagBase;
    makeover::playSparkleSound();
    makeover::sparkleBurst(this, makeover::kBodySparkleZ, bodySprite->position() + Vec2(0, 150));
    bodySprite->setTexture(engine::format("Mackup_Use_body%d.png", Body_No));
}

// ---- dump ----

void HairSalon::describeState(nlohmann::json& state) const {
    // Reads the state without changing it, under the members' own names as keys. Renaming a key
    // breaks whatever compares dumps by name.
    state["touchLocation"] = jsonPoint(touchLocation);
    state["panelTouchLocation"] = jsonPoint(panelTouchLocation);
    state["tapLocation"] = jsonPoint(tapLocation);
    state["touchStart"] = jsonPoint(touchStart);
    state["lastMovePoint"] = jsonPoint(lastMovePoint);
    state["FrontHairCount"] = FrontHairCount;
    state["BackHairCount"] = BackHairCount;
    auto points = [](const std::vector<Vec2>& list) {
        nlohmann::json out = nlohmann::json::array();
        for (Vec2 p : list) out.push_back(jsonPoint(p));
        return out;
    };
    // The full root lists, which may be longer than the strand counts above; the per-strand arrays
    // below stop at the counts.
    state["PositionsFrontHair"] = points(PositionsFrontHair);
    state["PositionsBackHair"] = points(PositionsBackHair);
    state["panelPage"] = panelPage;
    state["selectedColor"] = {selectedColor.r, selectedColor.g, selectedColor.b};
    state["selectedItemTag"] = selectedItemTag;
    // The per-strand arrays as far as the strands go; the rest is never written.
    auto firstOf = [](const auto& array, int count) {
        nlohmann::json out = nlohmann::json::array();
        for (int n = 0; n < count; ++n) out.push_back(array[n]);
        return out;
    };
    state["isFrontHairStraight"] = firstOf(isFrontHairStraight, FrontHairCount);
    state["isBackHairStraight"] = firstOf(isBackHairStraight, BackHairCount);
    state["isHairOil"] = isHairOil;
    state["isScissor"] = isScissor;
    state["isBlower"] = isBlower;
    state["isComb"] = isComb;
    state["isStraight"] = isStraight;
    state["isCurl"] = isCurl;
    state["isSoftCurl"] = isSoftCurl;
    state["isTrimmer"] = isTrimmer;
    state["isColor"] = isColor;
    state["isRazor"] = isRazor;
    state["isBodyColor"] = isBodyColor;
    state["isToolSoundArmed"] = isToolSoundArmed;
    state["previousRotationFront"] = firstOf(previousRotationFront, FrontHairCount);
    state["combAngleFront"] = firstOf(combAngleFront, FrontHairCount);
    state["previousRotationBack"] = firstOf(previousRotationBack, BackHairCount);
    state["combAngleBack"] = firstOf(combAngleBack, BackHairCount);
}

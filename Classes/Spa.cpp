// The face spa. Sections, in file order:
//   set-up        init and the build steps it runs: face, dirt, photo copies,
//                 tool sprites, water drops, the bottom panel, coverage points
//   panel pages   Next_Tap/Prev_Tap, Reset, the eye blink
//   pick-up and release
//                 the touch, the page arrows, one pick-up and one release read
//                 from the tool table (spa::tools() in SpaTables)
//   the body-colour list and completion
//   treatments    the drag step of each tool in hand
//   dump          describeState
#include "Spa.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "Completion.h"
#include "GameGlobals.h"
#include "Indexed.h"
#include "ItemApply.h"
#include "PhotoErase.h"
#include "Placement.h"
#include "ScrollLayer.h"
#include "SideList.h"
#include "SpaTables.h"
#include "engine/actions/Instant.h"
#include "engine/actions/Interval.h"
#include "engine/core/Format.h"
#include "engine/core/Random.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

namespace spa = makeover::spa;
using makeover::indexedName;
using makeover::placeSprite;
using makeover::scaled;
using makeover::scaleXY;
using spa::SpriteMember;

namespace {

constexpr int kSettingPanelZ = 100;
constexpr int kOverlayZ = 15;
constexpr int kDropZ = 10;
constexpr int kPanelLayerZ = 10;
constexpr int kArrowZ = 15;

engine::Vec2 windowCentre() {
    const engine::Size w = engine::Director::instance().windowSize();
    return {w.width / 2, w.height / 2};
}

engine::Vec2 scaledPoint(spa::DesignPoint p) {
    return scaled(p.x, p.y);
}

// A hidden duplicate of a face layer, drawn only into the photo.
engine::Sprite* photoCopy(engine::Node* parent, const engine::Sprite* twin, const std::string& name) {
    // File, place and flip are read from the twin once, so the twin must be in place first. Later
    // changes have to be repeated on the copy, as SetObject does for the body and showerStep for
    // the dirt.
    engine::Sprite* copy = placeSprite(parent, twin->file(), name, twin->position(), scaleXY(), 0);
    copy->setFlipX(twin->flipX());
    copy->setVisible(false);
    return copy;
}

}  // namespace

engine::Scene* Spa::createScene() {
    return makeover::createSceneOf<Spa>("Spa");
}

bool Spa::init() {
    if (!engine::Layer::init()) return false;
    engine::log("BodyNo %d", Body_No);
    addSettingPanel(kSettingPanelZ);
    c = 1;
    buildFace();
    buildDirtPimplesAndHairs();
    buildPhotoCopiesAndOverlays();
    buildToolSprites();
    buildPanel();
    buildFaceDumy();
    buildBodyColourList();
    panelPage = 1;
    Next_Tap();
    registerSceneListeners();
    if (isIphone5) applyTallScreen();
    return true;
}

// Background, glitter, the body-colour list's panel and arrows, and the
// character's parts.
void Spa::buildFace() {
    background = placeSprite(this, "Spa_BG.png", "background", windowCentre(), scaleXY(), 0);
    engine::ParticleSystem* glitter = engine::ParticleSystem::create("Glitter.plist");
    addChild(glitter, 0);
    glitter->setPosition(windowCentre());
    glitter->setScale(POSX, POSY);

    placeBodyColourFrame(this);

    shadowSprite =
        placeSprite(this, "spa_char_shadow.png", "shadowSprite", scaled(375.51f, 341.78f), scaleXY(), 0);
    // The eye white and the eyeball stand at plain numbers.
    eyeBackSprite = placeSprite(this, "SpaChar_Eyeback.png", "eyeBackSprite", {384, 567.41f}, scaleXY(), 0);
    eyeBallSprite =
        placeSprite(this, "SpaChar_Eyeball.png", "eyeBallSprite", {385.5f, 567.41f}, scaleXY(), 0);
    bodySprite = placeSprite(this, engine::format("Character_body%d.png", Body_No), "bodySprite",
                             scaled(368.03f, 247.93f), scaleXY(), 0);
    eyeLinerSprite =
        placeSprite(this, "SpaChar_EyeLiner.png", "eyeLinerSprite", scaled(387.99f, 568.41f), scaleXY(), 0);
    eyeLashSprite =
        placeSprite(this, "SpaChar_Eyelash.png", "eyeLashSprite", scaled(388.49f, 559.42f), scaleXY(), 5);
    eyeCloseSprite = placeSprite(this, engine::format("Eye_close%d.png", Body_No), "eyeCloseSprite",
                                 scaled(387.49f, 578.39f), scaleXY(), 7);
    eyeBrowSprite =
        placeSprite(this, "SpaChar_eyebrow.png", "eyeBrowSprite", scaled(394.98f, 643.28f), scaleXY(), 0);
    lipSprite = placeSprite(this, "SpaChar_Lip.png", "lipSprite", scaled(387, 401.18f), scaleXY(), 4);
    hairSprite = placeSprite(this, "SpaChar_Hair.png", "hairSprite", scaled(406.46f, 734.13f), scaleXY(), 2);
}

// The four dirt layers, the probe, the pimples and the stray hairs with their
// photo copies, and the eye dirt.
void Spa::buildDirtPimplesAndHairs() {
    // The four dirt layers lie on one another at one place. showerStep fades one of them per wash
    // group, so the face clears in four stages.
    const engine::Vec2 dirtAt = scaled(395.49f, 529.97f);
    dirtSprite = placeSprite(this, "SpaMask_Dirt.png", "dirtSprite", dirtAt, scaleXY(), 0);
    dirt1Sprite = placeSprite(this, "SpaMask_Dirt1.png", "dirt1Sprite", dirtAt, scaleXY(), 0);
    dirt2Sprite = placeSprite(this, "SpaMask_Dirt2.png", "dirt2Sprite", dirtAt, scaleXY(), 0);
    dirt3Sprite = placeSprite(this, "SpaMask_Dirt3.png", "dirt3Sprite", dirtAt, scaleXY(), 0);
    // Behind the background, at the layer's origin until a stroke moves it.
    dumyProbe = placeSprite(this, "Spa_pimpal1.png", "dumyProbe", {0, 0}, {1.1f * POSX, 1.1f * POSY}, -15);

    // Pimples and their copies alternate in the drawing order; the copies
    // wait at the origin until the copy pass below.
    for (int i = 1; i <= 10; ++i) {
        // The remainder is 0 to 2, so n is 1 to 3. The number is drawn once per pimple and the
        // same picture goes to its copy, since a photo with another pimple would show a jump.
        const int n = static_cast<int>(engine::random32() % 3) + 1;
        const std::string picture = engine::format("Spa_pimpal%d.png", n);
        pimples[i] = placeSprite(this, picture, indexedName("pimples", i), {0, 0}, scaleXY(), 0);
        pimpleCopies[i] = placeSprite(this, picture, indexedName("pimpleCopies", i), {0, 0}, scaleXY(), 0);
    }
    // The sprite arrays count from 1 and the tables from 0, hence the i - 1.
    for (int i = 1; i <= 10; ++i) pimples[i]->setPosition(scaledPoint(spa::kPimples[i - 1]));

    // Picture numbers 1..4 in turn over both brows; the copies are added
    // after all ten hairs.
    int j = 1;
    for (int k = 1; k <= 10; ++k) {
        const std::string picture =
            engine::format(k <= 5 ? "Spa_left_eybro%d.png" : "Spa_right_eybro%d.png", j);
        strayHairs[k] = placeSprite(this, picture, indexedName("strayHairs", k), {0, 0}, scaleXY(), 0);
        // Made without a parent, so that the copies can join the layer after the ten hairs; the
        // loop below adds them.
        strayHairCopies[k] =
            placeSprite(nullptr, picture, indexedName("strayHairCopies", k), {0, 0}, scaleXY(), 0);
        // Runs 1, 2, 3, 4 and back to 1. The left brow (k 1 to 5) gets 1, 2, 3, 4, 1 and the right
        // brow goes on with 2, 3, 4, 1, 2.
        j = j % 4 + 1;
    }
    for (int k = 1; k <= 10; ++k) strayHairs[k]->setPosition(scaledPoint(spa::kStrayHairs[k - 1]));

    // Runs after both position passes, because a copy takes over the final place of its twin. The
    // copies are invisible in the scene and serve Photo_Init.
    for (int i = 1; i <= 10; ++i) {
        pimpleCopies[i]->setPosition(pimples[i]->position());
        pimpleCopies[i]->setVisible(false);
        strayHairCopies[i]->setScale(POSX, POSY);
        strayHairCopies[i]->setPosition(strayHairs[i]->position());
        strayHairCopies[i]->setVisible(false);
        addChild(strayHairCopies[i], 0);
    }

    eyeDirtLeft =
        placeSprite(this, "Spa_Eyemaskdirth1.png", "eyeDirtLeft", scaled(299.64f, 530.47f), scaleXY(), 0);
    eyeDirtRight =
        placeSprite(this, "Spa_Eyemaskdirth1.png", "eyeDirtRight", scaled(479.34f, 529.97f), scaleXY(), 0);
    // The right eye uses the left eye's picture mirrored; photoCopy takes the flip over into the
    // photo.
    eyeDirtRight->setFlipX(true);
}

// The eight remaining photo copies, the four overlays and the photo itself.
void Spa::buildPhotoCopiesAndOverlays() {
    // These copies need the twins from the two builders before this one.
    bodyCopy = photoCopy(this, bodySprite, "bodyCopy");
    eyeBrowCopy = photoCopy(this, eyeBrowSprite, "eyeBrowCopy");
    eyeDirtLeftCopy = photoCopy(this, eyeDirtLeft, "eyeDirtLeftCopy");
    eyeDirtRightCopy = photoCopy(this, eyeDirtRight, "eyeDirtRightCopy");
    dirtCopy = photoCopy(this, dirtSprite, "dirtCopy");
    dirt1Copy = photoCopy(this, dirt1Sprite, "dirt1Copy");
    dirt2Copy = photoCopy(this, dirt2Sprite, "dirt2Copy");
    dirt3Copy = photoCopy(this, dirt3Sprite, "dirt3Copy");

    const engine::Vec2 maskAt = scaled(390, 535.96f);
    mask1Overlay = placeSprite(this, "Spa_Char_Mask1.png", "mask1Overlay", maskAt, scaleXY(), kOverlayZ);
    mask2Overlay = placeSprite(this, "Spa_Char_Mask2.png", "mask2Overlay", maskAt, scaleXY(), kOverlayZ);
    mask3Overlay = placeSprite(this, "Spa_Char_Mask3.png", "mask3Overlay", maskAt, scaleXY(), kOverlayZ);
    for (engine::Sprite* mask : {mask1Overlay, mask2Overlay, mask3Overlay}) mask->setVisible(false);
    // Shown until the first page reset hides it.
    soapOverlay =
        placeSprite(this, "Soap_Mask.png", "soapOverlay", scaled(389.49f, 529.97f), scaleXY(), kOverlayZ);

    const engine::Size window = engine::Director::instance().windowSize();
    // The photo is as large as the window. It may be null, and the code that clears or moves it
    // tests for that.
    photo = engine::RenderTexture::create(static_cast<int>(window.width), static_cast<int>(window.height));
    if (photo) {
        photo->setName("photo");
        photo->setPosition(windowCentre());
        addChild(photo, 0);
    }
}

// The eraser brush, the tool sprites parked below the window at scale 0, the
// two particle systems, the water drops and their drip.
void Spa::buildToolSprites() {
    eraserBrush =
        placeSprite(this, "brush.png", "eraserBrush", scaled(-100, -100), {designScale, designScale}, -1);
    // With this blend the brush removes what the photo holds instead of painting on it. The brush
    // has a second use: its bounding box is the reach of several tools, so the scale set in pickUp
    // also decides how far they reach.
    eraserBrush->setBlend(engine::BlendFunc::erase());

    // The common waiting place below the window. Scale 0 hides the tools too, and pickUp brings
    // them to the finger and lets them grow.
    const engine::Vec2 park = scaled(385.57f, -520);
    auto tool = [this, park](const char* picture, const char* name) {
        return placeSprite(this, picture, name, park, {0, 0}, 0);
    };
    soapSprite = tool("SoapUse.png", "soapSprite");
    showerSprite = tool("ShowerUse.png", "showerSprite");
    showerParticle = engine::ParticleSystem::create("shower2.plist");
    showerParticle->setName("showerParticle");
    showerParticle->setPosition(scaled(100, -1330));
    showerParticle->setScale(POSX, POSY);
    addChild(showerParticle, 9);
    towelSprite = tool("Spa_Towel_Use.png", "towelSprite");
    cucumber1Sprite = tool("Spa_use_cucumber.png", "cucumber1Sprite");
    cucumber2Sprite = tool("Spa_use_cucumber.png", "cucumber2Sprite");

    buildWaterDrops();

    // The anchor is set before the sprite joins the layer. It decides which point of the picture
    // lies under the finger, because the step methods set the position to the touch.
    auto anchoredTool = [this](const char* picture, const char* name, engine::Vec2 anchor, engine::Vec2 at) {
        engine::Sprite* sprite = placeSprite(nullptr, picture, name, at, {0, 0}, 0);
        sprite->setAnchor(anchor);
        addChild(sprite, 0);
        return sprite;
    };
    const engine::Vec2 brushAnchor{0.5f, 0.3f};
    // In a picture 100 wide the finger holds the point 80 from the left, so most of the tool
    // reaches out to the left. tweezersStep and pimpleToolStep move their catch box to the left to
    // match.
    const engine::Vec2 pinchAnchor{0.8f, 0.3f};
    brush1Sprite = anchoredTool("Spa_UseBrush1.png", "brush1Sprite", brushAnchor, park);
    brush2Sprite = anchoredTool("Spa_UseBrush2.png", "brush2Sprite", brushAnchor, park);
    brush3Sprite = anchoredTool("Spa_UseBrush3.png", "brush3Sprite", brushAnchor, park);
    tweezersSprite = anchoredTool("Spa_Twizzer_use2.png", "tweezersSprite", pinchAnchor, park);
    pimpleToolSprite = anchoredTool("Pimple_Use.png", "pimpleToolSprite", pinchAnchor, park);
    steamerSprite = anchoredTool("Spa_SteamerUse.png", "steamerSprite", brushAnchor, park);
    // The pads wait straight below the eyes they belong to: the resting height in eyePadStep is
    // the same number with the sign turned.
    leftEyePadSprite =
        anchoredTool("Spa_Left_eyeUse.png", "leftEyePadSprite", brushAnchor, scaled(283.67f, -510.5f));
    rightEyePadSprite =
        anchoredTool("Spa_Right_eyeUse.png", "rightEyePadSprite", brushAnchor, scaled(487.33f, -509.5f));

    steamParticle = engine::ParticleSystem::create("steam.plist");
    steamParticle->setName("steamParticle");
    steamParticle->setPosition(scaled(450, 216));
    steamParticle->setScale(0.4f * designScale);
    steamParticle->setVisible(false);
    addChild(steamParticle, 5);

    // Must follow buildWaterDrops, since the drip is worked out from the places of the drops.
    startDrip();
}

void Spa::buildWaterDrops() {
    for (int n = 1; n <= 10; ++n) {
        const spa::DropPlace& place = spa::kWaterDrops[n - 1];
        // A place marked plain is used as it stands; the others are scaled from design units to
        // the window.
        const engine::Vec2 at = place.plain ? engine::Vec2(place.at.x, place.at.y) : scaledPoint(place.at);
        waterDrops[n] = placeSprite(this, "Spa_Water_drop.png", indexedName("waterDrops", n), at,
                                    {designScale, designScale}, kDropZ);
    }
}

// Each drop falls 10 (plain) in its own time, shrinks, jumps back up and
// grows again to scale 1, for ever.
void Spa::startDrip() {
    for (int n = 1; n <= 10; ++n) {
        engine::Sprite* drop = waterDrops[n];
        const engine::Vec2 at = drop->position();
        const std::uint32_t r = engine::random32();
        // The integer division gives 0 to 9, so a fall lasts 0 to 1.8 s in steps of 0.2. A
        // remainder of 13 gives 6, thus 1.2 s. The differing times keep the drops from falling in
        // step.
        const float fall = static_cast<float>((r % 20) / 2) * 0.2f;
        // The targets are fixed points worked out from the starting place, so the drop does not
        // drift over many rounds. The drip goes on while Reset has the drops at opacity 0; showing
        // them is a matter of opacity alone.
        drop->runAction(engine::RepeatForever::create(engine::Sequence::create({
            engine::MoveTo::create(fall, {at.x, at.y - 10}),
            engine::ScaleTo::create(0.3f, 0),
            engine::MoveTo::create(0.01f, {at.x, at.y + 10}),
            engine::ScaleTo::create(0.3f, 1),
        })));
    }
}

// The bottom panel: strip, the 20 items at their row heights, the arrows.
void Spa::buildPanel() {
    panelLayer = engine::Layer::create();
    panelLayer->setName("panelLayer");
    panelLayer->setPositionY(10);
    addChild(panelLayer, kPanelLayerZ);
    panelStrip = placeSprite(panelLayer, "Spa_Panel.png", "panelStrip", scaled(385, 100), scaleXY(), 0);
    for (const spa::PanelItem& item : spa::panelItems()) {
        // The table names a member of the scene for the item, and the new sprite is stored there.
        // The x is 0 for now, as buildPage stages the items and slides in those of the page.
        this->*item.member =
            placeSprite(panelLayer, item.picture, item.name, {0, item.y * POSY}, scaleXY(), item.z);
    }
    pimpleToolThumb->setRotation(10);
    panelNext =
        placeSprite(panelLayer, "Spa_Next.png", "panelNext", scaled(733.96f, 137.24f), scaleXY(), kArrowZ);
    panelPrev =
        placeSprite(panelLayer, "Spa_Prev.png", "panelPrev", scaled(30.69f, 136.16f), scaleXY(), kArrowZ);
    // Page 1 has no page before it. The dimmed opacity is also what makes onTouchBegan refuse the
    // arrow.
    panelPrev->setOpacity(makeover::kArrowDimmed);
}

// The 70 coverage points behind the background; only 1..45 are placed.
void Spa::buildFaceDumy() {
    for (int k = 1; k <= spa::kFaceDumyCount; ++k) {
        FaceDumy[k] = placeSprite(this, "Spa_pimpal1.png", indexedName("FaceDumy", k), {0, 0}, scaleXY(), -1);
        // A point without a place stays at the origin and cannot count, because countCoverage
        // stops at kPlacedFaceDumy.
        if (k <= spa::kPlacedFaceDumy) FaceDumy[k]->setPosition(scaledPoint(spa::kFaceDumy[k - 1]));
    }
}

void Spa::buildBodyColourList() {
    buildBodyColourPages(this, true);
}

void Spa::applyTallScreen() {
    // Squeezes the whole scene to three quarters of its height. The background is stretched
    // against it, 0.75 * 1.35 = 1.0125, and the panel strip comes to 0.75 * 1.2 = 0.9.
    setScaleY(0.75f);
    background->setScaleY(1.35f);
    panelLayer->setPositionY(-130);
    panelStrip->setScaleY(1.2f);
}

// Going forward, the new items wait to the right of the window; Prev_Tap stages them to the left,
// so they follow the direction of the page turn.
void Spa::Next_Tap() {
    buildPage(1200 * POSX);
}

void Spa::Prev_Tap() {
    buildPage(-200 * POSX);
}

// Stages every item off screen at stageX and slides the page's own in.
void Spa::buildPage(float stageX) {
    // pageArrow switched touch off; it comes back after 0.2 s, the length of the slide-in.
    MAKEOVER_DEFER(setTouchOn, 0.2);
    // Must come before the wash group is set below, as Reset puts it back to 0.
    Reset();
    for (spa::SpriteMember member : spa::stagingOrder()) (this->*member)->setPositionX(stageX);
    // A page without washing gives 0, and washGroup then stays at the 0 from Reset, so the shower
    // and the towel set no step there.
    const int group = spa::washGroupOf(panelPage);
    if (group != 0) washGroup = group;
    for (const spa::PagePlace& place : spa::pageLayout(panelPage)) {
        engine::Sprite* item = this->*place.member;
        // The old page's slide-out ends in this same frame, after the timers;
        // an item of both pages (the shower, the towel) is staged again as
        // its slide-in starts, so it comes in from the staging side.
        item->runAction(engine::Sequence::create({
            engine::CallFunc::create([item, stageX] { item->setPositionX(stageX); }),
            engine::DelayTime::create(0),
            engine::MoveTo::create(0.2f, {place.x * POSX, item->position().y}),
        }));
    }
}

void Spa::Reset() {
    for (int n = 1; n <= 10; ++n) waterDrops[n]->setOpacity(0);
    dropCount = 0;
    loopSoundOn = 0;
    washGroup = 0;
    for (engine::Sprite* thumb : {cucumber1Thumb, cucumber2Thumb}) {
        thumb->stopAllActions();
        thumb->setScale(designScale);
    }
    for (engine::Sprite* slice : {cucumber1Sprite, cucumber2Sprite}) {
        slice->stopAllActions();
        slice->setScale(0);
    }
    cucumber1Thumb->setTag(0);
    cucumber2Thumb->setTag(0);
    for (engine::Sprite* pad : {leftEyePadSprite, rightEyePadSprite}) {
        pad->stopAllActions();
        pad->unscheduleAll();
    }
    rightEyePadSprite->setScale(0);
    leftEyePadSprite->setScale(0);
    for (engine::Sprite* thumb : {leftEyePadThumb, rightEyePadThumb}) {
        thumb->setScale(designScale);
        thumb->setTag(0);
        thumb->setLocalZ(15);
    }
    for (engine::Sprite* overlay : {soapOverlay, mask1Overlay, mask2Overlay, mask3Overlay})
        overlay->setVisible(false);
    for (engine::Sprite* overlay : {mask1Overlay, mask2Overlay, mask3Overlay, soapOverlay})
        overlay->setTag(0);
    if (photo) {
        photo->clear(0, 0, 0, 0);
        photo->setLocalZ(-1);
    }
    eraserBrush->setScale(designScale);

    // The body-colour list closes; no page step of it still under way may
    // show it again.
    if (bodyScroller) {
        bodyScroller->stopAllActions();
        MAKEOVER_CANCEL(SetNext);
        MAKEOVER_CANCEL(SetBack);
    }
    closeBodyColourList();

    bodyColorThumb->setTag(0);
    dumyCount = 0;
    soapThumb->setTag(0);
    for (int k = 1; k <= spa::kFaceDumyCount; ++k) FaceDumy[k]->setTag(0);
    cucumber2Eye = 0;
    cucumber1Eye = 0;
    EyeBlink();
}

// The eyes close for 0.2 s out of every 2.2 s, unless a cucumber slice lies on an eye.
void Spa::EyeBlink() {
    if (cucumber1Eye != 0 || cucumber2Eye != 0) return;
    // Both old loops are stopped first, so repeated calls do not pile up. The two new ones start
    // together with equal times and opposite order, which keeps the lashes hidden exactly while
    // the closed eyes show.
    eyeCloseSprite->stopAllActions();
    eyeLashSprite->stopAllActions();
    eyeCloseSprite->runAction(engine::RepeatForever::create(engine::Sequence::create({
        engine::Show::create(),
        engine::DelayTime::create(0.2f),
        engine::Hide::create(),
        engine::DelayTime::create(2),
    })));
    eyeLashSprite->runAction(engine::RepeatForever::create(engine::Sequence::create({
        engine::Hide::create(),
        engine::DelayTime::create(0.2f),
        engine::Show::create(),
        engine::DelayTime::create(2),
    })));
}

// Holds the eyes closed while a tool works on the face. The blinking comes back with the EyeBlink
// at the end of releaseTool or in Reset.
void Spa::StopeEyeBlink() {
    eyeCloseSprite->stopAllActions();
    eyeLashSprite->stopAllActions();
    eyeCloseSprite->setVisible(true);
    eyeLashSprite->setVisible(false);
}

// ---- Pick-up and release ----

namespace {

bool isIdle(const engine::Node* node) {
    return node->runningActionCount() == 0;
}

// Scale-to a, then scale-to b, 0.2 s each (uniform).
engine::FiniteAction* growTo(float a, float b) {
    // The two steps take 0.4 s, and the thumbnails that are tested with isIdle cannot be taken
    // again in that time.
    return engine::Sequence::create({engine::ScaleTo::create(0.2f, a), engine::ScaleTo::create(0.2f, b)});
}

// Empties a thumbnail at once and keeps it busy for 0.2 s.
engine::FiniteAction* emptyAndHold() {
    // The second step changes nothing to see; it leaves an action running, so that isIdle stays
    // false for the thumbnail a little longer.
    return engine::Sequence::create({engine::ScaleTo::create(0, 0), engine::ScaleTo::create(0.2f, 0)});
}

const engine::Vec2 kEraserParked{-200, -200};       // plain: off screen between tools
const engine::Vec2 kParticleParked{102100, -1542};  // plain: far out of the window

}  // namespace

bool Spa::onTouchBegan(engine::Touch* touch) {
    const engine::Vec2 gl = engine::Director::instance().toGL(touch->location());
    // The panel is a layer with its own offset, so its thumbnails are tested with a point in its
    // space. Tools in hand are children of the scene and use touchLocation.
    panelTouchLocation = panelLayer->toNodeSpace(gl).value_or(makeover::kNowhere);
    touchLocation = toNodeSpace(gl).value_or(makeover::kNowhere);
    auto hit = [this](const engine::Node* node) {
        return node->boundingBox().containsPoint(panelTouchLocation);
    };
    // The arrows are tested before the tools, so an enabled arrow wins over a thumbnail beneath
    // it. A dimmed arrow lets the touch through to the tools.
    if (hit(panelNext) && panelNext->opacity() == makeover::kArrowEnabled)
        pageArrow(true);
    else if (hit(panelPrev) && panelPrev->opacity() == makeover::kArrowEnabled)
        pageArrow(false);
    else if (const int tool = toolUnderTouch())
        pickUp(tool);
    return true;
}

// The first thumbnail under the touch that takes it, in the panel's order of tests.
int Spa::toolUnderTouch() const {
    auto hit = [this](SpriteMember member) {
        return member && (this->*member)->boundingBox().containsPoint(panelTouchLocation);
    };
    for (const spa::ToolRow& row : spa::tools()) {
        if (!hit(row.thumb) && !hit(row.bowl)) continue;
        const engine::Sprite* thumb = this->*row.thumb;
        if (row.guard == spa::TakeGuard::kIdle && !isIdle(thumb)) continue;
        if (row.guard == spa::TakeGuard::kNotLaid && thumb->tag() == 1) continue;
        return row.tool;
    }
    if (hit(&Spa::bodyColorThumb) && bodyColorThumb->tag() != 1) return kBodyColour;
    return kNoTool;
}

// A panel arrow: the pulse and the tap sound, touch off in the next frame,
// the page's items slide out and 0.3 s later the builder brings the next page.
void Spa::pageArrow(bool next) {
    engine::Sprite* arrow = next ? panelNext : panelPrev;
    engine::Sprite* other = next ? panelPrev : panelNext;
    auto pulse = [arrow] {
        arrow->runAction(engine::Sequence::create({
            engine::ScaleTo::create(0.2f, 0.9f),
            engine::ScaleTo::create(0.2f, 1.0f),
            engine::ScaleTo::create(0.2f, 0.9f),
            engine::ScaleTo::create(0.2f, 1.0f),
        }));
    };
    if (next) {
        makeover::playTapSound();
        pulse();
    } else {
        pulse();
        makeover::playTapSound();
    }
    // The touch is switched off for the length of the page turn; buildPage defers the switch back
    // on.
    MAKEOVER_DEFER(setTouchOff, 0.001);
    other->setOpacity(makeover::kArrowEnabled);
    // panelPage still holds the page being left: going on from 6 leads to 7, the last one, and
    // going back from 2 leads to 1.
    if (next && panelPage == 6) panelNext->setOpacity(makeover::kArrowDimmed);
    if (!next && panelPage == 2) panelPrev->setOpacity(makeover::kArrowDimmed);
    const float outX = next ? -200 * POSX : 1200 * POSX;
    // The items must be chosen before panelPage changes below. Waiting 0.1 s and sliding 0.2 s
    // makes 0.3 s, the delay after which the new page is built.
    for (spa::SpriteMember member : spa::slideOutItems(panelPage)) {
        engine::Sprite* item = this->*member;
        item->runAction(engine::Sequence::create({
            engine::DelayTime::create(0.1f),
            engine::MoveTo::create(0.2f, {outX, item->position().y}),
        }));
    }
    if (next) {
        // The page stays within 1 to 7 even if the arrow's opacity did not prevent the tap.
        panelPage = std::min(panelPage + 1, 7);
        MAKEOVER_DEFER(Next_Tap, 0.3);
    } else {
        panelPage = std::max(panelPage - 1, 1);
        MAKEOVER_DEFER(Prev_Tap, 0.3);
    }
}

void Spa::setStep(int flag) {
    makeover::at(stepDone, flag) = true;
    level_complite();
}

// A tool's loop plays once: a second start while one plays adds nothing.
void Spa::startToolLoop(const char* file) {
    // loopSoundOn is the lock and loopSoundId is what releaseTool needs to stop the sound, so the
    // two are set together.
    if (loopSoundOn != 0) return;
    loopSoundId =
        static_cast<unsigned int>(engine::Audio::instance().playEffect(file, true, 1.0f, 0.0f, 1.0f));
    loopSoundOn = 1;
}

// A tool comes into the hand at the touch, as its row says.
void Spa::pickUp(int tool) {
    if (tool == kBodyColour) {
        takeBodyColourList();
        return;
    }
    const spa::ToolRow* found = spa::toolRow(tool);
    if (!found) return;
    const spa::ToolRow& row = *found;
    const float ds = designScale;
    engine::Sprite* sprite = this->*row.sprite;
    engine::Sprite* thumb = this->*row.thumb;
    engine::ParticleSystem* particle = row.particle ? this->*row.particle : nullptr;

    if (row.step != 0) setStep(row.step);
    if (row.eraser > 0) eraserBrush->setScale(ds * row.eraser);
    if (row.closesEyes) StopeEyeBlink();
    if (row.restartsCount) dumyCount = 0;
    if (row.silences) engine::Audio::instance().stopAllEffects();
    makeover::playTapSound();
    if (row.loop) startToolLoop(row.loop);

    if (row.growPeak > 0) {
        sprite->setPosition(touchLocation);
        sprite->runAction(growTo(ds * row.growPeak, ds));
    } else {
        // No busy guard on the shower's thumbnail: the last release may still
        // be shrinking the tool and regrowing the thumbnail, which would undo
        // the scales set here at once.
        sprite->stopAllActions();
        if (row.thumbOut == spa::ThumbOut::kHidden) thumb->stopAllActions();
        sprite->setPosition(touchLocation);
        sprite->setScale(POSX, POSY);
    }
    if (row.bowl) (this->*row.bowl)->runAction(growTo(ds, ds));
    if (particle) {
        particle->setPosition(touchLocation.x + row.particleOffset.x * POSX,
                              touchLocation.y + row.particleOffset.y * POSY);
        if (row.particleUse == spa::ParticleUse::kShown) particle->setVisible(true);
    }
    switch (row.thumbOut) {
        case spa::ThumbOut::kPicture:
            thumb->setTexture(row.thumbInHand);
            break;
        case spa::ThumbOut::kHidden:
            thumb->setScale(0);
            break;
        case spa::ThumbOut::kShrinks:
            thumb->runAction(engine::Sequence::create(
                {engine::ScaleTo::create(0.1f, 0), engine::DelayTime::create(0.2f)}));
            break;
        case spa::ThumbOut::kEmptied:
            thumb->runAction(emptyAndHold());
            break;
    }
    selectedTool = tool;
    sprite->setLocalZ(row.z);
    if (particle) particle->setLocalZ(row.particleZ);
    if (row.washSteps) {
        if (const int step = (*row.washSteps)[washGroup]) setStep(step);
    }
}

// The body-colour thumbnail opens its list in place of a tool.
void Spa::takeBodyColourList() {
    makeover::playTapSound();
    bodyColorThumb->runAction(growTo(designScale * 0.8f, designScale));
    bodyColorThumb->setTag(1);
    openBodyColourList();
    selectedTool = kBodyColour;
}

void Spa::onTouchMoved(engine::Touch* touch) {
    touchLocation = makeover::touchInNode(this, touch);
    // The tool in hand decides where the move goes. A slice or a pad that reaches its eye sets
    // selectedTool to kNoTool, so the rest of that drag does nothing.
    switch (selectedTool) {
        case kSoap:
            soapStep(touch);
            break;
        case kShower:
            showerStep(touch);
            break;
        case kTowel:
            towelStep();
            break;
        case kMask1:
        case kMask2:
        case kMask3:
            maskStep(touch, selectedTool - kMask1 + 1);
            break;
        case kTweezers:
            tweezersStep();
            break;
        case kPimpleTool:
            pimpleToolStep();
            break;
        case kCucumber1:
        case kCucumber2:
            cucumberStep(selectedTool - kCucumber1 + 1);
            break;
        case kSteamer:
            steamerStep();
            break;
        case kLeftEyePad:
        case kRightEyePad:
            eyePadStep(selectedTool == kLeftEyePad);
            break;
        default:
            break;
    }
}

void Spa::onTouchEnded(engine::Touch* touch) {
    const engine::Vec2 gl = engine::Director::instance().toGL(touch->location());
    panelTouchLocation = panelLayer->toNodeSpace(gl).value_or(makeover::kNowhere);
    tapLocation = gl;
    touchLocation = toNodeSpace(gl).value_or(makeover::kNowhere);
    engine::log("FaceDumy[%d]->setPosition(Vec2(POSX*%0.2f,POSY*%0.2f));", c, shadowSprite->position().x,
                shadowSprite->position().y);
    ++c;
    if (spa::toolRow(selectedTool))
        releaseTool();
    else if (selectedTool == kBodyColour)
        serveBodyColourList();
}

// The tool flies back to its thumbnail in 0.1 s and vanishes; the thumbnail
// grows back after it. The target is the thumbnail's own panel position taken
// as a point of the layer, or, for the steamer, carried through world space.
void Spa::returnTool(engine::Sprite* sprite, engine::Sprite* thumb, bool throughWorld) {
    // The first page is built with touch on, so a tool can be taken from a
    // thumbnail still sliding in; stopping its actions below stops the slide,
    // so it lands on its place now instead of freezing there.
    for (const spa::PagePlace& place : spa::pageLayout(panelPage))
        if (this->*place.member == thumb) thumb->setPositionX(place.x * POSX);
    // Read after the loop above, which may have moved the thumbnail to its place on the page.
    engine::Vec2 target = thumb->position();
    if (throughWorld)
        target = toNodeSpace(panelLayer->toNodeSpace(target).value_or(makeover::kNowhere))
                     .value_or(makeover::kNowhere);
    // Ends the growing from pickUp, which would otherwise go on against the shrinking here.
    sprite->stopAllActions();
    sprite->runAction(
        engine::Sequence::create({engine::MoveTo::create(0.1f, target), engine::ScaleTo::create(0.1f, 0)}));
    // Ends the hold from emptyAndHold. The new sequence keeps the thumbnail busy for 0.2 s, the
    // time the tool needs to fly back and vanish.
    thumb->stopAllActions();
    thumb->runAction(engine::Sequence::create(
        {engine::DelayTime::create(0.1f), engine::ScaleTo::create(0.1f, POSX, POSY)}));
}

// The tags and the count belong together: with the tags left over, points already wiped would not
// count for the next drag.
void Spa::clearCoverage() {
    dumyCount = 0;
    for (int k = 1; k <= spa::kFaceDumyCount; ++k) FaceDumy[k]->setTag(0);
}

// The tool in hand goes back to its thumbnail, as its row says; the eyes blink again.
void Spa::releaseTool() {
    const spa::ToolRow* found = spa::toolRow(selectedTool);
    if (!found) return;
    const spa::ToolRow& row = *found;
    auto& audio = engine::Audio::instance();
    if (row.parksEraser) eraserBrush->setPosition(kEraserParked);
    switch (row.loopEnd) {
        case spa::LoopEnd::kLeave:
            break;
        case spa::LoopEnd::kStop:
            audio.stopEffect(static_cast<int>(loopSoundId));
            break;
        case spa::LoopEnd::kEnd:
            audio.stopEffect(static_cast<int>(loopSoundId));
            loopSoundOn = 0;
            break;
        case spa::LoopEnd::kEndSteam:
            audio.stopEffect(loopSoundOn);
            loopSoundOn = 0;
            break;
    }
    if (row.clearsCoverage) clearCoverage();
    if (row.overlay) (this->*row.overlay)->setTag(0);
    if (row.particleUse == spa::ParticleUse::kFollows) (this->*row.particle)->setPosition(kParticleParked);
    if (row.particleUse == spa::ParticleUse::kShown) (this->*row.particle)->setVisible(false);
    selectedTool = kNoTool;
    engine::Sprite* thumb = this->*row.thumb;
    returnTool(this->*row.sprite, thumb, row.throughWorld);
    if (row.thumbBack) {
        thumb->runAction(engine::Sequence::create(
            {engine::DelayTime::create(0.15f), engine::Animate::create({row.thumbBack}, 0.1f)}));
    }
    EyeBlink();
}

// ---- The body-colour list and completion ----

// While the list is open every touch end serves it: its arrows, else its thumbnails.
void Spa::serveBodyColourList() {
    const int turn = bodyColourArrowTap(touchLocation);
    if (turn > 0) MAKEOVER_DEFER(SetNext, 0.3);
    if (turn < 0) MAKEOVER_DEFER(SetBack, 0.3);
    if (turn != 0) return;
    const engine::Vec2 body = bodySprite->position();
    scanBodyColours(this, tapLocation, {body.x, body.y + 150}, [this](int tag) {
        selectedItemTag = tag;
        engine::log("Body No %d", tag - kTagBase);
        MAKEOVER_DEFER(SetObject, 0.5);
    });
}

void Spa::SetNext() {
    stepBodyColours(+1, makeover::PageBounds::Guarded);
}

void Spa::SetBack() {
    stepBodyColours(-1, makeover::PageBounds::Guarded);
}

// The colour of the last tapped thumbnail: body, its photo copy and the closed eyes.
void Spa::SetObject() {
    if (selectedItemTag <= kTagBase || selectedItemTag > kTagBase + 99) return;
    Body_No = selectedItemTag - kTagBase;
    makeover::playSparkleSound();
    const engine::Vec2 body = bodySprite->position();
    makeover::sparkleBurst(this, makeover::kBodySparkleZ, {body.x, body.y + 150});
    const std::string picture = engine::format("Mackup_Use_body%d.png", Body_No);
    bodySprite->setTexture(picture);
    bodyCopy->setTexture(picture);
    eyeCloseSprite->setTexture(engine::format("Eye_close%d.png", Body_No));
    if (!stepDone[spa::kStepBodyColour]) setStep(spa::kStepBodyColour);
}

// Once all 21 steps are done, once per visit: the panel opens with its Level
// pulse and the visit is counted.
void Spa::level_complite() {
    const int done = makeover::countDone(stepDone, 1, spa::kStepCount);
    engine::log("teeemp %d", done);
    if (done != spa::kStepCount || levelDone) return;
    levelDone = true;
    if (settingPanel) settingPanel->OpenSettingPanel();
    makeover::addLevelComplet();
}

void Spa::playVoice() {
    // voiceId works as a lock: it is 1 while the sound is being started, then holds the sound's
    // id, and setVoice frees it after 1.05 s.
    if (voiceId != 0) return;
    voiceId = 1;
    static const char* const kVoices[] = {"amazing.mp3",   "bravo.mp3",    "excellent.mp3",
                                          "fantastic.mp3", "perfect.mp3",  "verygood.mp3",
                                          "thankyou.mp3",  "thankyou.mp3", "cool.mp3"};
    // n runs from 1 to 9. One file stands twice in the table, so it comes up in two cases of nine.
    const int n = static_cast<int>(engine::random32() % 9) + 1;
    voiceId = engine::Audio::instance().playEffect(kVoices[n - 1], false, 1.0f, 0.0f, 1.0f);
    MAKEOVER_DEFER(setVoice, 1.05);
}

void Spa::setVoice() {
    voiceId = 0;
}

// ---- Treatments: the drag steps of the tools in hand ----

namespace {

// Where the stars of a finished treatment burst, unless it finishes on an eye.
engine::Vec2 finishPoint() {
    return scaled(365, 615);
}

engine::Rect designBox(const spa::DesignBox& box) {
    return {box.x * POSX, box.y * POSY, box.w * POSX, box.h * POSY};
}

int dropOpacity(engine::Sprite* const* drops, int n) {
    return drops[n]->opacity();
}

}  // namespace

// Touches arrive in view coordinates; they go to GL space first and then into this layer, which
// also undoes the tall screen's scaling.
engine::Vec2 Spa::layerPoint(engine::Vec2 viewPoint) const {
    return toNodeSpace(engine::Director::instance().toGL(viewPoint)).value_or(makeover::kNowhere);
}

// The snapshot of the face as it is now, drawn over what the photo holds,
// with the tool's overlay shown for painting into the erased parts.
void Spa::Photo_Init() {
    dumyCount = 0;
    if (!photo) return;
    photo->setLocalZ(1);
    std::vector<engine::Node*> copies{bodyCopy, eyeBrowCopy, eyeDirtLeftCopy, eyeDirtRightCopy,
                                      dirtCopy, dirt1Copy,   dirt2Copy,       dirt3Copy};
    for (int i = 1; i <= 10; ++i) {
        copies.push_back(pimpleCopies[i]);
        copies.push_back(strayHairCopies[i]);
    }
    makeover::snapshotInto(photo, copies);
    const spa::ToolRow* row = spa::toolRow(selectedTool);
    engine::Sprite* overlay = row && row->overlay ? this->*row->overlay : nullptr;
    if (overlay) {
        overlay->setVisible(true);
        overlay->setBlend({engine::BlendFactor::OneMinusDstAlpha, engine::BlendFactor::One});
    }
}

// The sparkle sound and a burst of stars that stays until the scene goes.
void Spa::treatmentFinish(engine::Vec2 at) {
    makeover::playSparkleSound();
    engine::ParticleSystem* stars = engine::ParticleSystem::create("complete_star_running_particle.plist");
    stars->setPosition(at);
    stars->setScale(designScale);
    addChild(stars, makeover::kSparkleZ);
}

// At most one new coverage point a step: the lowest one the box meets.
void Spa::countCoverage(const engine::Node* box, int tag) {
    const engine::Rect area = box->boundingBox();
    for (int k = 1; k <= spa::kPlacedFaceDumy; ++k) {
        // The tag marks a point as counted for this kind of tool, 1 for soap and masks, 2 for the
        // shower. If the box meets the new points 3 and 7, this step counts 3 and the next one 7.
        if (area.intersectsRect(FaceDumy[k]->boundingBox()) && FaceDumy[k]->tag() != tag) {
            FaceDumy[k]->setTag(tag);
            ++dumyCount;
            return;
        }
    }
}

// A tool's loop plays while its box is over the face (the soap overlay's box,
// shown or not) and stops on every step off it.
void Spa::loopWhileOnFace(const engine::Node* box, const char* file) {
    // The overlay is used as the outline of the face and must therefore keep its place and size
    // even while hidden.
    if (box->boundingBox().intersectsRect(soapOverlay->boundingBox())) {
        startToolLoop(file);
    } else {
        engine::Audio::instance().stopEffect(static_cast<int>(loopSoundId));
        loopSoundOn = 0;
    }
}

void Spa::soapStep(engine::Touch* touch) {
    if (soapOverlay->tag() != 1) {
        soapOverlay->setTag(1);
        Photo_Init();
    }
    const std::vector<engine::Vec2> points =
        makeover::strokePoints(layerPoint(touch->location()), layerPoint(touch->previousLocation()));
    makeover::EraseStroke stroke;
    stroke.stampScale = {designScale, designScale};
    stroke.beforeEnd = [this](engine::RenderTexture* target) { target->draw(soapOverlay); };
    makeover::eraseStroke(photo, points, stroke);
    // The followers go to the stroke's last point.
    const engine::Vec2 last = points.back();
    eraserBrush->setPosition(last);
    soapSprite->setPosition(last);
    dumyProbe->setPosition(last);
    countCoverage(dumyProbe, 1);
    loopWhileOnFace(soapSprite, "soap_mask.mp3");
    if (dumyCount >= 40 && dumyCount <= 45) {
        dumyCount = 72;
        level_complite();
        treatmentFinish(finishPoint());
        if (photo) photo->clear(0, 0, 0, 0);
        soapOverlay->setVisible(true);
    }
}

void Spa::maskStep(engine::Touch* touch, int mask) {
    engine::Sprite* const overlays[] = {mask1Overlay, mask2Overlay, mask3Overlay};
    engine::Sprite* const brushes[] = {brush1Sprite, brush2Sprite, brush3Sprite};
    engine::Sprite* overlay = overlays[mask - 1];
    engine::Sprite* brush = brushes[mask - 1];
    if (overlay->tag() != 1) {
        overlay->setTag(1);
        Photo_Init();
    }
    const float lift = 100 * POSY;
    makeover::EraseStroke stroke;
    stroke.stampOffset = {0, lift};
    stroke.stampScale = {designScale, designScale};
    stroke.eachStamp = [this, brush, lift](engine::Vec2 point, engine::Vec2 stamp) {
        eraserBrush->setPosition(stamp);
        brush->setPosition(point);
        dumyProbe->setPosition(point.x, point.y + lift);
    };
    stroke.beforeEnd = [overlay](engine::RenderTexture* target) { target->draw(overlay); };
    makeover::eraseStroke(
        photo, makeover::strokePoints(layerPoint(touch->location()), layerPoint(touch->previousLocation())),
        stroke);
    countCoverage(dumyProbe, 1);
    loopWhileOnFace(eraserBrush, "applying_mask.mp3");
    if (dumyCount >= 40 && dumyCount <= 45) {
        dumyCount = 72;
        treatmentFinish(finishPoint());
        if (photo) photo->clear(0, 0, 0, 0);
        overlay->setVisible(true);
    }
}

// The shower washes the photo away with no snapshot of its own, fades the
// page's dirt layer (once that page's first tool was taken) and raises the drops.
void Spa::showerStep(engine::Touch* touch) {
    makeover::EraseStroke stroke;
    stroke.stampOffset = {0, 110 * POSY};
    stroke.stampScale = {designScale, designScale};
    stroke.eachStamp = [this](engine::Vec2 point, engine::Vec2 stamp) {
        eraserBrush->setPosition(stamp);
        showerParticle->setPosition(point.x - 20, point.y + 120 * POSY);  // the 20 is plain
        showerSprite->setPosition(point.x, point.y + 100 * POSY);
    };
    makeover::eraseStroke(
        photo, makeover::strokePoints(layerPoint(touch->location()), layerPoint(touch->previousLocation())),
        stroke);
    countCoverage(eraserBrush, 2);

    engine::Sprite* dirt = nullptr;
    engine::Sprite* copy = nullptr;
    if (washGroup >= 1 && washGroup <= 4) {
        engine::Sprite* const dirts[] = {dirtSprite, dirt1Sprite, dirt2Sprite, dirt3Sprite};
        engine::Sprite* const copies[] = {dirtCopy, dirt1Copy, dirt2Copy, dirt3Copy};
        static constexpr int kFirstStep[] = {spa::kStepSoap, spa::kStepMask1, spa::kStepMask2,
                                             spa::kStepMask3};
        dirt = dirts[washGroup - 1];
        copy = copies[washGroup - 1];
        if (dirt->opacity() > 50 && stepDone[kFirstStep[washGroup - 1]]) {
            dirt->setOpacity(dirt->opacity() - 2);
            copy->setOpacity(dirt->opacity());
        }
    }
    if (dropOpacity(waterDrops, 1) <= 249) {
        for (int n = 1; n <= 10; ++n) waterDrops[n]->setOpacity(waterDrops[n]->opacity() + 1);
    }
    const int drop1 = dropOpacity(waterDrops, 1);
    if (dumyCount >= 40 && drop1 >= 240 && drop1 <= 254) {
        for (int n = 1; n <= 10; ++n) waterDrops[n]->setOpacity(255);
        if (dirt && dirt->opacity() != 0) {
            dirt->setOpacity(0);
            copy->setOpacity(0);
        }
        if (photo) photo->clear(0, 0, 0, 0);
        treatmentFinish(finishPoint());
    }
}

// The towel dries the drops it meets, one at a time.
void Spa::towelStep() {
    eraserBrush->setPosition(touchLocation);
    towelSprite->setPosition(touchLocation);
    loopWhileOnFace(eraserBrush, "p1_bubble on face.mp3");
    const engine::Rect towel = towelSprite->boundingBox();
    for (int n = 1; n <= 10; ++n) {
        engine::Sprite* drop = waterDrops[n];
        if (!towel.intersectsRect(drop->boundingBox()) || drop->opacity() <= 80) continue;
        drop->setOpacity(drop->opacity() - 2);
        if (drop->opacity() <= 85) {
            drop->setOpacity(0);
            ++dropCount;
            break;
        }
    }
    if (dropCount == 10) {
        dropCount = 11;
        treatmentFinish(finishPoint());
    }
}

// The tweezers pluck every stray hair whose place lies in the box beside the tip.
void Spa::tweezersStep() {
    tweezersSprite->setPosition(touchLocation);
    eraserBrush->setPosition(touchLocation.x - 160 * POSX, touchLocation.y + 30);  // the 30 is plain
    const engine::Rect box = eraserBrush->boundingBox();
    for (int k = 1; k <= 10; ++k) {
        engine::Sprite* hair = strayHairs[k];
        if (!box.containsPoint(hair->position()) || hair->tag() == 1) continue;
        makeover::playEffectOnce("plucker.mp3");
        tweezersSprite->runAction(
            engine::Animate::create({"Spa_Twizzer_use1.png", "Spa_Twizzer_use2.png"}, 0.2f));
        strayHairCopies[k]->setOpacity(0);
        hair->setTag(1);
        hair->setLocalZ(10);
        hair->runAction(engine::MoveTo::create(1, {hair->position().x, -200}));  // plain: out of the window
        ++pluckedCount;
    }
    if (pluckedCount == 10) {
        pluckedCount = 0;
        treatmentFinish(finishPoint());
    }
}

void Spa::pimpleToolStep() {
    pimpleToolSprite->setPosition(touchLocation);
    eraserBrush->setPosition(touchLocation.x - 200, touchLocation.y + 63);  // plain offsets
    const engine::Rect box = eraserBrush->boundingBox();
    for (int i = 1; i <= 10; ++i) {
        engine::Sprite* pimple = pimples[i];
        if (!box.containsPoint(pimple->position()) || pimple->tag() == 1) continue;
        makeover::playEffectOnce("p4_pimle.mp3");
        pimpleCopies[i]->setOpacity(0);
        pimple->setTag(1);
        pimple->setVisible(false);
        if (++pimpleCount == 10) {
            pimpleCount = 0;
            treatmentFinish(finishPoint());
        }
    }
}

// A slice is laid on the first free eye its box meets, and the drag ends.
void Spa::cucumberStep(int slice) {
    engine::Sprite* sprite = slice == 1 ? cucumber1Sprite : cucumber2Sprite;
    engine::Sprite* thumb = slice == 1 ? cucumber1Thumb : cucumber2Thumb;
    // A reference, so the assignment below writes the member of the slice in hand.
    int& eye = slice == 1 ? cucumber1Eye : cucumber2Eye;
    const int otherEye = slice == 1 ? cucumber2Eye : cucumber1Eye;
    sprite->setPosition(touchLocation);
    eraserBrush->setPosition(touchLocation);
    const engine::Rect box = eraserBrush->boundingBox();
    int laid = 0;
    // The left eye is tried first. An eye taken by the other slice is passed over, so the two
    // slices cannot share one.
    if (box.intersectsRect(designBox(spa::kLeftEyeBox)) && otherEye != 1)
        laid = 1;
    else if (box.intersectsRect(designBox(spa::kRightEyeBox)) && otherEye != 2)
        laid = 2;
    if (laid == 0) return;
    makeover::playEffectOnce("cucumber.mp3");
    eye = laid;
    // With no tool in hand the touch end does not send the slice back, and the eye marked above
    // keeps the eyes closed.
    selectedTool = kNoTool;
    thumb->setTag(1);
    sprite->setLocalZ(15);
    // Cucumber 2 rests a little further left on the right eye than cucumber 1.
    const engine::Vec2 rest = laid == 1    ? scaled(274.8f, 574.46f)
                              : slice == 1 ? scaled(492.33f, 577.49f)
                                           : scaled(491.9f, 577.49f);
    sprite->setPosition(rest);
    treatmentFinish(rest);
}

// A pad laid where the eraser meets its eye's dirt: the dirt fades, the pad
// rests 3 s and leaves, and its thumbnail comes back after it.
void Spa::eyePadStep(bool left) {
    engine::Sprite* pad = left ? leftEyePadSprite : rightEyePadSprite;
    engine::Sprite* thumb = left ? leftEyePadThumb : rightEyePadThumb;
    engine::Sprite* dirt = left ? eyeDirtLeft : eyeDirtRight;
    engine::Sprite* copy = left ? eyeDirtLeftCopy : eyeDirtRightCopy;
    eraserBrush->setPosition(touchLocation);
    pad->setPosition(touchLocation);
    // Until the box meets the dirt, the pad simply follows the finger.
    if (!eraserBrush->boundingBox().intersectsRect(dirt->boundingBox())) return;
    selectedTool = kNoTool;
    // A pad may be laid again on an eye already treated; the dirt is then hidden and no second
    // finish is given.
    if (dirt->visible()) {
        // Keeps the removed dirt out of later snapshots as well.
        copy->setOpacity(0);
        dirt->runAction(engine::Sequence::create({engine::FadeTo::create(0.2f, 0), engine::Hide::create()}));
        treatmentFinish(dirt->position());
    }
    const engine::Vec2 rest = left ? scaled(283.67f, 510.5f) : scaled(487.33f, 509.5f);
    pad->setPosition(rest);
    pad->setLocalZ(2);
    pad->runAction(
        engine::Sequence::create({engine::DelayTime::create(3),
                                  engine::MoveTo::create(0.5f, {rest.x, -100})}));  // plain: below the window
    // The pad has left after 3 + 0.5 = 3.5 s, and the thumbnail begins to grow at 3.6 s.
    thumb->runAction(engine::Sequence::create(
        {engine::DelayTime::create(3.6f), engine::ScaleTo::create(0.1f, POSX, POSY)}));
    makeover::playEffectOnce("cucumber.mp3");
}

// The steamer raises the drops over the face, takes the slices off the eyes
// and finishes once the face is steamed and both eyes are free.
void Spa::steamerStep() {
    const engine::Vec2 steamAt{touchLocation.x, touchLocation.y + 80 * POSY};
    eraserBrush->setPosition(steamAt);
    steamParticle->setPosition(steamAt);
    steamerSprite->setPosition(touchLocation);
    const engine::Rect box = eraserBrush->boundingBox();
    auto& audio = engine::Audio::instance();
    if (box.intersectsRect(mask1Overlay->boundingBox()) && dropOpacity(waterDrops, 1) <= 244) {
        // The steam loop's id is kept in loopSoundOn itself.
        if (loopSoundOn == 0) loopSoundOn = audio.playEffect("p3_steam face.mp3", true, 1.0f, 0.0f, 1.0f);
        for (int n = 1; n <= 10; ++n) waterDrops[n]->setOpacity(waterDrops[n]->opacity() + 1);
        if (dropOpacity(waterDrops, 1) > 239) {
            for (int n = 1; n <= 10; ++n) waterDrops[n]->setOpacity(255);
        }
    } else {
        audio.stopEffect(loopSoundOn);
        loopSoundOn = 0;
    }
    if (box.intersectsRect(designBox(spa::kSteamerRightEyeBox)) ||
        box.intersectsRect(designBox(spa::kLeftEyeBox))) {
        if (cucumber1Eye == 1)
            takeSliceOff(1, false);
        else if (cucumber2Eye == 1)
            takeSliceOff(2, false);
        if (cucumber1Eye == 2)
            takeSliceOff(1, true);
        else if (cucumber2Eye == 2)
            takeSliceOff(2, true);
    }
    if (cucumber1Eye == 0 && cucumber2Eye == 0 && dropOpacity(waterDrops, 1) == 255) {
        treatmentFinish(finishPoint());
        waterDrops[1]->setOpacity(254);
    }
}

// A slice from the left eye drops straight down; one from the right eye
// slides down towards its thumbnail's x (the panel's own coordinate).
void Spa::takeSliceOff(int slice, bool fromRightEye) {
    engine::Sprite* sprite = slice == 1 ? cucumber1Sprite : cucumber2Sprite;
    // The eye is free at once, before the slice has fallen, so the steamer does not take the same
    // slice off twice.
    engine::Sprite* thumb = slice == 1 ? cucumber1Thumb : cucumber2Thumb;
    (slice == 1 ? cucumber1Eye : cucumber2Eye) = 0;
    // Any tag but 1 lets toolUnderTouch offer the slice again.
    thumb->setTag(2);
    thumb->setLocalZ(10);
    const float x = fromRightEye ? thumb->position().x : sprite->position().x;
    sprite->runAction(engine::Sequence::create({
        engine::MoveTo::create(0.7f, {x, -200 * POSY - static_cast<float>(iphone5_Pos)}),
        engine::DelayTime::create(0.3f),
        engine::ScaleTo::create(0, 0),
    }));
    // The wait of 1 s is the fall of 0.7 s and the pause of 0.3 s, so the thumbnail returns when
    // the slice has vanished.
    thumb->runAction(
        engine::Sequence::create({engine::DelayTime::create(1), engine::ScaleTo::create(0.2f, POSX, POSY)}));
    makeover::playEffectOnce("cucumber.mp3");
}

// ---- Dump ----

void Spa::describeState(nlohmann::json& state) const {
    state["touchLocation"] = makeover::jsonPoint(touchLocation);
    state["tapLocation"] = makeover::jsonPoint(tapLocation);
    state["panelTouchLocation"] = makeover::jsonPoint(panelTouchLocation);
    state["panelPage"] = panelPage;
    state["washGroup"] = washGroup;
    state["cucumber1Eye"] = cucumber1Eye;
    state["cucumber2Eye"] = cucumber2Eye;
    state["selectedTool"] = selectedTool;
    state["dumyCount"] = dumyCount;
    state["voiceId"] = voiceId;
    state["loopSoundOn"] = loopSoundOn;
    state["loopSoundId"] = loopSoundId;
    state["dropCount"] = dropCount;
    state["stepDone"] = std::vector<bool>(std::begin(stepDone), std::end(stepDone));
    state["levelDone"] = levelDone;
    state["pluckedCount"] = pluckedCount;
    state["pimpleCount"] = pimpleCount;
    state["selectedItemTag"] = selectedItemTag;
}

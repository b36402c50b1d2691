#include "HairSalon.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "Placement.h"
#include "ScrollLayer.h"
#include "SideList.h"
#include "engine/actions/Ease.h"
#include "engine/actions/Interval.h"
#include "engine/core/Format.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"

using makeover::hair::kMaxStrands;

// Every per-strand array has room for every strand the counts can name.
static_assert(sizeof(HairSalon::FrontHair) / sizeof(HairSalon::FrontHair[0]) >= kMaxStrands);
static_assert(sizeof(HairSalon::BackHair) / sizeof(HairSalon::BackHair[0]) >= kMaxStrands);
static_assert(sizeof(HairSalon::isFrontHairStraight) / sizeof(int) >= kMaxStrands);
static_assert(sizeof(HairSalon::isBackHairStraight) / sizeof(int) >= kMaxStrands);
static_assert(sizeof(HairSalon::previousRotationFront) / sizeof(float) >= kMaxStrands);
static_assert(sizeof(HairSalon::previousRotationBack) / sizeof(float) >= kMaxStrands);
static_assert(sizeof(HairSalon::combAngleFront) / sizeof(float) >= kMaxStrands);
static_assert(sizeof(HairSalon::combAngleBack) / sizeof(float) >= kMaxStrands);
static_assert(sizeof(HairSalon::panelItems) / sizeof(HairSalon::panelItems[0]) > makeover::hair::kPanelItems);

namespace {

namespace hair = makeover::hair;
using engine::Vec2;
using makeover::indexedName;
using makeover::scaled;
using makeover::scaleXY;

constexpr int kPanelLayerZ = 8000;
constexpr int kStripZ = 6009;
constexpr int kItemZ = 8000;
constexpr int kFaceZ = 2;
constexpr int kLipZ = 4;
constexpr int kLashZ = 5;
constexpr int kTouchDotZ = -1000;
constexpr int kToolParticleZ = 6010;
constexpr int kFrontHairZ = 2;
constexpr int kBackHairZ = 0;
constexpr int kBodyListZ = 100000;
constexpr int kBodyScrollerZ = 500000;
constexpr int kSettingPanelZ = 10000;
constexpr int kItemTagBase = 10000;
constexpr int kPanelArrowDimmed = 100;
constexpr float kBodyParkX = 1024;
constexpr float kBlowerReach = 1800;  // z = 1800 - distance, while that is at least 1
const Vec2 kParked{4545, 564564};     // the tool particles out of sight
constexpr float kRadToDegF = 57.29578f;

engine::Size window() {
    return engine::Director::instance().windowSize();
}
// The design divisors: 768 across the shorter side, 1024 along the longer.
double divisorX() {
    engine::Size w = window();
    return w.width < w.height ? 768.0 : 1024.0;
}
double divisorY() {
    engine::Size w = window();
    return w.width > w.height ? 768.0 : 1024.0;
}
// A design point computed in double from the window size, stored as float.
Vec2 designPoint(double x, double y) {
    engine::Size w = window();
    return Vec2(static_cast<float>(static_cast<double>(w.width) * x / divisorX()),
                static_cast<float>(static_cast<double>(w.height) * y / divisorY()));
}

// A strand is long while it is not shaved.
bool isLong(const engine::Node* strand) {
    return static_cast<double>(strand->scaleX()) > 0.05 * static_cast<double>(designScale);
}

engine::Action* itemBounce() {
    return engine::RepeatForever::create(
        engine::EaseIn::create(engine::JumpBy::create(0.6f, Vec2(0, 0), 15, 1), 1.0f));
}

nlohmann::json point(Vec2 p) {
    return {p.x, p.y};
}

}  // namespace

// Front strands in index order, then back strands.
template <class Fn>
void HairSalon::forEachStrand(Fn&& fn) {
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
    isToolSoundArmed = true;
    panelLayer = engine::Layer::create();
    panelLayer->setName("panelLayer");
    addChild(panelLayer, kPanelLayerZ);
    placeBackdrop();
    buildBodyList();
    placeFace();
    placeProbes();
    plantStrands();

    // The start styling: the first blow lays the front strands over each
    // other by their distance to a point above the head; the default
    // hairstyle then replaces every rotation and keeps that order.
    ResetAllFlag();
    BlowerMethod(Vec2(window().width * 283 / static_cast<float>(divisorX()),
                      window().height * 1003 / static_cast<float>(divisorY())));
    isHairOil = true;
    SetDefaultHait();

    buildToolPanel();
    registerSceneListeners();
    panelPage = 1;
    panelPrev->setOpacity(kPanelArrowDimmed);

    settingPanel = Setting_panel::create();
    if (settingPanel) {
        settingPanel->setName("settingPanel");
        addChild(settingPanel, kSettingPanelZ);
    }
    if (isIphone5) applyTallScreen();
    return true;
}

void HairSalon::placeBackdrop() {
    const engine::Size w = window();
    background = makeover::placeSprite(this, "HairSalon_BG.png", "background",
                                       Vec2(w.width / 2, w.height / 2), scaleXY(), 0);
    panelStrip = makeover::placeSprite(panelLayer, "Spa_Panel.png", "panelStrip", Vec2(w.width / 2, 0),
                                       scaleXY(), kStripZ);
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
    sidePanel = makeover::placeSprite(this, "Mackup_SidePanel.png", "sidePanel", scaled(700, 608.39f),
                                      scaleXY(), kBodyListZ);
    sidePanel->setVisible(false);
    pageUp = makeover::placeSprite(this, "Mackup_PanleUp.png", "pageUp", scaled(722.4f, 950), Vec2(0, 0),
                                   kBodyListZ);
    pageUp->setOpacity(makeover::kArrowDimmed);
    pageDown = makeover::placeSprite(this, "Mackup_PanleDown.png", "pageDown", scaled(722.4f, 270),
                                     Vec2(0, 0), kBodyListZ);

    const std::vector<engine::Layer*> pages =
        makeover::buildCataloguePages(makeover::bodyColourCatalogue(), "bodyPages");
    for (std::size_t i = 0; i < pages.size() && i + 1 < std::size(bodyPages); ++i)
        bodyPages[i + 1] = pages[i];
    engine::log("BodyNo %d", Body_No);
    bodyScroller = makeover::makeSideScroller(this, pages, 50 - iphone5_Pos, scaled(330, 250), kBodyScrollerZ,
                                              kBodyParkX, "bodyScroller");
}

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
    const Vec2 faraway = scaled(65445550, 1005445);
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
    FrontHairCount = static_cast<int>(std::min<std::size_t>(PositionsFrontHair.size(), kMaxStrands));
    BackHairCount = static_cast<int>(std::min<std::size_t>(PositionsBackHair.size(), kMaxStrands));

    auto plant = [this](const char* member, int n, Vec2 root, int z) {
        engine::Sprite* strand = engine::Sprite::create(hair::hairPicture(hair::kStraight));
        strand->setName(indexedName(member, n));
        strand->setPosition(root);
        strand->setScaleX(POSX);
        strand->setScaleY(POSY);
        strand->setAnchor(Vec2(0.5f, 0.04f));
        strand->setColor(defaultHairColor);
        addChild(strand, z);
        return strand;
    };
    for (int n = 0; n < FrontHairCount; ++n) {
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
        item->setAnchor(Vec2(0.5f, 0));
        panelLayer->addChild(item, kItemZ);
    }
    resetPosition();
    for (int n = 1; n <= kPanelItems; ++n) {
        const hair::PanelItem& row = *hair::panelItem(n);
        const engine::Size box = panelItems[n]->contentSize();
        engine::Sprite* shadow =
            makeover::placeSprite(panelItems[n], row.shadow, indexedName("panelShadows", n),
                                  Vec2(box.width / 2 + row.shadowDx, row.shadowDy), Vec2(1, 1), -1);
        panelShadows[n] = shadow;
        if (n < hair::kFirstBottle || n > hair::kLastBottle) continue;
        engine::Sprite* tint =
            makeover::placeSprite(nullptr, "Kavrel_Color_Bottle_Part2.png", indexedName("bottleTints", n),
                                  Vec2(box.width / 2, box.height / 2), Vec2(1, 1), 0);
        tint->setColor(hair::bottleTint(n));
        panelItems[n]->addChild(tint);
        bottleTints[n] = tint;
    }
    panelItems[1]->runAction(itemBounce());
    panelShadows[1]->setVisible(false);
    for (int n = 4; n <= kPanelItems; ++n) panelItems[n]->setScaleY(0);
}

void HairSalon::applyTallScreen() {
    setScaleY(0.75f);
    background->setScaleY(1.35f);
    panelLayer->setPositionY(static_cast<float>(-iphone5_Pos));
    panelStrip->setScaleY(1.2f);
    panelStrip->setPosition(window().width / 2, -10);
}

// ---- the panel ----

void HairSalon::resetPosition() {
    for (int n = 1; n <= hair::kPanelItems; ++n) {
        if (!panelItems[n]) continue;
        const hair::PanelItem& row = *hair::panelItem(n);
        panelItems[n]->setPosition(row.x, row.y * POSY);
    }
}

void HairSalon::ResetAllFlag() {
    engine::Audio::instance().stopAllEffects();
    dryerParticle->setPosition(kParked);
    oilParticle->setPosition(kParked);
    pageUp->setScale(0);
    pageDown->setScale(0);
    sidePanel->setVisible(false);
    currentScreen = 1;
    pageUp->setOpacity(makeover::kArrowDimmed);
    pageDown->setOpacity(makeover::kArrowEnabled);
    if (bodyScroller) bodyScroller->setPositionX(kBodyParkX);
    isBodyColor = isHairOil = isScissor = isBlower = isComb = isStraight = false;
    isCurl = isSoftCurl = isTrimmer = isRazor = isColor = false;
}

// ---- the strands ----

float HairSalon::changingAngleAccordingToCoordinateSystem(Vec2, Vec2, float angle) {
    return angle + 270;
}

void HairSalon::BlowerMethod(Vec2 point) {
    auto turn = [&](engine::Sprite* strand) {
        if (!strand->visible() || !isLong(strand)) return;
        const Vec2 root = strand->position();
        const float a = std::atan2(point.y - root.y, point.x - root.x) * kRadToDegF;
        strand->setRotation(changingAngleAccordingToCoordinateSystem(root, point, -a));
    };
    for (int n = 0; n < FrontHairCount; ++n) {
        engine::Sprite* strand = FrontHair[n];
        if (!strand) continue;
        turn(strand);
        // Nearer the point is drawn over farther; among equal z the later index.
        const float g = kBlowerReach - strand->position().distance(point);
        if (g >= 1) reorderChild(strand, static_cast<int>(g));
    }
    for (int n = 0; n < BackHairCount; ++n)
        if (BackHair[n]) turn(BackHair[n]);
}

void HairSalon::SetPreviousRotation() {
    for (int n = 0; n < FrontHairCount; ++n)
        if (FrontHair[n]) previousRotationFront[n] = FrontHair[n]->rotation();
    for (int n = 0; n < BackHairCount; ++n)
        if (BackHair[n]) previousRotationBack[n] = BackHair[n]->rotation();
}

void HairSalon::SetDefaultHait() {
    const double height = window().height;
    auto style = [height](engine::Sprite* strand, int& hairType, const hair::StyleRow& row) {
        strand->setRotation(row.rotation);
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
    forEachStrand([](const Strand& s) { s.sprite->setTexture(hair::hairPicture(s.hairType)); });
    SetPreviousRotation();
}

// ---- dump ----

void HairSalon::describeState(nlohmann::json& state) const {
    state["touchLocation"] = point(touchLocation);
    state["panelTouchLocation"] = point(panelTouchLocation);
    state["tapLocation"] = point(tapLocation);
    state["touchStart"] = point(touchStart);
    state["lastMovePoint"] = point(lastMovePoint);
    state["FrontHairCount"] = FrontHairCount;
    state["BackHairCount"] = BackHairCount;
    auto points = [](const std::vector<Vec2>& list) {
        nlohmann::json out = nlohmann::json::array();
        for (Vec2 p : list) out.push_back(point(p));
        return out;
    };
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

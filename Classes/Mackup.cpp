// The makeup studio. Sections, in file order: set-up (the girl, the photo,
// the catalogues, the arrows, the bottom panel), the side list, the icon
// strip, touches (strip, side list, thumbnails, apply), the painting tools,
// the dump.
#include "Mackup.h"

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
#include "engine/actions/Interval.h"
#include "engine/core/Format.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

using makeover::indexedName;
using makeover::placeSprite;
using makeover::scaled;
using makeover::scaleXY;

namespace {

constexpr int kSettingPanelZ = 10000;  // above everything of the scene
// Higher than the hair and earrings at 8, so the open list and the panel cover the girl, and lower
// than the toggle and the tools in hand.
constexpr int kSideZ = 10;             // side panel, scrollers, page arrows and the bottom panel
constexpr int kToggleZ = 20;
constexpr int kToolZ = 50;
constexpr int kEraserZ = -100;  // under the background: only a hit box
// The painting rests on this layer. Fresh paint lies at z 0 under the photo and shows where the
// eraser has opened it; paint that is not being worked on is raised to 2, and the eye liner,
// lashes, brows and hair sit at 3 or more, so the photo hides none of them.
constexpr int kPhotoZ = 1;
constexpr float kPanelUpY = 10;  // panelLayer's y, plain
constexpr float kPanelUpTallY = -130;
// Low enough to take the icons off the screen: a centre at 179.6 ends up near -220 when POSY is 1.
constexpr float kPanelAwayY = -400;
constexpr float kIconsRightX = 1200;  // off-screen strip places, times POSX
constexpr float kIconsLeftX = -200;

using makeover::windowSize;

// The strip's icons in the order they are added and placed: member, name,
// picture, home (design units) and the strip page that shows them.
struct StripIcon {
    engine::Sprite* Mackup::*member;
    const char* name;
    const char* picture;
    float x, y;
    int page;
};
// buildPanel, stripIcons, allIcons and bringStripIn all walk this table, so a new row is built and
// paged without further code. It opens a list only if kCategoryIcons names it too.
constexpr StripIcon kStrip[] = {
    {&Mackup::hairIcon, "hairIcon", "Panel_Hair.png", 146.96f, 179.6f, 1},
    {&Mackup::eyeBallIcon, "eyeBallIcon", "Panel_Eyeball.png", 382, 130.76f, 1},
    {&Mackup::eyeLashIcon, "eyeLashIcon", "Panel_Eyelash.png", 614.12f, 170.64f, 1},
    {&Mackup::eyeShadowBoxIcon, "eyeShadowBoxIcon", "Panel_EyelShadowBox.png", 137.46f, 163.61f, 2},
    {&Mackup::eyeShadowBrushIcon, "eyeShadowBrushIcon", "Panel_EyelShadowBrush.png", 218.83f, 162.53f, 2},
    {&Mackup::eyeBrowIcon, "eyeBrowIcon", "Panel_Eyebrow.png", 383.51f, 131.19f, 2},
    {&Mackup::eyeLinerIcon, "eyeLinerIcon", "Panel_Eyeliner.png", 599.64f, 123.62f, 2},
    {&Mackup::blushBoxIcon, "blushBoxIcon", "Panel_blushBox.png", 164.47f, 155.18f, 3},
    {&Mackup::blushBrushIcon, "blushBrushIcon", "Panel_blushBrush.png", 241.3f, 166.2f, 3},
    {&Mackup::lipstickIcon, "lipstickIcon", "Mackup_panel_lipsttick11.png", 376.39f, 179.58f, 3},
    {&Mackup::bodyColorIcon, "bodyColorIcon", "Panel_BodyColor.png", 591.64f, 142.04f, 3},
    {&Mackup::earringIcon, "earringIcon", "Panel_Earring.png", 554.68f, 175.06f, 4},
    {&Mackup::necklaceIcon, "necklaceIcon", "Panel_Necklace.png", 208.88f, 144.59f, 4},
};

// The pictures under three icons, in their icon's own space and scale.
struct IconShadow {
    engine::Sprite* Mackup::*member;
    engine::Sprite* Mackup::*icon;
    const char* name;
    const char* picture;
    float x, y;
    int z;
};
// Each shadow becomes a child of its icon, so it slides, pulses and folds away together with it.
constexpr IconShadow kShadows[] = {
    {&Mackup::eyeShadowBrushShadow, &Mackup::eyeShadowBrushIcon, "eyeShadowBrushShadow",
     "Panel_EyelShadowshadow.png", 28.48f, -20.77f, 0},
    {&Mackup::blushBrushShadow, &Mackup::blushBrushIcon, "blushBrushShadow", "Panel_blushShadow.png", 33.5f,
     -4.56f, 0},
    {&Mackup::lipstickShadow, &Mackup::lipstickIcon, "lipstickShadow", "Panel_Defult_lipsttickShadow.png", 20,
     -2.38f, 0},
    {&Mackup::lipstickShadow1, &Mackup::lipstickIcon, "lipstickShadow1", "Panel_Defult_lipsttickShadow1.png",
     20, 90.46f, -1},
};

// The strip icons that open category c (1..11), the first one tested first.
struct CategoryIcons {
    engine::Sprite* Mackup::*icon;
    engine::Sprite* Mackup::*second;
};
// The index is the category number, so the rows must keep the order of the catalogue rows. Row 0
// is filler, since currentCategory 0 stands for no open list. In categories 4 and 7 a tap on
// either the box or the brush opens the list.
constexpr CategoryIcons kCategoryIcons[Mackup::kCategories + 1] = {
    {nullptr, nullptr},
    {&Mackup::hairIcon, nullptr},
    {&Mackup::eyeBallIcon, nullptr},
    {&Mackup::eyeLashIcon, nullptr},
    {&Mackup::eyeShadowBoxIcon, &Mackup::eyeShadowBrushIcon},
    {&Mackup::eyeBrowIcon, nullptr},
    {&Mackup::eyeLinerIcon, nullptr},
    {&Mackup::blushBoxIcon, &Mackup::blushBrushIcon},
    {&Mackup::lipstickIcon, nullptr},
    {&Mackup::earringIcon, nullptr},
    {&Mackup::necklaceIcon, nullptr},
    {&Mackup::bodyColorIcon, nullptr},
};

// The painting tools by selectedTool: the icon they are armed on and picked
// up from, the paint layer they uncover, the eraser's scale (of designScale)
// while in hand, the stamp's offset (times POSY) and the hand-held offset (plain).
struct PaintTool {
    engine::Sprite* Mackup::*icon;
    engine::Sprite* Mackup::*target;
    float eraserScale;
    float stampOffsetY;
    float handOffsetY;
};
// The row number is the value of selectedTool, 0 being an empty hand. The picture list in
// buildTools and the cases of Photo_Inti follow the same order, so a change here has to be made in
// all three.
constexpr PaintTool kTools[4] = {
    {nullptr, nullptr, 0, 0, 0},
    {&Mackup::blushBrushIcon, &Mackup::blushSprite, 0.6f, 60, 0},
    {&Mackup::eyeShadowBrushIcon, &Mackup::eyeShadowSprite, 0.6f, 70, 0},
    {&Mackup::lipstickIcon, &Mackup::lipPaintSprite, 0.5f, 85, 40},
};

constexpr const char* kShadowPicture = "Mackup_Use_eyeshadow%d.png";
constexpr const char* kBlushPicture = "Mackup_Use_blush%d.png";
constexpr const char* kLipPicture = "Mackup_Use_Lips%d.png";

// The category whose tag range holds t (101-199 hair .. 1301-1399 body colour), or 0.
int categoryOfTag(int t) {
    for (int c = 1; c <= Mackup::kCategories; ++c) {
        const int base = makeover::mackupCatalogueRow(c)->tagBase;
        if (t > base && t < base + 100) return c;
    }
    return 0;
}

bool inHand(int tool) {
    return tool >= 1 && tool <= 3;
}

// Four uniform scalings of 0.2 s, plain numbers.
engine::Action* arrowPulse() {
    return engine::Sequence::create({engine::ScaleTo::create(0.2f, 0.9f), engine::ScaleTo::create(0.2f, 1),
                                     engine::ScaleTo::create(0.2f, 0.9f), engine::ScaleTo::create(0.2f, 1)});
}

// "%d" takes a selection global; the formats are the scene's own.
std::string pictureOf(const char* pattern, int number) {
    return engine::format(pattern, number);
}

}  // namespace

engine::Scene* Mackup::createScene() {
    return makeover::createSceneOf<Mackup>("Mackup");
}

// The order matters: Next_Tap needs panelPage and the icons made by buildPanel, and
// tallScreenLayout moves nodes the build steps have created, so they come after them.
bool Mackup::init() {
    // The settings panel first, the listeners and the tall squash of the layer.
    if (!initActivity(kSettingPanelZ)) return false;
    background = placeSprite(this, "mackup_BG.png", "background",
                             {windowSize().width / 2, windowSize().height / 2}, scaleXY(), 0);
    currentCategory = 1;
    buildCatalogues();
    buildFace();
    buildArrows();
    // Covers the whole window and holds no snapshot until a tool first reaches its paint layer. If
    // it cannot be created the scene opens all the same; the later clears, snapshots and z changes
    // test for null.
    photo = engine::RenderTexture::create(static_cast<int>(windowSize().width),
                                          static_cast<int>(windowSize().height));
    if (photo) {
        photo->setName("photo");
        photo->setPosition(windowSize().width / 2, windowSize().height / 2);
        addChild(photo, kPhotoZ);
    }
    panelToggle =
        placeSprite(this, "Mackup_PanleDown.png", "panelToggle", scaled(33.72f, 260), scaleXY(), kToggleZ);
    // Tag 0 means the panel is up, 1 that it is away. panelHidden says the same and has to change
    // together with it.
    panelToggle->setTag(0);
    buildPanel();
    buildTools();
    panelPage = 1;
    Next_Tap();
    currentScreen = 1;
    currentCategory = 1;
    if (isIphone5) tallScreenLayout();
    return true;
}

// The page lists are kept in itemPages besides being handed to the scrollers, because
// listShowsAPage and thumbnailScan look there for the page on show. Both arrays are filled from
// index 1, the first category.
void Mackup::buildCatalogues() {
    placeSidePanel(this, {700, 608.39f}, kSideZ, true);
    for (int c = 1; c <= kCategories; ++c)
        itemPages[c] =
            makeover::buildCataloguePages(makeover::mackupCatalogue(c), indexedName("itemPages", c));
    for (int c = 1; c <= kCategories; ++c)
        itemScrollers[c] = makeover::makeSideScroller(this, itemPages[c], 50 - iphone5_Pos, scaled(330, 250),
                                                      kSideZ, 1024, indexedName("itemScrollers", c));
    if (itemScrollers[1]) itemScrollers[1]->setToPage(1);
}

// Pictures come from the selection globals, so earlier choices are on the girl when the studio
// opens. Parts that share z 0 rely on the order in which they are added here: the eyes go in
// before the body, the lips and the paint after it.
void Mackup::buildFace() {
    auto part = [this](const std::string& picture, const char* name, engine::Vec2 pos, int z) {
        return placeSprite(this, picture, name, pos, scaleXY(), z);
    };
    // Eye shadow and blush at Paint_Removed (or below) show a fixed picture, hidden.
    auto paint = [&](const char* pattern, int global, const char* removed, const char* name,
                     engine::Vec2 pos) {
        // With the global at 3 the pattern gives picture 3 and the sprite shows. At 0 or below the
        // number is never put into a file name; the fixed picture only gives the hidden sprite its
        // size.
        engine::Sprite* s = part(global > 0 ? pictureOf(pattern, global) : removed, name, pos, 0);
        s->setVisible(global > 0);
        // On a paint layer the tag tells whether the tool now in hand has already taken its
        // snapshot: 0 not yet, 1 done.
        s->setTag(0);
        return s;
    };
    const char* shadowPicture = kShadowPicture;
    const char* blushPicture = kBlushPicture;
    const char* lipPicture = kLipPicture;
    eyeBackSprite = part("SpaChar_Eyeback.png", "eyeBackSprite", {384, 567.41f}, 0);
    eyeBallSprite =
        part(pictureOf("Mackup_Use_eyeball%d.png", EyeBall_No), "eyeBallSprite", {385.5f, 567.41f}, 0);
    bodySprite = part(pictureOf("Character_body%d.png", Body_No), "bodySprite", scaled(368.03f, 247.93f), 0);
    eyeShadowSprite = paint(shadowPicture, EyeShadow_No, "Mackup_Use_eyeshadow1.png", "eyeShadowSprite",
                            scaled(388.49f, 583.38f));
    eyeLinerSprite = part(pictureOf("Mackup_Use_eyeliner%d.png", EyeLiner_No), "eyeLinerSprite",
                          scaled(387.99f, 568.41f), 3);
    eyeBrowSprite =
        part(pictureOf("Mackup_Use_eyebrow%d.png", EyeBrow_No), "eyeBrowSprite", scaled(394.98f, 643.28f), 4);
    lipSprite = part(pictureOf(lipPicture, Lipstik_No), "lipSprite", scaled(387, 401.18f), 0);
    blushSprite =
        paint(blushPicture, Blush_No, "Mackup_Use_blush10.png", "blushSprite", scaled(384.59f, 449.11f));
    // The copies lie exactly over the parts they copy.
    lipCopy = part(pictureOf(lipPicture, Lipstik_No), "lipCopy", lipSprite->position(), 0);
    // Photo_Inti shows this copy and lipCopy only while it draws them into the photo. The snapshot
    // then covers the live parts, so a copy out of place would make the face seem to jump.
    bodyCopy = part(pictureOf("Character_body%d.png", Body_No), "bodyCopy", bodySprite->position(), 0);
    bodyCopy->setVisible(false);
    eyeShadowCopy = paint(shadowPicture, EyeShadow_No, "Mackup_Use_eyeshadow1.png", "eyeShadowCopy",
                          eyeShadowSprite->position());
    blushCopy = paint(blushPicture, Blush_No, "Mackup_Use_blush10.png", "blushCopy", blushSprite->position());
    // Takes the new lipstick when painting starts. lipSprite below it keeps its picture, so the
    // old lips stay put while the colour is brushed on.
    lipPaintSprite = part(pictureOf(lipPicture, Lipstik_No), "lipPaintSprite", lipSprite->position(), 0);
    lipPaintSprite->setVisible(false);
    lipPaintSprite->setTag(0);
    necklaceSprite = part(pictureOf("Mackup_Use_necklase%d.png", Necklase_No), "necklaceSprite",
                          scaled(399.97f, 316.32f), 3);
    necklaceSprite->setAnchor({0.5f, 1});  // hangs from its point
    eyeLashSprite =
        part(pictureOf("Mackup_Use_eyelash%d.png", EyeLash_No), "eyeLashSprite", scaled(388.49f, 559.42f), 3);
    hairSprite = part(pictureOf("Mackup_Use_Hair%d.png", Hair_No), "hairSprite", scaled(381.5f, 418.15f), 8);
    earringSprite =
        part(pictureOf("Mackup_Use_earring%d.png", Earing_No), "earringSprite", scaled(386, 423.65f), 8);
}

void Mackup::buildArrows() {
    placePageArrows(this, {722.4f, 950}, {722.4f, 270}, scaleXY(), kSideZ);
}

void Mackup::buildPanel() {
    panelLayer = engine::Layer::create();
    panelLayer->setName("panelLayer");
    panelLayer->setPositionY(kPanelUpY);
    addChild(panelLayer, kSideZ);
    panelStrip = placeSprite(panelLayer, "Spa_Panel.png", "panelStrip", scaled(385, 100), scaleXY(), 0);
    for (const StripIcon& icon : kStrip) {
        engine::Sprite* sprite =
            placeSprite(panelLayer, icon.picture, icon.name, scaled(icon.x, icon.y), scaleXY(), 0);
        this->*icon.member = sprite;
        // A child takes over its icon's scale, so its own stays at 1; POSX and POSY here would be
        // applied twice.
        for (const IconShadow& shadow : kShadows)
            if (shadow.icon == icon.member)
                this->*shadow.member =
                    placeSprite(sprite, shadow.picture, shadow.name, {shadow.x, shadow.y}, {1, 1}, shadow.z);
    }
    // Disarmed painting tools.
    for (engine::Sprite* tool : {eyeShadowBrushIcon, blushBrushIcon, lipstickIcon}) tool->setTag(0);
    panelNext = placeSprite(panelLayer, "Spa_Next.png", "panelNext", scaled(733.96f, 120), scaleXY(), 15);
    panelPrev = placeSprite(panelLayer, "Spa_Prev.png", "panelPrev", scaled(30.69f, 120), scaleXY(), 15);
    panelPrev->setOpacity(makeover::kArrowDimmed);  // page 1 has no previous page
}

// toolSprite[n] is the hand-held twin of the strip icon in kTools[n], and its picture must match
// that row. Only one of the pair is meant to be seen at a time: pickUpTool folds the icon and
// unfolds the twin, releaseTool does the reverse.
void Mackup::buildTools() {
    const char* pictures[] = {nullptr, "Panel_blushBrush.png", "Panel_EyelShadowBrush.png",
                              "Mackup_panel_lipsttick1.png"};
    for (int n = 1; n <= 3; ++n) {
        // A y scale of 0 keeps the tool unseen until it is picked up.
        toolSprite[n] = placeSprite(this, pictures[n], indexedName("toolSprite", n), scaled(-100, -100),
                                    {POSX, 0}, kToolZ);
        // The brushes are held at a point a fifth of the way up their picture, so the bristles
        // reach above the finger; the lipstick keeps its default anchor.
        if (n < 3) toolSprite[n]->setAnchor({0.5f, 0.2f});
    }
    // pickUpTool sizes this sprite for each tool and eraseSegment moves it to the last stamp,
    // where its box tells whether the stroke has reached the paint layer.
    eraserBrush = placeSprite(this, "brush.png", "eraserBrush", scaled(-100, -100),
                              {designScale, designScale}, kEraserZ);
    eraserBrush->setBlend(engine::BlendFunc::erase());
}

// Runs last in init and overrides positions set by the build steps. The background's 1.35 makes up
// for the squash: 0.75 x 1.35 = 1.0125. The panel height is the same constant panelToggleTap
// returns to, so hiding and showing the panel does not shift it.
void Mackup::tallScreenLayout() {
    // The layer's own 0.75 squash comes with the activity frame.
    background->setScaleY(1.35f);
    panelLayer->setPositionY(kPanelUpTallY);
    panelStrip->setScaleY(1.2f);
    panelToggle->setPosition(scaled(33.72f, 160));
}

// ---- the side list ----------------------------------------------------------

ScrollLayer* Mackup::openScroller() const {
    if (currentCategory < 1 || currentCategory > kCategories) return nullptr;
    return makeover::at(itemScrollers, currentCategory);
}

// Guards the page arrows and the thumbnail scan: both need an open scroller and a page actually on
// show, and touches that fail this test pass them by.
bool Mackup::listShowsAPage() const {
    return openScroller() && makeover::shownPage(itemPages[currentCategory]) != nullptr;
}

// Opens the list of currentCategory, which the caller has to set first. All scrollers, the open
// one included, are moved 200 past the right edge before setToPage runs on the open one, so the
// list of the category left behind does not stay over the new one.
void Mackup::SetScroll() {
    showSideList(scaleXY());
    for (int c = 1; c <= kCategories; ++c)
        if (itemScrollers[c]) itemScrollers[c]->setPositionX(windowSize().width + 200);
    rewindSideList();
    if (ScrollLayer* scroller = openScroller()) scroller->setToPage(currentScreen);
    setTouchOn();
}

// A step still pending when the list was closed or switched finds no list or
// no such page and does nothing.
void Mackup::SetNext() {
    const makeover::MackupCatalogueRow* row = makeover::mackupCatalogueRow(currentCategory);
    if (row) makeover::stepPage(openScroller(), +1, row->lastPage(), pageUp, pageDown);
}

void Mackup::SetBack() {
    const makeover::MackupCatalogueRow* row = makeover::mackupCatalogueRow(currentCategory);
    if (row) makeover::stepPage(openScroller(), -1, row->lastPage(), pageUp, pageDown);
}

// Only moves things out of sight and leaves currentCategory alone. stripArrows clears it
// beforehand, which also makes page steps still pending find no list.
void Mackup::closeSideList() {
    hideSideList();
    for (int c = 1; c <= kCategories; ++c)
        if (itemScrollers[c]) itemScrollers[c]->setPositionX(windowSize().width + 200);
}

// ---- the icon strip ---------------------------------------------------------

std::vector<engine::Sprite*> Mackup::stripIcons(int page) const {
    std::vector<engine::Sprite*> icons;
    for (const StripIcon& icon : kStrip)
        if (icon.page == page) icons.push_back(this->*icon.member);
    return icons;
}

std::vector<engine::Sprite*> Mackup::allIcons() const {
    std::vector<engine::Sprite*> icons;
    for (const StripIcon& icon : kStrip) icons.push_back(this->*icon.member);
    return icons;
}

// Puts all thirteen icons at one side and slides only those of panelPage to their home x, so icons
// of other pages stay out of reach of a touch. The y is left as it is. The slide takes 0.2 s, and
// touch comes back on just as it ends.
void Mackup::bringStripIn(float fromX) {
    MAKEOVER_DEFER(setTouchOn, 0.2);
    for (engine::Sprite* icon : allIcons()) icon->setPositionX(fromX * POSX);
    for (const StripIcon& icon : kStrip) {
        if (icon.page != panelPage) continue;
        engine::Sprite* sprite = this->*icon.member;
        sprite->runAction(
            engine::Sequence::create({engine::DelayTime::create(0),
                                      engine::MoveTo::create(0.2f, {icon.x * POSX, sprite->position().y})}));
    }
}

// New icons enter from the right while the old page leaves to the left, so the strip seems to
// travel one way. Prev_Tap mirrors this.
void Mackup::Next_Tap() {
    bringStripIn(kIconsRightX);
}

void Mackup::Prev_Tap() {
    bringStripIn(kIconsLeftX);
}

// Touch off until the step that holds the lock switches it on again: the
// opening strip's setTouchOn, still pending in the first 0.2 s, must not end
// the lock early.
void Mackup::lockTouch() {
    setTouchOff();
    MAKEOVER_CANCEL(setTouchOn);
}

// The test uses panelLayer's space, where the arrows live, so it holds wherever the panel stands.
// A dimmed arrow and a hidden panel take no tap.
bool Mackup::stripArrowTakes(const engine::Sprite* arrow) const {
    return arrow->boundingBox().containsPoint(panelTouchLocation) &&
           arrow->opacity() == makeover::kArrowEnabled && !panelHidden;
}

// Turns the icon strip by one page. Both arrows are tested in turn, but they sit at opposite ends
// of the strip, so one touch reaches only one of them. Turning the page also closes the open list
// and disarms the tools, since their icons are about to leave.
void Mackup::stripArrows() {
    // The icons of the page on show leave towards `toX`.
    auto leave = [this](float toX) {
        for (engine::Sprite* icon : stripIcons(panelPage))
            icon->runAction(
                engine::Sequence::create({engine::DelayTime::create(0.1f),
                                          engine::MoveTo::create(0.2f, {toX * POSX, icon->position().y})}));
    };
    if (stripArrowTakes(panelNext)) {
        lockTouch();
        makeover::playTapSound();
        panelNext->runAction(arrowPulse());
        currentCategory = 0;
        panelPrev->setOpacity(makeover::kArrowEnabled);
        StopEffect();
        closeSideList();
        // Page 3 is the last one with a successor, so the step to page 4 dims Next. Previous is
        // dimmed in the same way on the step from 2 to 1.
        if (panelPage == 3) panelNext->setOpacity(makeover::kArrowDimmed);
        // Has to come before panelPage changes, because leave picks its icons by that number.
        leave(kIconsLeftX);
        panelPage = std::min(panelPage + 1, kStripPages);
        // The old icons need 0.1 s of delay and 0.2 s of movement, so at 0.3 s they are gone and
        // the new page can enter. With its own slide of 0.2 s, touch is off for about 0.5 s in
        // all.
        MAKEOVER_DEFER(Next_Tap, 0.3);
    }
    if (stripArrowTakes(panelPrev)) {
        lockTouch();
        makeover::playTapSound();
        panelPrev->runAction(arrowPulse());
        currentCategory = 0;
        StopEffect();
        closeSideList();
        panelNext->setOpacity(makeover::kArrowEnabled);
        if (panelPage == 2) panelPrev->setOpacity(makeover::kArrowDimmed);
        leave(kIconsRightX);
        panelPage = std::max(panelPage - 1, 1);
        MAKEOVER_DEFER(Prev_Tap, 0.3);
    }
}

// Disarms all three painting tools. A tag of 0 makes pickUpTool pass the icon by. Running this on
// every change of category or strip page keeps selectedItemTag within the category of the armed
// tool, which the subtractions in Photo_Inti depend on.
void Mackup::StopEffect() {
    for (engine::Sprite* icon : {blushBrushIcon, eyeShadowBrushIcon, lipstickIcon}) {
        icon->stopAllActions();
        // Both axes: a bounce cut short would leave the x scale off.
        icon->setScale(POSX, POSY);
        icon->setTag(0);
    }
}

// ---- touches ----------------------------------------------------------------

bool Mackup::onTouchBegan(engine::Touch* touch) {
    const engine::Vec2 gl = engine::Director::instance().toGL(touch->location());
    touchLocation = gl;
    panelTouchLocation = panelLayer->toNodeSpace(gl).value_or(makeover::kNowhere);
    touchLocation = toNodeSpace(gl).value_or(makeover::kNowhere);
    pickUpTool();
    stripArrows();
    return true;
}

void Mackup::onTouchMoved(engine::Touch* touch) {
    touchLocation = makeover::touchInNode(this, touch);
    if (inHand(selectedTool)) eraseSegment(touch);
}

// The first handler that takes the touch ends the chain, so one tap has one effect. A tool in hand
// comes before the list, so ending a stroke over a thumbnail does not choose it. tapLocation is in
// this layer's space, while touchLocation stays in screen space for thumbnailScan.
void Mackup::onTouchEnded(engine::Touch* touch) {
    touchLocation = engine::Director::instance().toGL(touch->location());
    tapLocation = toNodeSpace(touchLocation).value_or(makeover::kNowhere);
    engine::log("Vec2(%0.2f*POSX,%0.2f*POSY)", eyeShadowSprite->position().x, eyeShadowSprite->position().y);
    if (panelToggleTap()) return;
    if (inHand(selectedTool)) {
        releaseTool();  // wherever the finger was lifted
        return;
    }
    if (sidePanelStep()) return;
    if (categoryIconTap()) return;
    thumbnailScan();
}

// The toggle's bounce lasts 0.4 s and the panel's move 0.3 s, so the toggle takes no new tap
// before the panel has arrived.
bool Mackup::panelToggleTap() {
    if (!panelToggle->boundingBox().containsPoint(tapLocation) || panelToggle->runningActionCount() > 0)
        return false;
    makeover::playTapSound();
    makeover::tapBounce(panelToggle);
    float y = kPanelAwayY;
    if (panelToggle->tag() == 1) {
        panelHidden = false;
        panelToggle->setTag(0);
        panelToggle->setTexture("Mackup_PanleDown.png");
        y = isIphone5 ? kPanelUpTallY : kPanelUpY;
    } else {
        panelToggle->setTag(1);
        panelToggle->setTexture("Mackup_PanleUp.png");
        panelHidden = true;
    }
    // Only the height changes; panelTouchLocation is converted through panelLayer anew at each
    // touch, so the icons can still be hit after a move.
    panelLayer->runAction(engine::MoveTo::create(0.3f, {panelLayer->position().x, y}));
    return true;
}

// The arrows page only a list that is open and shows a page it has.
bool Mackup::sidePanelStep() {
    if (!listShowsAPage()) return false;
    const int turn = makeover::takeArrowTap(pageUp, pageDown, tapLocation, openScroller());
    if (turn > 0) MAKEOVER_DEFER(SetNext, 0.3);
    if (turn < 0) MAKEOVER_DEFER(SetBack, 0.3);
    return turn != 0;
}

// Icons of other strip pages are parked off the screen, so going through all categories finds only
// those on show. The icon of the list already open is skipped, which leaves that list on its page
// and an armed tool armed.
bool Mackup::categoryIconTap() {
    if (panelHidden) return false;
    auto hit = [this](engine::Sprite* Mackup::*member) {
        return member && (this->*member)->boundingBox().containsPoint(panelTouchLocation);
    };
    for (int c = 1; c <= kCategories; ++c) {
        const CategoryIcons& icons = kCategoryIcons[c];
        if (c == currentCategory || !(hit(icons.icon) || hit(icons.second))) continue;
        if (c == 2 && eyeBallIcon->runningActionCount() > 0) continue;
        setTouchOff();
        // Has to run before the bounces: it stops all actions on the brush and lipstick icons and
        // would cut a bounce started earlier.
        StopEffect();
        makeover::playTapSound();
        makeover::tapBounce(this->*icons.icon);
        if (icons.second) makeover::tapBounce(this->*icons.second);
        currentCategory = c;
        SetScroll();  // ends with setTouchOn
        return true;
    }
    return false;
}

// The thumbnails of the open list's page on show, by their tags in ascending
// order; every hit is applied, the last one's tag wins.
void Mackup::thumbnailScan() {
    const makeover::MackupCatalogueRow* row = makeover::mackupCatalogueRow(currentCategory);
    if (!row || !listShowsAPage()) return;
    engine::Node* page = makeover::shownPage(itemPages[currentCategory]);
    makeover::scanThumbs(page, row->tagBase + 1, row->tagBase + makeover::kNoneItem, touchLocation,
                         [this](int tag, engine::Node* thumb) {
                             applyThumb(tag, thumb);
                             return true;
                         });
}

// First half of a choice: it bounces the thumbnail, sends the stars off and stores the tag;
// SetObject does the rest. Touch stays off in between, so no second tap can replace
// selectedItemTag before SetObject reads it.
void Mackup::applyThumb(int tag, engine::Node* thumb) {
    lockTouch();
    selectedItemTag = tag;
    makeover::tapBounce(thumb);
    // Where the star flies: the part, or the icon of the tool a colour arms.
    auto at = [](const engine::Node* node, float dx = 0, float dy = 0) {
        return engine::Vec2(node->position().x + dx, node->position().y + dy);
    };
    // Lowers the effects at the strip icons on screens where iphone5_Pos is not 0. The icons'
    // positions are panelLayer's values and are used here without conversion.
    const float low = static_cast<float>(-iphone5_Pos);
    std::vector<engine::Vec2> targets;
    switch (categoryOfTag(tag)) {
        case makeover::kMakeupHair:
            targets = {scaled(370, 770)};
            break;
        case makeover::kMakeupEyeBall:
            targets = {at(eyeBallSprite)};
            break;
        case makeover::kMakeupEyeLash:
            targets = {at(eyeLashSprite)};
            break;
        case makeover::kMakeupEyeShadow:
            // Tag 411 removes the eye shadow, so the star flies to the eyes; the other tags only
            // arm the brush, so it flies to the brush icon. Blush does the same with 711.
            targets = {tag == 411 ? at(eyeShadowSprite, 0, low) : at(eyeShadowBrushIcon)};
            break;
        case makeover::kMakeupEyeBrow:
            targets = {at(eyeBrowSprite)};
            break;
        case makeover::kMakeupEyeLiner:
            targets = {at(eyeLinerSprite)};
            break;
        case makeover::kMakeupBlush:
            targets = {tag == 711 ? at(blushSprite) : at(blushBrushIcon)};
            break;
        case makeover::kMakeupLipstick:
            targets = {at(lipstickIcon, 0, low)};
            break;
        // One picture holds both earrings, so two stars fly, each to a point 20 inside an edge. A
        // picture 300 wide gives -130 and +130 from its centre.
        case makeover::kMakeupEarring: {
            const float half = earringSprite->contentSize().width / 2;
            targets = {at(earringSprite, -half + 20), at(earringSprite, half - 20)};
            break;
        }
        case makeover::kMakeupNecklace:
            targets = {at(necklaceSprite)};
            break;
        case makeover::kMakeupBodyColour:
            targets = {at(bodySprite, 0, 150)};
            break;
        default:
            break;
    }
    for (engine::Vec2 to : targets) makeover::starTrail(this, makeover::kStarTrailZ, tapLocation, to);
    makeover::playTapSound();
    // Matches the 0.5 s flight of the star, so the change happens as the star lands.
    MAKEOVER_DEFER(SetObject, 0.5);
}

// Second half of a choice. Most of a category's work depends on its kind: direct parts change
// their picture here, while eye shadow, blush and lipstick only arm a tool and change the face
// once the player paints.
void Mackup::SetObject() {
    setTouchOn();
    const int t = selectedItemTag;
    const int c = categoryOfTag(t);
    if (c == 0) {
        LevelComplet();
        return;
    }
    // The item number within the category (kNoneItem: the none thumbnail).
    const int item = t - makeover::mackupCatalogueRow(c)->tagBase;
    // The choice alone counts as the step: a paint colour is done before a stroke is made, and so
    // is the none thumbnail.
    makeover::at(stepDone, c) = true;
    makeover::playSparkleSound();
    auto burst = [this](const engine::Node* node, int z, float dx = 0, float dy = 0) {
        makeover::sparkleBurst(this, z, {node->position().x + dx, node->position().y + dy});
    };
    const float low = static_cast<float>(-iphone5_Pos);
    // A part of a directly applied category takes its global's picture.
    auto apply = [this](engine::Sprite* part, int& global, int value, const char* picture) {
        global = value;
        part->setTexture(pictureOf(picture, global));
        playVoice();
    };
    switch (c) {
        case makeover::kMakeupHair:
            makeover::sparkleBurst(this, makeover::kSparkleZ, scaled(370, 770));
            apply(hairSprite, Hair_No, item, "Mackup_Use_Hair%d.png");
            break;
        case makeover::kMakeupEyeBall:
            burst(eyeBallSprite, makeover::kSparkleZ);
            apply(eyeBallSprite, EyeBall_No, item, "Mackup_Use_eyeball%d.png");
            break;
        case makeover::kMakeupEyeLash:
            burst(eyeLashSprite, makeover::kSparkleZ);
            apply(eyeLashSprite, EyeLash_No, item, "Mackup_Use_eyelash%d.png");
            break;
        case makeover::kMakeupEyeShadow:
            if (item == makeover::kNoneItem) {
                burst(eyeShadowSprite, makeover::kSparkleZ);
                StopEffect();
                // Paint_Removed is not above 0, so buildFace keeps the layer hidden when the
                // studio is opened again.
                EyeShadow_No = Paint_Removed;
                eyeShadowSprite->setVisible(false);
                eyeShadowCopy->setVisible(false);  // or the copy keeps the removed colour on screen
            } else {
                burst(eyeShadowBrushIcon, makeover::kSparkleZ, 0, low);
                // EyeShadow_No keeps its old value here; Photo_Inti sets it when the brush first
                // reaches the eyes, so a colour that is chosen but not painted leaves no trace in
                // the globals.
                armTool(eyeShadowBrushIcon);
            }
            break;
        case makeover::kMakeupEyeBrow:
            burst(eyeBrowSprite, makeover::kSparkleZ);
            apply(eyeBrowSprite, EyeBrow_No, item, "Mackup_Use_eyebrow%d.png");
            break;
        case makeover::kMakeupEyeLiner:
            burst(eyeLinerSprite, makeover::kSparkleZ);
            apply(eyeLinerSprite, EyeLiner_No, item, "Mackup_Use_eyeliner%d.png");
            break;
        case makeover::kMakeupBlush:
            if (item == makeover::kNoneItem) {
                burst(blushSprite, makeover::kSparkleZ);
                Blush_No = Paint_Removed;
                blushSprite->setVisible(false);
                blushCopy->setVisible(false);  // or the copy keeps the removed colour on screen
                StopEffect();
            } else {
                burst(blushBrushIcon, makeover::kSparkleZ, 0, low);
                armTool(blushBrushIcon);
            }
            break;
        case makeover::kMakeupLipstick: {
            burst(lipstickIcon, makeover::kSparkleZ, 0, low);
            armTool(lipstickIcon);
            // The strip icon and the tool in hand get the same picture, so the lipstick keeps its
            // colour when it is picked up.
            const std::string picture = pictureOf("Mackup_panel_lipsttick%d.png", item);
            lipstickIcon->setTexture(picture);
            toolSprite[3]->setTexture(picture);
            break;
        }
        case makeover::kMakeupEarring: {
            const float half = earringSprite->contentSize().width / 2;
            burst(earringSprite, 100, -half + 30);
            burst(earringSprite, 100, half - 30);
            apply(earringSprite, Earing_No, item, "Mackup_Use_earring%d.png");
            break;
        }
        case makeover::kMakeupNecklace:
            burst(necklaceSprite, 20);
            apply(necklaceSprite, Necklase_No, item, "Mackup_Use_necklase%d.png");
            break;
        case makeover::kMakeupBodyColour:
            burst(bodySprite, makeover::kBodySparkleZ, 0, 150);
            apply(bodySprite, Body_No, item, "Mackup_Use_body%d.png");
            // No earlier snapshot may cover the new body; later ones draw the copy in it.
            if (photo) photo->clear(0, 0, 0, 0);
            bodyCopy->setTexture(pictureOf("Mackup_Use_body%d.png", Body_No));
            break;
        default:
            break;
    }
    LevelComplet();
}

// Tag 1 is what lets pickUpTool take the tool. The pulse stretches only the height, up to 1.1 x
// POSY, and repeats until the tool is picked up or StopEffect ends it.
void Mackup::armTool(engine::Sprite* icon) {
    // An icon still pulsing from an earlier choice keeps that pulse.
    if (icon->runningActionCount() == 0)
        icon->runAction(engine::RepeatForever::create(engine::Sequence::create(
            {engine::ScaleTo::create(0.2f, POSX, 1.1f * POSY), engine::ScaleTo::create(0.2f, POSX, POSY)})));
    icon->setTag(1);
}

// Completes the level once each of the 11 categories has been used, in any order. levelDone keeps
// later choices from counting the level again or reopening the panel.
void Mackup::LevelComplet() {
    if (makeover::countDone(stepDone.data(), 1, kCategories) < kCategories || levelDone) return;
    makeover::addLevelComplet();
    if (settingPanel) settingPanel->OpenSettingPanel();
    levelDone = true;
    engine::log("Opne Seeting Panel");
}

void Mackup::playVoice() {}

void Mackup::setVoice() {
    voiceId = 0;
}

// ---- the painting tools -----------------------------------------------------

void Mackup::pickUpTool() {
    for (int n = 1; n <= 3; ++n) {
        engine::Sprite* icon = this->*kTools[n].icon;
        if (!icon->boundingBox().containsPoint(panelTouchLocation) || icon->tag() != 1) continue;
        makeover::playTapSound();
        eraserBrush->setScale(designScale * kTools[n].eraserScale);
        // The pulse has to stop before the icon is folded, or its next step would scale the icon
        // up again beside the tool in hand.
        icon->stopAllActions();
        icon->setScaleY(0);
        toolSprite[n]->setPosition(touchLocation);
        toolSprite[n]->setScaleY(POSY);
        selectedTool = n;
        return;
    }
}

// One drag segment: stamps from the finger back to where it was, the tool
// following them; the first segment that reaches the paint layer takes the
// snapshot, so the stamps of that segment are lost under it.
void Mackup::eraseSegment(engine::Touch* touch) {
    const int n = selectedTool;
    const PaintTool& tool = kTools[n];
    const engine::Vec2 cur = makeover::touchInNode(this, touch);
    const engine::Vec2 prev = toNodeSpace(engine::Director::instance().toGL(touch->previousLocation()))
                                  .value_or(makeover::kNowhere);
    makeover::EraseStroke stroke;
    // Stamps fall above the finger, where the tip of the tool is. With the blush brush and POSY 1,
    // a finger at y 300 erases at y 360.
    stroke.stampOffset = {0, tool.stampOffsetY * POSY};
    stroke.stampScale = scaleXY();
    engine::Sprite* hand = toolSprite[n];
    stroke.eachStamp = [this, hand, &tool](engine::Vec2 point, engine::Vec2 stamp) {
        hand->setPosition(point.x, point.y + tool.handOffsetY);
        lastBrushPoint = stamp;
    };
    makeover::eraseStroke(photo, makeover::strokePoints(cur, prev), stroke);
    eraserBrush->setPosition(lastBrushPoint);
    engine::Sprite* target = this->*tool.target;
    // The boxes only need to overlap, so a stroke beside the cheeks can already count as reaching
    // the blush. The target's tag limits the snapshot to one per pick-up; a second one would close
    // what has been painted since.
    if (eraserBrush->boundingBox().intersectsRect(target->boundingBox()) && target->tag() != 1) {
        target->setTag(1);
        Photo_Inti();
    }
}

// Changes colours without a visible jump: the photo takes a picture of the face without the paint
// being replaced and covers it, then the new colour goes on underneath. Each case hides the old
// paint, fills the photo and only then sets the global and the new picture.
void Mackup::Photo_Inti() {
    const int tag = selectedItemTag;
    bodyCopy->setVisible(true);
    lipCopy->setVisible(true);
    // The snapshot holds the body and the lips only, on a cleared photo.
    auto snapshot = [this] {
        if (!photo) return;
        photo->clear(0, 0, 0, 0);
        makeover::snapshotInto(photo, {bodyCopy, lipCopy});
    };
    auto photoOverFace = [this] {
        if (photo) photo->setLocalZ(kPhotoZ);
    };
    switch (selectedTool) {
        case 1:
            // Eye shadow is not in the snapshot, so it has to lie above the photo or it would
            // vanish while blush is painted. The lipstick case raises both paints for the same
            // reason.
            eyeShadowSprite->setLocalZ(2);
            // The copy lies at z 0 too and would show the old colour through the erased places.
            blushCopy->setVisible(false);
            lipCopy->setTexture(pictureOf(kLipPicture, Lipstik_No));
            // An earlier stroke with another tool may have raised the blush to 2; there it would
            // show in full instead of being uncovered by the brush.
            blushSprite->setLocalZ(0);
            blushSprite->setVisible(false);
            photoOverFace();
            snapshot();
            // Takes the item number back out of the tag: 703 becomes Blush_No 3. This holds only
            // while the tag belongs to the blush list, which StopEffect ensures on a change of
            // category.
            Blush_No = tag - 700;
            blushSprite->setTexture(pictureOf(kBlushPicture, Blush_No));
            blushSprite->setVisible(true);
            blushCopy->setTexture(pictureOf(kBlushPicture, Blush_No));
            break;
        case 2:
            blushSprite->setLocalZ(2);
            eyeShadowSprite->setVisible(false);
            eyeShadowCopy->setVisible(false);
            eyeShadowSprite->setLocalZ(0);
            photoOverFace();
            // Lips painted earlier are now behind the photo, so the snapshot has to show them in
            // the current lipstick.
            lipCopy->setTexture(pictureOf(kLipPicture, Lipstik_No));
            snapshot();
            EyeShadow_No = tag - 400;
            eyeShadowCopy->setTexture(pictureOf(kShadowPicture, EyeShadow_No));
            eyeShadowSprite->setTexture(pictureOf(kShadowPicture, EyeShadow_No));
            eyeShadowSprite->setVisible(true);
            break;
        case 3:
            lipPaintSprite->setVisible(false);
            eyeShadowSprite->setLocalZ(2);
            blushSprite->setLocalZ(2);
            photoOverFace();
            lipCopy->setTexture(pictureOf(kLipPicture, Lipstik_No));  // the lips before the new colour
            // The global may change only after lipCopy has its picture. Going from lipstick 2 to
            // tag 805, the snapshot shows lips 2 and the strokes uncover lips 5.
            Lipstik_No = tag - 800;
            snapshot();
            lipPaintSprite->setTexture(pictureOf(kLipPicture, Lipstik_No));
            lipPaintSprite->setVisible(true);
            break;
        default:
            break;
    }
    // The copies have done their work once the photo is filled. Left visible they would lie over
    // the face at z 0, and bodyCopy would hide the parts added before it.
    lipCopy->setVisible(false);
    bodyCopy->setVisible(false);
}

// Clears the target's tag so that the next pick-up takes a fresh snapshot, which then includes
// what has changed since. The colour painted so far stays as it is, since the photo is not touched
// here.
void Mackup::releaseTool() {
    const int n = selectedTool;
    (this->*kTools[n].target)->setTag(0);
    selectedTool = 0;
    // The icon keeps tag 1, so the same colour can be picked up again without another choice. It
    // reappears after 0.2 s, just as the tool arrives and folds away.
    engine::Sprite* icon = this->*kTools[n].icon;
    // The icon's own position values, which are panelLayer's, taken as the layer's.
    toolSprite[n]->runAction(engine::Sequence::create(
        {engine::MoveTo::create(0.2f, icon->position()), engine::ScaleTo::create(0, POSX, 0)}));
    // Still armed: it shows again without its pulse.
    icon->runAction(
        engine::Sequence::create({engine::DelayTime::create(0.2f), engine::ScaleTo::create(0, POSX, POSY)}));
}

// ---- the dump ---------------------------------------------------------------

void Mackup::describeState(nlohmann::json& state) const {
    ActivityFrame::describeState(state);
    state["tapLocation"] = makeover::jsonPoint(tapLocation);
    state["panelTouchLocation"] = makeover::jsonPoint(panelTouchLocation);
    state["lastBrushPoint"] = makeover::jsonPoint(lastBrushPoint);
    state["currentCategory"] = currentCategory;
    state["panelPage"] = panelPage;
    state["selectedItemTag"] = selectedItemTag;
    state["selectedTool"] = selectedTool;
    state["voiceId"] = voiceId;
    state["stepDone"] = stepDone;
    state["levelDone"] = levelDone;
    state["panelHidden"] = panelHidden;
}

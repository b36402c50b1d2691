/*
 * Runs the dress-up room: it draws the girl from the selection globals and lets the player change
 * seven things about her. A tap on a strip picture makes its category current and opens its
 * catalogue; a tap on a thumbnail there stores the tag, and a deferred step writes the item's
 * number to the global and swaps the part's picture. currentCategory links these steps: 0 means no
 * open catalogue, so it is tested before it serves as an index. Page steps and item choices lock
 * the touch until their deferred step returns it. When all seven categories have been used, the
 * level is counted once.
 */
#include "Dressup.h"

#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Completion.h"
#include "DressupTables.h"
#include "GameGlobals.h"
#include "Indexed.h"
#include "ItemApply.h"
#include "Placement.h"
#include "ScrollLayer.h"
#include "SideList.h"
#include "engine/actions/Interval.h"
#include "engine/core/Format.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"

using makeover::kArrowDimmed;
using makeover::kArrowEnabled;
using makeover::kDressupCategories;

namespace {

constexpr int kSettingPanelZ = 100000;  // above everything of the scene
constexpr int kSideZ = 10;              // side panel, its arrows, the strip arrows and the scrollers
constexpr int kScrollerCount = 9;       // the seven catalogues and two empty lists
// Strip columns in design units; they are multiplied by POSX where they are used.
constexpr float kStripX = 76;
constexpr float kParkedStripX = -150;

// Zero-based, while categoryThumbs starts at 1, so category k takes entry k - 1. The order must
// follow DressupCategory.
const char* const kStripPictures[kDressupCategories] = {
    "dress_Panel_thumb_Hair.png",   "dress_Panel_thumb_Earring.png", "dress_Panel_thumb_Necklace.png",
    "dress_Panel_thumb_Dress1.png", "dress_Panel_thumb_Prop.png",    "dress_Panel_thumb_Stocking.png",
    "dress_Panel_thumb_Shoe.png",
};

float windowWidth() {
    return engine::Director::instance().windowSize().width;
}

// A strip picture slides along its row to x (design units), after `delay`.
void slideStripPicture(engine::Node* picture, float delay, float x) {
    // Only x changes: the target keeps the picture's present y, so each picture stays on the row
    // buildStrip gave it.
    engine::Vec2 to(x * POSX, picture->position().y);
    engine::FiniteAction* move = engine::MoveTo::create(0.2f, to);
    if (delay > 0) move = engine::Sequence::create({engine::DelayTime::create(delay), move});
    picture->runAction(move);
}

}  // namespace

engine::Scene* Dressup::createScene() {
    return makeover::createSceneOf<Dressup>("Dressup");
}

// The order matters: buildStrip must run before the hair picture is dimmed, and characterLayer
// must exist before buildCharacter adds the parts to it. The room starts with the hair catalogue
// open, which is why currentCategory, the dimmed picture and the scroller's first page all refer
// to kHair.
bool Dressup::init() {
    // The base layer, the settings panel, the listeners and the squashed layer of a tall screen.
    if (!initActivity(kSettingPanelZ)) return false;
    const engine::Size window = engine::Director::instance().windowSize();
    currentCategory = makeover::kHair;

    background = makeover::placeSprite(this, "dressup_BG.png", "background",
                                       {window.width / 2, window.height / 2}, makeover::scaleXY(), 0);
    // The shadow's place is plain design units.
    shadowSprite =
        makeover::placeSprite(this, "char_shadow.png", "shadowSprite",
                              {418.94f, 95.69f - static_cast<float>(iphone5_Pos)}, makeover::scaleXY(), 0);
    placeSidePanel(this, {700, 570}, kSideZ, true);
    buildStrip();
    placePageArrows(this, {722.4f, 905}, {722.4f, 240}, makeover::scaleXY(), kSideZ);

    characterLayer = engine::Layer::create();
    characterLayer->setName("characterLayer");
    addChild(characterLayer);

    buildCatalogues();
    buildCharacter();
    categoryThumbs[makeover::kHair]->setOpacity(kArrowDimmed);

    // initActivity has squashed the whole layer to 0.75 of its height, and these scales work
    // against that: the background ends at 1.35 x 0.75 = 1.0125 vertically, the girl at 1.3 x 0.75
    // = 0.975. The larger girl also moves her parts on screen, so applyTarget raises some targets
    // by sparkleYOffset.
    if (isIphone5) {
        characterLayer->setScale(1.3f);
        shadowSprite->setScale(1.3f);
        background->setScaleY(1.35f);
        sparkleYOffset = 90;
    }
    return true;
}

void Dressup::buildStrip() {
    // The rows come out at 760, 645, 530, 415 and 300 for categories 1 to 5, then at 730 and 615
    // for 6 and 7.
    float y = 760;
    for (int k = 1; k <= kDressupCategories; ++k) {
        categoryThumbs[k] = engine::Sprite::create(kStripPictures[k - 1]);
        categoryThumbs[k]->setName(makeover::indexedName("categoryThumbs", k));
        categoryThumbs[k]->setScale(POSX, POSY);
        categoryThumbs[k]->setPosition(makeover::scaled(kStripX, y));
        addChild(categoryThumbs[k]);
        y -= 115;
        if (k == 5) y = 730;
        // The second group waits left of the window at its own heights.
        if (k >= 6) categoryThumbs[k]->setPositionX(kParkedStripX * POSX);
    }
    stripNext = makeover::placeSprite(this, "Mackup_SideNext.png", "stripNext",
                                      makeover::scaled(kStripX, 170), makeover::scaleXY(), kSideZ);
    stripPrev = makeover::placeSprite(this, "Mackup_Side_Prev.png", "stripPrev",
                                      makeover::scaled(kStripX, 870), makeover::scaleXY(), kSideZ);
    stripPrev->setOpacity(kArrowDimmed);
}

void Dressup::buildCatalogues() {
    for (int k = 1; k <= kDressupCategories; ++k)
        itemPages[k] = makeover::buildCataloguePages(makeover::dressupCatalogue(k)->catalogue,
                                                     makeover::indexedName("itemPages", k));
    const std::vector<engine::Layer*> noPages;
    for (int k = 1; k <= kScrollerCount; ++k) {
        // The two lists past the catalogues hold no page; they only move with the others.
        const std::vector<engine::Layer*>& pages = k <= kDressupCategories ? itemPages[k] : noPages;
        itemScrollers[k] =
            makeover::makeSideScroller(this, pages, 170 - iphone5_Pos, makeover::scaled(330, 250), kSideZ,
                                       1024, makeover::indexedName("itemScrollers", k));
        // Without its scroller nothing holds a catalogue's pages.
        if (!itemScrollers[k] && k <= kDressupCategories) itemPages[k].clear();
    }
    // Only the hair list is set to its first page here; the others get theirs from SetScroll when
    // they are opened.
    if (itemScrollers[makeover::kHair]) itemScrollers[makeover::kHair]->setToPage(1);
}

void Dressup::buildCharacter() {
    for (const makeover::DressupPart& part : makeover::dressupParts()) {
        // Applies only to parts with a removedPicture. With EyeShadow_No at 0 the sprite is made
        // from dressup_eyeshadow1.png and hidden; with 3 it shows dressup_eyeshadow3.png. The
        // sprite is created in both cases, so its member can still be used.
        const bool removed = part.removedPicture && part.global && *part.global <= 0;
        const std::string picture = removed       ? std::string(part.removedPicture)
                                    : part.global ? engine::format(part.picture, *part.global)
                                                  : std::string(part.picture);
        engine::Sprite* sprite = engine::Sprite::create(picture);
        sprite->setName(part.name);
        if (removed) sprite->setVisible(false);
        sprite->setPosition(part.position);
        sprite->setScale(designScale);
        characterLayer->addChild(sprite, part.z);
        // The table names the member to fill, so a new part needs a row there and a field in the
        // class, but no code here.
        this->*part.member = sprite;
    }
}

bool Dressup::catalogueOpen() const {
    return currentCategory >= 1 && currentCategory <= kDressupCategories;
}

void Dressup::onTouchEnded(engine::Touch* touch) {
    // touchLocation holds window coordinates here because scanThumbs is given it, while p is the
    // same point in this layer's own space, for the arrows and strip pictures. The two differ when
    // the layer is squashed.
    touchLocation = engine::Director::instance().toGL(touch->location());
    const engine::Vec2 p = toNodeSpace(touchLocation).value_or(makeover::kNowhere);
    engine::log("Vec2(%0.2f,%0.2f)", shadowSprite->position().x, shadowSprite->position().y);

    // The page arrows of a closed catalogue are shrunk to nothing; they never
    // start a page step on it.
    if (catalogueOpen() && makeover::arrowLive(pageDown, p)) {
        // The touch stays off for the 0.3 s until SetNext runs, so a second tap cannot start
        // another page step meanwhile. SetBack works the same way.
        setTouchOff();
        makeover::startPageTurn(pageDown, pageUp, makeover::at(itemScrollers, currentCategory));
        MAKEOVER_DEFER(SetNext, 0.3);
    } else if (catalogueOpen() && makeover::arrowLive(pageUp, p)) {
        setTouchOff();
        makeover::startPageTurn(pageUp, pageDown, makeover::at(itemScrollers, currentCategory));
        MAKEOVER_DEFER(SetBack, 0.3);
    } else if (makeover::arrowLive(stripNext, p)) {
        stripToSecondGroup();
    } else if (makeover::arrowLive(stripPrev, p)) {
        stripToFirstGroup();
    } else if (catalogueOpen()) {
        scanThumbnails(p);
    }
    // Runs after every branch above. A strip arrow has just set currentCategory to 0, so in that
    // case no category is skipped.
    scanCategories(p);
}

// Call this only with an open catalogue: entry is used without a null test, and itemPages is
// indexed by currentCategory.
void Dressup::scanThumbnails(engine::Vec2 p) {
    const makeover::DressupCatalogue* entry = makeover::dressupCatalogue(currentCategory);
    // The scanned tags begin just above the base and end at the catalogue's own limit: 101 to 111
    // for hair, but 401 to 410 for dresses, which have no "none" thumbnail.
    const int base = entry->catalogue.tagBase;
    const engine::Vec2 target = applyTarget(currentCategory);
    // Every hit in the range gets its bounce and star; the last one is chosen.
    makeover::scanThumbs(makeover::shownPage(itemPages[currentCategory]), base + 1, entry->lastScannedTag,
                         touchLocation, [&](int tag, engine::Node* thumb) {
                             setTouchOff();
                             // Kept in a member because SetObject runs 0.5 s later and takes no
                             // argument.
                             selectedItemTag = tag;
                             makeover::chooseThumb(this, thumb, makeover::kStarTrailZ, p, target);
                             MAKEOVER_DEFER(SetObject, 0.5);
                             return true;
                         });
}

void Dressup::scanCategories(engine::Vec2 p) {
    for (int k = 1; k <= kDressupCategories; ++k) {
        // A tap on the picture of the open category does nothing, so its list keeps the page it is
        // on.
        if (k == currentCategory || !categoryThumbs[k]->boundingBox().containsPoint(p)) continue;
        makeover::playTapSound();
        // The old category's picture must be lit again before currentCategory changes, since
        // afterwards its number is lost. SetScroll comes last because it opens whatever
        // currentCategory names.
        if (catalogueOpen()) makeover::at(categoryThumbs, currentCategory)->setOpacity(kArrowEnabled);
        categoryThumbs[k]->setOpacity(kArrowDimmed);
        makeover::tapBounce(categoryThumbs[k]);
        currentCategory = k;
        SetScroll();
    }
}

void Dressup::leaveCategory() {
    // The index is needed before it is cleared, so the picture is lit first.
    if (catalogueOpen()) makeover::at(categoryThumbs, currentCategory)->setOpacity(kArrowEnabled);
    currentCategory = 0;
}

void Dressup::closeCatalogue() {
    // The touch comes back before a page arrow's bounce ends.
    hideSideList();
    parkScrollers();
}

void Dressup::parkScrollers() {
    // Past the right edge: a window 768 wide parks the lists at x = 968.
    const float parkX = windowWidth() + 200;
    // The null test also covers element 0, which is never filled because the lists count from 1.
    for (ScrollLayer* scroller : itemScrollers)
        if (scroller) scroller->setPositionX(parkX);
}

void Dressup::stripToSecondGroup() {
    leaveCategory();
    closeCatalogue();
    setTouchOff();
    stripNext->setOpacity(kArrowDimmed);
    stripPrev->setOpacity(kArrowEnabled);
    makeover::playTapSound();
    makeover::tapBounce(stripNext);
    for (int k = 1; k <= 5; ++k) slideStripPicture(categoryThumbs[k], 0, kParkedStripX);
    for (int k = 6; k <= 7; ++k) slideStripPicture(categoryThumbs[k], 0.2f, kStripX);
    // The first group leaves in 0.2 s; the second waits 0.2 s and then needs 0.2 s to arrive, so
    // both have settled at 0.4 s.
    MAKEOVER_DEFER(setTouchOn, 0.4);
}

void Dressup::stripToFirstGroup() {
    leaveCategory();
    stripPrev->setOpacity(kArrowDimmed);
    stripNext->setOpacity(kArrowEnabled);
    makeover::playTapSound();
    makeover::tapBounce(stripPrev);
    setTouchOff();
    closeCatalogue();
    for (int k = 6; k <= 7; ++k) slideStripPicture(categoryThumbs[k], 0, kParkedStripX);
    for (int k = 1; k <= 5; ++k) slideStripPicture(categoryThumbs[k], 0.2f, kStripX);
    MAKEOVER_DEFER(setTouchOn, 0.4);
}

// currentCategory must already be set. All lists are parked first, so the previous category's list
// is gone before the new one goes to page 1.
void Dressup::SetScroll() {
    showSideList(makeover::scaleXY());
    parkScrollers();
    rewindSideList();
    if (catalogueOpen() && itemScrollers[currentCategory]) itemScrollers[currentCategory]->setToPage(1);
}

// Reads currentCategory when it runs, not when the arrow was tapped, hence the new test for an
// open catalogue.
void Dressup::SetNext() {
    // A page step that finds its catalogue closed only gives the touch back.
    if (catalogueOpen())
        makeover::stepPage(makeover::at(itemScrollers, currentCategory), +1,
                           makeover::dressupCatalogue(currentCategory)->lastPage, pageUp, pageDown);
    setTouchOn();
}

void Dressup::SetBack() {
    if (catalogueOpen())
        makeover::stepPage(makeover::at(itemScrollers, currentCategory), -1,
                           makeover::dressupCatalogue(currentCategory)->lastPage, pageUp, pageDown);
    setTouchOn();
}

// Used twice per choice: for the star's flight at the tap and for the sparkle when the item is
// applied. An unknown category gives (0, 0).
engine::Vec2 Dressup::applyTarget(int category) const {
    const makeover::DressupCatalogue* entry = makeover::dressupCatalogue(category);
    if (!entry) return {};
    const engine::Vec2 part = (this->*entry->part)->position();
    switch (entry->target) {
        case makeover::ApplyTarget::HairPoint:
            return {390 * POSX, 880 * POSY + static_cast<float>(iphone5_Pos)};
        case makeover::ApplyTarget::PartRaised:
            // On a tall screen an earring at y = 795.03 gets its target at 885.03; elsewhere the
            // offset is 0 and the result equals the part's position.
            return {part.x, part.y + static_cast<float>(sparkleYOffset)};
        case makeover::ApplyTarget::Part:
            break;
    }
    return part;
}

void Dressup::SetObject() {
    // The category comes from the tag, not from currentCategory, which may have changed since the
    // tap. Tag 203 gives (203 - 1) / 100 = 2, the earrings; less the base of 200 that sets
    // Earing_No to 3 and shows dressup_earring3.png.
    const int k = makeover::dressupCategoryOfTag(selectedItemTag);
    if (k == 0) {
        // No thumbnail bears this tag: nothing to dress, only the touch comes back.
        setTouchOn();
        return;
    }
    const makeover::DressupCatalogue* entry = makeover::dressupCatalogue(k);
    // Marks the category, not the item: a second choice from the same catalogue adds nothing to
    // the count, and the "none" thumbnail counts as a choice.
    makeover::at(stepDone, k) = true;
    setTouchOn();
    makeover::playSparkleSound();
    makeover::sparkleBurst(this, makeover::kSparkleZ, applyTarget(k));
    *entry->global = selectedItemTag - entry->catalogue.tagBase;
    (this->*entry->part)->setTexture(engine::format(entry->partPicture, *entry->global));
    Levelcomplet();
}

void Dressup::Levelcomplet() {
    const int count = makeover::countDone(stepDone, 1, kDressupCategories);
    engine::log("Completcount%d", count);
    // levelDone stops later choices in the same visit from counting the level again. A new scene
    // starts with both stepDone and levelDone cleared.
    if (count != kDressupCategories || levelDone) return;
    makeover::addLevelComplet();
    levelDone = true;
    if (settingPanel) settingPanel->OpenSettingPanel();
    engine::logText("Opne Seeting Panel");
}

void Dressup::describeState(nlohmann::json& state) const {
    ActivityFrame::describeState(state);
    state["currentCategory"] = currentCategory;
    state["selectedItemTag"] = selectedItemTag;
    state["sparkleYOffset"] = sparkleYOffset;
    // Has eight entries; the first belongs to no category and stays false.
    state["stepDone"] = std::vector<bool>(std::begin(stepDone), std::end(stepDone));
    state["levelDone"] = levelDone;
    state["voiceId"] = voiceId;
}

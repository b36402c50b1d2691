/*
 * Builds paged thumbnail lists and handles the taps on them. A catalogue becomes page layers,
 * which a scroller stacks and parks out of view until the list opens at page 1. An arrow tap only
 * starts the slide out; currentScreen changes later, when the scene calls stepPage. Since
 * currentScreen counts from 1 and is shared by the lists, it has to be set for the list being
 * opened before that list's taps are read.
 */
#include "SideList.h"

#include "GameGlobals.h"
#include "ItemApply.h"
#include "Placement.h"
#include "SceneFrame.h"
#include "ScrollLayer.h"
#include "engine/core/Format.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"

namespace makeover {

Catalogue bodyColourCatalogue() {
    Catalogue c;
    c.tagBase = 1300;
    c.picture = "Mackup_Thumb_boduy_color%d.png";
    // Each page gives its items, first y and gap. Item 5 opens page 2 at y 180 with the picture
    // "Mackup_Thumb_boduy_color5.png" and the tag 1305.
    c.pages = {{{1, 2, 3, 4}, 180, 0}, {{5, 6, 7, 8}, 180, 0}};
    c.beforeItem = [](int item) { engine::log("m=%d", item); };
    return c;
}

// The pages come back without a parent; makeSideScroller hands them to the scroller. Node names
// count from 1, while the returned vector counts from 0.
std::vector<engine::Layer*> buildCataloguePages(const Catalogue& catalogue, const std::string& pageMember) {
    std::vector<engine::Layer*> pages;
    const float columnX = engine::Director::instance().windowSize().width / 2 + catalogue.dx;
    int number = 1;
    for (const CataloguePage& layout : catalogue.pages) {
        const float x = columnX + layout.dx;
        engine::Layer* page = engine::Layer::create();
        page->setName(engine::format("%s[%d]", pageMember.c_str(), number));
        if (catalogue.anchorPages) page->setAnchor({0, 0.5f});
        if (catalogue.pageZ != Catalogue::kZAsMade) page->setLocalZ(catalogue.pageZ);
        float y = layout.firstY;
        for (int item : layout.items) {
            if (catalogue.beforeItem) catalogue.beforeItem(item);
            // Item 11 stands for the none thumbnail in every catalogue, so a numbered picture
            // cannot use 11.
            const bool none = item == kNoneItem;
            // The format comes from the scene's own tables, never from outside.
            const std::string file =
                none ? catalogue.nonePicture : engine::format(catalogue.picture.c_str(), item);
            engine::Sprite* thumb = engine::Sprite::create(file);
            if (!(none && catalogue.noneKeepsScale)) thumb->setScale(POSX, POSY);
            // The none thumbnail is tagged like the rest: with tagBase 1300 it gets 1311, which is
            // why a scan of such a list runs up to tagBase + 11.
            thumb->setTag(catalogue.tagBase + item);
            thumb->setPosition(x, y);
            y += thumb->contentSize().height + layout.gap;
            // The fraction is dropped at each step, not once at the end: from y 180, a picture
            // 120.5 high with no gap puts the next one at 300, and a second such picture leads to
            // 420, not 421.
            if (catalogue.truncateY) y = static_cast<float>(static_cast<int>(y));
            page->addChild(thumb);
        }
        pages.push_back(page);
        if (catalogue.afterPage) catalogue.afterPage(number);
        ++number;
    }
    return pages;
}

ScrollLayer* makeSideScroller(engine::Node* parent, const std::vector<engine::Layer*>& pages, int offset,
                              engine::Vec2 pageOrigin, int z, float parkX, const std::string& name) {
    std::vector<engine::Node*> nodes(pages.begin(), pages.end());
    ScrollLayer* scroller = ScrollLayer::create(nodes, offset, pageOrigin.x, pageOrigin.y);
    if (!scroller) return nullptr;
    scroller->setName(name);
    if (parent) parent->addChild(scroller, z);
    // Only x is changed, after creation has placed the list; setToPage later brings x back to 0.
    scroller->setPositionX(parkX);
    return scroller;
}

engine::Node* shownPage(const std::vector<engine::Layer*>& pages) {
    // With two pages, currentScreen 1 and 2 give indices 0 and 1, while 0 or 3 gives null, which
    // scanThumbs treats as an empty page.
    if (currentScreen < 1 || currentScreen > static_cast<int>(pages.size())) return nullptr;
    return pages[static_cast<std::size_t>(currentScreen - 1)];
}

bool arrowAccepts(const engine::Node* arrow, const engine::Node* other, engine::Vec2 point) {
    if (!arrow || !other) return false;
    // Both arrows must be idle, so a bounce on one also blocks the other and a second tap cannot
    // start another turn meanwhile. A missing partner refuses the tap as well.
    return arrowLive(arrow, point) && arrow->runningActionCount() == 0 && other->runningActionCount() == 0;
}

bool arrowLive(const engine::Node* arrow, engine::Vec2 point) {
    return arrow && arrow->boundingBox().containsPoint(point) && arrow->opacity() == kArrowEnabled;
}

void startPageTurn(engine::Node* tapped, engine::Node* other, ScrollLayer* scroller) {
    playTapSound();
    tapBounce(tapped);
    // Leaving a page by one arrow makes the way back available. For a forward turn this is the
    // only place that lights pageUp again, since stepPage then touches pageDown alone.
    if (other) other->setOpacity(kArrowEnabled);
    // currentScreen still names the old page here, so the list slides out at that page's height.
    if (scroller) scroller->moveToBack(currentScreen, 0, 0.3f);
}

int takeArrowTap(engine::Node* pageUp, engine::Node* pageDown, engine::Vec2 point, ScrollLayer* scroller) {
    if (arrowAccepts(pageDown, pageUp, point)) {
        startPageTurn(pageDown, pageUp, scroller);
        return +1;
    }
    if (arrowAccepts(pageUp, pageDown, point)) {
        startPageTurn(pageUp, pageDown, scroller);
        return -1;
    }
    return 0;
}

bool stepPage(ScrollLayer* scroller, int delta, int lastPage, engine::Node* pageUp, engine::Node* pageDown,
              PageBounds bounds) {
    if (!scroller) return false;
    const int next = currentScreen + delta;
    // The guard uses the scroller's own page count and runs before currentScreen is written, so a
    // refused step changes nothing. In a two-page list on page 2, +1 gives 3 and is refused.
    if (bounds == PageBounds::Guarded && (next < 1 || next > scroller->pageCount)) return false;
    currentScreen = next;
    scroller->setToPage(currentScreen);
    if (delta > 0) {
        // `lastPage` comes from the caller and only decides the dimming; it does not limit the
        // step.
        if (currentScreen == lastPage && pageDown) pageDown->setOpacity(kArrowDimmed);
    } else {
        if (currentScreen == 1 && pageUp) pageUp->setOpacity(kArrowDimmed);
        if (pageDown) pageDown->setOpacity(kArrowEnabled);
    }
    return true;
}

int scanThumbs(engine::Node* page, int lo, int hi, engine::Vec2 glPoint,
               const std::function<bool(int tag, engine::Node* thumb)>& onHit) {
    if (!page) return 0;
    // If the page's transform cannot be inverted, the point becomes kNowhere, far outside the
    // thumbnails, and nothing is hit.
    const engine::Vec2 local = page->toNodeSpace(glPoint).value_or(kNowhere);
    int hits = 0;
    for (int tag = lo; tag <= hi; ++tag) {
        engine::Node* thumb = page->childByTag(tag);
        if (!thumb || !thumb->boundingBox().containsPoint(local)) continue;
        ++hits;
        // The hit that ends the scan is already counted, so stopping at the first one returns 1.
        if (!onHit(tag, thumb)) break;
    }
    return hits;
}

void chooseThumb(engine::Node* scene, engine::Node* thumb, int starZ, engine::Vec2 from, engine::Vec2 to) {
    tapBounce(thumb);
    starTrail(scene, starZ, from, to);
    playTapSound();
}

void SideListFrame::placeSidePanel(engine::Node* scene, engine::Vec2 at, int z, bool shown) {
    sidePanel = placeSprite(scene, "Mackup_SidePanel.png", "sidePanel", scaled(at.x, at.y), scaleXY(), z);
    if (!shown) sidePanel->setVisible(false);
}

// The positions are design points and get scaled, but `scale` is applied as it stands; {0, 0}
// keeps the arrows invisible until showSideList sizes them.
void SideListFrame::placePageArrows(engine::Node* scene, engine::Vec2 upAt, engine::Vec2 downAt,
                                    engine::Vec2 scale, int z) {
    pageUp = placeSprite(scene, "Mackup_PanleUp.png", "pageUp", scaled(upAt.x, upAt.y), scale, z);
    pageUp->setOpacity(kArrowDimmed);
    pageDown = placeSprite(scene, "Mackup_PanleDown.png", "pageDown", scaled(downAt.x, downAt.y), scale, z);
    pageDown->setOpacity(kArrowEnabled);
}

// The panel and arrows must have been placed before this call. Arrow opacities are left alone, so
// they show the state set by placement, the last step or a rewind.
void SideListFrame::showSideList(engine::Vec2 arrowScale) {
    sidePanel->setVisible(true);
    pageUp->setScale(arrowScale.x, arrowScale.y);
    pageDown->setScale(arrowScale.x, arrowScale.y);
}

void SideListFrame::hideSideList() {
    for (engine::Sprite* arrow : {pageUp, pageDown}) {
        // Stopping the actions also leaves both arrows idle, as arrowAccepts requires when the
        // list opens again.
        arrow->stopAllActions();
        arrow->setScale(0);
    }
    sidePanel->setVisible(false);
}

// The scroller is not moved here; the list still stands at its old page until setToPage is called.
void SideListFrame::rewindSideList() {
    currentScreen = 1;
    pageUp->setOpacity(kArrowDimmed);
    pageDown->setOpacity(kArrowEnabled);
}

namespace {
constexpr float kBodyListParkX = 1024;  // plain: the closed list waits off screen to the right
}  // namespace

void BodyColourList::placeBodyColourFrame(engine::Node* scene) {
    placeSidePanel(scene, {700, 608.39f}, kSideListZ, false);
    placePageArrows(scene, {722.4f, 950}, {722.4f, 270}, {0, 0}, kSideListZ);
}

void BodyColourList::buildBodyColourPages(engine::Node* scene, bool anchorPages) {
    Catalogue colours = bodyColourCatalogue();
    colours.anchorPages = anchorPages;
    const std::vector<engine::Layer*> pages = buildCataloguePages(colours, "bodyPages");
    // Slot 0 stays null so that the index equals the page number; the ten slots hold at most pages
    // 1 to 9.
    for (std::size_t k = 0; k < pages.size() && k + 1 < std::size(bodyPages); ++k)
        bodyPages[k + 1] = pages[k];
    bodyScroller = makeSideScroller(scene, pages, 50 - iphone5_Pos, scaled(330, 250), kSideScrollerZ,
                                    kBodyListParkX, "bodyScroller");
}

std::vector<engine::Layer*> BodyColourList::bodyPageList() const {
    std::vector<engine::Layer*> pages;
    // The first null slot ends the list: two built pages fill slots 1 and 2, and slot 3 stops the
    // loop. Before the pages are built the result is empty.
    for (int p = 1; p < static_cast<int>(std::size(bodyPages)) && bodyPages[p]; ++p)
        pages.push_back(bodyPages[p]);
    return pages;
}

void BodyColourList::openBodyColourList() {
    showSideList({1, 1});
    // This brings the parked list to x 0 and sets currentScreen to 1, whatever value another list
    // left there.
    if (bodyScroller) bodyScroller->setToPage(1);
}

void BodyColourList::closeBodyColourList() {
    hideSideList();
    rewindSideList();
    // Parking changes x alone; the height of the last page shown remains until the next opening.
    if (bodyScroller) bodyScroller->setPositionX(kBodyListParkX);
}

int BodyColourList::bodyColourArrowTap(engine::Vec2 point) {
    return takeArrowTap(pageUp, pageDown, point, bodyScroller);
}

// Tags without a thumbnail on the shown page are passed over, so one range serves both pages: on
// page 2 only 1305 to 1308 can be hit.
void BodyColourList::scanBodyColours(engine::Node* scene, engine::Vec2 tap, engine::Vec2 starTo,
                                     const std::function<void(int tag)>& chosen) {
    // Only a page the list has is scanned: a page step still pending when the
    // list closed can leave currentScreen at 0.
    scanThumbs(shownPage(bodyPageList()), kTagBase, kTagBase + 11, tap, [&](int tag, engine::Node* thumb) {
        chosen(tag);
        chooseThumb(scene, thumb, kSideScrollerZ, tap, starTo);
        return true;
    });
}

// With Open, a step of -1 that arrives after the rewind takes currentScreen from 1 to 0; with
// Guarded it is refused and stays 1.
void BodyColourList::stepBodyColours(int delta, PageBounds bounds) {
    stepPage(bodyScroller, delta, kPages, pageUp, pageDown, bounds);
}

}  // namespace makeover

// The side-list pieces every activity builds its lists from: the catalogue's
// page layout, the guarded page step, the arrow test, the thumbnail scan, and
// the completion counter.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "Completion.h"
#include "GameGlobals.h"
#include "ScrollLayer.h"
#include "SideList.h"
#include "engine/actions/Interval.h"
#include "engine/platform/UserDefaults.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "stage.h"

namespace {

using makeover::Catalogue;

// Shared setup for the body colour tests: a running scene holding the scroller, its catalogue
// pages and the two arrows. `stage` is declared first, so it is built before the nodes and
// destroyed after the other members; the raw pointers are never deleted here.
struct BodyList {
    gametest::Stage stage;
    std::vector<engine::Layer*> pages;
    ScrollLayer* scroller = nullptr;
    engine::Sprite* pageUp = nullptr;
    engine::Sprite* pageDown = nullptr;

    // The scene has to run first, because the scroller and both arrows are attached to
    // `stage.scene()`. Only the up arrow is dimmed, which matches a list standing on its first
    // page.
    BodyList() {
        stage.run(engine::Scene::create());
        pages = makeover::buildCataloguePages(makeover::bodyColourCatalogue(), "bodyPages");
        scroller =
            makeover::makeSideScroller(stage.scene(), pages, 50, {330, 250}, 500000, 1024, "bodyScroller");
        pageUp = engine::Sprite::create("Mackup_PanleUp.png");
        pageDown = engine::Sprite::create("Mackup_PanleDown.png");
        pageUp->setPosition(722.4f, 950);
        pageDown->setPosition(722.4f, 270);
        pageUp->setOpacity(makeover::kArrowDimmed);
        stage.scene()->addChild(pageUp, 100000);
        stage.scene()->addChild(pageDown, 100000);
    }
};

TEST(SideListCatalogue, BodyColoursStandFourToAPageStackedByTheirHeights) {
    BodyList list;
    ASSERT_EQ(list.pages.size(), 2u);
    EXPECT_EQ(list.pages[0]->name(), "bodyPages[1]");
    EXPECT_EQ(list.pages[0]->localZ(), 11);
    const float expectedY[] = {180, 280, 380, 480};  // the placeholder thumbnails are 100 high
    // Items count from 1, pages and rows from 0. Item 6 gives page (6 - 1) / 4 = 1 and row (6 - 1)
    // % 4 = 1, so tag 1306 is expected on the second page at y 280.
    for (int n = 1; n <= 8; ++n) {
        engine::Node* page = list.pages[static_cast<std::size_t>((n - 1) / 4)];
        engine::Node* thumb = page->childByTag(1300 + n);
        ASSERT_NE(thumb, nullptr) << n;
        EXPECT_FLOAT_EQ(thumb->position().x, 384) << n;
        EXPECT_FLOAT_EQ(thumb->position().y, expectedY[(n - 1) % 4]) << n;
        // The tag four items further on, wrapping at 8, belongs to the same row of the other page:
        // item 2 checks for 1306 and item 6 for 1302. Finding it here would mean a thumbnail was
        // put on both pages.
        EXPECT_EQ(page->childByTag(1300 + (n + 4 - 1) % 8 + 1), nullptr) << "tag of the other page " << n;
    }
    EXPECT_EQ(list.stage.countLogs("m="), 8);
    EXPECT_FLOAT_EQ(list.scroller->position().x, 1024);
    EXPECT_EQ(list.scroller->name(), "bodyScroller");
}

TEST(SideListCatalogue, NoneThumbnailKeepsItsScaleWhereTheCatalogueSaysSo) {
    gametest::Stage stage;
    stage.run(engine::Scene::create());
    Catalogue c;
    c.tagBase = 400;
    c.picture = "Mackup_Thumb_eyeshadow%d.png";
    c.nonePicture = "common_non.png";
    c.noneKeepsScale = true;
    c.pages = {{{1, makeover::kNoneItem}, 135, 35}};
    // Twice the design width of 768 and three times the design height of 1024. The unequal factors
    // let the scale checks tell the axes apart, and the view must be in place before the pages are
    // built from it.
    engine::View* view = engine::View::create("wide", engine::Size(1536, 3072));
    engine::Director::instance().setView(view);  // POSX 2, POSY 3
    auto pages = makeover::buildCataloguePages(c, "itemPages[4]");
    // The none item is tagged like the others, as tagBase plus its number: 400 + 11.
    engine::Node* none = pages[0]->childByTag(411);
    engine::Node* first = pages[0]->childByTag(401);
    ASSERT_NE(none, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(none->scaleX(), 1);
    EXPECT_FLOAT_EQ(first->scaleX(), 2);
    EXPECT_FLOAT_EQ(first->scaleY(), 3);
    EXPECT_FLOAT_EQ(first->position().x, 768);  // half the window, not a design x
    // Each thumbnail stands one content height plus the page's gap above the one before. The start
    // of 135 and the gap of 35 are used as given, without the vertical factor of 3.
    EXPECT_FLOAT_EQ(none->position().y, 135 + first->contentSize().height + 35);
    EXPECT_EQ(pages[0]->name(), "itemPages[4][1]");
}

TEST(SideListCatalogue, APagesOwnColumnOffsetAddsToTheCatalogues) {
    gametest::Stage stage;
    stage.run(engine::Scene::create());
    Catalogue c;
    c.tagBase = 300;
    c.picture = "Mackup_Thumb_necklase%d.png";
    c.dx = 2;
    // Each page lists its items, the first y, the gap and an optional x offset of its own. The
    // second page leaves that offset out, so only the catalogue's 2 applies: x is 391 on the first
    // page and 386 on the second.
    c.pages = {{{1}, 120, 10, 5}, {{8}, 240, 0}};
    auto pages = makeover::buildCataloguePages(c, "itemPages[3]");
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_NE(pages[0]->childByTag(301), nullptr);
    ASSERT_NE(pages[1]->childByTag(308), nullptr);
    EXPECT_FLOAT_EQ(pages[0]->childByTag(301)->position().x, 384 + 2 + 5);
    EXPECT_FLOAT_EQ(pages[1]->childByTag(308)->position().x, 384 + 2);
}

TEST(SideListPaging, StepsDimTheArrowsAtTheEndsAndNeverLeaveTheList) {
    BodyList list;
    list.scroller->setToPage(1);
    ASSERT_EQ(currentScreen, 1);
    EXPECT_TRUE(makeover::stepPage(list.scroller, +1, 2, list.pageUp, list.pageDown));
    EXPECT_EQ(currentScreen, 2);
    EXPECT_EQ(list.pageDown->opacity(), makeover::kArrowDimmed);
    // A refused step returns false and leaves `currentScreen` alone, so a caller can use the
    // result to tell whether the page turned.
    EXPECT_FALSE(makeover::stepPage(list.scroller, +1, 2, list.pageUp, list.pageDown)) << "no page 3";
    EXPECT_EQ(currentScreen, 2);
    EXPECT_TRUE(makeover::stepPage(list.scroller, -1, 2, list.pageUp, list.pageDown));
    EXPECT_EQ(currentScreen, 1);
    EXPECT_EQ(list.pageUp->opacity(), makeover::kArrowDimmed);
    EXPECT_EQ(list.pageDown->opacity(), makeover::kArrowEnabled);
    // Page 2 exists from here, so the null scroller is the only ground for refusing.
    EXPECT_FALSE(makeover::stepPage(nullptr, +1, 2, list.pageUp, list.pageDown)) << "a closed list";
    EXPECT_EQ(currentScreen, 1);
}

TEST(SideListPaging, ArrowsTakeTapsOnlyEnabledAndIdle) {
    BodyList list;
    const engine::Vec2 onDown{722.4f, 270};
    EXPECT_TRUE(makeover::arrowAccepts(list.pageDown, list.pageUp, onDown));
    // The point is the up arrow's own centre, so its opacity alone decides.
    EXPECT_FALSE(makeover::arrowAccepts(list.pageUp, list.pageDown, {722.4f, 950})) << "dimmed";
    EXPECT_FALSE(makeover::arrowAccepts(list.pageDown, list.pageUp, {100, 100})) << "outside";
    list.pageDown->setScale(0);
    EXPECT_FALSE(makeover::arrowAccepts(list.pageDown, list.pageUp, onDown)) << "a closed list's arrow";
    list.pageDown->setScale(1);
    makeover::startPageTurn(list.pageDown, list.pageUp, list.scroller);
    // The turn brightens the opposite arrow. That matters two checks below: the up arrow is no
    // longer dimmed there, so its refusal comes from the other arrow's bounce.
    EXPECT_EQ(list.pageUp->opacity(), makeover::kArrowEnabled);
    EXPECT_FALSE(makeover::arrowAccepts(list.pageDown, list.pageUp, onDown)) << "bouncing";
    EXPECT_FALSE(makeover::arrowAccepts(list.pageUp, list.pageDown, {722.4f, 950})) << "the other bounces";
    list.stage.wait(0.4);
    EXPECT_TRUE(makeover::arrowAccepts(list.pageDown, list.pageUp, onDown));
}

// Unlike `arrowAccepts`, `arrowLive` takes no second arrow and ignores running actions; it also
// accepts a null arrow and answers false.
TEST(SideListPaging, ALiveArrowNeedsItsBoxAndFullOpacityButNoRest) {
    BodyList list;
    const engine::Vec2 onDown{722.4f, 270};
    makeover::startPageTurn(list.pageDown, list.pageUp, list.scroller);
    EXPECT_TRUE(makeover::arrowLive(list.pageDown, onDown)) << "bouncing is no reason to refuse";
    EXPECT_FALSE(makeover::arrowLive(list.pageDown, {100, 100}));
    list.pageDown->setOpacity(makeover::kArrowDimmed);
    EXPECT_FALSE(makeover::arrowLive(list.pageDown, onDown));
    // Opacity is restored first so that the zero scale is the only thing left to refuse the tap.
    list.pageDown->setOpacity(makeover::kArrowEnabled);
    list.pageDown->setScale(0);
    EXPECT_FALSE(makeover::arrowLive(list.pageDown, onDown)) << "a closed list's arrow";
    EXPECT_FALSE(makeover::arrowLive(nullptr, onDown));
}

TEST(SideListScan, FindsTheShownPagesThumbnailsInTagOrder) {
    BodyList list;
    list.scroller->setToPage(1);
    list.stage.frames(1);
    // Page 1's third thumbnail: the page's corner at (330, 250), the thumbnail at (384, 380).
    const engine::Vec2 third{330 + 384, 250 + 380};
    std::vector<int> hits;
    auto collect = [&](int tag, engine::Node*) {
        hits.push_back(tag);
        return true;
    };
    // The neighbours' centres are 100 above and below the point while a thumbnail reaches only 50
    // from its centre, so exactly one is hit and the callback receives its tag.
    EXPECT_EQ(makeover::scanThumbs(makeover::shownPage(list.pages), 1300, 1311, third, collect), 1);
    EXPECT_EQ(hits, std::vector<int>{1303});
    // `currentScreen` counts from 1, so with two pages 0 and 3 lie just outside either end. Both
    // must give null rather than index the vector.
    currentScreen = 0;
    EXPECT_EQ(makeover::shownPage(list.pages), nullptr) << "page 0 is no page";
    currentScreen = 3;
    EXPECT_EQ(makeover::shownPage(list.pages), nullptr);
    // A null page scans as no hits, so the result of `shownPage` can be passed straight in.
    EXPECT_EQ(makeover::scanThumbs(nullptr, 1300, 1311, third, collect), 0);
}

TEST(LevelComplet, CountsUpAndStopsAtTheLargestInteger) {
    gametest::Stage stage;
    auto& defaults = engine::UserDefaults::instance();
    defaults.clear();
    // With the store cleared, a missing count is taken as 0 and becomes 1.
    makeover::addLevelComplet();
    EXPECT_EQ(defaults.getInt("LevelComplet"), 1);
    // One more would overflow a signed int, which is undefined in C++, so the counter has to stay
    // where it is.
    defaults.setInt("LevelComplet", INT_MAX);
    makeover::addLevelComplet();
    EXPECT_EQ(defaults.getInt("LevelComplet"), INT_MAX);
    const bool flags[4] = {true, true, false, true};
    // Both bounds are inclusive: flags 1, 2 and 3 are true, false, true, giving 2. Counting index
    // 0 would give 3, and leaving out index 3 would give 1.
    EXPECT_EQ(makeover::countDone(flags, 1, 3), 2) << "index 0 is not a flag";
    // The defaults are one shared instance, so the huge count is removed before the test ends.
    defaults.clear();
}

}  // namespace

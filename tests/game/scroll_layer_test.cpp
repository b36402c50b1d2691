// The paged item scroller: where it stands, which page it shows and what it
// does to currentScreen, for the ways the activities drive it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GameGlobals.h"
#include "ScrollLayer.h"
#include "engine/scene/Layer.h"
#include "stage.h"

namespace {

// The place handed to ScrollLayer::create, where a page's origin has to lie in world space to
// count as on show.
constexpr float kX = 330;
constexpr float kY = 250;

// Builds scrollers the way the activities do and remembers their pages. scrollers[i] and pages[i]
// belong together, and index 0 is the one a case checks.
struct Lists {
    gametest::Stage& stage;
    std::vector<ScrollLayer*> scrollers;
    std::vector<std::vector<engine::Node*>> pages;

    // nullList goes only with a pageCount of 0, since the loop adds its pages through the list
    // pointer.
    ScrollLayer* make(int pageCount, int offset, bool nullList = false) {
        std::vector<engine::Node*> made;
        PageArray* list = nullList ? nullptr : PageArray::create();
        for (int i = 0; i < pageCount; ++i) {
            engine::Layer* page = engine::Layer::create();
            made.push_back(page);
            list->addObject(page);
        }
        ScrollLayer* scroller = ScrollLayer::create(list, offset, kX, kY);
        stage.scene()->addChild(scroller, 10);
        scroller->setPosition(1024, scroller->position().y);  // parked, as the activities do
        scrollers.push_back(scroller);
        pages.push_back(made);
        return scroller;
    }
};

struct ScrollCase {
    const char* what;
    int pageCount;
    int offset;
    bool nullList;
    std::function<void(Lists&)> act;  // drives scrollers[0] (and may make more)
    engine::Vec2 place;               // where scrollers[0] ends
    int screen;                       // currentScreen at the end
    int pageOnShow;                   // the page whose origin is at (x, y); 0 for none
    // The expected height is 1024 minus the offset: 50 gives 974, 170 gives 854, and the tall
    // offset 50 - 160 = -110 gives 1134.
    int pageHeight;
    std::vector<std::string> comeLogs;  // the set-up's log lines of scrollers[0]
};

// One line for the set-up and one per page, with pages counted from 0 here but from 1 in
// setToPage.
const std::vector<std::string> kTwoPages{"Come init", "Come in 0", "Come in 1"};

const std::vector<ScrollCase> kCases{
    {"parked list shows page 1 one frame after setToPage(1)",
     2,
     50,
     false,
     [](Lists& l) {
         l.scrollers[0]->setToPage(1);
         l.stage.frames(1);
     },
     {0, 0},
     1,
     1,
     974,
     kTwoPages},
    {"page step: moveToBack, then 0.3 s later the next page",
     2,
     50,
     false,
     [](Lists& l) {
         l.scrollers[0]->setToPage(1);
         l.stage.frames(1);
         // The slide takes 0.3 s and leaves currentScreen alone, so the caller raises it and then
         // calls setToPage with the new value, as a page arrow does.
         l.scrollers[0]->moveToBack(currentScreen, 0, 0.3f);
         l.stage.wait(0.3);
         currentScreen += 1;
         l.scrollers[0]->setToPage(currentScreen);
         l.stage.frames(1);
     },
     {0, -974},
     2,
     2,
     974,
     kTwoPages},
    {"moveToBack alone slides off to the right and keeps currentScreen",
     2,
     50,
     false,
     [](Lists& l) {
         l.scrollers[0]->setToPage(1);
         l.stage.frames(1);
         l.scrollers[0]->moveToBack(1, 0, 0.3f);
         // The wait runs past the end of the slide, so the list rests at 968 and no page is on
         // show.
         l.stage.wait(0.4);
     },
     {968, 0},
     1,
     0,
     974,
     kTwoPages},
    {"setToPage during an unfinished slide still ends on screen",
     2,
     50,
     false,
     [](Lists& l) {
         l.scrollers[0]->setToPage(1);
         l.stage.frames(1);
         l.scrollers[0]->moveToBack(1, 0, 0.3f);
         l.stage.wait(0.1);
         // Comes 0.1 s into a 0.3 s slide. If the rest of the slide went on, the list would end at
         // x 968 instead of 0. The case does not set currentScreen itself, so the 2 it expects
         // comes from setToPage.
         l.scrollers[0]->setToPage(2);
         l.stage.wait(0.5);
     },
     {0, -974},
     2,
     2,
     974,
     kTwoPages},
    {"a second scroller sets currentScreen back to 1",
     2,
     50,
     false,
     [](Lists& l) {
         l.scrollers[0]->setToPage(2);
         l.stage.frames(1);
         // Making a scroller resets the shared currentScreen, while the first list stays where it
         // was, on page 2. Code that makes lists has to set the page afterwards.
         l.make(2, 50);
     },
     {0, -974},
     1,
     2,
     974,
     kTwoPages},
    {"an empty list shows nothing",
     0,
     50,
     false,
     [](Lists& l) { l.stage.frames(1); },
     {1024, 0},
     1,
     0,
     974,
     {"Come init"}},
    {"a null list acts as an empty one",
     0,
     50,
     true,
     [](Lists& l) {
         // The scroller still moves to x 0 as for any page 1, but there is no page to show.
         l.scrollers[0]->setToPage(1);
         l.stage.frames(1);
     },
     {0, 0},
     1,
     0,
     974,
     {"Come init"}},
    {"three pages lie one page height apart",
     3,
     170,
     false,
     [](Lists& l) {
         l.scrollers[0]->setToPage(3);
         l.stage.frames(1);
     },
     {0, -2 * 854},
     3,
     3,
     854,
     {"Come init", "Come in 0", "Come in 1", "Come in 2"}},
    {"a page beyond the list shows no page",
     2,
     50,
     false,
     [](Lists& l) {
         // The number is not limited to the list's length: the scroller goes to -(3 - 1) * 974 and
         // currentScreen becomes 3.
         l.scrollers[0]->setToPage(3);
         l.stage.frames(1);
     },
     {0, -2 * 974},
     3,
     0,
     974,
     kTwoPages},
    {"tall offset of the spa's lists",
     2,
     50 - 160,
     false,
     [](Lists& l) {
         l.scrollers[0]->setToPage(2);
         l.stage.frames(1);
     },
     {0, -1134},
     2,
     2,
     1134,
     kTwoPages},
    {"tall offset of the dress-up room's lists",
     2,
     170 - 160,
     false,
     [](Lists& l) {
         l.scrollers[0]->setToPage(1);
         l.stage.frames(1);
     },
     {0, 0},
     1,
     1,
     1014,
     kTwoPages},
};

TEST(ScrollLayer, EdgeCases) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        gametest::Stage stage;
        stage.run(engine::Scene::create());
        Lists lists{stage, {}, {}};
        ScrollLayer* scroller = lists.make(c.pageCount, c.offset, c.nullList);
        std::vector<std::string> comeLogs;
        // Gathered before act runs, because a case may make a second scroller whose set-up lines
        // would be counted too.
        for (const auto& line : stage.logs)
            if (line.rfind("Come ", 0) == 0) comeLogs.push_back(line);
        EXPECT_EQ(comeLogs, c.comeLogs);
        // Holds for empty and null lists as well: creating the scroller is enough to set the first
        // page.
        EXPECT_EQ(currentScreen, 1);

        c.act(lists);

        EXPECT_EQ(scroller->pageCount, c.pageCount);
        EXPECT_EQ(scroller->pageHeight, c.pageHeight);
        EXPECT_EQ(scroller->screenWidth, 768);
        EXPECT_NEAR(scroller->position().x, c.place.x, 1e-3);
        EXPECT_NEAR(scroller->position().y, c.place.y, 1e-3);
        EXPECT_EQ(currentScreen, c.screen);
        int onShow = 0;
        for (int k = 1; k <= c.pageCount; ++k) {
            // World space takes in the scroller's own offset. Page 2 lies at 250 + 974 = 1224 in
            // the scroller; with the scroller at -974 it comes to 250, which is kY.
            engine::Vec2 origin =
                lists.pages[0][static_cast<std::size_t>(k - 1)]->toWorldSpace(engine::Vec2(0, 0));
            if (std::abs(origin.x - kX) < 1e-3 && std::abs(origin.y - kY) < 1e-3) onShow = k;
        }
        // onShow stays 0 when no page is at the place, which is what the empty, parked and out of
        // range cases expect.
        EXPECT_EQ(onShow, c.pageOnShow);
    }
}

// Looks at the pages inside the scroller, without any page step. With an offset of 50 they stand
// at y 250, 1224 and 2198, so moving the scroller down by one page height brings the next page
// into place.
TEST(ScrollLayer, PagesStackUpwardsInsideTheScroller) {
    gametest::Stage stage;
    stage.run(engine::Scene::create());
    Lists lists{stage, {}, {}};
    ScrollLayer* scroller = lists.make(3, 50);
    ASSERT_EQ(scroller->children().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        engine::Node* page = lists.pages[0][static_cast<std::size_t>(i)];
        EXPECT_EQ(page->parent(), scroller);
        EXPECT_FLOAT_EQ(page->position().x, kX);
        EXPECT_FLOAT_EQ(page->position().y, kY + 974.0f * static_cast<float>(i));
        EXPECT_EQ(page->anchor(), engine::Vec2(0.5f, 0.5f));
    }
}

}  // namespace

// Paging the dress-up catalogues, switching the strip's groups and opening a
// category: the arrows' dimming at the ends, the touch lock while a list
// slides or the strip turns, and page steps that find their list closed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Dressup.h"
#include "ScrollLayer.h"
#include "dressup_support.h"
#include "engine/input/Listeners.h"
#include "engine/scene/Sprite.h"
#include "stage.h"

namespace {

using namespace gametest::dressup;

// Frames of the listener's changes, in order: +f switched on, -f off.
std::vector<long> lockFrames(const harness::Run& run) {
    // A change at frame f becomes one signed number, so adding a neighbouring off and on pair
    // gives the frames between them: off at 40 and on at 57 are stored as -40 and 57, and their
    // sum is 17. The sign carries the direction, so a change at frame 0 could not be told apart.
    std::vector<long> out;
    for (const json& e : run.of("listener")) {
        long f = e.at("f").get<long>();
        out.push_back(e.at("enabled").get<bool>() ? f : -f);
    }
    return out;
}

float scrollerX(const json& d, int k) {
    return posX(d, "itemScrollers[" + std::to_string(k) + "]");
}
// The shown page is read from y: page p stands at -854 * (p - 1), so page 1 gives 0 and page 2
// gives -854.
float scrollerY(const json& d, int k) {
    return posY(d, "itemScrollers[" + std::to_string(k) + "]");
}

TEST(DressupPaging, PageDownSlidesTheListOutWithTouchOffThenShowsTheNextPage) {
    // The dumps fall at the tap, about 0.1 s into the slide and after the 0.3 s step has run; the
    // thumbnail tap is sent between the last two, while the lock still holds.
    auto run = runDressup(kPageDown + "dump tapped.json\nwait 0.1\ndump sliding.json\n" + thumb(130) +
                          "wait 0.2\ndump shown.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    json tapped = run.dump("tapped.json");
    json sliding = run.dump("sliding.json");
    json shown = run.dump("shown.json");

    EXPECT_EQ(opacity(tapped, "pageUp"), 255);
    EXPECT_EQ(node(tapped, "pageDown").at("actions"), 1) << "the bounce";
    EXPECT_GT(scrollerX(sliding, 1), 0);
    EXPECT_LT(scrollerX(sliding, 1), 968);
    // The page number changes when the delayed step runs, not at the tap, so in mid-slide it still
    // names the old page.
    EXPECT_EQ(global(sliding, "currentScreen"), 1);

    EXPECT_NEAR(scrollerX(shown, 1), 0, 1e-3);
    EXPECT_NEAR(scrollerY(shown, 1), -854, 1e-3);
    EXPECT_EQ(global(shown, "currentScreen"), 2);
    EXPECT_EQ(opacity(shown, "pageUp"), 255);
    EXPECT_EQ(opacity(shown, "pageDown"), 255);
    // Off at the tap, on again 0.3 s later: the tap's input runs before its
    // frame's clock step, so that is 17 frames on. The thumbnail tap in between found touch off.
    auto locks = lockFrames(run);
    // At 60 frames a second 0.3 s is 18 frames, and 18 - 1 = 17. The exact count of two also shows
    // that the blocked tap and the slide cause no further switching.
    ASSERT_EQ(locks.size(), 2u);
    EXPECT_LT(locks[0], 0);
    EXPECT_EQ(locks[1] + locks[0], 17);
    EXPECT_EQ(state(shown).at("selectedItemTag"), 0);
    EXPECT_EQ(effects(run, "tap.mp3"), 1);
}

TEST(DressupPaging, ArrowsDimAtTheEndsOfEachCatalogue) {
    struct Row {
        const char* what;
        std::string script;
        // screen is the page number expected at the end; pageUp and pageDown are opacities, 150
        // dimmed and 255 lit; taps counts tap.mp3 over the whole run, including the taps that open
        // the category.
        int screen, pageUp, pageDown, taps;
        int k;
    };
    // The tap counts follow from the scripts: stocking needs one strip turn, one category and
    // three page steps, 5 in total, while hair, open from the start, needs three. A tap on a
    // dimmed arrow is silent, so the second row stays at 3 and the third at 0.
    const std::vector<Row> rows = {
        {"hair pages to its fourth", pagesDown(3), 4, 255, 150, 3, 1},
        {"a dimmed pageDown on the last page does nothing", pagesDown(3) + kPageDown + "wait 0.35\n", 4, 255,
         150, 3, 1},
        {"a dimmed pageUp on page 1 does nothing", kPageUp + "wait 0.35\n", 1, 150, 255, 0, 1},
        {"earring ends at its third", openFromEntry(2) + pagesDown(2), 3, 255, 150, 3, 2},
        {"dress ends at its fourth", openFromEntry(4) + pagesDown(3), 4, 255, 150, 4, 4},
        {"stocking ends at its fourth", openFromEntry(6) + pagesDown(3), 4, 255, 150, 5, 6},
        {"shoe ends at its third", openFromEntry(7) + pagesDown(2), 3, 255, 150, 4, 7},
        {"back to page 1 dims pageUp and lights pageDown",
         pagesDown(3) + kPageUp + "wait 0.35\n" + kPageUp + "wait 0.35\n" + kPageUp + "wait 0.35\n", 1, 150,
         255, 6, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto run = runDressup(row.script + "dump d.json\n");
        ASSERT_EQ(run.status, 0) << run.output;
        json d = run.dump("d.json");
        EXPECT_EQ(global(d, "currentScreen"), row.screen);
        EXPECT_EQ(opacity(d, "pageUp"), row.pageUp);
        EXPECT_EQ(opacity(d, "pageDown"), row.pageDown);
        EXPECT_EQ(effects(run, "tap.mp3"), row.taps);
        EXPECT_EQ(state(d).at("currentCategory"), row.k);
        EXPECT_NEAR(scrollerX(d, row.k), 0, 1e-3);
        // On page 4 this is -854 * 3 = -2562; together with x 0 it shows that a tap on a dimmed
        // arrow neither slid the list away nor scrolled it past the end.
        EXPECT_NEAR(scrollerY(d, row.k), -854 * (row.screen - 1), 1e-3);
    }
}

TEST(DressupPaging, StripTurnsToItsSecondGroupAndBack) {
    auto run =
        runDressup(kStripNext + "dump closed.json\nwait 0.1\n" + category(1) + "wait 0.1\ndump mid.json\n" +
                   "wait 0.25\ndump turned.json\n" + thumb(130) + "dump nothing.json\n" + category(6) +
                   "dump stocking.json\n" + kStripPrev + "wait 0.45\ndump back.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    json closed = run.dump("closed.json");
    EXPECT_EQ(state(closed).at("currentCategory"), 0);
    EXPECT_EQ(opacity(closed, "categoryThumbs[1]"), 255);
    EXPECT_FALSE(node(closed, "sidePanel").at("visible").get<bool>());
    EXPECT_EQ(node(closed, "pageUp").at("scale"), json({0.0, 0.0}));
    EXPECT_EQ(node(closed, "pageDown").at("scale"), json({0.0, 0.0}));
    // The closed place is the design width plus 200. Lists that have waited at 1024 since the room
    // opened are brought to it too, including 8 and 9, which hold no pages.
    for (int k = 1; k <= 9; ++k) EXPECT_NEAR(scrollerX(closed, k), 768 + 200, 1e-3) << k;
    EXPECT_EQ(opacity(closed, "stripNext"), 150);
    EXPECT_EQ(opacity(closed, "stripPrev"), 255);

    // At 0.2 s the first group has left; the second comes in 0.2 s later.
    json mid = run.dump("mid.json");
    for (int k = 1; k <= 5; ++k)
        EXPECT_NEAR(posX(mid, "categoryThumbs[" + std::to_string(k) + "]"), -150, 1e-3);
    json turned = run.dump("turned.json");
    for (int k = 6; k <= 7; ++k)
        EXPECT_NEAR(posX(turned, "categoryThumbs[" + std::to_string(k) + "]"), 76, 1e-3);
    EXPECT_NEAR(posY(turned, "categoryThumbs[6]"), 730, 1e-3);
    EXPECT_NEAR(posY(turned, "categoryThumbs[7]"), 615, 1e-3);
    // Touch off for 0.4 s (23 frames on, as above): the hair picture tapped meanwhile stayed shut.
    auto locks = lockFrames(run);
    // The way back adds a second pair later in the run, so the size is a lower bound and the first
    // pair is the one measured: 0.4 s is 24 frames, less one.
    ASSERT_GE(locks.size(), 2u);
    EXPECT_EQ(locks[1] + locks[0], 23);
    EXPECT_EQ(state(mid).at("currentCategory"), 0);

    // With the catalogue closed a tap where a thumbnail stood does nothing.
    json nothing = run.dump("nothing.json");
    EXPECT_EQ(state(nothing).at("selectedItemTag"), 0);
    EXPECT_TRUE(layerChildren(nothing, "starTrail").empty());

    json stocking = run.dump("stocking.json");
    EXPECT_EQ(state(stocking).at("currentCategory"), 6);
    EXPECT_EQ(opacity(stocking, "categoryThumbs[6]"), 150);
    EXPECT_TRUE(node(stocking, "sidePanel").at("visible").get<bool>());
    EXPECT_EQ(node(stocking, "pageDown").at("scale"), json({1.0, 1.0}));
    EXPECT_EQ(opacity(stocking, "pageUp"), 150);
    EXPECT_NEAR(scrollerX(stocking, 6), 0, 1e-3);
    EXPECT_NEAR(scrollerX(stocking, 1), 968, 1e-3);

    json back = run.dump("back.json");
    EXPECT_EQ(state(back).at("currentCategory"), 0);
    EXPECT_EQ(opacity(back, "categoryThumbs[6]"), 255);
    EXPECT_EQ(opacity(back, "stripNext"), 255);
    EXPECT_EQ(opacity(back, "stripPrev"), 150);
    for (int k = 1; k <= 7; ++k)
        EXPECT_NEAR(posX(back, "categoryThumbs[" + std::to_string(k) + "]"), k <= 5 ? 76 : -150, 1e-3) << k;
    EXPECT_NEAR(scrollerX(back, 6), 968, 1e-3);
    // Two strip turns and one category: three tap sounds.
    EXPECT_EQ(effects(run, "tap.mp3"), 3);
}

// The page step gives the touch back at 0.3 s while the arrow's bounce runs
// to 0.4 s: a strip turn in between must leave both arrows shrunk.
TEST(DressupPaging, StripTurnDuringAnArrowsBounceLeavesTheArrowsShrunk) {
    struct Row {
        const char* what;
        std::string script;
    };
    // pageUp is dimmed on page 1 and a tap there does nothing, so its row first pages down once;
    // the third row has to turn the strip before it can open category 6.
    const std::vector<Row> rows = {
        {"pageDown, then stripNext", kPageDown + "wait 0.3\n" + kStripNext},
        {"pageUp, then stripNext", pagesDown(1) + kPageUp + "wait 0.3\n" + kStripNext},
        {"pageDown in the second group, then stripPrev",
         kStripNext + "wait 0.45\n" + category(6) + kPageDown + "wait 0.3\n" + kStripPrev},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto run = runDressup(row.script + "wait 0.5\ndump d.json\n");
        ASSERT_EQ(run.status, 0) << run.output;
        json d = run.dump("d.json");
        // If the lock had swallowed the strip tap, the catalogue would still be open and the
        // arrows rightly at full size, so this is settled before their scale is judged.
        ASSERT_EQ(state(d).at("currentCategory"), 0) << "the strip turn was taken";
        for (const char* arrow : {"pageUp", "pageDown"}) {
            EXPECT_EQ(node(d, arrow).at("scale"), json({0.0, 0.0})) << arrow;
            // A bounce still running could write the scale again in a later frame, so a zero scale
            // counts only with no action left.
            EXPECT_EQ(node(d, arrow).at("actions"), 0) << arrow;
        }
    }
}

TEST(DressupPaging, CategoryTapOpensItsFirstPageWithoutTheLock) {
    // Hair's own picture is tapped while hair is open, then hair is paged to 3, so the necklace
    // must reset the page number it shares with hair and not inherit 3.
    auto run =
        runDressup(category(1) + "dump own.json\n" + pagesDown(2) + category(3) + "dump necklace.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    json own = run.dump("own.json");
    EXPECT_EQ(effects(run, "tap.mp3"), 3) << "two page steps and the necklace; hair's own picture is silent";
    EXPECT_EQ(node(own, "categoryThumbs[1]").at("actions"), 0);
    EXPECT_EQ(state(own).at("currentCategory"), 1);

    json necklace = run.dump("necklace.json");
    EXPECT_EQ(state(necklace).at("currentCategory"), 3);
    EXPECT_EQ(opacity(necklace, "categoryThumbs[1]"), 255);
    EXPECT_EQ(opacity(necklace, "categoryThumbs[3]"), 150);
    EXPECT_EQ(node(necklace, "categoryThumbs[3]").at("actions"), 1) << "the bounce";
    EXPECT_EQ(global(necklace, "currentScreen"), 1);
    EXPECT_EQ(opacity(necklace, "pageUp"), 150);
    EXPECT_EQ(opacity(necklace, "pageDown"), 255);
    EXPECT_NEAR(scrollerX(necklace, 3), 0, 1e-3);
    EXPECT_NEAR(scrollerY(necklace, 3), 0, 1e-3);
    EXPECT_NEAR(scrollerX(necklace, 1), 968, 1e-3);
    // Only the two page steps switched touch off and on.
    EXPECT_EQ(lockFrames(run).size(), 4u);
}

// A page step that comes due while the catalogue is closed leaves every list
// where it is and gives the touch back.
TEST(DressupPaging, PageStepOnAClosedCatalogueOnlyGivesTouchBack) {
    gametest::Stage stage;
    std::vector<bool> enabled;
    engine::TouchListener::setEnabledObserver(
        [&](engine::TouchListener*, bool on) { enabled.push_back(on); });
    stage.run(Dressup::createScene());
    auto* room = dynamic_cast<Dressup*>(stage.scene()->children().at(0));
    ASSERT_NE(room, nullptr);
    auto& director = engine::Director::instance();
    director.queueTouch(engine::TouchPhase::Began, 0, {76, 1024 - 170});
    stage.frames(1);
    director.queueTouch(engine::TouchPhase::Ended, 0, {76, 1024 - 170});
    // Thirty frames outlast the 0.4 s turn, so its off and on are both recorded and the steps
    // below start with touch on and the catalogue closed.
    stage.frames(30);
    ASSERT_EQ(room->currentCategory, 0);
    ASSERT_EQ(enabled, (std::vector<bool>{false, true}));

    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step);
        // In play the arrow's tap switches touch off and the step follows 0.3 s later; calling the
        // two by hand gives the step with no list open.
        room->setTouchOff();
        step == 0 ? room->SetNext() : room->SetBack();
        stage.frames(1);
        EXPECT_EQ(currentScreen, 1);
        for (int k = 1; k <= 9; ++k) {
            EXPECT_FLOAT_EQ(room->itemScrollers[k]->position().x, 968) << k;
            EXPECT_FLOAT_EQ(room->itemScrollers[k]->position().y, 0) << k;
        }
        EXPECT_EQ(room->pageUp->opacity(), 150);
        EXPECT_EQ(room->pageDown->opacity(), 255);
        EXPECT_TRUE(enabled.back());
    }
    // The observer writes into this test's local vector through a reference, so it must not stay
    // set once the vector is gone.
    engine::TouchListener::setEnabledObserver({});
}

}  // namespace

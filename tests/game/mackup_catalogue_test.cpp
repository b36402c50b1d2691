// The makeup studio's eleven catalogues in process: every page's thumbnails
// with their tags, places and scales, and the side list opened and paged by
// SetScroll, SetNext and SetBack, also when a step finds its list gone.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "MackupTables.h"
#include "ScrollLayer.h"
#include "engine/core/Format.h"
#include "engine/scene/Sprite.h"
#include "mackup_stage.h"

namespace {

using gametest::mackup::Studio;

// A page as (tag, y) from its lowest thumbnail up; the placeholder thumbnails are 100 high.
using Page = std::vector<std::pair<int, float>>;

// Pages 1 and 2 with four thumbnails (three items, then the none thumbnail
// on page 1) and page 3 with three, for the lists of ten items.
std::vector<Page> tenItems(int base, std::vector<float> y12, std::vector<float> y3) {
    // The base is the tag before item 1, so base 200 gives page 1 the tags 201, 202, 203 and 211,
    // page 2 the tags 204 to 207 and page 3 the tags 208 to 210. The heights are read by index
    // without a check, so y12 must hold at least four values and y3 at least three.
    return {{{base + 1, y12[0]}, {base + 2, y12[1]}, {base + 3, y12[2]}, {base + 11, y12[3]}},
            {{base + 4, y12[0]}, {base + 5, y12[1]}, {base + 6, y12[2]}, {base + 7, y12[3]}},
            {{base + 8, y3[0]}, {base + 9, y3[1]}, {base + 10, y3[2]}}};
}

// The layer's own pages are walked beside a table written out by hand, in child order, so a
// thumbnail that is missing, extra or in another order fails just like one with a wrong tag or
// place.
TEST(MackupCatalogues, EveryPageHoldsItsThumbnailsStackedByTheirHeights) {
    const std::vector<float> y12{135, 270, 405, 540}, y3{200, 335, 470};
    // The index is the category, with an empty entry 0 because categories count from 1. Tags
    // follow the category number only up to 8: categories 9, 10 and 11 start from 1100, 1200 and
    // 1300. Category 1 has no tag 109, and its last page holds a single thumbnail.
    const std::vector<std::vector<Page>> expected{
        {},
        {{{101, 145}, {102, 245}, {111, 345}},
         {{103, 145}, {104, 245}, {105, 345}},
         {{106, 145}, {107, 245}, {108, 345}},
         {{110, 400}}},
        tenItems(200, y12, y3),
        tenItems(300, y12, y3),
        tenItems(400, y12, y3),
        tenItems(500, y12, y3),
        tenItems(600, y12, y3),
        tenItems(700, y12, y3),
        tenItems(800, y12, y3),
        tenItems(1100, {160, 270, 380, 490}, {200, 300, 400}),
        tenItems(1200, {150, 280, 410, 540}, {220, 350, 480}),
        {{{1301, 180}, {1302, 280}, {1303, 380}, {1304, 480}},
         {{1305, 180}, {1306, 280}, {1307, 380}, {1308, 480}}},
    };
    const std::vector<std::string> pictures{"",
                                            "Mackup_Thumb_hair%d.png",
                                            "Mackup_Thumb_eyeball%d.png",
                                            "Mackup_Thumb_eyelash%d.png",
                                            "Mackup_Thumb_eyeshadow%d.png",
                                            "Mackup_Thumb_eyebrow%d.png",
                                            "Mackup_Thumb_eyeliner%d.png",
                                            "Mackup_Thumb_blusher%d.png",
                                            "Mackup_Thumb_lipstic%d.png",
                                            "Mackup_Thumb_earring%d.png",
                                            "Mackup_Thumb_necklase%d.png",
                                            "Mackup_Thumb_boduy_color%d.png"};
    // Entries 0 and 11 are never read: the loop starts at 1, and no tag listed for category 11
    // ends in 11.
    const std::vector<std::string> nones{"",
                                         "common_non.png",
                                         "common_non.png",
                                         "common_non.png",
                                         "common_non.png",
                                         "common_non.png",
                                         "common_non.png",
                                         "common_non.png",
                                         "common_non.png",
                                         "Earring_non.png",
                                         "Necklase_non.png",
                                         ""};
    // The design size is 768 x 1024, so the factors are 1536 / 768 and 3072 / 1024. Being unequal,
    // they also show up a swap of x and y.
    Studio studio({1536, 3072});  // POSX 2, POSY 3 tell the scaled thumbnails from the others
    ASSERT_NE(studio.layer, nullptr);
    int thumbnails = 0;
    for (int c = 1; c <= 11; ++c) {
        SCOPED_TRACE("category " + std::to_string(c));
        const auto& pages = studio.layer->itemPages[c];
        // An assert, because the page index below goes into both vectors and must be valid in
        // each.
        ASSERT_EQ(pages.size(), expected[c].size());
        EXPECT_EQ(studio.layer->itemScrollers[c]->pageCount, static_cast<int>(pages.size()));
        EXPECT_EQ(makeover::mackupCatalogueRow(c)->lastPage(), static_cast<int>(pages.size()));
        for (std::size_t p = 0; p < pages.size(); ++p) {
            SCOPED_TRACE("page " + std::to_string(p + 1));
            engine::Layer* page = pages[p];
            // p counts from 0 but the names count from 1: the first page of category 3 is
            // itemPages[3][1].
            EXPECT_EQ(page->name(), "itemPages[" + std::to_string(c) + "][" + std::to_string(p + 1) + "]");
            EXPECT_EQ(page->localZ(), 11);
            EXPECT_EQ(page->parent(), studio.layer->itemScrollers[c]);
            ASSERT_EQ(page->children().size(), expected[c][p].size());
            for (std::size_t i = 0; i < expected[c][p].size(); ++i) {
                const auto [tag, y] = expected[c][p][i];
                auto* thumb = dynamic_cast<engine::Sprite*>(page->children()[i]);
                ASSERT_NE(thumb, nullptr);
                SCOPED_TRACE("tag " + std::to_string(tag));
                EXPECT_EQ(thumb->tag(), tag);
                EXPECT_FLOAT_EQ(thumb->position().x, 768);  // half the window, plain
                EXPECT_FLOAT_EQ(thumb->position().y, y);
                // The none thumbnail counts as item 11: 211 % 100 is 11, and so is 1111 % 100 in
                // category 9. Other tags give their item by the distance from the row's tag base.
                // Category 11 has no none thumbnail, so it is kept out of the first rule.
                const int item =
                    tag % 100 == 11 && c != 11 ? 11 : tag - makeover::mackupCatalogueRow(c)->tagBase;
                EXPECT_EQ(thumb->file(), item == 11 ? nones[c] : engine::format(pictures[c].c_str(), item));
                // These three none thumbnails keep their natural size. The other none thumbnails,
                // such as 211, are scaled by the window's factors like the items.
                const bool plain = tag == 411 || tag == 511 || tag == 1111;
                EXPECT_FLOAT_EQ(thumb->scaleX(), plain ? 1 : 2);
                EXPECT_FLOAT_EQ(thumb->scaleY(), plain ? 1 : 3);
                ++thumbnails;
            }
        }
    }
    // 10 in category 1, 11 in each of the nine lists from 2 to 10, and 8 in category 11: 10 + 99 +
    // 8.
    EXPECT_EQ(thumbnails, 117);
}

TEST(MackupCatalogues, ListsAreBuiltWithTheirLogLinesInOrder) {
    Studio studio;
    std::vector<std::string> built;
    // rfind from position 0 matches a prefix only. "Come" catches "Come 1", "Come init" and "Come
    // in 0" alike; other log lines are dropped and the order of the rest is kept.
    for (const std::string& line : studio.stage.logs)
        if (line.rfind("Come", 0) == 0 || line.rfind("m=", 0) == 0) built.push_back(line);
    std::vector<std::string> expected{"Come 1", "Come 2", "Come 3", "Come 4"};
    for (int m = 1; m <= 8; ++m) expected.push_back("m=" + std::to_string(m));
    // Then each scroller: "Come init" and a line per page.
    for (int c = 1; c <= 11; ++c) {
        // The page numbers in these lines count from 0, so a list of three pages logs "Come in 0"
        // to "Come in 2". The number of pages is taken from the layer; the test above is the one
        // that pins it.
        expected.emplace_back("Come init");
        for (std::size_t i = 0; i < studio.layer->itemPages[c].size(); ++i)
            expected.push_back("Come in " + std::to_string(i));
    }
    EXPECT_EQ(built, expected);
}

// Opens category c with SetScroll, as an accepted icon tap does.
void open(Studio& studio, int c) {
    // The category has to be set first, since SetScroll opens the list it names. The list reaches
    // its place only in the frame that follows, hence the one frame run here.
    studio.layer->currentCategory = c;
    studio.layer->SetScroll();
    studio.stage.frames(1);
}

TEST(MackupSidePanel, OpeningParksEveryListAndShowsPageOneOfTheNewOne) {
    Studio studio;
    Mackup* m = studio.layer;
    // Leaving page 1 first gives the later check that currentScreen is back at 1 something to
    // prove.
    m->SetNext();
    studio.stage.frames(1);
    ASSERT_EQ(currentScreen, 2);
    // The panel and both arrows are hidden by hand, so the checks after SetScroll pass only if it
    // brings them back.
    m->sidePanel->setVisible(false);
    m->pageUp->setScale(0);
    m->pageDown->setScale(0);
    m->currentCategory = 11;
    m->SetScroll();
    // Before the frame: every list parked right of the window, the arrows back.
    for (int c = 1; c <= 11; ++c) EXPECT_FLOAT_EQ(m->itemScrollers[c]->position().x, 768 + 200) << c;
    EXPECT_TRUE(m->sidePanel->visible());
    EXPECT_FLOAT_EQ(m->pageUp->scaleX(), 1);
    EXPECT_FLOAT_EQ(m->pageDown->scaleY(), 1);
    EXPECT_EQ(currentScreen, 1);
    // The chosen list comes in during this frame, while list 1, open until now, stays parked.
    studio.stage.frames(1);
    EXPECT_EQ(m->itemScrollers[11]->position(), engine::Vec2(0, 0));
    EXPECT_FLOAT_EQ(m->itemScrollers[1]->position().x, 968);
    // An arrow at 150 is dimmed and at 255 is lit: page 1 has none before it, and category 11 has
    // a second page to go to.
    EXPECT_EQ(m->pageUp->opacity(), 150);
    EXPECT_EQ(m->pageDown->opacity(), 255);
}

TEST(MackupSidePanel, StepsDimTheDownArrowOnEachListsLastPage) {
    for (int c = 1; c <= 11; ++c) {
        SCOPED_TRACE("category " + std::to_string(c));
        Studio studio;
        Mackup* m = studio.layer;
        open(studio, c);
        const int last = c == 1 ? 4 : c == 11 ? 2 : 3;
        for (int page = 2; page <= last; ++page) {
            // Calling SetNext directly skips that tap, so the arrow is lit by hand; the way back
            // expects it at 255 until page 1 dims it.
            m->pageUp->setOpacity(255);  // the tap on pageDown enables it
            m->SetNext();
            studio.stage.frames(1);
            EXPECT_EQ(currentScreen, page);
            // Pages are stacked upwards one pageHeight apart, so the scroller moves down to show a
            // later one: with a pageHeight of 974, page 3 shows at y -1948.
            EXPECT_EQ(m->itemScrollers[c]->position(),
                      engine::Vec2(0, static_cast<float>(-m->itemScrollers[c]->pageHeight * (page - 1))));
            EXPECT_EQ(m->pageDown->opacity(), page == last ? 150 : 255) << page;
        }
        m->SetNext();  // past the last page: no such page, nothing moves
        EXPECT_EQ(currentScreen, last);
        for (int page = last - 1; page >= 1; --page) {
            m->SetBack();
            studio.stage.frames(1);
            EXPECT_EQ(currentScreen, page);
            EXPECT_EQ(m->pageDown->opacity(), 255);
            EXPECT_EQ(m->pageUp->opacity(), page == 1 ? 150 : 255) << page;
        }
        m->SetBack();
        EXPECT_EQ(currentScreen, 1);
    }
}

TEST(MackupSidePanel, AStepWithNoListOpenChangesNothing) {
    Studio studio;
    Mackup* m = studio.layer;
    m->currentCategory = 0;  // the strip is changing page
    // Despite the name, this is list 1 in its open place at (0, 0), because the studio starts on
    // that list.
    const engine::Vec2 parked = m->itemScrollers[1]->position();
    m->SetNext();
    m->SetBack();
    studio.stage.frames(1);
    EXPECT_EQ(currentScreen, 1);
    EXPECT_EQ(m->itemScrollers[1]->position(), parked);
    EXPECT_EQ(m->pageDown->opacity(), 255);
    EXPECT_EQ(m->pageUp->opacity(), 150);
    // Lists run from 1 to 11, so 12 tries the upper end as 0 tried the lower.
    m->currentCategory = 12;  // no such category either
    m->SetNext();
    EXPECT_EQ(currentScreen, 1);
}

}  // namespace

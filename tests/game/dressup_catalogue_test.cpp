// The seven catalogues of the dress-up room: what each page holds and where,
// and what choosing an item of each does to the girl and her globals.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "dressup_support.h"

namespace {

using namespace gametest::dressup;

TEST(DressupCatalogue, PagesHoldTheirThumbnailsStackedByHeight) {
    struct Page {
        // Both count from 1, as in the node name itemPages[k][page]. Page 3 of a list is expected
        // at y 250 + 854 x 2 = 1958.
        int k, page;
        // A tag is 100 x category + item, and item 11 is the none thumbnail: 211 is the none of
        // category 2. The order is also the expected order of the node's children.
        std::vector<int> tags;  // from the bottom of the column up
        std::vector<float> ys;  // in the page; the placeholders are 100 high, shoes 80
        float x;
    };
    // The none thumbnail, where a category has one, closes page 1 and so comes before items that
    // have lower numbers.
    const std::vector<Page> pages = {
        {1, 1, {101, 102, 111}, {130, 210, 290}, 384},
        {1, 2, {103, 104, 105}, {130, 210, 290}, 384},
        {1, 3, {106, 107, 108}, {130, 210, 290}, 384},
        {1, 4, {110}, {280}, 384},
        {2, 1, {201, 202, 203, 211}, {120, 225, 330, 435}, 384},
        {2, 2, {204, 205, 206, 207}, {120, 225, 330, 435}, 384},
        {2, 3, {208, 209, 210}, {240, 345, 450}, 384},
        {3, 1, {301, 302, 303, 311}, {120, 230, 340, 450}, 389},
        {3, 2, {304, 305, 306, 307}, {120, 230, 340, 450}, 389},
        {3, 3, {308, 309, 310}, {240, 340, 440}, 384},
        {4, 1, {401, 402, 403}, {120, 220, 320}, 384},
        {4, 2, {404, 405, 406}, {120, 220, 320}, 384},
        {4, 3, {407, 408, 409}, {120, 220, 320}, 384},
        {4, 4, {410}, {350}, 384},
        {5, 1, {501, 502, 503, 511}, {85, 185, 285, 385}, 384},
        {5, 2, {504, 505, 506, 507}, {85, 185, 285, 385}, 384},
        {5, 3, {508, 509, 510}, {180, 280, 380}, 384},
        {6, 1, {601, 602, 611}, {150, 255, 360}, 384},
        {6, 2, {603, 604, 605}, {150, 255, 360}, 384},
        {6, 3, {606, 607, 608}, {150, 255, 360}, 384},
        {6, 4, {609, 610}, {150, 255}, 384},
        {7, 1, {701, 702, 703, 704, 705, 711}, {85, 175, 265, 355, 445, 535}, 384},
        {7, 2, {706, 707, 708}, {160, 250, 340}, 384},
        {7, 3, {709, 710}, {250, 370}, 384},
    };
    auto run = runDressup("frames 1\ndump d.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    json d = run.dump("d.json");
    // Gathers the tags of all pages, so that a thumbnail placed on two pages is caught and the
    // absent tags can be checked after the loop.
    std::set<int> seen;
    for (const Page& page : pages) {
        std::string name = "itemPages[" + std::to_string(page.k) + "][" + std::to_string(page.page) + "]";
        SCOPED_TRACE(name);
        const json& layerNode = node(d, name);
        const json& children = layerNode.at("children");
        // This has to stop the test on failure, since the loop below uses the child index to read
        // page.tags and page.ys.
        ASSERT_EQ(children.size(), page.tags.size());
        for (std::size_t i = 0; i < children.size(); ++i) {
            EXPECT_EQ(children[i].at("tag"), page.tags[i]);
            EXPECT_NEAR(children[i].at("pos")[0].get<float>(), page.x, 1e-3);
            EXPECT_NEAR(children[i].at("pos")[1].get<float>(), page.ys[i], 1e-3);
            EXPECT_TRUE(seen.insert(page.tags[i]).second) << "tag " << page.tags[i] << " twice";
        }
        // Page p of every list stands (p - 1) page heights above page 1.
        EXPECT_NEAR(layerNode.at("pos")[1].get<float>(), 250 + 854 * (page.page - 1), 1e-3);
    }
    EXPECT_EQ(seen.count(109), 0u) << "the hair has no item 9";
    EXPECT_EQ(seen.count(411), 0u) << "the dress has no none thumbnail";
    // The categories end at 7. These two scrollers must still exist as nodes, but hold nothing; a
    // node dumped without a children key counts as empty too.
    EXPECT_TRUE(node(d, "itemScrollers[8]").value("children", json::array()).empty());
    EXPECT_TRUE(node(d, "itemScrollers[9]").value("children", json::array()).empty());

    // The pictures of a few thumbnails, numbered and none.
    const std::vector<std::pair<std::string, std::vector<std::string>>> pictures = {
        {"itemPages[1][1]", {"Mackup_Thumb_hair1.png", "Mackup_Thumb_hair2.png", "common_non.png"}},
        {"itemPages[2][1]",
         {"Mackup_Thumb_earring1.png", "Mackup_Thumb_earring2.png", "Mackup_Thumb_earring3.png",
          "Earring_non.png"}},
        {"itemPages[3][3]",
         {"Mackup_Thumb_necklase8.png", "Mackup_Thumb_necklase9.png", "Mackup_Thumb_necklase10.png"}},
        {"itemPages[4][4]", {"dressup_dress1_Thumb10.png"}},
        {"itemPages[5][1]",
         {"dressup_prop_Thumb1.png", "dressup_prop_Thumb2.png", "dressup_prop_Thumb3.png", "common_non.png"}},
        {"itemPages[6][4]", {"dressup_stocking_Thumb9.png", "dressup_stocking_Thumb10.png"}},
        {"itemPages[7][3]", {"dressup_shose_Thumb9.png", "dressup_shose_Thumb10.png"}},
    };
    // Files are listed in child order, the same bottom-to-top order as the tags above, so
    // common_non.png on itemPages[1][1] belongs to tag 111.
    for (const auto& [name, files] : pictures) {
        const json& children = node(d, name).at("children");
        ASSERT_EQ(children.size(), files.size()) << name;
        for (std::size_t i = 0; i < files.size(); ++i)
            EXPECT_EQ(children[i].value("texture", ""), files[i]) << name;
    }
}

// One item chosen in each catalogue: the global, the part's picture, and the
// star and sparkle at the part.
TEST(DressupCatalogue, ChoosingAnItemDressesTheGirl) {
    // One tap and its expected outcome. The position must agree with the layout table of the test
    // above: hair 10 is alone on page 4 at y 280.
    struct Row {
        int k;
        int page;
        float y;  // the thumbnail's y in its page
        float x;  // its x in its page
        const char* global;
        int value;
        const char* part;
        std::string picture;
        float targetX, targetY;  // design size, not tall
    };
    // Rows with value 11 choose a none thumbnail. The part is not left without a picture then: it
    // takes the one numbered 11.
    const std::vector<Row> rows = {
        {1, 4, 280, 384, "Hair_No", 10, "hairSprite", "dressup_hair10.png", 390, 880},
        {1, 1, 290, 384, "Hair_No", 11, "hairSprite", "dressup_hair11.png", 390, 880},
        {2, 1, 435, 384, "Earing_No", 11, "earringSprite", "dressup_earring11.png", 345.06f, 795.03f},
        {3, 2, 230, 389, "Necklase_No", 5, "necklaceSprite", "dressup_necklace5.png", 350.06f, 730.14f},
        {4, 4, 350, 384, "Dress_No", 10, "dressSprite", "dressup_Type1_Dress10.png", 358.54f, 456.59f},
        {5, 3, 180, 384, "Prop_No", 8, "propSprite", "dressup_pro8.png", 522.77f, 722.65f},
        {6, 3, 360, 384, "Stocking_No", 8, "stockingSprite", "dressup_stocking8.png", 410.46f, 264.41f},
        {6, 1, 360, 384, "Stocking_No", 11, "stockingSprite", "dressup_stocking11.png", 410.46f, 264.41f},
        {7, 2, 250, 384, "Shose_No", 7, "shoeSprite", "dressup_shose7.png", 398.48f, 205.5f},
    };
    // Each row gets a run of its own, so the counts of stars, bursts, sounds and log lines below
    // belong to a single choice.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.global) + " " + std::to_string(row.value));
        // Each global starts at 3, so a none choice shows as a change too.
        auto run = runDressup(openFromEntry(row.k) + pagesDown(row.page - 1) + thumb(row.y, row.x) +
                                  "dump tapped.json\nwait 0.5\ndump chosen.json\n",
                              {"--global", std::string(row.global) + "=3"});
        ASSERT_EQ(run.status, 0) << run.output;
        json tapped = run.dump("tapped.json");
        json chosen = run.dump("chosen.json");
        // The category sits in the hundreds and the item in the rest: stocking 8 is 608 and the
        // none stocking is 611.
        const int tag = 100 * row.k + row.value;
        EXPECT_EQ(state(tapped).at("selectedItemTag"), tag);
        // The tap records only the tag. The global keeps its starting 3 until SetObject runs half
        // a second later, which the wait between the two dumps covers.
        EXPECT_EQ(global(tapped, row.global), 3) << "not before SetObject";
        EXPECT_EQ(global(chosen, row.global), row.value);
        EXPECT_EQ(texture(chosen, row.part), row.picture);
        // stepDone is indexed by the category number itself, so slot 0 belongs to no category.
        EXPECT_EQ(state(chosen).at("stepDone")[static_cast<std::size_t>(row.k)], true);

        auto stars = layerChildren(chosen, "starTrail");
        auto bursts = layerChildren(chosen, "sparkleBurst");
        ASSERT_EQ(stars.size(), 1u);
        ASSERT_EQ(bursts.size(), 1u);
        // The star started at the tap and has flown to the part.
        EXPECT_NEAR(stars[0]->at("pos")[0].get<float>(), row.targetX, 1e-3);
        EXPECT_NEAR(stars[0]->at("pos")[1].get<float>(), row.targetY, 1e-3);
        EXPECT_EQ(stars[0]->at("z"), 200);
        EXPECT_EQ(stars[0]->value("file", ""), "star_tails.plist");
        EXPECT_NEAR(bursts[0]->at("pos")[0].get<float>(), row.targetX, 1e-3);
        EXPECT_NEAR(bursts[0]->at("pos")[1].get<float>(), row.targetY, 1e-3);
        EXPECT_EQ(bursts[0]->at("z"), 1000);
        EXPECT_EQ(bursts[0]->value("file", ""), "bl.plist");
        EXPECT_EQ(effects(run, "object_tap_sparkle.mp3"), 1);
        // The run starts with no category done, so the first choice must log a count of exactly
        // one.
        EXPECT_EQ(logCount(run, "Completcount1"), 1);
    }
}

TEST(DressupCatalogue, TallScreenRaisesTheHairAndJewelleryTargets) {
    struct Row {
        int k;
        // Page 1 needs no paging, so the script has only to open the category and tap.
        float x, y;  // the first thumbnail of the category's page 1, in its page
        float targetX, targetY;
    };
    // Hair to 880 + 160; earrings and necklaces 90 above their part.
    const std::vector<Row> rows = {
        {1, 384, 130, 390, 880 + 160},
        {2, 384, 120, 345.06f, 795.03f + 90},
        {3, 389, 120, 350.06f, 730.14f + 90},
        {4, 384, 120, 358.54f, 456.59f},
    };
    // Indexed by category, 115 apart. Slot 0 is a filler, and slot 1 is not read because the room
    // opens on category 1.
    const float stripY[] = {0, 760, 645, 530, 415};
    // The squashed layer: a point at layer y shows at 512 + (y - 512) x 0.75.
    auto squashed = [](float y) { return 512 + (y - 512) * 0.75f; };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.k);
        std::string script = row.k > 1 ? tap(76, squashed(stripY[row.k])) : "";
        // Page 1 has its origin at (330, 250) in the layer. Hair 1 at (384, 130) is therefore at
        // (714, 380), and is tapped at y 512 - 132 x 0.75 = 413.
        script += tap(330 + row.x, squashed(250 + row.y));
        auto run = runDressup(script + "wait 0.5\ndump d.json\n", {"--window", "720x1280"});
        ASSERT_EQ(run.status, 0) << run.output;
        json d = run.dump("d.json");
        // Each row taps item 1, so this shows that the tap reached the intended thumbnail before
        // the burst's position is judged.
        EXPECT_EQ(state(d).at("selectedItemTag"), 100 * row.k + 1);
        auto bursts = layerChildren(d, "sparkleBurst");
        ASSERT_EQ(bursts.size(), 1u);
        // Targets are in the layer's own coordinates, before the squash. The dress row shows it:
        // its target is the same as at design size, with nothing added.
        EXPECT_NEAR(bursts[0]->at("pos")[0].get<float>(), row.targetX, 1e-3);
        EXPECT_NEAR(bursts[0]->at("pos")[1].get<float>(), row.targetY, 1e-3);
    }
}

}  // namespace

// The dress-up room as it opens: the girl drawn from the selection globals,
// the category strip, the side panel and where everything stands, on a
// design-size window, a window twice that size and a tall screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Dressup.h"
#include "ScrollLayer.h"
#include "dressup_support.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/View.h"
#include "stage.h"

namespace {

using namespace gametest::dressup;

// x and y are positions on the character layer in design units, and name is the one under which
// the dump lists the sprite. The same table drives the visibility check and the layout check, so a
// new part belongs here once, at its place in the order of addition.
struct Part {
    const char* name;
    float x, y;
    int z;
};
// The order of addition on the character layer is also the drawing order within a z.
const std::vector<Part> kParts = {
    {"eyeBackSprite", 345.06f, 827.98f, 0},  {"eyeBallSprite", 345.56f, 829.48f, 0},
    {"bodySprite", 365.53f, 479.05f, 0},     {"stockingSprite", 410.46f, 264.41f, 0},
    {"shoeSprite", 398.48f, 205.5f, 0},      {"dressSprite", 358.54f, 456.59f, 0},
    {"eyeLinerSprite", 345.56f, 828.48f, 0}, {"eyeShadowSprite", 345.56f, 832.97f, 0},
    {"eyeLashSprite", 345.06f, 826.98f, 0},  {"eyeBrowSprite", 346.5f, 844.95f, 0},
    {"blushSprite", 344.07f, 806.02f, 0},    {"lipSprite", 344.56f, 794.54f, 0},
    {"necklaceSprite", 350.06f, 730.14f, 2}, {"propSprite", 522.77f, 722.65f, 2},
    {"hairSprite", 344.07f, 798.53f, 4},     {"earringSprite", 345.06f, 795.03f, 5},
};

TEST(DressupSetup, PartsWearTheGlobalsAsTheyStand) {
    // pictures lists just the parts a row cares about, while hidden is checked in both directions:
    // a part not named there must be visible, so an empty list asks for the whole girl.
    struct Row {
        const char* what;
        std::vector<std::string> globals;
        std::map<std::string, std::string> pictures;  // part -> picture
        std::vector<std::string> hidden;
    };
    // The last two rows expect the same two pictures, eyeshadow1 and Blusher1. Numbers 0 and -4
    // fall back to picture 1 and hide the sprite, number 1 shows it, so visibility alone tells
    // removed paint from paint number 1.
    const std::vector<Row> rows = {
        {"first visit: nothing chosen",
         {},
         {{"eyeBackSprite", "dressup_Eyeback.png"},
          {"eyeBallSprite", "dressup_eyeBall11.png"},
          {"bodySprite", "dressup_body1.png"},
          {"stockingSprite", "dressup_stocking11.png"},
          {"shoeSprite", "dressup_shose11.png"},
          {"dressSprite", "dressup_Type1_Dress1.png"},
          {"eyeLinerSprite", "dressup_eyeliner11.png"},
          {"eyeShadowSprite", "dressup_eyeshadow11.png"},
          {"eyeLashSprite", "dressup_eyelasshes11.png"},
          {"eyeBrowSprite", "dressup_eyebrow11.png"},
          {"blushSprite", "dressup_Blusher11.png"},
          {"lipSprite", "dressup_lips11.png"},
          {"necklaceSprite", "dressup_necklace11.png"},
          {"propSprite", "dressup_pro11.png"},
          {"hairSprite", "dressup_hair11.png"},
          {"earringSprite", "dressup_earring11.png"}},
         {}},
        {"every category chosen before",
         {"EyeBall_No=3", "EyeLash_No=4", "EyeShadow_No=5", "EyeBrow_No=6", "EyeLiner_No=7", "Blush_No=8",
          "Lipstik_No=9", "Hair_No=10", "Earing_No=2", "Necklase_No=1", "Body_No=5", "Dress_No=7",
          "Shose_No=3", "Prop_No=4", "Stocking_No=8"},
         {{"eyeBallSprite", "dressup_eyeBall3.png"},
          {"eyeLashSprite", "dressup_eyelasshes4.png"},
          {"eyeShadowSprite", "dressup_eyeshadow5.png"},
          {"eyeBrowSprite", "dressup_eyebrow6.png"},
          {"eyeLinerSprite", "dressup_eyeliner7.png"},
          {"blushSprite", "dressup_Blusher8.png"},
          {"lipSprite", "dressup_lips9.png"},
          {"hairSprite", "dressup_hair10.png"},
          {"earringSprite", "dressup_earring2.png"},
          {"necklaceSprite", "dressup_necklace1.png"},
          {"bodySprite", "dressup_body5.png"},
          {"dressSprite", "dressup_Type1_Dress7.png"},
          {"shoeSprite", "dressup_shose3.png"},
          {"propSprite", "dressup_pro4.png"},
          {"stockingSprite", "dressup_stocking8.png"}},
         {}},
        {"paint removed in the makeup studio; below 0 counts as removed",
         {"EyeShadow_No=0", "Blush_No=-4"},
         {{"eyeShadowSprite", "dressup_eyeshadow1.png"}, {"blushSprite", "dressup_Blusher1.png"}},
         {"eyeShadowSprite", "blushSprite"}},
        {"paint number 1 is shown",
         {"EyeShadow_No=1", "Blush_No=1"},
         {{"eyeShadowSprite", "dressup_eyeshadow1.png"}, {"blushSprite", "dressup_Blusher1.png"}},
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<std::string> args;
        for (const std::string& g : row.globals) args.insert(args.end(), {"--global", g});
        auto run = runDressup("frames 1\ndump d.json\n", args);
        ASSERT_EQ(run.status, 0) << run.output;
        json d = run.dump("d.json");
        // texture() gives an empty string for a node without one, so a sprite that lost its
        // picture fails here as a mismatch instead of throwing.
        for (const auto& [part, picture] : row.pictures) EXPECT_EQ(texture(d, part), picture) << part;
        // This goes over the whole table, not over the row's pictures, so hiding paint must not
        // take another part with it.
        for (const Part& part : kParts) {
            bool hidden = std::find(row.hidden.begin(), row.hidden.end(), part.name) != row.hidden.end();
            EXPECT_EQ(node(d, part.name).at("visible").get<bool>(), !hidden) << part.name;
        }
    }
}

TEST(DressupSetup, SceneStandsAsTheRoomOpens) {
    auto run = runDressup("frames 1\ndump d.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    json d = run.dump("d.json");

    // The girl on her layer, in table order, at plain design positions.
    const json& character = node(d, "characterLayer");
    // The size is settled first because the loop indexes the children by the table's length: a
    // missing sprite would send it past the end of the array.
    ASSERT_EQ(character.at("children").size(), kParts.size());
    for (std::size_t i = 0; i < kParts.size(); ++i) {
        const json& n = character.at("children")[i];
        SCOPED_TRACE(kParts[i].name);
        EXPECT_EQ(n.value("name", ""), kParts[i].name);
        EXPECT_NEAR(n.at("pos")[0].get<float>(), kParts[i].x, 1e-3);
        EXPECT_NEAR(n.at("pos")[1].get<float>(), kParts[i].y, 1e-3);
        EXPECT_EQ(n.at("z").get<int>(), kParts[i].z);
    }

    // The scene layer's children: the panel on top, then the z-0 drawing order
    // background, shadow, strip, character.
    std::vector<std::string> zeroOrder;
    // Nodes with another z are left out, since z decides before order does. What remains is drawn
    // later over earlier, so adding the character ahead of the strip would put the pictures over
    // her.
    for (const json& n : layer(d).at("children"))
        if (n.at("z").get<int>() == 0) zeroOrder.push_back(n.value("name", ""));
    EXPECT_EQ(zeroOrder, (std::vector<std::string>{
                             "background", "shadowSprite", "categoryThumbs[1]", "categoryThumbs[2]",
                             "categoryThumbs[3]", "categoryThumbs[4]", "categoryThumbs[5]",
                             "categoryThumbs[6]", "categoryThumbs[7]", "characterLayer"}));
    EXPECT_EQ(node(d, "settingPanel").at("z"), 100000);
    for (const char* name : {"sidePanel", "stripNext", "stripPrev", "pageUp", "pageDown"})
        EXPECT_EQ(node(d, name).at("z"), 10) << name;

    // The strip: the first group in its column, the second parked left of the window.
    const float stripY[] = {0, 760, 645, 530, 415, 300, 730, 615};
    // stripY is indexed by category number, with entry 0 as filler. The parked group already has
    // its final heights, 730 and 615, so a strip turn needs to change only x. The hair picture is
    // at 150 because its catalogue is the one open.
    for (int k = 1; k <= 7; ++k) {
        std::string name = "categoryThumbs[" + std::to_string(k) + "]";
        EXPECT_NEAR(posX(d, name), k <= 5 ? 76 : -150, 1e-3) << name;
        EXPECT_NEAR(posY(d, name), stripY[k], 1e-3) << name;
        EXPECT_EQ(opacity(d, name), k == 1 ? 150 : 255) << name;
    }
    EXPECT_EQ(opacity(d, "stripNext"), 255);
    EXPECT_EQ(opacity(d, "stripPrev"), 150);
    // The tap strings in dressup_support.h aim at these same places, 170 and 870 here and 905 and
    // 240 for the page arrows, so a control that moves has to be changed in both.
    EXPECT_NEAR(posY(d, "stripNext"), 170, 1e-3);
    EXPECT_NEAR(posY(d, "stripPrev"), 870, 1e-3);

    // The side panel with the hair catalogue at page 1; the others wait at x 1024.
    EXPECT_TRUE(node(d, "sidePanel").at("visible").get<bool>());
    EXPECT_NEAR(posY(d, "sidePanel"), 570, 1e-3);
    EXPECT_EQ(opacity(d, "pageUp"), 150);
    EXPECT_EQ(opacity(d, "pageDown"), 255);
    EXPECT_NEAR(posY(d, "pageUp"), 905, 1e-3);
    EXPECT_NEAR(posY(d, "pageDown"), 240, 1e-3);
    for (int k = 1; k <= 9; ++k) {
        std::string name = "itemScrollers[" + std::to_string(k) + "]";
        const json& scroller = node(d, name);
        EXPECT_EQ(scroller.at("z"), 10) << name;
        // 1024 is the waiting place before the catalogue has been closed; closing it with a strip
        // turn puts the nine lists at 968.
        EXPECT_NEAR(scroller.at("pos")[0].get<float>(), k == 1 ? 0 : 1024, 1e-3) << name;
        EXPECT_EQ(scroller.at("state").at("pageHeight"), 854) << name;
        // The vector is read by k, entry 0 being filler: hair has 4 pages, earring 3, and 8 and 9
        // none. These counts decide where the paging tests expect pageDown to dim.
        EXPECT_EQ(scroller.at("state").at("pageCount"), (std::vector<int>{0, 4, 3, 3, 4, 3, 4, 3, 0, 0}[k]));
    }
    EXPECT_EQ(global(d, "currentScreen"), 1);

    EXPECT_NEAR(posX(d, "shadowSprite"), 418.94f, 1e-3);
    EXPECT_NEAR(posY(d, "shadowSprite"), 95.69f, 1e-3);
    const json& s = state(d);
    EXPECT_EQ(s.at("currentCategory"), 1);
    EXPECT_EQ(s.at("selectedItemTag"), 0);
    EXPECT_EQ(s.at("sparkleYOffset"), 0);
    EXPECT_EQ(s.at("stepDone"), json(std::vector<bool>(8, false)));
    EXPECT_EQ(s.at("levelDone"), false);
    EXPECT_EQ(s.at("voiceId"), 0);
    EXPECT_TRUE(run.of("listener").empty()) << "touch starts on and stays on";
}

TEST(DressupSetup, TallScreenSquashesTheLayerAndRaisesTheSparkles) {
    auto run = runDressup("frames 1\ndump d.json\n", {"--window", "720x1280"});
    ASSERT_EQ(run.status, 0) << run.output;
    json d = run.dump("d.json");
    ASSERT_EQ(d.at("globals").at("isIphone5"), true);
    EXPECT_NEAR(layer(d).at("scale")[1].get<float>(), 0.75f, 1e-5);
    EXPECT_NEAR(node(d, "characterLayer").at("scale")[0].get<float>(), 1.3f, 1e-5);
    EXPECT_NEAR(node(d, "characterLayer").at("scale")[1].get<float>(), 1.3f, 1e-5);
    EXPECT_NEAR(node(d, "shadowSprite").at("scale")[0].get<float>(), 1.3f, 1e-5);
    // The tall layout lowers the shadow by 160, to -64.31 in the layer's own units.
    EXPECT_NEAR(posY(d, "shadowSprite"), 95.69f - 160, 1e-3);
    EXPECT_NEAR(node(d, "background").at("scale")[0].get<float>(), 1.0f, 1e-5);
    // The background lies inside the squashed layer, so its height ends up at 1.35 * 0.75 = 1.0125
    // of its own size, and the character's at 1.3 * 0.75 = 0.975.
    EXPECT_NEAR(node(d, "background").at("scale")[1].get<float>(), 1.35f, 1e-5);
    EXPECT_EQ(state(d).at("sparkleYOffset"), 90);
    // This is 160 more than the 854 of the design-size window, so a page offset worked out for one
    // window does not fit the other.
    EXPECT_EQ(node(d, "itemScrollers[1]").at("state").at("pageHeight"), 1024 - 10);
    EXPECT_NEAR(posY(d, "categoryThumbs[1]"), 760, 1e-3) << "the strip keeps its design place";
}

// A window of 1536 x 2048 (POSX = POSY = 2), which start-up never gives: the
// scaled places double, the plain ones stay.
TEST(DressupSetup, WindowTwiceTheDesignSizeDoublesOnlyTheScaledPlaces) {
    gametest::Stage stage;
    // The view is in place before the scene is created, so the room lays itself out for the large
    // window. It gets no design resolution, unlike the one in hair_salon.h.
    engine::Director::instance().setView(engine::View::create("double", engine::Size(1536, 2048)));
    stage.run(Dressup::createScene());
    auto* room = dynamic_cast<Dressup*>(stage.scene()->children().at(0));
    ASSERT_NE(room, nullptr);
    EXPECT_FLOAT_EQ(room->background->position().x, 768);
    EXPECT_FLOAT_EQ(room->background->position().y, 1024);
    EXPECT_FLOAT_EQ(room->background->scaleX(), 2);
    // Scaled places are design places times 2: 76 becomes 152, 760 becomes 1520 and the parked
    // -150 becomes -300.
    EXPECT_FLOAT_EQ(room->categoryThumbs[1]->position().x, 152);
    EXPECT_FLOAT_EQ(room->categoryThumbs[1]->position().y, 1520);
    EXPECT_FLOAT_EQ(room->categoryThumbs[6]->position().x, -300);
    EXPECT_FLOAT_EQ(room->stripNext->position().y, 340);
    EXPECT_FLOAT_EQ(room->stripPrev->position().y, 1740);
    // The girl's hair and her shadow keep their plain design positions and double only their
    // scale.
    EXPECT_FLOAT_EQ(room->shadowSprite->position().x, 418.94f);
    EXPECT_FLOAT_EQ(room->shadowSprite->position().y, 95.69f);
    EXPECT_FLOAT_EQ(room->shadowSprite->scaleX(), 2);
    EXPECT_FLOAT_EQ(room->hairSprite->position().x, 344.07f);
    EXPECT_FLOAT_EQ(room->hairSprite->scaleX(), 2);
    EXPECT_FLOAT_EQ(room->pageDown->position().x, 722.4f * 2);
    // Thumbnails: scale 2, x half the window, y kept in design units.
    engine::Node* first = room->itemPages[1][0]->childByTag(101);
    engine::Node* second = room->itemPages[1][0]->childByTag(102);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(first->scaleX(), 2);
    EXPECT_FLOAT_EQ(first->position().x, 768);
    EXPECT_FLOAT_EQ(first->position().y, 130);
    // The step between thumbnails is 100 - 20 = 80 units, unscaled, so the second stands at 210
    // although its picture is drawn at twice the size.
    EXPECT_FLOAT_EQ(second->position().y, 130 + 100 - 20);
    // The scrollers: their page origin doubles, the waiting x 1024 does not.
    EXPECT_FLOAT_EQ(room->itemScrollers[2]->position().x, 1024);
    // In the design-size window the page origin is 330, 250, the offset that thumb() in
    // dressup_support.h adds to reach a thumbnail; doubled it is 660, 500.
    EXPECT_FLOAT_EQ(room->itemPages[2][0]->position().x, 660);
    EXPECT_FLOAT_EQ(room->itemPages[2][0]->position().y, 500);
}

}  // namespace

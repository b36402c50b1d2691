// Runs from the splash through the makeup studio into the dress-up room: the
// girl there wears the makeup, hair, jewellery and body colour of the makeup
// studio, and what the dress-up room chooses goes back to the makeup studio.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dressup_support.h"

namespace {

using namespace gametest::dressup;

std::vector<std::string> sceneClasses(const harness::Run& run) {
    std::vector<std::string> out;
    for (const json& e : run.of("scene")) out.push_back(e.value("class", ""));
    return out;
}

// The makeup studio's choices given as the globals it leaves behind.
TEST(DressupCarryOver, TheMakeupStudiosGlobalsDressTheGirlAfterTheWholeRoute) {
    const std::map<std::string, int> chosen = {
        {"Hair_No", 6},    {"EyeBall_No", 3},   {"EyeLash_No", 4}, {"EyeShadow_No", 5},
        {"EyeBrow_No", 6}, {"EyeLiner_No", 7},  {"Blush_No", 0},   {"Lipstik_No", 9},
        {"Earing_No", 2},  {"Necklase_No", 10}, {"Body_No", 5},
    };
    std::vector<std::string> args;
    for (const auto& [name, value] : chosen)
        args.insert(args.end(), {"--global", name + "=" + std::to_string(value)});
    auto run = harness::run(harness::script("dressup_route_to_makeup.txt") + "dump makeup.json\n" +
                                harness::script("dressup_route_to_dressup.txt") + "dump room.json\n",
                            args);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(sceneClasses(run), (std::vector<std::string>{"SplashScreen", "MainScreen", "Level_Screen",
                                                           "Mackup", "Level_Screen", "Dressup"}));
    json room = run.dump("room.json");
    ASSERT_EQ(room.at("scene"), "Dressup");
    for (const auto& [name, value] : chosen) {
        // The title puts the body colour back to 1; levels 3 and 4 keep the rest.
        EXPECT_EQ(global(room, name), name == "Body_No" ? 1 : value) << name;
    }
    const std::map<std::string, std::string> worn = {
        {"hairSprite", "dressup_hair6.png"},
        {"eyeBallSprite", "dressup_eyeBall3.png"},
        {"eyeLashSprite", "dressup_eyelasshes4.png"},
        {"eyeShadowSprite", "dressup_eyeshadow5.png"},
        {"eyeBrowSprite", "dressup_eyebrow6.png"},
        {"eyeLinerSprite", "dressup_eyeliner7.png"},
        {"blushSprite", "dressup_Blusher1.png"},  // removed: the hidden fixed picture
        {"lipSprite", "dressup_lips9.png"},
        {"earringSprite", "dressup_earring2.png"},
        {"necklaceSprite", "dressup_necklace10.png"},
        {"bodySprite", "dressup_body1.png"},
        // Nothing of the dress-up room's own was chosen yet.
        {"dressSprite", "dressup_Type1_Dress1.png"},
        {"shoeSprite", "dressup_shose11.png"},
    };
    for (const auto& [part, picture] : worn) {
        EXPECT_EQ(texture(room, part), picture) << part;
        EXPECT_EQ(node(room, part).at("visible").get<bool>(), part != "blushSprite") << part;
    }
}

// The whole run, the choices made in the makeup studio itself.
TEST(DressupCarryOver, TheMakeupStudiosChoicesDressTheGirlAndHerHairGoesBack) {
    const std::string levelThree = "back\nwait 0.7\ntap 110.45 164.57\nwait 0.8\ntap 384 512\nwait 0.7\n";
    auto run = harness::run(harness::script("dressup_route_to_makeup.txt") +
                            harness::script("dressup_makeup_choices.txt") + "dump makeup.json\n" +
                            harness::script("dressup_route_to_dressup.txt") + "dump room.json\n" +
                            pagesDown(3) + thumb(280) + "wait 0.55\n" + levelThree + "dump back.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(sceneClasses(run),
              (std::vector<std::string>{"SplashScreen", "MainScreen", "Level_Screen", "Mackup",
                                        "Level_Screen", "Dressup", "Level_Screen", "Mackup"}));
    json makeup = run.dump("makeup.json");
    EXPECT_EQ(makeup.at("defaults").at("LevelComplet"), 1) << "the studio was completed on the way";

    json room = run.dump("room.json");
    ASSERT_EQ(room.at("scene"), "Dressup");
    const std::map<std::string, std::pair<std::string, int>> worn = {
        {"hairSprite", {"Hair_No", 2}},         {"eyeBallSprite", {"EyeBall_No", 3}},
        {"eyeLashSprite", {"EyeLash_No", 2}},   {"eyeShadowSprite", {"EyeShadow_No", 2}},
        {"eyeBrowSprite", {"EyeBrow_No", 3}},   {"eyeLinerSprite", {"EyeLiner_No", 1}},
        {"blushSprite", {"Blush_No", 0}},       {"lipSprite", {"Lipstik_No", 3}},
        {"bodySprite", {"Body_No", 3}},         {"earringSprite", {"Earing_No", 2}},
        {"necklaceSprite", {"Necklase_No", 3}},
    };
    const std::map<std::string, std::string> pictures = {
        {"hairSprite", "dressup_hair2.png"},          {"eyeBallSprite", "dressup_eyeBall3.png"},
        {"eyeLashSprite", "dressup_eyelasshes2.png"}, {"eyeShadowSprite", "dressup_eyeshadow2.png"},
        {"eyeBrowSprite", "dressup_eyebrow3.png"},    {"eyeLinerSprite", "dressup_eyeliner1.png"},
        {"blushSprite", "dressup_Blusher1.png"},      {"lipSprite", "dressup_lips3.png"},
        {"bodySprite", "dressup_body3.png"},          {"earringSprite", "dressup_earring2.png"},
        {"necklaceSprite", "dressup_necklace3.png"},
    };
    for (const auto& [part, chosen] : worn) {
        SCOPED_TRACE(part);
        EXPECT_EQ(global(makeup, chosen.first), chosen.second) << "the studio's own choice";
        EXPECT_EQ(global(room, chosen.first), chosen.second);
        EXPECT_EQ(texture(room, part), pictures.at(part));
        // The blush was taken off in the studio.
        EXPECT_EQ(node(room, part).at("visible").get<bool>(), part != "blushSprite");
    }

    // The hair chosen in the dress-up room is the makeup studio's hair next time.
    json back = run.dump("back.json");
    EXPECT_EQ(back.at("scene"), "Mackup");
    EXPECT_EQ(global(back, "Hair_No"), 10);
    EXPECT_EQ(texture(back, "hairSprite"), "Mackup_Use_Hair10.png");
}

}  // namespace

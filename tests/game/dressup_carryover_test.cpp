// One run from the splash through the makeup studio into the dress-up room:
// the girl there wears the makeup, hair and jewellery of the makeup studio.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dressup_support.h"

namespace {

using namespace dressup_test;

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

}  // namespace

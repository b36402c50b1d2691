#pragma once
// What the makeup studio's runner tests share: where its controls show on a
// 768 x 1024 screen (panel up), the script lines that reach a category's list,
// and readers for the studio's state and nodes in a dump.
#include <string>
#include <vector>

#include "Harness.h"

namespace gametest::mackup {

using nlohmann::json;

inline harness::Run runStudio(const std::string& script, std::vector<std::string> args = {}) {
    args.insert(args.begin(), {"--start", "Mackup"});
    return harness::run(script, args);
}

// The studio layer's own state: the scene's only child.
inline const json& studio(const json& dump) {
    return dump.at("tree").at("children").at(0).at("state");
}

inline float posX(const json& dump, const std::string& name) {
    return harness::node(dump, name).at("pos")[0].get<float>();
}
inline float posY(const json& dump, const std::string& name) {
    return harness::node(dump, name).at("pos")[1].get<float>();
}
inline int global(const json& dump, const std::string& name) {
    return dump.at("globals").at(name).get<int>();
}

inline int effects(const harness::Run& run, const std::string& file) {
    int n = 0;
    for (const auto& e : run.of("audio"))
        if (e.value("op", "") == "playEffect" && e.value("file", "") == file) ++n;
    return n;
}

// The nodes of the studio layer with this name (the star trails and bursts).
inline std::vector<json> named(const json& dump, const std::string& name) {
    std::vector<json> out;
    for (const json& child : dump.at("tree").at("children").at(0).at("children"))
        if (child.value("name", "") == name) out.push_back(child);
    return out;
}

inline std::string tap(float x, float y) {
    return "tap " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

// Strip arrows and toggle, where they show with the panel up.
const std::string kNext = "tap 733.96 130\n";
const std::string kPrev = "tap 30.69 130\n";
const std::string kToggle = "tap 33.72 260\n";
const std::string kPageDown = "tap 722.4 270\n";
const std::string kPageUp = "tap 722.4 950\n";

// A strip icon where it shows: its place in panelLayer, 10 higher.
struct Icon {
    int page;
    float x, y;
};
// By category; body colour (11) is on page 3.
const Icon kIcons[12] = {{0, 0, 0},
                         {1, 146.96f, 189.6f},
                         {1, 382, 140.76f},
                         {1, 614.12f, 180.64f},
                         {2, 137.46f, 173.61f},  // the eye-shadow box
                         {2, 383.51f, 141.19f},
                         {2, 599.64f, 133.62f},
                         {3, 164.47f, 165.18f},  // the blush box
                         {3, 376.39f, 189.58f},
                         {4, 554.68f, 185.06f},
                         {4, 208.88f, 154.59f},
                         {3, 591.64f, 152.04f}};
// The brush icons and the lipstick, where armed tools are picked up.
const Icon kBlushBrush{3, 241.3f, 176.2f};
const Icon kShadowBrush{2, 218.83f, 172.53f};
const Icon kLipstick = kIcons[8];

// From strip page 1 (touch on again) to the page of category c and its list
// open, each step waited out.
inline std::string openCategory(int c) {
    std::string s;
    for (int page = 1; page < kIcons[c].page; ++page) s += kNext + "wait 0.6\n";
    if (c != 1) s += tap(kIcons[c].x, kIcons[c].y) + "wait 0.1\n";
    return s;
}

// The centre of the thumbnail whose y in its page is `pageY`, on the list on show.
inline std::string tapThumb(float pageY) {
    return tap(714, 250 + pageY);
}

}  // namespace gametest::mackup

#pragma once
// What the dress-up room's scenario tests share: the runner started in the
// room, where its controls stand under the design size, and readers of a dump.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Harness.h"

namespace gametest::dressup {

using nlohmann::json;

inline harness::Run runDressup(const std::string& script, std::vector<std::string> args = {}) {
    args.insert(args.begin(), {"--start", "Dressup"});
    return harness::run(script, args);
}

inline std::string tap(float x, float y) {
    return "tap " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

// The controls, in world coordinates of a 768 x 1024 window.
constexpr float kPageArrowX = 722.4f;
inline const std::string kPageDown = tap(kPageArrowX, 240);
inline const std::string kPageUp = tap(kPageArrowX, 905);
inline const std::string kStripNext = tap(76, 170);
inline const std::string kStripPrev = tap(76, 870);
// A category's picture: 1..5 in the first group, 6 and 7 in the second.
inline std::string category(int k) {
    static const float y[] = {0, 760, 645, 530, 415, 300, 730, 615};
    return tap(76, y[k]);
}
// Opens a category from the entry state: the second group needs the strip
// turned first (0.4 s of no touch).
inline std::string openFromEntry(int k) {
    if (k == 1) return "";
    if (k <= 5) return category(k);
    return kStripNext + "wait 0.45\n" + category(k);
}
// n page steps down: 0.3 s each with touch off; the next tap comes while the
// arrow still bounces, which a touch-locked list does not wait for.
inline std::string pagesDown(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += kPageDown + "wait 0.35\n";
    return s;
}
// A thumbnail standing at (x, y) in its page, on the shown page.
inline std::string thumb(float y, float x = 384) {
    return tap(330 + x, 250 + y);
}

using harness::node;

inline const json& layer(const json& dump) {
    for (const json& n : dump.at("tree").at("children"))
        if (n.value("class", "") == "Dressup") return n;
    throw std::runtime_error("no Dressup layer in the dump");
}
inline const json& state(const json& dump) {
    return layer(dump).at("state");
}
inline std::string texture(const json& dump, const std::string& name) {
    return node(dump, name).value("texture", "");
}
inline int opacity(const json& dump, const std::string& name) {
    return node(dump, name).at("opacity").get<int>();
}
inline float posX(const json& dump, const std::string& name) {
    return node(dump, name).at("pos")[0].get<float>();
}
inline float posY(const json& dump, const std::string& name) {
    return node(dump, name).at("pos")[1].get<float>();
}
inline int global(const json& dump, const std::string& name) {
    return dump.at("globals").at(name).get<int>();
}

inline int effects(const harness::Run& run, const std::string& file) {
    int n = 0;
    for (const json& e : run.of("audio"))
        if (e.value("op", "") == "playEffect" && e.value("file", "") == file) ++n;
    return n;
}
inline int logCount(const harness::Run& run, const std::string& line) {
    int n = 0;
    for (const std::string& l : run.logs())
        if (l == line) ++n;
    return n;
}

// The scene layer's direct children of one name, in their order there.
inline std::vector<const json*> layerChildren(const json& dump, const std::string& name) {
    std::vector<const json*> out;
    for (const json& n : layer(dump).at("children"))
        if (n.value("name", "") == name) out.push_back(&n);
    return out;
}

}  // namespace gametest::dressup

#pragma once
// What the spa's scenario tests share: a run that starts in the spa, the
// spa layer's state in a dump, and short reads of nodes and events.
#include <string>
#include <vector>

#include "Harness.h"

namespace gametest::spa {

using nlohmann::json;

inline harness::Run runSpa(const std::string& script, std::vector<std::string> args = {}) {
    args.insert(args.begin(), {"--start", "Spa"});
    return harness::run(script, args);
}

// The spa layer: the running scene's only child.
inline const json& layer(const json& dump) {
    return dump.at("tree").at("children").at(0);
}
inline const json& state(const json& dump) {
    return layer(dump).at("state");
}
inline bool stepDone(const json& dump, int flag) {
    return state(dump).at("stepDone").at(static_cast<std::size_t>(flag)).get<bool>();
}

inline float px(const json& dump, const std::string& name) {
    return harness::node(dump, name).at("pos")[0].get<float>();
}
inline float py(const json& dump, const std::string& name) {
    return harness::node(dump, name).at("pos")[1].get<float>();
}
inline float scaleOf(const json& dump, const std::string& name) {
    return harness::node(dump, name).at("scale")[0].get<float>();
}
inline int opacity(const json& dump, const std::string& name) {
    return harness::node(dump, name).at("opacity").get<int>();
}
inline int tagOf(const json& dump, const std::string& name) {
    return harness::node(dump, name).at("tag").get<int>();
}
inline bool visible(const json& dump, const std::string& name) {
    return harness::node(dump, name).at("visible").get<bool>();
}
inline std::string texture(const json& dump, const std::string& name) {
    return harness::node(dump, name).value("texture", "");
}

// The audio events with this op (and file, when given), in order.
inline std::vector<json> audio(const harness::Run& run, const std::string& op, const std::string& file = "") {
    std::vector<json> out;
    for (const json& e : run.of("audio"))
        if (e.value("op", "") == op && (file.empty() || e.value("file", "") == file)) out.push_back(e);
    return out;
}

inline int countLogs(const harness::Run& run, const std::string& prefix) {
    int n = 0;
    for (const std::string& line : run.logs())
        if (line.rfind(prefix, 0) == 0) ++n;
    return n;
}

// Every node of the tree whose `key` has this value, depth first.
inline void collect(const json& n, const std::string& key, const std::string& value, std::vector<json>& out) {
    if (n.value(key, "") == value) out.push_back(n);
    for (const json& child : n.value("children", json::array())) collect(child, key, value, out);
}
inline std::vector<json> nodesWith(const json& dump, const std::string& key, const std::string& value) {
    std::vector<json> out;
    collect(dump.at("tree"), key, value, out);
    return out;
}

}  // namespace gametest::spa

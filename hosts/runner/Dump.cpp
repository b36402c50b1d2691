/*
 * Builds one JSON snapshot of the game for the frame number it is given. makeDump reads the
 * director, the registered globals and the user defaults, and lets the running scene describe its
 * own node tree. Without a view or a scene the same keys appear, holding zeros or null, so a
 * reader can rely on them.
 */
#include "hosts/runner/Dump.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "Classes/GameRegistry.h"
#include "engine/platform/UserDefaults.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"

namespace makeover {

double plainNumber(float f) {
    // JSON has no NaN or infinity; zero keeps the field a number.
    if (!std::isfinite(f)) return 0.0;
    char buf[64];
    // The shortest form of a float is far below 64 characters, which leaves room for the
    // terminator that to_chars does not write and strtod needs.
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    *res.ptr = '\0';
    return std::strtod(buf, nullptr);
}

namespace {

nlohmann::json pair(float a, float b) {
    return {plainNumber(a), plainNumber(b)};
}

nlohmann::json viewState() {
    auto& director = engine::Director::instance();
    const engine::View* view = director.view();
    const auto attrs = engine::View::contextAttributes();
    nlohmann::json v;
    v["frame"] = view ? pair(view->frameSize().width, view->frameSize().height) : pair(0, 0);
    v["design"] = view && view->hasDesignResolution()
                      ? pair(view->designSize().width, view->designSize().height)
                      : pair(0, 0);
    v["policy"] = "ExactFit";  // the only policy the engine has
    v["interval"] = plainNumber(director.frameInterval());
    v["stats"] = director.statsDisplay();
    v["running"] = director.looping();
    v["attributes"] = {attrs.red, attrs.green, attrs.blue, attrs.alpha, attrs.depth, attrs.stencil};
    return v;
}

}  // namespace

nlohmann::json makeDump(std::uint64_t frame) {
    auto& director = engine::Director::instance();
    nlohmann::json d;
    d["frame"] = frame;
    d["time"] = engine::toSeconds(director.now());
    const engine::Size window = director.windowSize();
    d["window"] = pair(window.width, window.height);
    d["view"] = viewState();

    engine::Scene* scene = director.runningScene();
    if (scene) {
        const auto& children = scene->children();
        // A scene with children goes by the class of its first child, an empty one by its own.
        d["scene"] = children.empty() ? scene->className() : children.front()->className();
    } else {
        d["scene"] = nullptr;
    }

    nlohmann::json globalsOut = nlohmann::json::object();
    // The address is untyped, so kind alone decides how memory is read: whatever is not Bool must
    // be an int.
    for (const GlobalVar& g : globals()) {
        if (g.kind == GlobalVar::Kind::Bool)
            globalsOut[g.name] = *static_cast<const bool*>(g.address);
        else
            globalsOut[g.name] = *static_cast<const int*>(g.address);
    }
    d["globals"] = std::move(globalsOut);

    nlohmann::json defaults = nlohmann::json::object();
    for (const auto& [key, value] : engine::UserDefaults::instance().values()) {
        if (const int* i = std::get_if<int>(&value))
            defaults[key] = *i;
        else
            defaults[key] = plainNumber(std::get<float>(value));
    }
    // And what the store keeps without reading it (strings, flags, lists), as it stands in the file.
    // A number past a double is there as its digits.
    for (const auto& [key, text] : engine::UserDefaults::instance().stored()) {
        // A key already written from the typed values keeps that value.
        if (defaults.contains(key)) continue;
        // Parsing without exceptions marks bad text as discarded: [1,2] becomes an array, while
        // abc is no JSON and goes in as a string.
        nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
        defaults[key] = value.is_discarded() ? nlohmann::json(text) : std::move(value);
    }
    d["defaults"] = std::move(defaults);

    nlohmann::json tree = nullptr;
    if (scene) scene->describe(tree);
    d["tree"] = std::move(tree);
    return d;
}

}  // namespace makeover

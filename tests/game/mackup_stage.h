#pragma once
// The makeup studio in the test's own process: a stage with the window the
// test asks for (768 x 1024 unless said), the selection globals as a first
// visit leaves them unless the test sets them before, and the studio's layer.
#include <string>
#include <vector>

#include "GameGlobals.h"
#include "Level_Screen.h"
#include "Mackup.h"
#include "engine/scene/Layer.h"
#include "engine/scene/View.h"
#include "stage.h"

namespace gametest::mackup {

// Every selection global at nothing chosen, Body_No 1.
inline void firstVisitGlobals() {
    Level_Screen::reset();
    Body_No = 1;
}

struct Studio {
    gametest::Stage stage;
    Mackup* layer = nullptr;

    // `before` sets globals (or the tall-screen flags) after the stage has reset them.
    template <class Before>
    Studio(engine::Size window, Before before) {
        if (window.width != 768 || window.height != 1024)
            engine::Director::instance().setView(engine::View::create("studio", window));
        firstVisitGlobals();
        before();
        stage.run(Mackup::createScene());
        layer = dynamic_cast<Mackup*>(stage.scene()->children().at(0));
    }
    explicit Studio(engine::Size window = {768, 1024}) : Studio(window, [] {}) {}

    engine::Node* named(const std::string& name) const { return find(layer, name); }

    static engine::Node* find(engine::Node* from, const std::string& name) {
        if (from->name() == name) return from;
        for (engine::Node* child : from->children())
            if (engine::Node* hit = find(child, name)) return hit;
        return nullptr;
    }
};

// The names of the layer's children in draw order (unnamed ones as "?").
inline std::vector<std::string> drawOrder(const engine::Node* layer) {
    std::vector<std::string> names;
    for (const engine::Node* child : layer->childrenInDrawOrder())
        names.push_back(child->name().empty() ? "?" : child->name());
    return names;
}

}  // namespace gametest::mackup

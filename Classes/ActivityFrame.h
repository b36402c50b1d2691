#pragma once
// What the four activities share before their own content: the settings
// panel as a direct child of the activity layer, the touch point, the touch
// lock and the back key that returns to level select.
#include <nlohmann/json.hpp>

#include "GameGlobals.h"
#include "SceneFrame.h"
#include "Setting_panel.h"

namespace makeover {

// A point as the dump's state writes it: [x, y].
inline nlohmann::json jsonPoint(engine::Vec2 p) {
    return nlohmann::json::array({p.x, p.y});
}

// Stop all effects, the tap sound, level select.
void backToLevelSelect();

template <class T>
class ActivityFrame : public SceneLayer<T> {
public:
    bool onTouchBegan(engine::Touch* touch) {
        this->touchLocation = touchInNode(this, touch);
        return true;
    }
    void onTouchMoved(engine::Touch* touch) { this->touchLocation = touchInNode(this, touch); }
    void onTouchEnded(engine::Touch* touch) {
        this->touchLocation = touchInNode(this, touch);
        engine::log("Vec2(%0.2f,%0.2f)", this->touchLocation.x, this->touchLocation.y);
    }
    void onKeyReleased(int keyCode) {
        if (keyCode == engine::kKeyBack) backToLevelSelect();
    }

    void setTouchOn() { this->setTouchEnabled(true); }
    void setTouchOff() { this->setTouchEnabled(false); }

    void describeState(nlohmann::json& state) const override {
        state["touchLocation"] = jsonPoint(this->touchLocation);
    }

    Setting_panel* settingPanel = nullptr;

protected:
    // The settings panel as a child of the activity at `panelZ`.
    void addSettingPanel(int panelZ) {
        settingPanel = Setting_panel::create();
        if (settingPanel) {
            settingPanel->setName("settingPanel");
            this->addChild(settingPanel, panelZ);
        }
    }
    // The set-up of an activity with nothing but its panel (at panelZ).
    bool initActivity(int panelZ) {
        if (!engine::Layer::init()) return false;
        addSettingPanel(panelZ);
        this->registerSceneListeners();
        if (isIphone5) this->setScaleY(0.75f);
        return true;
    }
};

}  // namespace makeover

#pragma once
// The settings panel every activity lays over its content: a Setting button
// near the top left that fans Level, Sound, Music and Share out to its right
// and folds them back. The panel handles no touch itself; its buttons take
// touches through the engine's menu. It must be a direct child of the
// activity layer, since Share draws the panel's parent.
#include <string>

#include "engine/scene/Layer.h"

namespace engine {
class ImageItem;
class Menu;
class Ref;
class RenderTexture;
class Scene;
class TouchListener;
}  // namespace engine

class Setting_panel : public engine::Layer {
public:
    static Setting_panel* create();
    static engine::Scene* createScene();  // uncalled by the game
    bool init() override;

    // Fans the panel out if it is folded and starts the Level pulse, at most
    // once per panel.
    void OpenSettingPanel();
    void menuItemFunction(engine::Ref* sender);
    // The screenshot's save callback; asks the host to share only a written file.
    static void onShareImageSaved(engine::RenderTexture* renderTexture, const std::string& path,
                                  bool written);

    void onKeyReleased(int keyCode);  // the panel ignores every key
    void setTouchOn();
    void setTouchOff();

    void describeState(nlohmann::json& state) const override;

    engine::TouchListener* touchListener = nullptr;  // null: the dispatcher refuses it
    int panelState = 0;                              // 0 folded, 1 open
    bool levelPulseStarted = false;
    bool isLandscape = false;
    engine::ImageItem* settingButton = nullptr;
    engine::ImageItem* soundButton = nullptr;
    engine::ImageItem* musicButton = nullptr;
    engine::ImageItem* shareButton = nullptr;
    engine::ImageItem* levelButton = nullptr;
    engine::Menu* buttonMenu = nullptr;

private:
    struct Fan {
        engine::ImageItem* button;
        float delay;
        float hop;  // design units, before POSX
    };
    Fan fanOf(engine::ImageItem* button) const;
    void fanOut(engine::ImageItem* button);
    void fanIn(engine::ImageItem* button);
    void fanOutAll();
    void levelButtonPulse();
    void buttonPop(engine::ImageItem* button);
    void settingPop();
    void setButtonsEnabled(bool on);
    engine::Vec2 homePoint() const;
    void restScale(engine::ImageItem* button) const;

    void onSetting();
    void onLevel();
    void onSound();
    void onMusic();
    void onShare();
};

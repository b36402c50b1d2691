/*
 * Declares a scene layer that passes its own type to the SceneLayer template and builds its
 * content in init().
 */
#pragma once
// The first scene: one full-screen picture for 1.5 s, then the title.
#include <nlohmann/json_fwd.hpp>

#include "SceneFrame.h"

namespace engine {
class Sprite;
}

class SplashScreen : public makeover::SceneLayer<SplashScreen> {
public:
    static engine::Scene* createScene();
    bool init() override;

    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);
    void onKeyReleased(int keyCode);

    void setTouchOn();
    void setTouchOff();

    void OpenLevel();

    void describeState(nlohmann::json& state) const override;

    // Null until init() has passed the base class check and created the sprite.
    engine::Sprite* splashSprite = nullptr;
};

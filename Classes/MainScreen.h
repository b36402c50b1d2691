#pragma once
// The title: the girl who reacts to a tap, the hopping title, the rocking Play
// button that leads to level select and the more-apps button.
#include <nlohmann/json_fwd.hpp>

#include "SceneFrame.h"

namespace engine {
class Sprite;
class SkeletonNode;
}  // namespace engine

class MainScreen : public makeover::SceneLayer<MainScreen> {
public:
    static engine::Scene* createScene();
    bool init() override;

    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);
    void onKeyReleased(int keyCode);

    void playTitle();
    void Character_idel();
    void GotoPlay();
    void GotoMore();

    void describeState(nlohmann::json& state) const override;

    engine::Sprite* background = nullptr;
    engine::SkeletonNode* girl = nullptr;
    engine::Sprite* titleSprite = nullptr;
    engine::Sprite* playButton = nullptr;
    engine::Sprite* moreButton = nullptr;
};

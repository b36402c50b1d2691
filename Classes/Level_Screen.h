#pragma once
// Level select: one level thumbnail at a time in the middle, arrows to browse
// levels 1 to 4, a tap on the thumbnail opens its activity, Home goes back to
// the title. Every entry asks the host for a full-screen ad.
#include "SceneFrame.h"

namespace engine {
class Sprite;
}

class Level_Screen : public makeover::SceneLayer<Level_Screen> {
public:
    static engine::Scene* createScene();
    bool init() override;

    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);
    void onKeyReleased(int keyCode);

    void setTouchOn() { setTouchEnabled(true); }
    void setTouchOff() { setTouchEnabled(false); }

    void SetThumb();    // brings the thumbnail of Current_level to the centre
    void Go_to_play();  // opens the activity of Current_level
    void MoveNext();    // back to the title
    // Puts the selection globals back to nothing chosen (globals only).
    static void reset();

    void describeState(nlohmann::json& state) const override;

    engine::Sprite* background = nullptr;
    engine::Sprite* levelThumbs[5] = {};  // by level number, 1..4
    engine::Sprite* levelTitles[5] = {};
    engine::Sprite* prevButton = nullptr;
    engine::Sprite* nextButton = nullptr;
    engine::Sprite* homeButton = nullptr;

private:
    bool tapNext();
    bool tapPrev();
    bool tapThumb();
    void tapHome();
};

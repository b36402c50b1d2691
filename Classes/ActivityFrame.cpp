#include "ActivityFrame.h"

#include "Level_Screen.h"
#include "engine/platform/Audio.h"

namespace makeover {

void backToLevelSelect() {
    engine::Audio::instance().stopAllEffects();
    engine::Audio::instance().playEffect("tap.mp3", false, 1.0f, 0.0f, 1.0f);
    replaceWith(Level_Screen::createScene());
}

}  // namespace makeover

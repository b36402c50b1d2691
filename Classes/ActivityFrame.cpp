/*
 * Leaves an activity; effects stop first, so the tap sound is not silenced too.
 */
#include "ActivityFrame.h"

#include "Level_Screen.h"
#include "engine/platform/Audio.h"

namespace makeover {

void backToLevelSelect() {
    engine::Audio::instance().stopAllEffects();
    playTapSound();
    replaceWith(Level_Screen::createScene());
}

}  // namespace makeover

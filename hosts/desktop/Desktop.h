#pragma once
// The desktop host: an SDL2 window, the mouse as the single touch, sound
// through SDL2_mixer.
#include "hosts/common/Options.h"

namespace makeover {

// Exit status 0 when the window was closed; non-zero when no window could be opened.
int runDesktop(const Options& options);

}  // namespace makeover

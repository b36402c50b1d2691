#pragma once
// The headless runner: runs the game with no window, from a script or as a
// seeded stress run, writing events and dumps.
#include <functional>

#include "hosts/common/Options.h"

namespace makeover {

// The process's exit status: 0 when the run went through, 2 for a bad script
// or bad options (nothing has run then), 1 when the game could not start or a
// shot or dump could not be written (the run stops there).
// afterFrame, when given, runs after every frame (an in-process caller's check).
int runHeadless(const Options& options, const std::function<void()>& afterFrame = {});

}  // namespace makeover

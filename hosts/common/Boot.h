#pragma once
// The start-up every host shares: where files come from and go, the user
// defaults, the globals and the random source, then the game's launch.
#include <string>

#include "engine/core/Result.h"
#include "hosts/common/Options.h"

namespace makeover {

// Resources (--resources dirs first, then the placeholder pack; a host with a package reader sets it
// between the two), the writable directory (required), user defaults loaded, --default values written,
// --global values set, the random source seeded (--seed). Fails with a message for the user when a
// value is bad.
engine::Status prepareGame(const Options& options);
// engine::startApplication(makeover::application(), frame size): the context-attributes hook, the view, the
// launch handler.
bool launchGame(const Options& options);

}  // namespace makeover

#pragma once
// The stress run's random input: taps, drags, back keys, pause and resume
// pairs and waits, drawn from a generator of its own so the game's random
// source stays as the game uses it. The same seed gives the same commands.
#include <cstdint>
#include <vector>

#include "engine/core/Geometry.h"
#include "hosts/runner/Script.h"

namespace makeover {

// `events` random events over a world of the given size (a pause and its
// resume count as one event).
std::vector<Command> monkeyCommands(long events, std::uint64_t seed, engine::Size world);

}  // namespace makeover

#pragma once
// The one random source of the game: the system's arc4random by default, a
// seeded generator when a host asks for one, so that a replay repeats.
#include <cstdint>
#include <vector>

namespace engine {

std::uint32_t random32();
// Draws for the engine's own effects (particles), from a stream of their own:
// they never take the values queued for the game nor shift its seeded
// sequence. Seeded along with random32, so a replay repeats them too.
std::uint32_t effectRandom32();

void useSeededRandom(std::uint64_t seed);
void useSystemRandom();
// The next values random32() returns, in order, before it goes back to its generator.
void queueRandomValues(const std::vector<std::uint32_t>& values);

}  // namespace engine

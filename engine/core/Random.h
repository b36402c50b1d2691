#pragma once
// The one random source of the game: the system's arc4random by default, a
// seeded generator when a host asks for one, so that a replay repeats.
#include <cstdint>
#include <vector>

namespace engine {

std::uint32_t random32();

void useSeededRandom(std::uint64_t seed);
void useSystemRandom();
// The next values random32() returns, in order, before it goes back to its generator.
void queueRandomValues(const std::vector<std::uint32_t>& values);

}  // namespace engine

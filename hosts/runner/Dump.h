#pragma once
// The runner's `dump`: the view and director, the running scene, the game's
// globals, the user defaults and the whole node tree, as JSON.
#include <cstdint>
#include <nlohmann/json.hpp>

namespace makeover {

nlohmann::json makeDump(std::uint64_t frame);
// A float as the shortest decimal that reads back as it (0.4, not 0.4000000059604645).
double plainNumber(float f);

}  // namespace makeover

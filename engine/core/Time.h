#pragma once
// The engine's clock is an integer count of microseconds; durations and delays
// are rounded to whole microseconds when they are given.
#include <cmath>
#include <cstdint>

namespace engine {

using Micros = std::int64_t;

constexpr Micros kFrameMicros = 16667;  // one frame of 1/60 s

inline Micros toMicros(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return 0;
    return static_cast<Micros>(std::llround(seconds * 1e6));
}
inline double toSeconds(Micros us) { return static_cast<double>(us) / 1e6; }

}  // namespace engine

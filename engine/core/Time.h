#pragma once
// The engine's clock is an integer count of microseconds; durations and delays
// are rounded to whole microseconds when they are given.
#include <cmath>
#include <cstdint>

namespace engine {

using Micros = std::int64_t;

constexpr Micros kFrameMicros = 16667;  // one frame of 1/60 s
// Longer than any run (about 146 000 years): a duration or delay beyond the
// clock's range (infinity among them) is held here, so it never ends instead
// of overflowing into one that ends at once. Sums and products saturate at it.
constexpr Micros kForever = Micros{1} << 62;

// NaN and values from 0 down give 0.
inline Micros toMicros(double seconds) {
    if (!(seconds > 0)) return 0;
    if (seconds >= static_cast<double>(kForever) / 1e6) return kForever;
    return static_cast<Micros>(std::llround(seconds * 1e6));
}
inline double toSeconds(Micros us) { return static_cast<double>(us) / 1e6; }

// a + b and a * n for non-negative times, held at kForever.
constexpr Micros addMicros(Micros a, Micros b) {
    return a >= kForever - b ? kForever : a + b;
}
constexpr Micros mulMicros(Micros a, std::int64_t n) {
    if (a <= 0 || n <= 0) return 0;
    return a >= kForever / n ? kForever : a * n;
}

}  // namespace engine

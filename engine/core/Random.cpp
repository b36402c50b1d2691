/*
 * Serves 32-bit random numbers to two kinds of caller from one state guarded by a mutex. A game
 * draw takes a queued value first, then the seeded generator if there is one, then arc4random. An
 * effect draw passes over the queue and has its own generator.
 */
#include "engine/core/Random.h"

#include <stdlib.h>  // arc4random (glibc 2.36)

#include <deque>
#include <mutex>
#include <optional>

namespace engine {

namespace {

// splitmix64: small, fast and fully determined by its seed.
struct SplitMix {
    std::uint64_t state;
    std::uint32_t next() {
        // The state itself just advances by a constant; the steps below scramble a copy of it.
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<std::uint32_t>(z >> 32);
    }
};

struct RandomState {
    std::mutex mutex;
    std::optional<SplitMix> seeded;
    std::optional<SplitMix> effects;
    std::deque<std::uint32_t> queued;
};

RandomState& state() {
    static RandomState s;
    return s;
}

}  // namespace

std::uint32_t random32() {
    RandomState& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.queued.empty()) {
        const std::uint32_t v = s.queued.front();
        s.queued.pop_front();
        return v;
    }
    if (s.seeded) return s.seeded->next();
    return arc4random();
}

std::uint32_t effectRandom32() {
    RandomState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.effects) return s.effects->next();
    return arc4random();
}

void useSeededRandom(std::uint64_t seed) {
    RandomState& s = state();
    std::lock_guard lock(s.mutex);
    // Seeding again restarts both streams but leaves queued values in place.
    s.seeded = SplitMix{seed};
    s.effects = SplitMix{seed ^ 0x7061727469636c65ull};  // another stream from the same seed
}

void useSystemRandom() {
    RandomState& s = state();
    std::lock_guard lock(s.mutex);
    // Values still queued are handed out by random32 before arc4random takes over.
    s.seeded.reset();
    s.effects.reset();
}

void queueRandomValues(const std::vector<std::uint32_t>& values) {
    RandomState& s = state();
    std::lock_guard lock(s.mutex);
    s.queued.insert(s.queued.end(), values.begin(), values.end());
}

}  // namespace engine

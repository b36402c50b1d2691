#pragma once
// Turns the display's frame timestamps (nanoseconds of a monotonic clock, as
// a display callback gives them) into the game's frame steps: the time since
// the previous frame, with a long gap held to the longest step the desktop
// host takes, so a stall is not replayed as one huge step. Nanoseconds below
// a microsecond are carried over, so no time is lost between frames. Time in
// the background is never credited.
#include <cstdint>

#include "engine/core/Time.h"

namespace makeover::jni {

class FrameClock {
public:
    static constexpr std::int64_t kLongestStepNanos = 250'000'000;  // 0.25 s

    // The step for a frame at `nanos`. The first frame after a reset only
    // fixes where the clock starts, and a timestamp that is not later than
    // the previous one advances nothing: both step 0.
    engine::Micros step(std::int64_t nanos) {
        if (!started_ || resuming_) {
            const engine::Micros first = started_ ? engine::kFrameMicros : 0;
            started_ = true;
            resuming_ = false;
            last_ = nanos;
            carry_ = 0;
            return first;
        }
        // Unsigned, so timestamps far apart cannot overflow.
        const std::uint64_t span =
            nanos > last_ ? static_cast<std::uint64_t>(nanos) - static_cast<std::uint64_t>(last_) : 0;
        last_ = nanos;
        std::int64_t gap = kLongestStepNanos;
        if (span <= static_cast<std::uint64_t>(kLongestStepNanos))
            gap = static_cast<std::int64_t>(span);
        else
            carry_ = 0;
        const std::int64_t total = gap + carry_;
        carry_ = total % 1000;
        return total / 1000;
    }
    void reset() { *this = FrameClock(); }
    // The game went to the background or came back: the time until the next
    // frame is not the game's, and that frame steps one frame interval.
    void resume() { resuming_ = started_; }

private:
    bool started_ = false;
    std::int64_t last_ = 0;
    std::int64_t carry_ = 0;  // nanoseconds not yet credited
    bool resuming_ = false;
};

}  // namespace makeover::jni

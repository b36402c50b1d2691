#include "hosts/runner/Monkey.h"

namespace makeover {

namespace {

// splitmix64: fully determined by its seed, the same on every platform.
class Generator {
public:
    explicit Generator(std::uint64_t seed) : state_(seed ^ 0x6D6F6E6B65790000ull) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    long below(long n) { return static_cast<long>(next() % static_cast<std::uint64_t>(n)); }
    // A point of [0, extent], kept to two decimals so scripts that replay it read the same.
    double along(float extent) {
        const long hundredths = static_cast<long>(extent * 100);
        return hundredths > 0 ? static_cast<double>(below(hundredths + 1)) / 100 : 0.0;
    }

private:
    std::uint64_t state_;
};

}  // namespace

std::vector<Command> monkeyCommands(long events, std::uint64_t seed, engine::Size world) {
    Generator g(seed);
    std::vector<Command> out;
    using Kind = Command::Kind;
    for (long i = 0; i < events; ++i) {
        Command c;
        const long roll = g.below(100);
        if (roll < 45) {
            c.kind = Kind::Tap;
            c.x = g.along(world.width);
            c.y = g.along(world.height);
        } else if (roll < 60) {
            c.kind = Kind::Drag;
            c.x = g.along(world.width);
            c.y = g.along(world.height);
            c.x2 = g.along(world.width);
            c.y2 = g.along(world.height);
            c.count = 2 + g.below(11);
        } else if (roll < 68) {
            c.kind = Kind::Back;
        } else if (roll < 72) {
            Command pause;
            pause.kind = Kind::Pause;
            out.push_back(pause);
            c.kind = Kind::Resume;
        } else {
            // Up to two seconds, so timers and actions get to run their course.
            c.kind = Kind::Frames;
            c.count = 1 + g.below(120);
        }
        out.push_back(c);
    }
    return out;
}

}  // namespace makeover

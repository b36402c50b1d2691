// The runner's script: parsed whole (or refused with a message naming a line);
// every command it gives is one the runner can run.
#include <cmath>
#include <cstdint>
#include <string>

#include "hosts/runner/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto commands = makeover::parseScript(std::string(reinterpret_cast<const char*>(data), size));
    if (!commands) {
        if (commands.error().find("line ") == std::string::npos) __builtin_trap();
        return 0;
    }
    for (const makeover::Command& c : *commands) {
        // Points reach the game as floats, times as whole frames.
        for (double v : {c.x, c.y, c.x2, c.y2, c.seconds})
            if (!std::isfinite(v) || std::fabs(v) > 3.5e38) __builtin_trap();
        if (c.count < 0) __builtin_trap();
    }
    return 0;
}

// The command line: the input split at NUL bytes into arguments, parsed (or
// refused with a message); a frame it accepts is one a framebuffer can have.
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/common/Options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args = {"makeover"};
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    args.push_back(current);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto options = makeover::parseOptions(static_cast<int>(args.size()), argv.data());
    if (!options && options.error().empty()) __builtin_trap();
    if (options && (options->frameWidth <= 0 || options->frameHeight <= 0 || options->frameWidth > 16384 ||
                    options->frameHeight > 16384))
        __builtin_trap();
    return 0;
}

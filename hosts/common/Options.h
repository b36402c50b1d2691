#pragma once
// The command line of `makeover`, shared by the desktop window and the
// headless runner.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace makeover {

struct Options {
    bool help = false;                        // --help, -h: the usage, nothing run
    bool headless = false;
    std::vector<std::string> resources;       // --resources DIR (looked up first)
    int frameWidth = 768;                     // --window WxH
    int frameHeight = 1024;
    std::string writable;                     // --writable DIR ("" = the user's data directory)
    std::optional<std::uint64_t> seed;        // --seed N
    std::string script;                       // --script FILE
    std::string events;                       // --events FILE
    std::optional<long> monkey;               // --monkey EVENTS
    std::string start;                        // --start CLASS
    std::vector<std::pair<std::string, std::string>> globals;    // --global NAME=VALUE
    std::vector<std::pair<std::string, std::string>> defaults;   // --default KEY=VALUE
    std::vector<std::string> hostLacks;       // --host-lacks METHOD
};

// Parses argv; on bad input returns nullopt and sets `error` to a message for the user.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);
std::string usage();

// The placeholder pack's directory (the fallback after --resources).
std::string placeholderDir();
// The user's data directory for makeover (XDG_DATA_HOME or ~/.local/share).
std::string defaultWritableDir();

}  // namespace makeover

#pragma once
// The command line of `makeover`, shared by the desktop window and the
// headless runner.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Result.h"

namespace makeover {

// Larger frames would ask for framebuffers of gigabytes.
constexpr long kMaxFrameSide = 16384;
// The renderer's worker pool takes no more.
constexpr long kMaxRenderThreads = 64;

struct Options {
    bool help = false;  // --help, -h: the usage, nothing run
    bool headless = false;
    std::vector<std::string> resources;  // --resources DIR (looked up first)
    int frameWidth = 768;                // --window WxH
    int frameHeight = 1024;
    std::string writable;               // --writable DIR (parsed: the user's data directory when not given)
    std::string pack;                   // the placeholder pack ("" = none; parsed: the build's pack)
    std::optional<std::uint64_t> seed;  // --seed N
    std::optional<int> renderThreads;   // --render-threads N (0: the hardware's, at most 8)
    std::string script;                 // --script FILE
    std::string events;                 // --events FILE
    std::optional<long> monkey;         // --monkey EVENTS
    std::string start;                  // --start CLASS
    std::vector<std::pair<std::string, std::string>> globals;   // --global NAME=VALUE
    std::vector<std::pair<std::string, std::string>> defaults;  // --default KEY=VALUE
    std::vector<std::string> hostLacks;                         // --host-lacks METHOD
};

// Parses argv; bad input fails with a message for the user. What the command line leaves out is
// filled in: the user's data directory, the build's placeholder pack.
engine::Result<Options> parseOptions(int argc, char** argv);
std::string usage();

// The placeholder pack's directory in the build tree (the fallback after --resources) for the
// programs built here; the Java host bridge finds its own.
std::string placeholderDir();
// The user's data directory for makeover (XDG_DATA_HOME or ~/.local/share).
std::string defaultWritableDir();

}  // namespace makeover

#pragma once
// The runner's script: one command a line, parsed and checked as a whole
// before anything runs.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace makeover {

struct Command {
    enum class Kind {
        Wait,
        Frames,
        Down,
        Move,
        Up,
        Cancel,
        Tap,
        Drag,
        Back,
        Key,
        Pause,
        Resume,
        Banner,
        BannerNull,
        Random,
        Shot,
        Dump
    };
    Kind kind = Kind::Frames;
    int line = 0;                         // 1-based line in the script (0 for generated commands)
    double seconds = 0;                   // wait
    long count = 0;                       // frames; drag steps; key code
    double x = 0, y = 0, x2 = 0, y2 = 0;  // world coordinates
    int id = 0;                           // touch id
    std::string text;                     // banner text, shot and dump file
    std::vector<std::uint32_t> values;    // random

    // Runs a frame or sends input (the launch has to have happened).
    bool needsLaunch() const { return kind != Kind::Random && kind != Kind::Shot && kind != Kind::Dump; }
};

// Parses the whole script. The first bad line fails it with a message naming
// the line's number and text.
engine::Result<std::vector<Command>> parseScript(const std::string& text);
// Every command with its form and what it does, for --help.
std::string scriptUsage();

}  // namespace makeover

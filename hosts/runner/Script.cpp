/*
 * Turns the text of a runner script into a list of checked commands and prints the command table
 * as help. One table row per command drives both: parseScript looks up a line's first word there,
 * parseArgs checks the remaining words by the row's kind and fills a Command, and the row's form
 * text serves the error message as well as the usage. The first bad line ends the parse with a
 * failure, so a caller gets all the commands or none.
 */
#include "hosts/runner/Script.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace makeover {

namespace {

using Kind = Command::Kind;

// Blank or empty input comes back empty. The early return is needed: substr with npos as its start
// would throw.
std::string trim(const std::string& s) {
    const char* ws = " \t\r\n\f\v";
    auto b = s.find_first_not_of(ws);
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// Runs of blanks count as one separator, so no word is ever empty. Quotes have no special meaning.
std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

bool number(const std::string& w, double& out) {
    // strtod would also take "inf", "nan" and hex; coordinates and times are plain decimals.
    for (char ch : w)
        if (!((ch >= '0' && ch <= '9') || ch == '.' || ch == '-' || ch == '+' || ch == 'e' || ch == 'E'))
            return false;
    // For an empty word strtod consumes nothing, and the end check below would then accept it as
    // 0.
    if (w.empty()) return false;
    char* end = nullptr;
    // The filter above limits only the characters; the form is checked by where strtod stops.
    // "1-2" passes the filter, but strtod stops after the 1, so the word is refused. `out` may
    // have been written even when the result is false.
    out = std::strtod(w.c_str(), &end);
    // The game takes points as floats: a value no float holds would reach it as infinity.
    return end == w.c_str() + w.size() && std::isfinite(out) && std::fabs(out) <= FLT_MAX;
}

// The type of `out` sets the range: 4294967296 fails for a 32-bit unsigned value instead of
// wrapping, and "-1" fails for any unsigned type. from_chars takes no leading plus, hence the
// skip. On overflow or a word with no digits `out` keeps its old value.
template <class T>
bool integer(const std::string& w, T& out) {
    const char* b = w.data();
    const char* e = w.data() + w.size();
    if (b != e && *b == '+') ++b;
    auto res = std::from_chars(b, e, out);
    return b != e && res.ec == std::errc() && res.ptr == e;
}

struct Shape {
    const char* name;
    Kind kind;
    const char* form;  // for the message and the usage
    const char* what;  // for the usage
};

// The usage lists the rows in this order. Names have to be unique, because the lookup runs to the
// end and keeps the last match. A new kind also needs its case in parseArgs, and the defaults
// quoted here have to agree with the ones set there and in Command.
constexpr Shape kShapes[] = {
    {"wait", Kind::Wait, "wait SECONDS", "run frames of 1/60 s until SECONDS have passed (rounded up)"},
    {"frames", Kind::Frames, "frames N", "run N frames"},
    {"down", Kind::Down, "down X Y [ID]", "a touch begins (touch id 0 by default); no frame runs"},
    {"move", Kind::Move, "move X Y [ID]", "the touch moves, also to where it already is; no frame runs"},
    {"up", Kind::Up, "up X Y [ID]", "the touch ends; no frame runs"},
    {"cancel", Kind::Cancel, "cancel X Y [ID]", "the touch is cancelled; no frame runs"},
    {"tap", Kind::Tap, "tap X Y", "down, one frame, up, one frame"},
    {"drag", Kind::Drag, "drag X1 Y1 X2 Y2 [STEPS]",
     "down, STEPS (default 10) even moves each with a frame, up, one frame"},
    {"back", Kind::Back, "back", "the back key (code 6) is pressed and released, then one frame"},
    {"key", Kind::Key, "key CODE", "the same for any key code"},
    {"pause", Kind::Pause, "pause", "the application goes to the background, then one frame"},
    {"resume", Kind::Resume, "resume", "the application comes back, then one frame"},
    {"banner", Kind::Banner, "banner [TEXT]", "the host's BannerAdLoaded notification with TEXT (or \"\")"},
    {"banner-null", Kind::BannerNull, "banner-null", "the same notification with a null string"},
    {"random", Kind::Random, "random N...",
     "the next values of the random source (leading lines reach the launch)"},
    {"shot", Kind::Shot, "shot FILE", "draw the current frame and write it as a PNG"},
    {"dump", Kind::Dump, "dump FILE", "write the state (view, scene, globals, defaults, node tree) as JSON"},
};

// Fills `c` from the words after the command; fails with why when they do not fit.
// A day of frames at most: a script that asks for more is a typo, not a session.
constexpr double kMaxSeconds = 86400;
// 86400 x 60 = 5184000, which the messages below spell out as text: change them together. It also
// caps the steps of a drag.
constexpr long kMaxFrames = 86400L * 60;

engine::Status parseArgs(const Shape& shape, const std::vector<std::string>& args, const std::string& rest,
                         Command& c) {
    // Each condition below tests argc first, so that args is not indexed past its end.
    auto argc = args.size();
    switch (shape.kind) {
        case Kind::Wait:
            if (argc != 1 || !number(args[0], c.seconds) || c.seconds < 0 || c.seconds > kMaxSeconds) {
                return engine::fail("expected a number of seconds from 0 to 86400");
            }
            return {};
        case Kind::Frames:
            if (argc != 1 || !integer(args[0], c.count) || c.count < 0 || c.count > kMaxFrames) {
                return engine::fail("expected a whole number of frames from 0 to 5184000");
            }
            return {};
        case Kind::Down:
        case Kind::Move:
        case Kind::Up:
        case Kind::Cancel:
            // Without a third word c.id keeps its 0 from Command.
            if ((argc != 2 && argc != 3) || !number(args[0], c.x) || !number(args[1], c.y) ||
                (argc == 3 && !integer(args[2], c.id))) {
                return engine::fail("expected two numbers and an optional whole touch id");
            }
            return {};
        case Kind::Tap:
            if (argc != 2 || !number(args[0], c.x) || !number(args[1], c.y)) {
                return engine::fail("expected two numbers");
            }
            return {};
        case Kind::Drag:
            // Set before the check, since only a fifth word overwrites it.
            c.count = 10;
            if ((argc != 4 && argc != 5) || !number(args[0], c.x) || !number(args[1], c.y) ||
                !number(args[2], c.x2) || !number(args[3], c.y2) ||
                (argc == 5 && (!integer(args[4], c.count) || c.count < 1 || c.count > kMaxFrames))) {
                return engine::fail(
                    "expected four numbers and an optional whole number of steps from 1 to 5184000");
            }
            return {};
        case Kind::Key:
            if (argc != 1 || !integer(args[0], c.count) || c.count < 0 || c.count > 0xFFFF) {
                return engine::fail("expected a key code (a whole number)");
            }
            return {};
        case Kind::Back:
        case Kind::Pause:
        case Kind::Resume:
        case Kind::BannerNull:
            if (argc != 0) return engine::fail("takes nothing after it");
            return {};
        case Kind::Banner:
            // Taken from the rest of the line and not from the words, so blanks inside the text
            // survive. No text is valid too and gives an empty string.
            c.text = rest;
            return {};
        case Kind::Random:
            if (argc == 0) return engine::fail("expected one or more whole numbers from 0 to 4294967295");
            for (const auto& a : args) {
                std::uint32_t v = 0;
                if (!integer(a, v)) {
                    return engine::fail("'" + a + "' is not a whole number from 0 to 4294967295");
                }
                c.values.push_back(v);
            }
            return {};
        case Kind::Shot:
        case Kind::Dump:
            if (rest.empty()) return engine::fail("expected a file name");
            // The whole rest of the line is the name, so it may contain blanks.
            c.text = rest;
            return {};
    }
    return engine::fail("unknown command");
}

}  // namespace

// The descriptions line up behind the widest form. That is drag's with 24 characters, so each
// description starts after 2 + 24 + 2 = 28 characters.
std::string scriptUsage() {
    std::string out =
        "script commands (one a line; '#' starts a comment; X Y in world units, origin bottom left):\n";
    std::size_t width = 0;
    for (const Shape& s : kShapes) width = std::max(width, std::string(s.form).size());
    for (const Shape& s : kShapes) {
        std::string form = s.form;
        form.resize(width + 2, ' ');
        out += "  " + form + s.what + "\n";
    }
    return out;
}

namespace {

// A line echoed back as it was, with every byte a terminal would act on or
// show as garbage (controls, escapes, bytes past ASCII) written as \xNN.
std::string printable(const std::string& text) {
    std::string out;
    for (const char ch : text) {
        // Where char is signed, a byte past ASCII is negative and would index kHex below its
        // start.
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 0x20 && byte < 0x7f) {
            out.push_back(ch);
        } else {
            static const char kHex[] = "0123456789abcdef";
            out += "\\x";
            // High half first, then low: a tab (9) becomes \x09.
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 15]);
        }
    }
    return out;
}

}  // namespace

engine::Result<std::vector<Command>> parseScript(const std::string& text) {
    std::vector<Command> out;
    std::istringstream in(text);
    int number = 0;
    for (std::string raw; std::getline(in, raw);) {
        // Counted before blank and comment lines are skipped, so the number is the line's place in
        // the script.
        ++number;
        std::string line = raw;
        // The cut comes before any splitting, so a banner text or file name cannot contain '#'.
        // `raw` stays whole for the message.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        line = trim(line);
        if (line.empty()) continue;

        auto split = line.find_first_of(" \t");
        std::string name = line.substr(0, split);
        // "tap 10 20 # menu" has become "tap 10 20" by now: the name is "tap" and the rest "10
        // 20". A command without arguments has no split and gets an empty rest.
        std::string rest = split == std::string::npos ? std::string() : trim(line.substr(split));
        // The finished message goes through printable as a whole, because `why` can quote words of
        // the script as well.
        auto fail = [&](const std::string& why) {
            return engine::fail(
                printable("script line " + std::to_string(number) + ": " + why + ": " + trim(raw)));
        };

        const Shape* shape = nullptr;
        for (const auto& s : kShapes)
            if (name == s.name) shape = &s;
        if (!shape) return fail("unknown command '" + name + "'");

        Command c;
        c.kind = shape->kind;
        c.line = number;
        if (engine::Status args = parseArgs(*shape, words(rest), rest, c); !args)
            return fail(std::string(shape->form) + ": " + args.error());
        out.push_back(std::move(c));
    }
    return out;
}

}  // namespace makeover

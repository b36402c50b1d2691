/*
 * Turns argv into an Options value in one left-to-right pass that stops at the first bad argument
 * with a message for the user. Each turn of the loop splits an inline "=value" off the option's
 * name or lets take() consume the next argument, then an else-if chain checks the value and stores
 * it. Options that need --headless are only noted during the pass and judged after it, so
 * --headless may come before or after them. Directories and files named by the user are not looked
 * up here; only the pack's directory is.
 */
#include "hosts/common/Options.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "hosts/common/DefaultValue.h"

#ifndef MAKEOVER_PLACEHOLDER_DIR
// A build that defines the macro itself wins; this fallback only keeps the file compiling where
// none is given.
#define MAKEOVER_PLACEHOLDER_DIR ""
#endif

namespace makeover {

namespace {

// Splits at the first x of either case: "768x1024" gives "768" and "1024", while "1x2x3" leaves
// "2x3" for the height, which parseNumber refuses. The outputs are written only once both sides
// have passed, so a failure leaves them as they were.
bool parseWindow(const std::string& text, int& w, int& h) {
    auto x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    long pw = 0, ph = 0;
    if (!parseNumber(text.substr(0, x), pw) || !parseNumber(text.substr(x + 1), ph)) return false;
    // Checked while still long, so the casts below cannot lose anything: 16384 passes, 0 and 16385
    // do not.
    if (pw <= 0 || ph <= 0 || pw > kMaxFrameSide || ph > kMaxFrameSide) return false;
    w = static_cast<int>(pw);
    h = static_cast<int>(ph);
    return true;
}

// Cuts at the first '=', so the value may hold more of them: "A=b=c" gives "A" and "b=c". An empty
// name is refused but an empty value passes; callers that need one must check for it.
bool splitAssignment(const std::string& text, std::pair<std::string, std::string>& out) {
    auto eq = text.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    out = {text.substr(0, eq), text.substr(eq + 1)};
    return true;
}

}  // namespace

engine::Result<Options> parseOptions(int argc, char** argv) {
    Options o;
    // A build tree that has moved has no pack where it was built: the game runs without it.
    if (std::error_code ec; std::filesystem::is_directory(placeholderDir(), ec)) o.pack = placeholderDir();
    bool scriptOnly = false;  // an option that only the headless runner takes was given
    std::string scriptOnlyName;
    for (int i = 1; i < argc; ++i) {
        // A null entry is read as empty text and ends at the "unexpected argument" error.
        std::string arg = argv[i] ? argv[i] : "";
        std::string value;
        bool inlineValue = false;
        // Only the first '=' splits, so "--global=A=1" becomes "--global" and "A=1". Single-dash
        // arguments stay whole: "-h=1" is reported as an unknown option.
        if (arg.rfind("--", 0) == 0) {
            auto eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                inlineValue = true;
            }
        }
        std::string missing;  // why take() found no value
        auto take = [&](const char* what) -> bool {
            // An inline value counts even when empty, as in "--script=", so the text options below
            // test for empty themselves.
            if (inlineValue) return true;
            // "--script --events e" is a missing value, not a script named "--events".
            if (i + 1 >= argc || !argv[i + 1] || std::string(argv[i + 1]).rfind("--", 0) == 0) {
                missing = arg + " needs a value (" + what + ")";
                return false;
            }
            // Moving i on keeps the loop from reading the value as an option of its own, so a
            // branch must call take() only once.
            value = argv[++i];
            return true;
        };
        auto noteHeadless = [&] {
            if (!scriptOnly) scriptOnlyName = arg;
            scriptOnly = true;
        };

        if (arg == "--headless") {
            if (inlineValue) return engine::fail("--headless takes no value");
            o.headless = true;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
            // Returns at once: later arguments are not read and the writable directory is not
            // filled in. A bad argument before --help still fails first.
            return o;
        } else if (arg == "--resources") {
            if (!take("DIR")) return engine::fail(missing);
            if (value.empty()) return engine::fail("--resources needs a directory");
            o.resources.push_back(value);
        } else if (arg == "--window") {
            if (!take("WxH")) return engine::fail(missing);
            if (!parseWindow(value, o.frameWidth, o.frameHeight)) {
                return engine::fail("bad --window value '" + value +
                                    "': expected WxH with positive whole numbers up to " +
                                    std::to_string(kMaxFrameSide) + " (e.g. 768x1024)");
            }
        } else if (arg == "--writable") {
            if (!take("DIR")) return engine::fail(missing);
            if (value.empty()) return engine::fail("--writable needs a directory");
            o.writable = value;
        } else if (arg == "--seed") {
            if (!take("N")) return engine::fail(missing);
            // Parsed as unsigned, so "-1" is refused and the full 64-bit range is accepted.
            std::uint64_t seed = 0;
            if (!parseNumber(value, seed)) {
                return engine::fail("bad --seed value '" + value + "': expected a whole number from 0");
            }
            o.seed = seed;
        } else if (arg == "--render-threads") {
            if (!take("N")) return engine::fail(missing);
            long n = 0;
            if (!parseNumber(value, n) || n < 0 || n > kMaxRenderThreads) {
                return engine::fail("bad --render-threads value '" + value + "': expected a whole number from 0 to " +
                                    std::to_string(kMaxRenderThreads));
            }
            // Storing 0 still sets the optional, which keeps "--render-threads 0" apart from the
            // option not being given.
            o.renderThreads = static_cast<int>(n);
        } else if (arg == "--script") {
            if (!take("FILE")) return engine::fail(missing);
            if (value.empty()) return engine::fail("--script needs a file");
            o.script = value;
            noteHeadless();
        } else if (arg == "--events") {
            if (!take("FILE")) return engine::fail(missing);
            if (value.empty()) return engine::fail("--events needs a file");
            o.events = value;
            noteHeadless();
        } else if (arg == "--monkey") {
            if (!take("EVENTS")) return engine::fail(missing);
            long n = 0;
            if (!parseNumber(value, n) || n < 0) {
                return engine::fail("bad --monkey value '" + value +
                                    "': expected a whole number of events from 0");
            }
            o.monkey = n;
            noteHeadless();
        } else if (arg == "--start") {
            if (!take("CLASS")) return engine::fail(missing);
            if (value.empty()) return engine::fail("--start needs a scene class");
            o.start = value;
            noteHeadless();
        } else if (arg == "--global") {
            if (!take("NAME=VALUE")) return engine::fail(missing);
            std::pair<std::string, std::string> kv;
            // splitAssignment lets "NAME=" through, hence the extra test for an empty value.
            if (!splitAssignment(value, kv) || kv.second.empty()) {
                return engine::fail("bad --global value '" + value + "': expected NAME=VALUE");
            }
            o.globals.push_back(kv);
            noteHeadless();
        } else if (arg == "--default") {
            if (!take("KEY=VALUE")) return engine::fail(missing);
            std::pair<std::string, std::string> kv;
            int asInt = 0;
            float asFloat = 0;
            bool isFloat = false;
            if (!splitAssignment(value, kv) || !parseDefaultValue(kv.second, asInt, asFloat, isFloat)) {
                return engine::fail(
                    "bad --default value '" + value +
                    "': expected KEY=VALUE with an integer or a float with a point (e.g. LevelComplet=2, "
                    "AdScaleRatio=1.5)");
            }
            // The parse above only validates: its numbers are dropped and the pair keeps its text,
            // so "AdScaleRatio=1.5" is stored with "1.5".
            o.defaults.push_back(kv);
            noteHeadless();
        } else if (arg == "--host-lacks") {
            if (!take("METHOD")) return engine::fail(missing);
            if (value.empty()) return engine::fail("--host-lacks needs a method name");
            o.hostLacks.push_back(value);
            // This test has to follow every known option, since those start with a dash too.
            noteHeadless();
        } else if (arg.rfind('-', 0) == 0) {
            return engine::fail("unknown option " + arg);
        } else {
            return engine::fail("unexpected argument '" + arg + "'");
        }
    }
    if (scriptOnly && !o.headless) {
        return engine::fail(scriptOnlyName + " is only for the headless runner (add --headless)");
    }
    // An empty --writable was refused above, so empty here means it was not given.
    if (o.writable.empty()) o.writable = defaultWritableDir();
    return o;
}

// The default frame size is written out by hand here and set again in Options; change both
// together.
std::string usage() {
    return "usage:\n"
           "  makeover [--resources DIR] [--window WxH] [--writable DIR] [--seed N] [--render-threads N]\n"
           "  makeover --headless [--script FILE] [--events FILE] [--monkey EVENTS] [--start CLASS]\n"
           "           [--global NAME=VALUE] [--default KEY=VALUE] [--host-lacks METHOD] [the options "
           "above]\n"
           "\n"
           "  --resources DIR      look pictures and sounds up here first (repeatable); the placeholder pack "
           "is the fallback\n"
           "  --window WxH         the frame size in pixels (default 768x1024)\n"
           "  --writable DIR       where user defaults and saved pictures go (default: the user's data "
           "directory)\n"
           "  --seed N             seed the random source so a run repeats\n"
           "  --render-threads N   draw on N threads (default 0: the machine's, at most 8); every count "
           "draws the same pixels\n"
           "  --script FILE        run the commands of FILE (headless)\n"
           "  --events FILE        write every event as JSON Lines to FILE (headless)\n"
           "  --monkey EVENTS      after the script, send that many random taps, drags, back keys, pauses "
           "and waits,\n"
           "                       many aimed at what the scene shows, drawing every frame; prints the "
           "scenes entered (headless)\n"
           "  --start CLASS        open a scene of that class after the launch (Spa, HairSalon, Mackup, "
           "Dressup...)\n"
           "  --global NAME=VALUE  set a game global before the launch (repeatable)\n"
           "  --default KEY=VALUE  store a user default before the launch: an integer, or a float with a "
           "point\n"
           "  --host-lacks METHOD  the host activity has no such method (repeatable)\n"
           "  --help, -h           print this and the script commands, and exit\n";
}

std::string placeholderDir() {
    return MAKEOVER_PLACEHOLDER_DIR;
}

// Only builds a path and creates nothing. With XDG_DATA_HOME at "/data" it gives "/data/makeover";
// otherwise a home of "/home/u" gives "/home/u/.local/share/makeover".
std::string defaultWritableDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/makeover";
    const char* home = std::getenv("HOME");
    std::string base;
    if (home && home[0] == '/') {
        base = home;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
        // getpwuid returns storage that a later call may overwrite, so the path is copied into
        // base.
        base = pw->pw_dir;
    }
    // With no home at all the path is relative, so it depends on the directory the program runs
    // in.
    if (base.empty()) return "makeover-data";
    return base + "/.local/share/makeover";
}

}  // namespace makeover

/*
 * Carries parsed options into the process-wide singletons (files, user defaults, script-visible
 * globals, random source, worker pool), then starts the application on them. Preparation and
 * launch share no object, only those singletons, so prepareGame has to succeed before launchGame
 * is called. Preparation stops at the first bad option and returns a message for the user; what
 * earlier steps set stays set. Directories come before the defaults, whose file lives in the
 * writable one.
 */
#include "hosts/common/Boot.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "Classes/GameRegistry.h"
#include "engine/core/Random.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/platform/UserDefaults.h"
#include "engine/render/WorkerPool.h"
#include "hosts/common/DefaultValue.h"

namespace makeover {

namespace {

// Globals the launch handler always sets itself, with the option that decides
// them. (iphone5_Pos is written only on a tall frame, so a preset of it stands.)
constexpr std::pair<const char*, const char*> kLaunchComputed[] = {
    {"isIphone5", "--window (e.g. --window 600x1024 is a tall screen)"},
};

}  // namespace

engine::Status prepareGame(const Options& options) {
    std::error_code ec;
    for (const auto& dir : options.resources) {
        // With `ec` passed, a path that can't be examined counts as not a directory instead of
        // throwing.
        if (!std::filesystem::is_directory(dir, ec)) {
            return engine::fail("bad --resources value '" + dir + "': no such directory");
        }
    }
    // An empty pack is allowed and leaves the fallback list empty.
    if (!options.pack.empty() && !std::filesystem::is_directory(options.pack, ec)) {
        return engine::fail("the placeholder pack '" + options.pack + "' is not a directory");
    }
    auto& files = engine::Files::instance();
    files.setResourceDirs(options.resources);
    files.setFallbackDirs(options.pack.empty() ? std::vector<std::string>{} : std::vector{options.pack});

    // Never a quiet default here: each host says where its data goes.
    if (options.writable.empty()) {
        return engine::fail("no writable directory given (it holds the user defaults and saved pictures)");
    }
    files.setWritableDir(options.writable);
    // Checked after the call above, so a directory made by that call passes.
    if (!std::filesystem::is_directory(options.writable, ec)) {
        return engine::fail("the writable directory '" + options.writable + "' cannot be created");
    }

    auto& defaults = engine::UserDefaults::instance();
    // Loaded before the presets go in, so a preset replaces a saved value of the same key and the
    // other keys keep theirs.
    defaults.load();
    for (const auto& [key, text] : options.defaults) {
        int asInt = 0;
        float asFloat = 0;
        bool isFloat = false;
        // The spelling picks the type: `3` is stored as an int, `3.0` as a float. A bad entry
        // returns before the flush, leaving earlier presets in memory only.
        if (key.empty() || !parseDefaultValue(text, asInt, asFloat, isFloat)) {
            return engine::fail("bad --default value '" + key + "=" + text +
                                "': expected an integer or a float with a point");
        }
        if (isFloat)
            defaults.setFloat(key, asFloat);
        else
            defaults.setInt(key, asInt);
    }
    // Written into the store, as if an earlier session had saved them.
    if (!options.defaults.empty() && !defaults.flush()) {
        return engine::fail("could not write the user defaults into " + files.writableDir());
    }

    for (const auto& [name, value] : options.globals) {
        // A preset would be overwritten by the launch without a word.
        for (const auto& [computed, option] : kLaunchComputed) {
            // Compares text, so `isIphone5=1` stops here, before setGlobal sees it.
            if (name == computed) {
                return engine::fail("bad --global '" + name + "=" + value + "': " + name +
                                    " is worked out by the launch from the frame size; set it with " +
                                    option);
            }
        }
        if (const engine::Status set = setGlobal(name, value); !set) {
            std::string known;
            for (const auto& g : globals()) {
                if (!known.empty()) known += ", ";
                known += g.name;
            }
            return engine::fail("bad --global '" + name + "=" + value + "': " + set.error() +
                                " (globals: " + known + ")");
        }
    }

    // Tests whether a seed was given, not its value, so 0 is a usable seed.
    if (options.seed) engine::useSeededRandom(*options.seed);
    if (options.renderThreads) engine::WorkerPool::instance().setThreads(*options.renderThreads);
    return {};
}

bool launchGame(const Options& options) {
    return engine::startApplication(application(), engine::Size(static_cast<float>(options.frameWidth),
                                                                static_cast<float>(options.frameHeight)));
}

}  // namespace makeover

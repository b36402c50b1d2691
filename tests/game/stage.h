/*
 * Sets up the engine's process-wide singletons for a test, which then steps frames and reads back
 * the recorded log lines and audio calls. The constructor resets the director and audio, installs
 * the recorders, then sets the view, directories and game globals; after that a scene can be run
 * and advanced. Since this state is shared, two stages must not be alive at once.
 */
#pragma once
// A running director in the test's own process: a 768 x 1024 view with its
// design size, one scene, the log and the audio calls recorded, frames of
// 1/60 s on demand.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "GameGlobals.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Files.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"

namespace gametest {

struct AudioCall {
    std::string op;
    nlohmann::json args;
};

class Stage {
public:
    Stage() {
        auto& director = engine::Director::instance();
        director.reset();
        engine::Audio::instance().reset();
        // This observer and the log sink below capture this, so the destructor must unhook both
        // before the vectors die.
        engine::Audio::instance().setObserver([this](const std::string& op, const nlohmann::json& args) {
            audio.push_back({op, args});
        });
        engine::setLogSink([this](const std::string& line) { logs.push_back(line); });
        engine::View* view = engine::View::create("stage", engine::Size(768, 1024));
        view->setDesignResolution(engine::Size(768, 1024), engine::ResolutionPolicy::ExactFit);
        director.setView(view);
        writable =
            (std::filesystem::temp_directory_path() / ("game-stage-" + std::to_string(::getpid()))).string();
        engine::Files::instance().setWritableDir(writable);
        engine::Files::instance().setResourceDirs({MAKEOVER_PACK});
        // Globals outlive a test, so each stage overwrites what the previous one left.
        isIphone5 = false;
        iphone5_Pos = 0;
        isSoundOnOff = false;
        isMusicOnOff = false;
        currentScreen = 0;
        Current_level = 1;
    }
    ~Stage() {
        // Torn down while the recorders are still installed and their vectors alive.
        engine::Director::instance().reset();
        engine::AutoreleasePool::instance().drain();
        engine::Audio::instance().setObserver({});
        engine::setLogSink({});
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(writable, ec);
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // Runs `scene` as the first scene and lets it enter.
    void run(engine::Scene* scene) {
        engine::Director::instance().runWithScene(scene);
        frames(1);
    }
    engine::Scene* scene() const { return engine::Director::instance().runningScene(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine::Director::instance().tick(engine::kFrameMicros);
    }
    // Rounds up to whole frames: 0.41 s is 24.6, so 25. The 1e-9 stops rounding error from adding
    // a frame.
    void wait(double seconds) { frames(static_cast<int>(std::ceil(seconds * 60 - 1e-9))); }

    // Matches only at the line's start, so "teeemp" also counts "teeemp 1".
    int countLogs(const std::string& prefix) const {
        int n = 0;
        for (const auto& line : logs)
            if (line.rfind(prefix, 0) == 0) ++n;
        return n;
    }
    int countAudio(const std::string& op) const {
        int n = 0;
        for (const auto& call : audio)
            if (call.op == op) ++n;
        return n;
    }

    std::vector<std::string> logs;
    std::vector<AudioCall> audio;
    std::string writable;
};

}  // namespace gametest

#pragma once
// The game launched in process for a benchmark, as a host launches it: on the
// placeholder pack, seeded, its store in a scratch directory that goes with it,
// its log silenced.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "hosts/common/Boot.h"
#include "hosts/common/Options.h"

namespace bench {

class PlaceholderGame {
public:
    explicit PlaceholderGame(const std::string& name) {
        std::string tmpl = "/tmp/" + name + ".XXXXXX";
        if (!mkdtemp(tmpl.data())) {
            error_ = "no scratch directory";
            return;
        }
        dir_ = tmpl;
        makeover::Options options;
        options.headless = true;
        options.pack = makeover::placeholderDir();
        options.writable = dir_ + "/writable";
        options.seed = 1;
        std::filesystem::create_directories(options.writable);
        engine::setLogSink([](const std::string&) {});
        const engine::Status prepared = makeover::prepareGame(options);
        if (!prepared || !makeover::launchGame(options))
            error_ = "the game did not launch on the placeholder pack " + prepared.error();
    }
    ~PlaceholderGame() {
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    PlaceholderGame(const PlaceholderGame&) = delete;
    PlaceholderGame& operator=(const PlaceholderGame&) = delete;

    bool ready() const { return error_.empty(); }
    const std::string& error() const { return error_; }  // "" once launched

private:
    std::string dir_, error_;
};

}  // namespace bench

// Every scripted scenario replayed in process with each frame drawn twice:
// damage-limited into a target that keeps the last frame (as the desktop
// window draws), and whole into a fresh one. Every frame's pixels must match,
// on one thread at the frame's own size and on four at a scaled-down size.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Harness.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/render/Canvas.h"
#include "engine/render/Texture.h"
#include "engine/render/WorkerPool.h"
#include "engine/scene/Director.h"
#include "engine/scene/View.h"
#include "hosts/runner/Runner.h"

namespace {

namespace fs = std::filesystem;

struct Scenario {
    const char* name;
    const char* start;                 // --start, "" from the splash
    // The files are joined into one script for one run, so each later script starts from whatever
    // state the one before it left behind.
    std::vector<const char*> scripts;  // tests/scripts, run one after the other
};

const Scenario kScenarios[] = {
    {"Spa", "Spa", {"spa_soap_stroke.txt"}},
    {"HairSalon", "HairSalon", {"hair_body_colour.txt"}},
    {"Mackup", "Mackup", {"mute_across_pause.txt"}},
    {"Dressup", "Dressup", {"dressup_all_seven.txt"}},
    {"SplashToDressup",
     "",
     {"dressup_route_to_makeup.txt", "dressup_makeup_choices.txt", "dressup_route_to_dressup.txt",
      "dressup_all_seven.txt"}},
};

struct Setting {
    int threads;
    const char* window;
};
const Setting kSettings[] = {{1, "768x1024"}, {4, "576x768"}};

// GoogleTest finds these overloads by argument-dependent lookup, so they must stay in the
// namespace of the types they print. Without them a failing case would show its parameters as raw
// bytes.
void PrintTo(const Scenario& s, std::ostream* out) { *out << s.name; }
void PrintTo(const Setting& s, std::ostream* out) { *out << s.threads << " threads, " << s.window; }

class DamageReplay : public ::testing::TestWithParam<std::tuple<Scenario, Setting>> {};

TEST_P(DamageReplay, EveryFrameAsDrawnWhole) {
    const auto& [scenario, setting] = GetParam();
    // mkdtemp overwrites the six X's in place, so dir must be a writable string and holds the real
    // directory name only after the next line.
    std::string dir = (fs::temp_directory_path() / "damage-replay.XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    // The script and event log are passed below as bare file names, so they resolve against this
    // directory.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    {
        // The enclosing block closes the stream, so the script is fully written to disk before the
        // run reads it.
        std::ofstream script(dir + "/script.txt");
        for (const char* file : scenario.scripts) script << harness::script(file) << "\n";
    }
    std::vector<std::string> args = {"makeover", "--headless", "--script",  "script.txt",   "--events",
                                     "events.jsonl", "--writable", dir + "/writable", "--window", setting.window};
    if (*scenario.start) args.insert(args.end(), {"--start", scenario.start});
    // These pointers aim into the strings of args, so args must be complete by now and must not
    // change while argv is in use.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    auto options = makeover::parseOptions(static_cast<int>(argv.size()), argv.data());
    ASSERT_TRUE(options) << options.error();
    options->pack = MAKEOVER_PACK;
    engine::WorkerPool::instance().setThreads(setting.threads);

    // Declared before the canvases, which hold only raw pointers to them, so that the textures
    // outlive the canvases on every way out.
    engine::RefPtr<engine::Texture> kept, whole;
    std::unique_ptr<engine::Canvas> limited, full;
    long frames = 0, partial = 0, mismatches = 0;
    std::string first;
    auto check = [&] {
        engine::Director& director = engine::Director::instance();
        // Made once, on the first call, when the director has a view to give the frame size. Later
        // calls reuse both targets, which is how kept still holds the previous frame.
        if (!limited) {
            const engine::Size size = director.view()->frameSize();
            kept = engine::Texture::create(static_cast<int>(size.width), static_cast<int>(size.height));
            whole = engine::Texture::create(kept->width(), kept->height());
            limited = std::make_unique<engine::Canvas>(kept.get());
            limited->setDamageLimited(true);
            full = std::make_unique<engine::Canvas>(whole.get());
        }
        director.render(*limited);
        director.render(*full);
        ++frames;
        // A frame counts as partial when its damage boxes add up to less than the target. At
        // 768x1024 the target has 786432 pixels, so a single 100x100 box, or no box, is partial.
        long area = 0;
        for (const engine::PixelBox& b : limited->lastDamage()) area += b.area();
        if (area < static_cast<long>(kept->width()) * kept->height()) ++partial;
        const std::uint32_t* a = kept->pixelsForReading();
        const std::uint32_t* b = whole->pixelsForReading();
        // The scan stops at a frame's first difference, so mismatches counts frames, not pixels.
        // Pixels run row by row: at width 768, index 1546 is reported as (10, 2).
        for (int i = 0; i < kept->width() * kept->height(); ++i)
            if (a[i] != b[i]) {
                if (mismatches++ == 0)
                    first = "frame " + std::to_string(frames) + ", pixel (" + std::to_string(i % kept->width()) +
                            ", " + std::to_string(i / kept->width()) + ")";
                break;
            }
    };
    const int status = makeover::runHeadless(*options, check);
    // Clean-up comes before the assertion on status, which returns from the test on failure and
    // would otherwise leave the pool's setting and the directory behind.
    engine::WorkerPool::instance().setThreads(0);
    limited.reset();
    full.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
    ASSERT_EQ(status, 0);
    // These two bounds keep the pixel check from passing on nothing, as it would with hardly any
    // frames or with every frame redrawn whole.
    EXPECT_GT(frames, 50);
    EXPECT_GT(partial, 0) << "no frame redrew only a part of " << frames;
    EXPECT_EQ(mismatches, 0) << "first differing: " << first;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, DamageReplay,
                         ::testing::Combine(::testing::ValuesIn(kScenarios), ::testing::ValuesIn(kSettings)),
                         [](const auto& info) {
                             // Test names must be unique and hold only letters, digits and
                             // underscores, so the window size with its pixels is left to PrintTo.
                             // An example is Spa_4threads.
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(std::get<1>(info.param).threads) + "threads";
                         });

}  // namespace

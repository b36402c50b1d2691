#include "hosts/runner/Runner.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "Classes/GameRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/input/Dispatcher.h"
#include "engine/input/Listeners.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Files.h"
#include "engine/platform/Host.h"
#include "engine/platform/UserDefaults.h"
#include "engine/render/Canvas.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"
#include "hosts/common/Boot.h"
#include "hosts/runner/Dump.h"
#include "hosts/runner/Events.h"
#include "hosts/runner/Monkey.h"
#include "hosts/runner/Script.h"

namespace makeover {

namespace {

using Kind = Command::Kind;

constexpr std::size_t kMaxScriptBytes = std::size_t{16} * 1024 * 1024;

// The stand-in host activity: records each request, and fails the lookup of
// the methods it was told it lacks, as a host without them would.
class RecordingHost : public engine::HostBackend {
public:
    RecordingHost(EventLog& events, const std::vector<std::string>& lacks)
        : events_(events), lacks_(lacks.begin(), lacks.end()) {}
    bool call(const std::string& method) override {
        if (lacks_.count(method)) {
            engine::log("host lookup failed: no static method %s()V; nothing called", method.c_str());
            return false;
        }
        events_.emit("host", {{"method", method}});
        return true;
    }

private:
    EventLog& events_;
    std::set<std::string> lacks_;
};

// Plays nothing; the calls themselves are recorded through the audio observer.
class SilentAudio : public engine::AudioBackend {
public:
    void playMusic(const std::string&, bool) override {}
    void stopMusic() override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    void setMusicVolume(float) override {}
    void playEffect(int, const std::string&, bool, float, float, float) override {}
    void stopEffect(int) override {}
    void stopAllEffects() override {}
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    void setEffectsVolume(float) override {}
};

engine::Node* sceneLayer(engine::Scene* scene) {
    if (!scene || scene->children().empty()) return nullptr;
    return scene->children().front();
}

std::string sceneClass(engine::Scene* scene) {
    engine::Node* layer = sceneLayer(scene);
    return layer ? layer->className() : (scene ? scene->className() : std::string());
}

// One run of the runner. Events carry the number of the frame they happen
// in: 0 for the launch, n for everything the n-th frame does (input sent
// between frames is handled, and counted, in the frame after it). A dump's
// "frame" is the number of frames run so far. The --default presets are the
// store as an earlier session left it, so they are not "default" events; the
// launch's own writes are.
class Session {
public:
    Session(const Options& options, const std::function<void()>& afterFrame)
        : options_(options), afterFrame_(afterFrame) {}
    ~Session() { detach(); }

    int run();

private:
    bool readScript(std::vector<Command>& commands);
    void attachLog();
    void attach();
    void detach();
    void tick();
    void frames(long n) {
        for (long i = 0; i < n; ++i) tick();
    }
    engine::Vec2 pixel(double x, double y) const;
    void touch(engine::TouchPhase phase, int id, double x, double y);
    bool execute(const Command& c);
    engine::Status shot(const std::string& file);
    engine::Status dump(const std::string& file);
    std::string where(const Command& c) const {
        return c.line > 0 ? "script line " + std::to_string(c.line) + ": " : std::string();
    }

    bool runMonkey(long events);

    const Options& options_;
    const std::function<void()>& afterFrame_;
    EventLog events_;
    std::uint64_t frame_ = 0;
    bool attached_ = false;
    // A stress run draws every frame into this, so the renderer runs with the rest.
    engine::RefPtr<engine::Texture> frameTarget_;
    std::unique_ptr<engine::Canvas> canvas_;
    std::map<std::string, long> entered_;  // scene class -> replacements that brought it on
};

int fail(const std::string& message, int status) {
    std::fprintf(stderr, "makeover: %s\n", message.c_str());
    return status;
}

bool Session::readScript(std::vector<Command>& commands) {
    if (options_.script.empty()) return true;
    // A long replay is a few megabytes; the file is read by its real size, up to the limit.
    const auto bytes = engine::Files::instance().readPath(options_.script, kMaxScriptBytes);
    if (!bytes) {
        fail("cannot read the script " + options_.script + ": " + bytes.error(), 2);
        return false;
    }
    auto parsed = parseScript(std::string(bytes->begin(), bytes->end()));
    if (!parsed) {
        fail(options_.script + ": " + parsed.error(), 2);
        return false;
    }
    commands = std::move(*parsed);
    return true;
}

// Before the store is loaded, so what its load logs is an event too.
void Session::attachLog() {
    attached_ = true;
    if (events_.enabled())
        engine::setLogSink([this](const std::string& line) { events_.emit("log", {{"text", line}}); });
}

void Session::attach() {
    engine::Host::setBackend(std::make_unique<RecordingHost>(events_, options_.hostLacks));
    auto& audio = engine::Audio::instance();
    audio.setBackend(std::make_unique<SilentAudio>());
    audio.setObserver([this](const std::string& op, const nlohmann::json& args) {
        nlohmann::json fields = {{"op", op}};
        if (args.is_object())
            for (const auto& [k, v] : args.items()) fields[k] = v;
        events_.emit("audio", fields);
    });

    auto& defaults = engine::UserDefaults::instance();
    defaults.onWrite = [this](const std::string& key, const engine::UserDefaults::Value& value) {
        nlohmann::json v;
        if (const int* i = std::get_if<int>(&value))
            v = *i;
        else
            v = plainNumber(std::get<float>(value));
        events_.emit("default", {{"key", key}, {"value", v}});
    };
    defaults.onFlush = [this] { events_.emit("flush"); };

    auto& director = engine::Director::instance();
    director.setSceneObserver([this](engine::Scene* scene) {
        const std::string name = sceneClass(scene);
        ++entered_[name];
        events_.emit("scene", {{"class", name}});
    });
    engine::TouchListener::setEnabledObserver([this](engine::TouchListener* listener, bool enabled) {
        auto& d = engine::Director::instance();
        engine::Node* layer = sceneLayer(d.runningScene());
        if (layer && d.dispatcher().nodeOf(listener) == layer)
            events_.emit("listener", {{"enabled", enabled}});
    });

    events_.watch(engine::Files::instance().writableDir());
}

void Session::detach() {
    if (!attached_) return;
    attached_ = false;
    // What the last commands made between frames (a shot's target) goes now, as at a frame's end.
    engine::AutoreleasePool::instance().drain();
    events_.checkFiles();
    engine::TouchListener::setEnabledObserver(nullptr);
    engine::Director::instance().setSceneObserver(nullptr);
    auto& defaults = engine::UserDefaults::instance();
    defaults.onWrite = nullptr;
    defaults.onFlush = nullptr;
    engine::Audio::instance().setObserver(nullptr);
    engine::Audio::instance().setBackend(nullptr);
    engine::Host::setBackend(nullptr);
    engine::setLogSink(nullptr);
    events_.close();
}

// Every frame is exactly 1/60 s, so a script gives the same result each run.
void Session::tick() {
    events_.setFrame(++frame_);
    engine::Director::instance().tick(engine::kFrameMicros, canvas_.get());
    if (afterFrame_) afterFrame_();
    events_.checkFiles();
}

// World coordinates (design units, origin bottom left) to frame pixels
// (origin top left), fractions kept; the engine converts them back.
engine::Vec2 Session::pixel(double x, double y) const {
    const engine::View* view = engine::Director::instance().view();
    if (!view) return {static_cast<float>(x), static_cast<float>(y)};
    const float height = view->windowSize().height;
    return view->viewToPixel({static_cast<float>(x), height - static_cast<float>(y)});
}

void Session::touch(engine::TouchPhase phase, int id, double x, double y) {
    engine::Director::instance().queueTouch(phase, id, pixel(x, y));
}

bool Session::execute(const Command& c) {
    auto& director = engine::Director::instance();
    engine::Status written;  // by a shot or a dump
    switch (c.kind) {
        case Kind::Wait: {
            const engine::Micros us = engine::toMicros(c.seconds);
            frames((us + engine::kFrameMicros - 1) / engine::kFrameMicros);
            return true;
        }
        case Kind::Frames:
            frames(c.count);
            return true;
        case Kind::Down:
            touch(engine::TouchPhase::Began, c.id, c.x, c.y);
            return true;
        case Kind::Move:
            touch(engine::TouchPhase::Moved, c.id, c.x, c.y);
            return true;
        case Kind::Up:
            touch(engine::TouchPhase::Ended, c.id, c.x, c.y);
            return true;
        case Kind::Cancel:
            touch(engine::TouchPhase::Cancelled, c.id, c.x, c.y);
            return true;
        case Kind::Tap:
            touch(engine::TouchPhase::Began, 0, c.x, c.y);
            tick();
            touch(engine::TouchPhase::Ended, 0, c.x, c.y);
            tick();
            return true;
        case Kind::Drag:
            touch(engine::TouchPhase::Began, 0, c.x, c.y);
            for (long i = 1; i <= c.count; ++i) {
                const double t = static_cast<double>(i) / static_cast<double>(c.count);
                touch(engine::TouchPhase::Moved, 0, c.x + (c.x2 - c.x) * t, c.y + (c.y2 - c.y) * t);
                tick();
            }
            touch(engine::TouchPhase::Ended, 0, c.x2, c.y2);
            tick();
            return true;
        case Kind::Back:
            director.queueKeyRelease(engine::kKeyBack);
            tick();
            return true;
        case Kind::Key:
            director.queueKeyRelease(static_cast<int>(c.count));
            tick();
            return true;
        // The host delivers these as input, handled at the start of the next
        // frame; one frame runs so the script sees the game paused or running.
        // Touches and keys sent while paused are queued and delivered as usual:
        // the engine drops nothing.
        case Kind::Pause:
            director.queueBackground();
            tick();
            return true;
        case Kind::Resume:
            director.queueForeground();
            tick();
            return true;
        // The notification comes on the host's own thread, as on a device.
        case Kind::Banner: {
            std::thread host([text = c.text] { BannerAdLoaded(text.c_str()); });
            host.join();
            return true;
        }
        case Kind::BannerNull: {
            std::thread host([] { BannerAdLoaded(nullptr); });
            host.join();
            return true;
        }
        case Kind::Random:
            engine::queueRandomValues(c.values);
            return true;
        case Kind::Shot:
            written = shot(c.text);
            if (written) return true;
            break;
        case Kind::Dump:
            written = dump(c.text);
            if (written) return true;
            break;
    }
    fail(where(c) + written.error(), 1);
    return false;
}

engine::Status Session::shot(const std::string& file) {
    const engine::View* view = engine::Director::instance().view();
    const int w = view ? static_cast<int>(std::lround(view->frameSize().width)) : options_.frameWidth;
    const int h = view ? static_cast<int>(std::lround(view->frameSize().height)) : options_.frameHeight;
    engine::RefPtr<engine::Texture> target(engine::Texture::create(w, h));
    if (!target)
        return engine::fail("cannot make a " + std::to_string(w) + "x" + std::to_string(h) + " frame for " +
                            file);
    engine::Canvas canvas(target.get());
    engine::Director::instance().render(canvas);
    const engine::Status saved = engine::savePng(file, *target);
    // The frame goes now, as at a frame's end: shots with no frame between them must not pile up.
    target = nullptr;
    engine::AutoreleasePool::instance().drain();
    if (!saved) return engine::fail("cannot write the shot " + file + ": " + saved.error());
    return {};
}

engine::Status Session::dump(const std::string& file) {
    const std::string text =
        makeDump(frame_).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) out << text;
    out.close();
    if (!out) return engine::fail("cannot write the dump " + file + ": " + std::strerror(errno));
    return {};
}

// Streams the events, each aimed at the scene as it stands when it is made,
// then reports how often each scene came on.
bool Session::runMonkey(long events) {
    auto& director = engine::Director::instance();
    Monkey monkey(options_.seed.value_or(1));
    for (long i = 0; i < events; ++i)
        for (const Command& c : monkey.next(director.runningScene(), director.windowSize()))
            if (!execute(c)) return false;
    std::string entered;
    for (const std::string& name : sceneClasses()) {
        auto it = entered_.find(name);
        entered += " " + name + "=" + std::to_string(it == entered_.end() ? 0 : it->second);
    }
    std::printf("makeover: monkey: %ld events in %llu frames; scenes entered:%s\n", events,
                static_cast<unsigned long long>(frame_), entered.c_str());
    std::fflush(stdout);
    return true;
}

int Session::run() {
    // Everything is checked before anything runs.
    std::vector<Command> commands;
    if (!readScript(commands)) return 2;
    if (!options_.start.empty()) {
        bool known = false;
        std::string names;
        for (const auto& n : sceneClasses()) {
            known = known || n == options_.start;
            if (!names.empty()) names += ", ";
            names += n;
        }
        if (!known) return fail("unknown --start class '" + options_.start + "' (classes: " + names + ")", 2);
    }
    if (engine::Status opened = events_.open(options_.events); !opened) return fail(opened.error(), 2);
    attachLog();
    if (engine::Status prepared = prepareGame(options_); !prepared) return fail(prepared.error(), 2);
    attach();

    // The leading random values reach the launch and the first scene's set-up.
    std::size_t first = 0;
    while (first < commands.size() && !commands[first].needsLaunch()) ++first;
    for (std::size_t i = 0; i < first; ++i)
        if (commands[i].kind == Kind::Random) engine::queueRandomValues(commands[i].values);

    if (!launchGame(options_)) return fail("the game's launch handler failed", 1);
    if (options_.monkey) {
        // A quarter of the frame on each side: the same draws with a sixteenth
        // of the pixels, so long runs stay quick under the sanitizers.
        frameTarget_ = engine::Texture::create(std::max(1, options_.frameWidth / 4),
                                               std::max(1, options_.frameHeight / 4));
        if (!frameTarget_) return fail("cannot make a frame to draw into", 1);
        canvas_ = std::make_unique<engine::Canvas>(frameTarget_.get());
    }

    if (!options_.start.empty()) {
        engine::Scene* scene = createSceneByClass(options_.start);
        if (!scene) return fail("no " + options_.start + " scene could be made", 1);
        engine::Director::instance().replaceScene(scene);
        tick();  // the replacement takes effect at the end of a frame
    }

    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (i < first && commands[i].kind == Kind::Random) continue;
        if (!execute(commands[i])) return 1;
    }

    if (options_.monkey) {
        if (!runMonkey(*options_.monkey)) return 1;
    } else if (options_.script.empty()) {
        frames(2);
    }
    return 0;
}

}  // namespace

int runHeadless(const Options& options, const std::function<void()>& afterFrame) {
    Session session(options, afterFrame);
    return session.run();
}

}  // namespace makeover

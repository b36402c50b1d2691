// The audio front (every call to the backend and the observer, missing files
// logged once and never played, effect ids) and the host bridge.
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/platform/Audio.h"
#include "engine/platform/Host.h"
#include "platform_fixture.h"

namespace platformtest {
namespace {

// Records what the front asks of the backend, one line a call.
class FakeBackend : public engine::AudioBackend {
public:
    // Keeps a reference, not a copy, so the calls can still be read after the audio front has
    // destroyed the backend. The vector must outlive the backend.
    explicit FakeBackend(std::vector<std::string>& calls) : calls_(calls) {}
    void playMusic(const std::string& path, bool loop) override {
        // Only the file name is kept, because the rest of the path is a temporary directory that
        // differs from run to run.
        calls_.push_back("playMusic " + fs::path(path).filename().string() + (loop ? " loop" : ""));
    }
    void stopMusic() override { calls_.push_back("stopMusic"); }
    void pauseMusic() override { calls_.push_back("pauseMusic"); }
    void resumeMusic() override { calls_.push_back("resumeMusic"); }
    // std::to_string writes six decimals, so 0.4f is recorded as 0.400000.
    void setMusicVolume(float v) override { calls_.push_back("musicVolume " + std::to_string(v)); }
    // Loop, pitch, pan and gain are not recorded here; the observer's list is where the tests
    // check them.
    void playEffect(int id, const std::string& path, bool, float, float, float) override {
        calls_.push_back("playEffect " + std::to_string(id) + " " + fs::path(path).filename().string());
    }
    void stopEffect(int id) override { calls_.push_back("stopEffect " + std::to_string(id)); }
    void stopAllEffects() override { calls_.push_back("stopAllEffects"); }
    void pauseAllEffects() override { calls_.push_back("pauseAllEffects"); }
    void resumeAllEffects() override { calls_.push_back("resumeAllEffects"); }
    void setEffectsVolume(float v) override { calls_.push_back("effectsVolume " + std::to_string(v)); }

private:
    std::vector<std::string>& calls_;
};

class PlatformAudio : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        writeText(root / "sounds" / "tap.mp3", "not really a sound");
        writeText(root / "sounds" / "bg.mp3", "nor this");
        // Makes the sounds folder itself the resource directory, so the bare name tap.mp3 is
        // found. Plain text will do as content, since the fake backend never opens the files.
        engine::Files::instance().setResourceDirs({(root / "sounds").string()});
        // The audio front is one shared object. Resetting it starts the effect ids at 1 again,
        // whatever ran before.
        audio().reset();
        audio().setBackend(std::make_unique<FakeBackend>(backend));
        // Each call is stored as one object with its name added under "op". Arguments that come as
        // null turn into an object at that assignment, so calls without arguments need no special
        // case.
        audio().setObserver([this](const std::string& op, const nlohmann::json& args) {
            nlohmann::json e = args;
            e["op"] = op;
            observed.push_back(e);
        });
    }
    void TearDown() override {
        // The observer holds this fixture and the backend refers to one of its vectors, while the
        // audio front lives on. Both must be taken out before the fixture is destroyed.
        audio().setObserver(nullptr);
        audio().setBackend(nullptr);
        audio().reset();
        PlatformFixture::TearDown();
    }
    static engine::Audio& audio() { return engine::Audio::instance(); }

    std::vector<std::string> backend;
    std::vector<nlohmann::json> observed;
};

TEST_F(PlatformAudio, EveryCallReachesTheBackendAndTheObserverByName) {
    audio().playMusic("bg.mp3", true);
    audio().setMusicVolume(0.4f);
    audio().pauseMusic();
    audio().resumeMusic();
    audio().stopMusic();
    const int id = audio().playEffect("tap.mp3", false, 1.0f, 0.0f, 1.0f);
    audio().stopEffect(id);
    audio().pauseAllEffects();
    audio().resumeAllEffects();
    audio().stopAllEffects();
    audio().setEffectsVolume(0.0f);

    EXPECT_EQ(backend, (std::vector<std::string>{
                           "playMusic bg.mp3 loop", "musicVolume 0.400000", "pauseMusic", "resumeMusic",
                           "stopMusic", "playEffect 1 tap.mp3", "stopEffect 1", "pauseAllEffects",
                           "resumeAllEffects", "stopAllEffects", "effectsVolume 0.000000"}));

    // The comparison with 0.4 is exact. A plain 0.4f widened to double would be about 0.400000006
    // and fail, so the observer has to be given the short decimal value. The order of the keys
    // does not matter.
    const nlohmann::json expected = nlohmann::json::parse(R"([
        {"op": "playMusic", "file": "bg.mp3", "loop": true},
        {"op": "musicVolume", "volume": 0.4},
        {"op": "pauseMusic"}, {"op": "resumeMusic"}, {"op": "stopMusic"},
        {"op": "playEffect", "file": "tap.mp3", "loop": false, "pitch": 1.0, "pan": 0.0, "gain": 1.0, "id": 1},
        {"op": "stopEffect", "id": 1},
        {"op": "pauseAllEffects"}, {"op": "resumeAllEffects"}, {"op": "stopAllEffects"},
        {"op": "effectsVolume", "volume": 0.0}])");
    // Turning the vector into one JSON array checks the number, order and content of the calls
    // together.
    EXPECT_EQ(nlohmann::json(observed), expected);
    EXPECT_FLOAT_EQ(audio().musicVolume(), 0.4f);
    EXPECT_FLOAT_EQ(audio().effectsVolume(), 0.0f);
}

TEST_F(PlatformAudio, EffectIdsIncreaseFromOne) {
    EXPECT_EQ(audio().playEffect("tap.mp3"), 1);
    // A missing file still uses up an id, so the game gets a valid-looking number and the next
    // effect becomes 3.
    EXPECT_EQ(audio().playEffect("missing.mp3"), 2);
    EXPECT_EQ(audio().playEffect("tap.mp3"), 3);
    audio().reset();
    EXPECT_EQ(audio().playEffect("tap.mp3"), 1);
}

TEST_F(PlatformAudio, AMissingFileIsLoggedOnceAndNotPlayed) {
    audio().playEffect("gone.mp3");
    audio().playEffect("gone.mp3");
    audio().playMusic("gone.mp3", true);
    EXPECT_TRUE(backend.empty());
    EXPECT_EQ(observed.size(), 3u);  // the game's calls are still seen
    // Two effects and one piece of music asked for the same file, so the single log line is shared
    // between both kinds of sound.
    EXPECT_EQ(logged("gone.mp3"), 1);
}

TEST_F(PlatformAudio, WithoutABackendCallsAreOnlyObserved) {
    // Dropping the backend also stands for a run without sound: the calls must go through without
    // it and still reach the observer.
    audio().setBackend(nullptr);
    audio().playMusic("bg.mp3", false);
    audio().stopAllEffects();
    EXPECT_EQ(observed.size(), 2u);
}

class RecordingHost : public engine::HostBackend {
public:
    // Refers to a vector local to the test, which therefore has to remove this backend before it
    // returns.
    explicit RecordingHost(std::vector<std::string>& calls) : calls_(calls) {}
    bool call(const std::string& method) override {
        calls_.push_back(method);
        return true;
    }

private:
    std::vector<std::string>& calls_;
};

using PlatformHost = PlatformFixture;

TEST_F(PlatformHost, RequestsGoToTheBackendOrTheLog) {
    std::vector<std::string> calls;
    engine::Host::setBackend(std::make_unique<RecordingHost>(calls));
    engine::Host::request("showFullAd");
    // Method names are passed on letter for letter, so the spelling and capitals here are part of
    // what is checked.
    engine::Host::request("ShowShareDailog");
    EXPECT_EQ(calls, (std::vector<std::string>{"showFullAd", "ShowShareDailog"}));
    EXPECT_TRUE(logs.empty());

    // Without a backend a request goes to the log instead, and the count of 2 at the end shows
    // that the old recorder no longer hears anything.
    engine::Host::setBackend(nullptr);
    EXPECT_EQ(engine::Host::backend(), nullptr);
    engine::Host::request("moreApps");
    EXPECT_EQ(logged("moreApps"), 1);
    EXPECT_EQ(calls.size(), 2u);
}

}  // namespace
}  // namespace platformtest

// The desktop's sound backend on SDL2_mixer, on SDL's dummy audio device:
// effects by id, volumes, music state, an unplayable file said once, and the
// placeholder pack's sounds, which it decodes and plays.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Manifest.h"
#include "Sound.h"
#include "engine/core/Log.h"
#include "hosts/desktop/SdlAudio.h"

namespace {

namespace fs = std::filesystem;

// One second of silence, 16-bit mono.
void writeWav(const fs::path& path) {
    // One second of one channel at two bytes a sample: 44100 * 2 = 88200 bytes. The parameter of
    // the same name in put hides this count inside that lambda only.
    const std::uint32_t rate = 44100, bytes = rate * 2;
    std::ofstream out(path, std::ios::binary);
    // WAV's numbers are little-endian, whatever the CPU's order.
    auto put = [&](std::uint32_t v, int bytes) {
        // Lowest byte first: 44100 is 0xAC44, so u32 writes 44 AC 00 00.
        for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u32 = [&](std::uint32_t v) { put(v, 4); };
    auto u16 = [&](std::uint16_t v) { put(v, 2); };
    out << "RIFF";
    // The RIFF size counts everything after itself: 36 bytes of header and the samples, 88236
    // here.
    u32(36 + bytes);
    out << "WAVEfmt ";
    // Length of the format block, then its fields in their fixed order: PCM, one channel, sample
    // rate, bytes a second, bytes a frame, bits a sample.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out << "data";
    u32(bytes);
    std::vector<char> silence(bytes, 0);
    out.write(silence.data(), static_cast<std::streamsize>(silence.size()));
}

// Gives each test a freshly opened backend, a folder with a playable beep.wav, and the engine's
// log lines collected in log_. The tests drive the backend and then ask SDL_mixer itself, through
// its global state, what is playing.
class DesktopAudio : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads this when it picks an audio driver, so it has to be set before open(). The 1
        // replaces a value already in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The process id keeps test programs running at the same time out of each other's folder.
        dir_ = fs::temp_directory_path() / ("makeover-audio-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        writeWav(dir_ / "beep.wav");
        // The sink holds this fixture's address, so TearDown has to replace it before the fixture
        // is destroyed.
        engine::setLogSink([this](const std::string& line) { log_.push_back(line); });
        audio_ = std::make_unique<makeover::SdlAudio>();
        // A skip here leaves out the test's body, but TearDown still runs and cleans up.
        if (!audio_->open()) GTEST_SKIP() << "SDL's dummy audio device did not open";
    }
    void TearDown() override {
        // The backend goes first, while the log sink still works and its sound files still exist.
        audio_.reset();
        engine::setLogSink({});
        // With an error code, a folder that cannot be removed does not throw out of TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string path(const char* name) const { return (dir_ / name).string(); }

    fs::path dir_;
    std::vector<std::string> log_;
    std::unique_ptr<makeover::SdlAudio> audio_;
};

TEST_F(DesktopAudio, EffectsAreStoppedByTheirOwnIdOnly) {
    // Both sounds loop, so the counts below do not depend on how fast the test runs.
    // Mix_Playing(-1) counts over all channels.
    audio_->playEffect(1, path("beep.wav"), true, 1, 0, 1);
    audio_->playEffect(2, path("beep.wav"), true, 1, -0.5f, 1);
    EXPECT_EQ(Mix_Playing(-1), 2);
    audio_->stopEffect(1);
    EXPECT_EQ(Mix_Playing(-1), 1);
    audio_->stopEffect(1);  // already stopped: the other loop plays on
    audio_->stopEffect(99);
    EXPECT_EQ(Mix_Playing(-1), 1);
    SDL_Delay(5);  // SDL_mixer stamps a pause with SDL_GetTicks(), and a stamp of 0 reads as "not paused"
    // Only effect 2 is left by now, so one channel is paused.
    audio_->pauseAllEffects();
    EXPECT_EQ(Mix_Paused(-1), 1);
    audio_->resumeAllEffects();
    EXPECT_EQ(Mix_Paused(-1), 0);
    audio_->stopAllEffects();
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(DesktopAudio, GainTimesTheEffectsVolumeIsTheChannelVolume) {
    audio_->playEffect(1, path("beep.wav"), true, 1, 0, 0.5f);
    // A volume of -1 asks without changing. MIX_MAX_VOLUME is 128, so the steps are 128 * 0.5 =
    // 64, then 64 * 0.5 = 32, then 0. The later two show that the setting reaches a sound already
    // playing.
    EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME / 2);
    audio_->setEffectsVolume(0.5f);
    EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME / 4);
    audio_->setEffectsVolume(0);
    EXPECT_EQ(Mix_Volume(0, -1), 0);
}

TEST_F(DesktopAudio, MoreEffectsThanChannelsStillPlay) {
    // SDL_mixer starts with 8 channels, so 40 loops at once need more to be allocated.
    for (int id = 1; id <= 40; ++id) audio_->playEffect(id, path("beep.wav"), true, 1, 0, 1);
    EXPECT_EQ(Mix_Playing(-1), 40);
    // The last id sits beyond the first channels, and stopping it must still end exactly one
    // sound.
    audio_->stopEffect(40);
    EXPECT_EQ(Mix_Playing(-1), 39);
}

TEST_F(DesktopAudio, MusicLoopsWithVolumePauseAndResume) {
    audio_->playMusic(path("beep.wav"), true);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    audio_->setMusicVolume(0.4f);
    // 128 * 0.4 is 51.2, which gives 51 both cut off and rounded.
    EXPECT_EQ(Mix_VolumeMusic(-1), 51);
    audio_->pauseMusic();
    EXPECT_EQ(Mix_PausedMusic(), 1);
    audio_->resumeMusic();
    EXPECT_EQ(Mix_PausedMusic(), 0);
    audio_->stopMusic();
    EXPECT_EQ(Mix_PlayingMusic(), 0);
}

TEST_F(DesktopAudio, AFileThatCannotBePlayedIsLoggedOnce) {
    // The log says it once per process: a name of this run's own.
    static int run = 0;
    const std::string name = "broken" + std::to_string(++run) + ".mp3";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // first load.
    std::ofstream(dir_ / name) << "not a sound at all";
    // Six attempts at one file, under three effect ids and as music, may produce one line in
    // total.
    for (int i = 0; i < 3; ++i) {
        audio_->playEffect(i + 1, path(name.c_str()), false, 1, 0, 1);
        audio_->playMusic(path(name.c_str()), true);
    }
    int said = 0;
    for (const auto& line : log_)
        if (line.find(name) != std::string::npos) ++said;
    EXPECT_EQ(said, 1) << "one line for the file, whether as an effect or as music";
    EXPECT_EQ(Mix_Playing(-1), 0);
    audio_->playEffect(9, path("beep.wav"), false, 1, 0, 1);
    EXPECT_EQ(Mix_Playing(-1), 1) << "the next sound plays";
}

// Frames of a chunk decoded to the device's format, and its first channel.
struct Decoded {
    double seconds = 0;
    std::vector<int> left;
};

// Needs an open device and a chunk from Mix_LoadWAV, which converts to the device's format. For a
// format other than native 16-bit the result stays empty, which the caller asserts against.
Decoded decoded(const Mix_Chunk* c) {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    Decoded d;
    if (format != AUDIO_S16SYS || channels < 1) return d;
    const auto* s = reinterpret_cast<const std::int16_t*>(c->abuf);
    // alen is in bytes: in stereo, 0.3 s at 44100 Hz is 52920 bytes, or 13230 frames. Channels are
    // interleaved, so the first one is every channels-th sample.
    const std::size_t frames = c->alen / (2 * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) d.left.push_back(s[i * static_cast<std::size_t>(channels)]);
    d.seconds = static_cast<double>(frames) / rate;
    return d;
}

// A tone as pure as the pack's: two zero crossings a cycle.
double pitchOf(const std::vector<int>& s, double seconds) {
    int crossings = 0;
    // Zero counts as positive. A 440 Hz tone of 2 s crosses about 1760 times, and 1760 / 2 / 2
    // gives 440 again.
    for (std::size_t i = 1; i < s.size(); ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
    return crossings / 2.0 / seconds;
}

TEST_F(DesktopAudio, EverySoundOfThePackDecodesAsAnEffectAndAsMusic) {
    std::string error;
    auto entries = pack::readManifest(MAKEOVER_MANIFEST, error);
    ASSERT_TRUE(entries) << error;
    std::vector<std::pair<double, std::string>> effects, loops;
    for (const auto& e : *entries) {
        if (e.kind != pack::Kind::Sound) continue;
        const std::string file = (fs::path(MAKEOVER_PACK) / e.file).string();
        Mix_Music* music = Mix_LoadMUS(file.c_str());
        EXPECT_NE(music, nullptr) << e.file << ": " << Mix_GetError();
        if (music) Mix_FreeMusic(music);
        Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
        // An assertion rather than an expectation, because decoded() reads through this pointer.
        ASSERT_NE(chunk, nullptr) << e.file << ": " << Mix_GetError();
        Decoded d = decoded(chunk);
        // decoded() has copied the samples, so the chunk can go before an assertion below leaves
        // the test.
        Mix_FreeChunk(chunk);
        ASSERT_FALSE(d.left.empty()) << e.file;

        // Gapless: a loop and the music are exactly their length, so they loop without a gap.
        const auto use = pack::soundUse(e.note);
        const double length = use == pack::SoundUse::Effect ? 0.3 : use == pack::SoundUse::Loop ? 2.0 : 4.0;
        // An MP3 frame of 1152 samples lasts about 26 ms at 44100 Hz, so a single frame of padding
        // would already fail.
        EXPECT_NEAR(d.seconds, length, 0.001) << e.file;
        int peak = 0;
        for (int v : d.left) peak = std::max(peak, std::abs(v));
        EXPECT_LT(peak, 32767 / 3) << e.file << " is not quiet";
        EXPECT_GT(peak, 32767 / 30) << e.file << " is hardly heard";

        // The samples and the seconds are cut by the same two thirds, so the pitch stays in hertz:
        // 0.2 s of a 0.3 s effect.
        std::vector<int> start(d.left.begin(), d.left.begin() + static_cast<long>(d.left.size() * 2 / 3));
        double pitch = pitchOf(start, d.seconds * 2 / 3);
        if (use == pack::SoundUse::Effect) effects.emplace_back(pitch, e.file);
        if (use == pack::SoundUse::Loop) loops.emplace_back(pitch, e.file);
    }
    ASSERT_GT(effects.size(), 1u);
    for (auto* heard : {&effects, &loops}) {
        // Once sorted by pitch, checking neighbours covers every pair. The distance is in cents,
        // 1200 to the octave: above 440 Hz, the next sound has to lie beyond about 455.5 Hz.
        std::sort(heard->begin(), heard->end());
        for (std::size_t i = 1; i < heard->size(); ++i)
            EXPECT_GT(1200 * std::log2((*heard)[i].first / (*heard)[i - 1].first), 60)
                << (*heard)[i - 1].second << " and " << (*heard)[i].second << " sound alike";
    }
}

TEST_F(DesktopAudio, ThePackPlaysTheTitlesMusicAndItsTaps) {
    const fs::path pack = MAKEOVER_PACK;
    audio_->playMusic((pack / "gloamvale_midnight_BG_Sound.mp3").string(), true);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    audio_->playEffect(1, (pack / "tap.mp3").string(), false, 1, 0, 1);
    audio_->playEffect(2, (pack / "title.mp3").string(), false, 1, 0, 1);
    // Neither effect loops, so they are counted straight after they start.
    EXPECT_EQ(Mix_Playing(-1), 2);
    for (const auto& line : log_) EXPECT_EQ(line.find("cannot play"), std::string::npos) << line;
}

}  // namespace

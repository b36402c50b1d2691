// The desktop's sound backend on SDL2_mixer, on SDL's dummy audio device:
// effects by id, volumes, music state, and an unplayable file said once.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "hosts/desktop/SdlAudio.h"

namespace {

namespace fs = std::filesystem;

// One second of silence, 16-bit mono.
void writeWav(const fs::path& path) {
    const std::uint32_t rate = 44100, bytes = rate * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    u32(36 + bytes);
    out << "WAVEfmt ";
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

class DesktopAudio : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        dir_ = fs::temp_directory_path() / ("makeover-audio-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        writeWav(dir_ / "beep.wav");
        engine::setLogSink([this](const std::string& line) { log_.push_back(line); });
        audio_ = std::make_unique<makeover::SdlAudio>();
        if (!audio_->open()) GTEST_SKIP() << "SDL's dummy audio device did not open";
    }
    void TearDown() override {
        audio_.reset();
        engine::setLogSink({});
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string path(const char* name) const { return (dir_ / name).string(); }

    fs::path dir_;
    std::vector<std::string> log_;
    std::unique_ptr<makeover::SdlAudio> audio_;
};

TEST_F(DesktopAudio, EffectsAreStoppedByTheirOwnIdOnly) {
    audio_->playEffect(1, path("beep.wav"), true, 1, 0, 1);
    audio_->playEffect(2, path("beep.wav"), true, 1, -0.5f, 1);
    EXPECT_EQ(Mix_Playing(-1), 2);
    audio_->stopEffect(1);
    EXPECT_EQ(Mix_Playing(-1), 1);
    audio_->stopEffect(1);  // already stopped: the other loop plays on
    audio_->stopEffect(99);
    EXPECT_EQ(Mix_Playing(-1), 1);
    SDL_Delay(5);  // SDL_mixer stamps a pause with SDL_GetTicks(), and a stamp of 0 reads as "not paused"
    audio_->pauseAllEffects();
    EXPECT_EQ(Mix_Paused(-1), 1);
    audio_->resumeAllEffects();
    EXPECT_EQ(Mix_Paused(-1), 0);
    audio_->stopAllEffects();
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(DesktopAudio, GainTimesTheEffectsVolumeIsTheChannelVolume) {
    audio_->playEffect(1, path("beep.wav"), true, 1, 0, 0.5f);
    EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME / 2);
    audio_->setEffectsVolume(0.5f);
    EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME / 4);
    audio_->setEffectsVolume(0);
    EXPECT_EQ(Mix_Volume(0, -1), 0);
}

TEST_F(DesktopAudio, MoreEffectsThanChannelsStillPlay) {
    for (int id = 1; id <= 40; ++id) audio_->playEffect(id, path("beep.wav"), true, 1, 0, 1);
    EXPECT_EQ(Mix_Playing(-1), 40);
    audio_->stopEffect(40);
    EXPECT_EQ(Mix_Playing(-1), 39);
}

TEST_F(DesktopAudio, MusicLoopsWithVolumePauseAndResume) {
    audio_->playMusic(path("beep.wav"), true);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    audio_->setMusicVolume(0.4f);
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
    std::ofstream(dir_ / name) << "not a sound at all";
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

}  // namespace

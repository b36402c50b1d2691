/*
 * Plays one music track and many overlapping effects through SDL2_mixer. The constructor opens the
 * device and sets open_, which the playback calls test before they touch the mixer, so a failed
 * open leaves a silent object. An effect's file is loaded once into chunks_ and put on a free
 * channel; its id and gain are kept at that channel's index, where later stops and volume changes
 * find them. Both per-channel vectors must stay as long as the mixer's channel count.
 */
#include "hosts/desktop/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace makeover {
namespace {

constexpr int kChannels = 16;

// Maps 0..1 to the mixer's 0..128, rounded to the nearest step: 0.5 gives 64. A NaN or infinite
// volume plays at full.
int mixVolume(float v) {
    if (!std::isfinite(v)) return MIX_MAX_VOLUME;
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

SdlAudio::SdlAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::logText(std::string("desktop: no sound (") + SDL_GetError() + ")");
        return;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        engine::logText(std::string("desktop: no sound (") + Mix_GetError() + ")");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    open_ = true;
    Mix_AllocateChannels(kChannels);
    channelIds_.assign(kChannels, 0);
    channelGains_.assign(kChannels, 1.0f);
}

SdlAudio::~SdlAudio() {
    if (!open_) return;
    // Playback halts before anything is freed, so the mixer never reads music or chunks that are
    // gone; both are freed while the device is still open.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& [path, c] : chunks_)
        if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::cannotPlay(const std::string& path, const char* why) {
    engine::logOnce("desktop-sound:" + path, "desktop: cannot play " + path + " (" + why + ")");
}

void SdlAudio::playMusic(const std::string& path, bool loop) {
    if (!open_) return;
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    music_ = Mix_LoadMUS(path.c_str());
    if (!music_) {
        cannotPlay(path, Mix_GetError());
        return;
    }
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) cannotPlay(path, Mix_GetError());
}

void SdlAudio::stopMusic() {
    if (open_) Mix_HaltMusic();
}
void SdlAudio::pauseMusic() {
    if (open_) Mix_PauseMusic();
}
void SdlAudio::resumeMusic() {
    if (open_) Mix_ResumeMusic();
}
void SdlAudio::setMusicVolume(float volume) {
    if (open_) Mix_VolumeMusic(mixVolume(volume));
}

Mix_Chunk* SdlAudio::chunk(const std::string& path) {
    auto it = chunks_.find(path);
    // A null entry counts as found, so a file that failed to load is not read again at each play.
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    if (!c) cannotPlay(path, Mix_GetError());
    chunks_.emplace(path, c);
    return c;
}

void SdlAudio::playEffect(int id, const std::string& path, bool loop, float /*pitch: SDL_mixer has none*/,
                          float pan, float gain) {
    if (!open_) return;
    Mix_Chunk* c = chunk(path);
    if (!c) return;
    int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (channel < 0) {
        // Every channel busy: make room rather than drop the sound.
        int count = Mix_AllocateChannels(-1);
        // Takes 16 busy channels to 32. The vectors grow with them because the new channel's
        // number indexes both.
        Mix_AllocateChannels(count * 2);
        channelIds_.resize(static_cast<std::size_t>(count) * 2, 0);
        channelGains_.resize(static_cast<std::size_t>(count) * 2, 1.0f);
        channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
        if (channel < 0) {
            cannotPlay(path, Mix_GetError());
            return;
        }
    }
    auto ch = static_cast<std::size_t>(channel);
    channelIds_[ch] = id;
    channelGains_[ch] = std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 1.0f;
    // A gain of 0.5 under an effects volume of 0.5 makes 0.25, which is 32 of 128.
    Mix_Volume(channel, mixVolume(channelGains_[ch] * effectsVolume_));
    float p = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
    // Panning only weakens the far side: p = 0.5 gives left 128 and right 255.
    auto left = static_cast<Uint8>(std::lround(255 * (p <= 0 ? 1.0f : 1.0f - p)));
    auto right = static_cast<Uint8>(std::lround(255 * (p >= 0 ? 1.0f : 1.0f + p)));
    Mix_SetPanning(channel, left, right);  // 255/255 removes the effect from a reused channel
}

int SdlAudio::channelOf(int id) const {
    // Ids stay in the table after a sound ends, so a match counts only while its channel still
    // plays.
    for (std::size_t ch = 0; ch < channelIds_.size(); ++ch)
        if (channelIds_[ch] == id && Mix_Playing(static_cast<int>(ch))) return static_cast<int>(ch);
    return -1;
}

void SdlAudio::stopEffect(int id) {
    if (!open_ || id <= 0) return;
    int channel = channelOf(id);
    if (channel >= 0) Mix_HaltChannel(channel);
}
void SdlAudio::stopAllEffects() {
    if (open_) Mix_HaltChannel(-1);
}
void SdlAudio::pauseAllEffects() {
    if (open_) Mix_Pause(-1);
}
void SdlAudio::resumeAllEffects() {
    if (open_) Mix_Resume(-1);
}

void SdlAudio::setEffectsVolume(float volume) {
    effectsVolume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    if (!open_) return;
    // Works from the stored gains, not the channels' current volumes, so repeated changes do not
    // compound.
    for (std::size_t ch = 0; ch < channelGains_.size(); ++ch)
        Mix_Volume(static_cast<int>(ch), mixVolume(channelGains_[ch] * effectsVolume_));
}

}  // namespace makeover

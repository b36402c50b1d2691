#pragma once
// The desktop's sound: background music and effects through SDL2_mixer.
// Without an audio device every call is a no-op (said once in the log).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Audio.h"

struct _Mix_Music;
struct Mix_Chunk;

namespace makeover {

class SdlAudio : public engine::AudioBackend {
public:
    SdlAudio();
    ~SdlAudio() override;
    bool open() const { return open_; }

    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override;
    void playEffect(int id, const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(int id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;

private:
    Mix_Chunk* chunk(const std::string& path);
    void cannotPlay(const std::string& path, const char* why);
    int channelOf(int id) const;

    bool open_ = false;
    _Mix_Music* music_ = nullptr;
    std::map<std::string, Mix_Chunk*> chunks_;  // null: known to be unplayable
    std::vector<int> channelIds_;               // effect id playing on each channel (0: none)
    std::vector<float> channelGains_;
    float effectsVolume_ = 1.0f;
};

}  // namespace makeover

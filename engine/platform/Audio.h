#pragma once
// The audio engine's front: background music and effects. Every call goes to
// the backend (the desktop plays files, the runner records) and to the
// observer; a file that no resource directory or package has is logged once
// and plays nothing.
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Every play comes here first, with the game's own file name and its path
    // on disk, which is "" when only the host's package has the file (see
    // Files). By default a file on disk goes on to playMusic / playEffect by
    // its path, and one in the package is not played.
    virtual void playMusicFile(const std::string& file, const std::string& path, bool loop);
    virtual void playEffectFile(int id, const std::string& file, const std::string& path, bool loop,
                                float pitch, float pan, float gain);

    virtual void playMusic(const std::string& /*path*/, bool /*loop*/) {}
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;
    virtual void playEffect(int /*id*/, const std::string& /*path*/, bool /*loop*/, float /*pitch*/,
                            float /*pan*/, float /*gain*/) {}
    virtual void stopEffect(int id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
};

class Audio {
public:
    static Audio& instance();

    void setBackend(std::unique_ptr<AudioBackend> backend);  // null: silent
    // Observer of every call: op ("playEffect"...) and its arguments by name.
    using Observer = std::function<void(const std::string& op, const nlohmann::json& args)>;
    void setObserver(Observer observer);

    void playMusic(const std::string& file, bool loop);
    void stopMusic();
    void pauseMusic();
    void resumeMusic();
    void setMusicVolume(float volume);
    float musicVolume() const { return musicVolume_; }

    int playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                   float gain = 1.0f);  // the effect id
    void stopEffect(int id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void setEffectsVolume(float volume);
    float effectsVolume() const { return effectsVolume_; }

    void reset();  // volumes back to 1, ids from 1 (tests)

private:
    Audio();
    ~Audio();
    std::unique_ptr<AudioBackend> backend_;
    Observer observer_;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    int nextId_ = 1;
};

}  // namespace engine

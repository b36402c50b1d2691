#pragma once
// The game's sound, sent to static methods of the host's audio class, as the
// host requests go to the host activity. A missing class or method is logged
// once and its calls are dropped; an exception is described, cleared and
// logged. Effect ids are the engine's own.
#include <jni.h>

#include <map>
#include <string>

#include "engine/platform/Audio.h"

namespace makeover::jni {

// The audio class's path ("com/makeover/host/HostAudio"): the one set by the
// host, else MAKEOVER_AUDIO_CLASS, else that default.
std::string audioClass();
void setAudioClass(std::string classPath);  // "" goes back to the default

class JniAudio : public engine::AudioBackend {
public:
    ~JniAudio() override;

    void playMusicFile(const std::string& file, const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override;
    void playEffectFile(int id, const std::string& file, const std::string& path, bool loop, float pitch,
                        float pan, float gain) override;
    void stopEffect(int id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;

private:
    // The class, looked up again when the host names another; null when missing.
    jclass audioClassRef(JNIEnv* e);
    void call(const char* method, const char* signature, const jvalue* args = nullptr);
    void callWithFile(const char* method, const char* signature, const std::string& file,
                      const std::string& path, jvalue* args, int fileAt);

    std::string classPath_;
    bool looked_ = false;
    jclass class_ = nullptr;                    // a global reference
    std::map<std::string, jmethodID> methods_;  // null: the class has no such method
};

}  // namespace makeover::jni

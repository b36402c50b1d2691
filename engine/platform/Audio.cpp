/*
 * Turns each sound call into an observer event and then a backend call, skipping whichever is not
 * set. Plays look the file up between the two, so the observer also hears of a play whose file is
 * missing. Volumes are clamped and stored before they are passed on. Effect ids are counted here,
 * not by the backend, and stopEffect takes the same id. Installing a backend sends it nothing, so
 * volumes set earlier are not repeated to it.
 */
#include "engine/platform/Audio.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"

namespace engine {

namespace {

// The float as the shortest decimal that reads back as it, so an observer
// sees 0.4 rather than 0.4000000059604645.
double plain(float f) {
    // JSON has no NaN or infinity; the observer gets 0 while the backend receives the raw value.
    if (!std::isfinite(f)) return 0.0;
    char buf[64];
    // to_chars adds no terminator, which strtod needs; a float's shortest form leaves ample room
    // for it.
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    *res.ptr = '\0';
    return std::strtod(buf, nullptr);
}

float volumeOf(float v) {
    // Negated because NaN fails every comparison: with v < 0 it would pass both tests and be
    // returned. 1.7 gives 1, -0.2 gives 0.
    if (!(v >= 0)) return 0;  // NaN and negatives
    return v > 1 ? 1 : v;
}

// Where the sound is; false (logged once) when no resource directory or
// package has it.
bool locateSound(const std::string& file, std::string& path) {
    const Files::Location where = Files::instance().locate(file);
    if (where.source == Files::Location::Source::None) {
        logOnce("missing sound " + file, "missing file " + file);
        return false;
    }
    // Empty for a file in the package, which still counts as found; the backend then has only its
    // name.
    path = where.path;
    return true;
}

}  // namespace

void AudioBackend::playMusicFile(const std::string&, const std::string& path, bool loop) {
    if (!path.empty()) playMusic(path, loop);
}

void AudioBackend::playEffectFile(int id, const std::string&, const std::string& path, bool loop, float pitch,
                                  float pan, float gain) {
    if (!path.empty()) playEffect(id, path, loop, pitch, pan, gain);
}

Audio& Audio::instance() {
    static Audio audio;
    return audio;
}

Audio::Audio() = default;
Audio::~Audio() = default;

void Audio::setBackend(std::unique_ptr<AudioBackend> backend) {
    backend_ = std::move(backend);
}
void Audio::setObserver(Observer observer) {
    observer_ = std::move(observer);
}

void Audio::playMusic(const std::string& file, bool loop) {
    if (observer_) observer_("playMusic", {{"file", file}, {"loop", loop}});
    std::string path;
    // The lookup comes first, so a missing file is logged even without a backend.
    if (locateSound(file, path) && backend_) backend_->playMusicFile(file, path, loop);
}

void Audio::stopMusic() {
    // An explicit empty object, since a plain {} would reach the observer as null.
    if (observer_) observer_("stopMusic", nlohmann::json::object());
    if (backend_) backend_->stopMusic();
}

void Audio::pauseMusic() {
    if (observer_) observer_("pauseMusic", nlohmann::json::object());
    if (backend_) backend_->pauseMusic();
}

void Audio::resumeMusic() {
    if (observer_) observer_("resumeMusic", nlohmann::json::object());
    if (backend_) backend_->resumeMusic();
}

void Audio::setMusicVolume(float volume) {
    musicVolume_ = volumeOf(volume);
    if (observer_) observer_("musicVolume", {{"volume", plain(musicVolume_)}});
    if (backend_) backend_->setMusicVolume(musicVolume_);
}

int Audio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    // Taken before the lookup, so a play that fails still uses up an id: from 1, a missing file
    // returns 1 and the next play 2.
    const int id = nextId_++;
    if (observer_)
        observer_("playEffect", {{"file", file},
                                 {"loop", loop},
                                 {"pitch", plain(pitch)},
                                 {"pan", plain(pan)},
                                 {"gain", plain(gain)},
                                 {"id", id}});
    std::string path;
    if (locateSound(file, path) && backend_) backend_->playEffectFile(id, file, path, loop, pitch, pan, gain);
    return id;
}

void Audio::stopEffect(int id) {
    if (observer_) observer_("stopEffect", {{"id", id}});
    if (backend_) backend_->stopEffect(id);
}

void Audio::stopAllEffects() {
    if (observer_) observer_("stopAllEffects", nlohmann::json::object());
    if (backend_) backend_->stopAllEffects();
}

void Audio::pauseAllEffects() {
    if (observer_) observer_("pauseAllEffects", nlohmann::json::object());
    if (backend_) backend_->pauseAllEffects();
}

void Audio::resumeAllEffects() {
    if (observer_) observer_("resumeAllEffects", nlohmann::json::object());
    if (backend_) backend_->resumeAllEffects();
}

void Audio::setEffectsVolume(float volume) {
    effectsVolume_ = volumeOf(volume);
    if (observer_) observer_("effectsVolume", {{"volume", plain(effectsVolume_)}});
    if (backend_) backend_->setEffectsVolume(effectsVolume_);
}

// Backend and observer stay installed and are not told. Ids restart, so a new effect can get the
// id of one started earlier.
void Audio::reset() {
    musicVolume_ = 1.0f;
    effectsVolume_ = 1.0f;
    nextId_ = 1;
}

}  // namespace engine

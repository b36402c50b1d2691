#pragma once
// A placeholder sound: a quiet tone of the name's own pitch, so two sounds can
// be told apart by ear. Effects are a short blip; loop sounds and the music
// last a whole number of cycles of everything in them, so they loop seamlessly.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Picture.h"

namespace pack {

constexpr int kSampleRate = 44100;

enum class SoundUse { Effect, Loop, Music };

struct Tone {
    SoundUse use = SoundUse::Effect;
    double pitch = 0;                   // Hz: the effect's or loop's tone, the music's key note
    std::vector<std::int16_t> samples;  // mono, at kSampleRate
};

// From the manifest's note: "music" is the background music, "loop" a sound
// the game plays on a loop; anything else is a one-shot effect.
SoundUse soundUse(const std::string& note);

// The name's own place in three octaves, in cents from 0 to kRange - 1.
constexpr int kRange = 3600;
int centsOf(const std::string& name);

// Gives the sounds of a manifest their pitches, in the manifest's order: each
// its own, moved up a semitone at a time while it is closer than that to one
// given before it of the same use, so no two sound alike and a line added at
// the end changes no earlier sound.
class PitchSpread {
public:
    static constexpr int kSpacing = 100;  // cents
    // In Hz: three octaves up from C4 for effects and loops; the music's key
    // note within the octave up from G3.
    double take(const std::string& name, SoundUse use);

private:
    std::vector<std::pair<SoundUse, int>> taken_;
};

Tone makeTone(SoundUse use, double pitch);

// The tone in the format the file's extension names (".mp3": MPEG layer III
// with a gapless header, ".wav": PCM); false with a message for any other.
bool encodeSound(const std::string& file, const Tone& tone, Bytes& out, std::string& error);

}  // namespace pack

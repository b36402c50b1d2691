#include "Sound.h"

#include <lame.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace pack {
namespace {

constexpr double kEffectSeconds = 0.3, kLoopSeconds = 2.0, kNoteSeconds = 0.5;
// Full scale is 1; these stay well below it, so a placeholder never startles.
constexpr double kEffectPeak = 0.2, kLoopPeak = 0.12, kMusicPeak = 0.15;
constexpr double kTremoloHz = 4;                     // whole cycles in a loop's length
constexpr int kTune[] = {0, 4, 7, 12, 7, 4, 0, -5};  // the music's notes, semitones from its key

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A sine with a little of its octave, which small speakers render better.
double voice(double phase) {
    return (std::sin(phase) + 0.3 * std::sin(2 * phase)) / 1.3;
}

std::int16_t sample(double v) {
    return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
}

// Rises in `attack` seconds, decays with time constant `decay`, and is back at
// zero by `length`, so nothing clicks where the sound ends.
double envelope(double t, double length, double attack, double decay, double release) {
    double rise = std::min(1.0, t / attack);
    double fall = std::clamp((length - t) / release, 0.0, 1.0);
    return rise * std::exp(-t / decay) * fall;
}

void writeU32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void writeU16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void writeTag(Bytes& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

Bytes wav(const std::vector<std::int16_t>& samples) {
    const auto data = static_cast<std::uint32_t>(samples.size() * 2);
    Bytes out;
    out.reserve(44 + data);
    writeTag(out, "RIFF");
    writeU32(out, 36 + data);
    writeTag(out, "WAVE");
    writeTag(out, "fmt ");
    writeU32(out, 16);
    writeU16(out, 1);  // PCM
    writeU16(out, 1);  // mono
    writeU32(out, kSampleRate);
    writeU32(out, kSampleRate * 2);
    writeU16(out, 2);
    writeU16(out, 16);
    writeTag(out, "data");
    writeU32(out, data);
    for (std::int16_t s : samples) writeU16(out, static_cast<std::uint16_t>(s));
    return out;
}

// Constant bit rate with LAME's header in the first frame: decoders that read
// it (SDL2_mixer's do) drop the encoder's delay and padding, so a loop has no gap.
bool mp3(const std::vector<std::int16_t>& samples, Bytes& out, std::string& error) {
    lame_t lame = lame_init();
    if (!lame) {
        error = "the MP3 encoder could not start";
        return false;
    }
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_in_samplerate(lame, kSampleRate);
    lame_set_out_samplerate(lame, kSampleRate);
    lame_set_brate(lame, 64);
    lame_set_quality(lame, 5);
    lame_set_bWriteVbrTag(lame, 1);
    bool ok = lame_init_params(lame) >= 0;
    if (ok) {
        const int n = static_cast<int>(samples.size());
        out.assign(samples.size() * 5 / 4 + 7200 + 4096, 0);
        int size =
            lame_encode_buffer(lame, samples.data(), nullptr, n, out.data(), static_cast<int>(out.size()));
        int tail =
            size < 0 ? size : lame_encode_flush(lame, out.data() + size, static_cast<int>(out.size()) - size);
        ok = size >= 0 && tail >= 0;
        if (ok) {
            out.resize(static_cast<std::size_t>(size) + static_cast<std::size_t>(tail));
            // The first frame was kept free for the header, written now that the length is known.
            unsigned char header[2880];
            std::size_t headerSize = lame_get_lametag_frame(lame, header, sizeof header);
            ok = headerSize > 0 && headerSize <= out.size();
            if (ok) std::copy(header, header + headerSize, out.begin());
        }
    }
    lame_close(lame);
    if (!ok) error = "the MP3 encoder failed";
    return ok;
}

}  // namespace

SoundUse soundUse(const std::string& note) {
    std::string n = lower(note);
    if (n.find("music") != std::string::npos) return SoundUse::Music;
    if (n.find("loop") != std::string::npos) return SoundUse::Loop;
    return SoundUse::Effect;
}

int centsOf(const std::string& name) {
    // A hash of its own, so a sound's pitch does not follow its picture's hue.
    return static_cast<int>(nameHash("pitch " + name) % kRange);
}

double PitchSpread::take(const std::string& name, SoundUse use) {
    const int own = centsOf(name);
    auto clear = [&](int cents) {
        for (const auto& [u, c] : taken_)
            if (u == use && std::abs(c - cents) < kSpacing) return false;
        return true;
    };
    int cents = own;
    for (int tries = 0; !clear(cents) && tries < kRange / kSpacing; ++tries)
        cents = (cents + kSpacing) % kRange;
    if (!clear(cents)) cents = own;  // every place taken: alike it is
    taken_.emplace_back(use, cents);
    // The music's tune climbs an octave above its key note, so its key stays low.
    if (use == SoundUse::Music) return 196.0 * std::pow(2.0, (cents % 1200) / 1200.0);
    double pitch = 261.63 * std::pow(2.0, cents / 1200.0);
    // Whole cycles in a loop's length: the last sample runs on into the first.
    if (use == SoundUse::Loop) return std::round(pitch * kLoopSeconds) / kLoopSeconds;
    return pitch;
}

Tone makeTone(SoundUse use, double pitch) {
    Tone tone;
    tone.use = use;
    tone.pitch = pitch;
    constexpr double twoPi = 2 * std::numbers::pi;
    const double rate = kSampleRate;
    auto& s = tone.samples;
    switch (use) {
        case SoundUse::Effect: {
            auto n = static_cast<std::size_t>(kEffectSeconds * rate);
            for (std::size_t i = 0; i < n; ++i) {
                double t = static_cast<double>(i) / rate;
                double env = envelope(t, kEffectSeconds, 0.004, 0.08, 0.01);
                s.push_back(sample(kEffectPeak * env * voice(twoPi * tone.pitch * t)));
            }
            break;
        }
        case SoundUse::Loop: {
            // A steady tone with a slow pulse, so a running loop is plain to hear.
            auto n = static_cast<std::size_t>(kLoopSeconds * rate);
            for (std::size_t i = 0; i < n; ++i) {
                double t = static_cast<double>(i) / rate;
                double pulse = 0.7 + 0.3 * std::cos(twoPi * kTremoloHz * t);
                s.push_back(sample(kLoopPeak * pulse * voice(twoPi * tone.pitch * t)));
            }
            break;
        }
        case SoundUse::Music: {
            // A little tune on the key note; every note fades to nothing before the next.
            auto perNote = static_cast<std::size_t>(kNoteSeconds * rate);
            for (int step : kTune) {
                double f = tone.pitch * std::pow(2.0, step / 12.0);
                for (std::size_t i = 0; i < perNote; ++i) {
                    double t = static_cast<double>(i) / rate;
                    double env = envelope(t, kNoteSeconds, 0.01, 0.2, 0.03);
                    s.push_back(sample(kMusicPeak * env * voice(twoPi * f * t)));
                }
            }
            break;
        }
    }
    return tone;
}

bool encodeSound(const std::string& file, const Tone& tone, Bytes& out, std::string& error) {
    std::string name = lower(file);
    if (endsWith(name, ".mp3")) return mp3(tone.samples, out, error);
    if (endsWith(name, ".wav")) {
        out = wav(tone.samples);
        return true;
    }
    error = "a sound placeholder is written as .mp3 or .wav, not as this file's extension";
    return false;
}

}  // namespace pack

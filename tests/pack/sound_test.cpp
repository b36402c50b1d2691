// The placeholder sounds: which kind each note asks for, the pitches the
// manifest's sounds get, and the tones and files made of them.
#include "Sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using pack::SoundUse;

TEST(PlaceholderSound, TheNoteSaysMusicLoopOrEffect) {
    const struct {
        const char* note;
        SoundUse use;
    } cases[] = {
        {"shell: background music, looped from launch at volume 0.4", SoundUse::Music},
        {"hair: blower loop", SoundUse::Loop},
        {"spa: towel Loop (name has a space)", SoundUse::Loop},
        {"shell (every scene): tap sound, one-shot", SoundUse::Effect},
        {"", SoundUse::Effect},
    };
    for (const auto& c : cases) EXPECT_EQ(pack::soundUse(c.note), c.use) << c.note;
}

double centsBetween(double a, double b) {
    return std::abs(1200 * std::log2(a / b));
}

// Two names whose own places lie closer than a semitone.
std::pair<std::string, std::string> nearNames() {
    for (int i = 0; i < 2000; ++i)
        for (int j = 0; j < i; ++j) {
            // Built by snprintf: GCC 12 at -O3 warns falsely (-Wrestrict) on string concatenation here.
            char nameA[32], nameB[32];
            std::snprintf(nameA, sizeof nameA, "s%d.mp3", j);
            std::snprintf(nameB, sizeof nameB, "s%d.mp3", i);
            const std::string a = nameA, b = nameB;
            if (std::abs(pack::centsOf(a) - pack::centsOf(b)) < 30) return {a, b};
        }
    return {};
}

TEST(PlaceholderSound, SoundsOfOneUseNeverShareAPitch) {
    auto [first, second] = nearNames();
    ASSERT_FALSE(first.empty());
    pack::PitchSpread spread;
    const double a = spread.take(first, SoundUse::Effect);
    const double b = spread.take(second, SoundUse::Effect);
    EXPECT_NEAR(a, 261.63 * std::pow(2.0, pack::centsOf(first) / 1200.0), 1e-9) << "the first keeps its own";
    EXPECT_GE(centsBetween(a, b), pack::PitchSpread::kSpacing - 1e-6) << "the second moves clear of it";

    // Of another use it may keep its own: a loop and an effect never sound alike.
    pack::PitchSpread other;
    other.take(first, SoundUse::Effect);
    EXPECT_NEAR(other.take(second, SoundUse::Loop), 261.63 * std::pow(2.0, pack::centsOf(second) / 1200.0),
                1);

    // Many more sounds than places: each still gets a pitch in range.
    pack::PitchSpread crowded;
    for (int i = 0; i < 60; ++i) {
        double p = crowded.take("crowd" + std::to_string(i) + ".mp3", SoundUse::Effect);
        EXPECT_GE(p, 261);
        EXPECT_LT(p, 2094);
    }
}

// Zero crossings per second over two is the frequency of a tone this pure.
double measuredPitch(const std::vector<std::int16_t>& s) {
    int crossings = 0;
    for (std::size_t i = 1; i < s.size(); ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
    return crossings / 2.0 / (static_cast<double>(s.size()) / pack::kSampleRate);
}

int peakOf(const std::vector<std::int16_t>& s) {
    int peak = 0;
    for (auto v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak;
}

TEST(PlaceholderSound, EffectsAreShortBlipsThatEndInSilence) {
    auto tone = pack::makeTone(SoundUse::Effect, 880);
    ASSERT_EQ(tone.samples.size(), static_cast<std::size_t>(0.3 * pack::kSampleRate));
    EXPECT_EQ(tone.samples.front(), 0);
    EXPECT_EQ(tone.samples.back(), 0);
    EXPECT_LE(peakOf(tone.samples), 32767 / 4) << "a quiet placeholder";
    EXPECT_GT(peakOf(tone.samples), 32767 / 20) << "but one that is heard";
    std::vector<std::int16_t> start(tone.samples.begin(), tone.samples.begin() + 4410);
    EXPECT_NEAR(measuredPitch(start), 880, 25);
}

TEST(PlaceholderSound, LoopsAndMusicRunOnSeamlesslyIntoTheirStart) {
    for (auto use : {SoundUse::Loop, SoundUse::Music}) {
        pack::PitchSpread spread;
        const double pitch = spread.take("Kavrel_blower.mp3", use);
        auto tone = pack::makeTone(use, pitch);
        const auto& s = tone.samples;
        const double seconds = static_cast<double>(s.size()) / pack::kSampleRate;
        EXPECT_DOUBLE_EQ(seconds, use == SoundUse::Loop ? 2.0 : 4.0);
        EXPECT_LE(peakOf(s), 32767 / 4);
        // The step from the last sample back to the first is no larger than the steps within.
        int largest = 0;
        for (std::size_t i = 1; i < s.size(); ++i) largest = std::max(largest, std::abs(s[i] - s[i - 1]));
        EXPECT_LE(std::abs(s.front() - s.back()), largest) << static_cast<int>(use);
        if (use == SoundUse::Loop) {
            EXPECT_NEAR(measuredPitch(s), pitch, 2);
            EXPECT_DOUBLE_EQ(pitch * seconds, std::round(pitch * seconds)) << "whole cycles";
        }
    }
}

TEST(PlaceholderSound, TheFileIsOfTheFormatItsExtensionNames) {
    auto tone = pack::makeTone(SoundUse::Effect, 440);
    pack::Bytes out;
    std::string error;
    ASSERT_TRUE(pack::encodeSound("Tap.MP3", tone, out, error)) << error;
    ASSERT_GT(out.size(), 200u);
    EXPECT_EQ(out[0], 0xff);
    EXPECT_EQ(out[1] & 0xfe, 0xfa) << "an MPEG-1 layer III frame";
    std::string head(out.begin(), out.begin() + 200);
    EXPECT_NE(head.find("Info"), std::string::npos) << "the header that gives the exact length";

    ASSERT_TRUE(pack::encodeSound("tap.wav", tone, out, error)) << error;
    ASSERT_EQ(out.size(), 44 + tone.samples.size() * 2);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(out.begin() + 8, out.begin() + 16), "WAVEfmt ");

    EXPECT_FALSE(pack::encodeSound("tap.ogg", tone, out, error));
    EXPECT_NE(error.find(".mp3 or .wav"), std::string::npos) << error;
}

}  // namespace

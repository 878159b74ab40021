#pragma once

#include "MeasuredFrequency.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// What OpenAL's file backend wrote, checked for the tone it should hold.

// The samples of a 16-bit mono WAV file, or nothing when it is not one or was not closed.
inline std::vector<std::int16_t> readMonoWave(const std::string& bytes, unsigned& sampleRate)
{
    auto number = [&](std::size_t at, int size) {
        std::uint32_t value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
        return value;
    };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return {};
    bool mono16 = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const std::size_t size = number(at + 4, 4);
        if (id == "fmt " && size >= 16) {
            mono16 = number(at + 10, 2) == 1 && number(at + 22, 2) == 16;
            sampleRate = number(at + 12, 4);
        }
        if (id == "data" && mono16 && size > 0 && at + 8 + size == bytes.size()) {
            std::vector<std::int16_t> samples(size / 2);
            std::memcpy(samples.data(), bytes.data() + at + 8, samples.size() * 2);
            return samples;
        }
        at += 8 + size + size % 2;
    }
    return {};
}

// An OpenAL Soft configuration (for ALSOFT_CONF) whose output is a 16-bit mono WAV file
// at 44100 samples a second, written to `wave` and completed when the device closes.
inline std::string waveFileConfig(const std::string& wave)
{
    return "[general]\ndrivers = wave\nchannels = mono\nsample-type = int16\nfrequency = 44100\n"
           "dither = false\n[wave]\nfile = " +
           wave + "\n";
}

// Where a recording's tone is: from its first to past its last sample louder than half the
// loudest, with how it sounds in between and around.
struct RecordedTone {
    // Finds the tone in `samples`; `margin` samples on either side belong to its fades.
    RecordedTone(const std::vector<std::int16_t>& samples, std::size_t margin)
    {
        for (std::int16_t sample : samples)
            peak = std::max(peak, std::abs(int(sample)));
        if (peak == 0)
            return;
        const auto loud = [this](std::int16_t sample) { return std::abs(int(sample)) > peak / 2; };
        first = std::find_if(samples.begin(), samples.end(), loud) - samples.begin();
        end = samples.rend() - std::find_if(samples.rbegin(), samples.rend(), loud);
        for (std::size_t at = first, quiet = 0; at < end; ++at) {
            quiet = loud(samples[at]) ? 0 : quiet + 1;
            longestGap = std::max(longestGap, quiet);
        }
        for (std::size_t at = 0; at < samples.size(); ++at)
            if (at + margin < first || at >= end + margin)
                peakAround = std::max(peakAround, std::abs(int(samples[at])));
    }

    int peak = 0;               // loudest sample's magnitude; 0 for silence
    std::size_t first = 0;      // first loud sample
    std::size_t end = 0;        // one past the last loud sample
    std::size_t longestGap = 0; // most samples in a row from first to end that are not loud
    int peakAround = 0;         // loudest magnitude outside the tone and its fades
};

// Checks that `samples` (at `rate` a second) hold one unbroken tone of `seconds` (within
// 0.1) at `frequency` Hz (within 5) and only silence around it; the tone found.
inline RecordedTone expectOneTone(const std::vector<std::int16_t>& samples, unsigned rate, double seconds,
                                  double frequency)
{
    // The fades last a few milliseconds; a drop of a whole frame would last over 16.
    const std::size_t fade = rate / 100;
    const RecordedTone tone(samples, fade);
    EXPECT_GT(tone.peak, 1000) << "no tone";
    if (tone.peak <= 1000)
        return tone;
    EXPECT_LT(tone.longestGap, fade) << "the tone broke off";
    EXPECT_EQ(tone.peakAround, 0) << "sound outside the tone";
    EXPECT_NEAR(double(tone.end - tone.first) / rate, seconds, 0.1);
    EXPECT_NEAR(measuredFrequency(samples.data() + tone.first, samples.data() + tone.end, rate), frequency, 5);
    return tone;
}

// The stretches of `samples` louder than half the loudest, joined across quiet runs shorter
// than `margin` (a tone's own zero crossings): where each tone begins and ends.
struct ToneStretch {
    std::size_t first = 0; // first loud sample
    std::size_t end = 0;   // one past the last loud sample
};
inline std::vector<ToneStretch> toneStretches(const std::vector<std::int16_t>& samples, std::size_t margin)
{
    int peak = 0;
    for (std::int16_t sample : samples)
        peak = std::max(peak, std::abs(int(sample)));
    std::vector<ToneStretch> stretches;
    for (std::size_t at = 0; at < samples.size(); ++at) {
        if (peak == 0 || std::abs(int(samples[at])) <= peak / 2)
            continue;
        if (stretches.empty() || at - stretches.back().end >= margin)
            stretches.push_back({at, at + 1});
        stretches.back().end = at + 1;
    }
    return stretches;
}

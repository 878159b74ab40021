#include "platform/ToneGenerator.h"

#include "MeasuredFrequency.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using Platform::ToneGenerator;
using Platform::Waveform;

namespace {

constexpr unsigned rate = 44100;
const double rampSamples = ToneGenerator::rampSeconds * rate;
const int shortestTone = static_cast<int>(rate * ToneGenerator::shortestToneSeconds);

std::vector<std::int16_t> render(ToneGenerator& generator, std::size_t count)
{
    std::vector<std::int16_t> samples(count, 12345);
    generator.render(samples.data(), count);
    return samples;
}

void append(std::vector<std::int16_t>& to, const std::vector<std::int16_t>& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

// A pattern of ones only: the output is the loudness itself, so every step of a ramp shows.
const Waveform constantHigh{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                0xFF, 0xFF},
                            1000};

int firstSound(const std::vector<std::int16_t>& samples)
{
    const auto found = std::find_if(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; });
    return found == samples.end() ? -1 : static_cast<int>(found - samples.begin());
}

// One past the last sample that is not silent; 0 for silence throughout.
int soundEnd(const std::vector<std::int16_t>& samples)
{
    const auto found = std::find_if(samples.rbegin(), samples.rend(), [](std::int16_t s) { return s != 0; });
    return static_cast<int>(samples.rend() - found);
}

int peak(const std::vector<std::int16_t>& samples, std::size_t from = 0)
{
    int highest = 0;
    for (std::size_t i = from; i < samples.size(); ++i)
        highest = std::max(highest, std::abs(samples[i]));
    return highest;
}

} // namespace

// Each step sets the tone, then renders a number of samples; the whole output must hold
// sound exactly from the first start to the end of the last release ramp.
TEST(ToneGenerator, ToneFollowsItsSwitchAndEndsWithItsRamp)
{
    struct Step {
        bool tone;
        std::size_t samples;
    };
    struct Case {
        std::string name;
        std::vector<Step> steps;
        int soundEnd; // 0: silence throughout
    };
    const int ramp = static_cast<int>(std::ceil(rampSamples)) - 1;
    const std::vector<Case> cases = {
        {"never on", {{false, 2000}}, 0},
        {"on to the end", {{true, 2000}}, 2000},
        {"on, then off", {{true, 1000}, {false, 2000}}, 1000 + ramp},
        {"on across chunks", {{true, 300}, {true, 300}, {true, 400}, {false, 2000}}, 1000 + ramp},
        {"off again before any sample: still the shortest tone",
         {{true, 0}, {false, 3000}},
         shortestTone + ramp},
        {"two separate tones", {{true, 1000}, {false, 1000}, {true, 1000}, {false, 1000}}, 3000 + ramp},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ToneGenerator generator(rate);
        std::vector<std::int16_t> output;
        for (const Step& step : test.steps) {
            generator.setTone(step.tone);
            EXPECT_EQ(generator.isToneOn(), step.tone);
            append(output, render(generator, step.samples));
        }
        EXPECT_EQ(firstSound(output), test.soundEnd == 0 ? -1 : 0);
        EXPECT_NEAR(soundEnd(output), test.soundEnd, 1);
        if (test.soundEnd > 0) {
            EXPECT_EQ(peak(output), ToneGenerator::fullAmplitude);
        }
    }
}

// Whatever changes between two chunks, the loudness moves by at most one ramp step a
// sample: on a pattern of ones any jump would be a click.
TEST(ToneGenerator, NeverJumpsAtStartStopMuteOrVolume)
{
    struct Case {
        std::string name;
        void (*change)(ToneGenerator&);
        int settledPeak;
    };
    const int full = ToneGenerator::fullAmplitude;
    const std::vector<Case> cases = {
        {"tone off", [](ToneGenerator& g) { g.setTone(false); }, 0},
        {"muted", [](ToneGenerator& g) { g.setMuted(true); }, 0},
        {"volume 100 to 20", [](ToneGenerator& g) { g.setVolume(20); }, full / 5},
        {"volume 100 to 0", [](ToneGenerator& g) { g.setVolume(0); }, 0},
    };
    const double largestStep = full / rampSamples + 1;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ToneGenerator generator(rate);
        generator.setWaveform(constantHigh);
        generator.setTone(true);
        std::vector<std::int16_t> output = render(generator, 1000);
        test.change(generator);
        append(output, render(generator, 1000));

        int previous = 0;
        for (std::size_t i = 0; i < output.size(); ++i) {
            ASSERT_LE(std::abs(output[i] - previous), largestStep) << "at sample " << i;
            previous = output[i];
        }
        EXPECT_NEAR(peak(output, 1500), test.settledPeak, 1);
    }
}

TEST(ToneGenerator, MutedToneKeepsItsStateButMakesNoSound)
{
    ToneGenerator generator(rate);
    generator.setMuted(true);
    generator.setTone(true);
    EXPECT_EQ(soundEnd(render(generator, 5000)), 0);
    EXPECT_TRUE(generator.isToneOn());
    generator.setMuted(false);
    EXPECT_EQ(peak(render(generator, 2000), 1000), ToneGenerator::fullAmplitude);
}

TEST(ToneGenerator, VolumeScalesThePeakAndIsClamped)
{
    const std::pair<int, int> volumes[] = {{0, 0}, {1, 1}, {25, 25}, {50, 50}, {100, 100}, {150, 100}, {-5, 0}};
    for (const auto& [volume, effective] : volumes) {
        SCOPED_TRACE(volume);
        ToneGenerator generator(rate);
        generator.setVolume(volume);
        generator.setTone(true);
        EXPECT_NEAR(peak(render(generator, 3000), 1000), ToneGenerator::fullAmplitude * effective / 100.0, 1);
    }
}

TEST(ToneGenerator, SquareWavePlaysAtItsFrequency)
{
    EXPECT_EQ(ToneGenerator::defaultWaveform.rate, Waveform::square(440).rate);
    for (double frequency : {55.0, 220.0, 440.0, 1000.0, 3520.0}) {
        SCOPED_TRACE(frequency);
        ToneGenerator generator(rate);
        generator.setWaveform(Waveform::square(frequency));
        generator.setTone(true);
        const std::vector<std::int16_t> second = render(generator, rate);
        EXPECT_NEAR(measuredFrequency(second.data(), second.data() + second.size(), rate), frequency, frequency * 0.002);
    }
}

// Rendering in pieces of any size gives the very same samples as in one piece, so the
// wave runs on across the audio device's buffers without a seam.
TEST(ToneGenerator, PhaseRunsOnAcrossChunks)
{
    ToneGenerator whole(rate);
    whole.setTone(true);
    const std::vector<std::int16_t> expected = render(whole, 5000);
    for (std::size_t chunk : {1, 7, 100, 735}) {
        SCOPED_TRACE(chunk);
        ToneGenerator pieces(rate);
        pieces.setTone(true);
        std::vector<std::int16_t> output;
        while (output.size() < expected.size())
            append(output, render(pieces, std::min(chunk, expected.size() - output.size())));
        EXPECT_EQ(output, expected);
    }
}

TEST(ToneGenerator, PatternRateFollowsThePitch)
{
    const std::pair<int, double> rates[] = {{64, 4000}, {112, 8000}, {16, 2000}, {0, 4000 * std::exp2(-64 / 48.0)},
                                            {255, 4000 * std::exp2(191 / 48.0)}};
    for (const auto& [pitch, expected] : rates)
        EXPECT_NEAR(Waveform::patternRate(static_cast<std::uint8_t>(pitch)), expected, 1e-9) << pitch;
}

// At an output rate equal to the pattern rate, each sample is one bit of the pattern:
// the samples show where the pattern starts and how it loops.
TEST(ToneGenerator, PatternPlaysBitByBitAndRestartsOnlyAfterSilence)
{
    const Waveform pattern{{0xA5, 0x0F, 0xFF, 0x00, 0x81, 0x3C, 0xC3, 0x55, 0xAA, 0x12, 0x34, 0x56, 0x78, 0x9A,
                            0xBC, 0xDE},
                           Waveform::patternRate(64)};
    const unsigned patternRate = 4000;
    auto expectBits = [&](const std::vector<std::int16_t>& samples, std::size_t from, int firstBit) {
        for (std::size_t i = from; i < samples.size(); ++i) {
            const int bit = (firstBit + static_cast<int>(i)) % 128;
            const bool high = (pattern.pattern[bit / 8] >> (7 - bit % 8)) & 1;
            ASSERT_EQ(samples[i] > 0, high) << "sample " << i << ", bit " << bit;
            ASSERT_NE(samples[i], 0) << "sample " << i;
        }
    };
    ToneGenerator generator(patternRate);
    generator.setWaveform(pattern);
    generator.setTone(true);
    // Two loops and a bit, through the attack ramp.
    expectBits(render(generator, 300), 1, 0);

    // Off and on within one chunk: the tone never fell silent, so the pattern runs on.
    generator.setTone(false);
    generator.setTone(true);
    expectBits(render(generator, 100), 0, 300);

    // Off until silent: the next tone starts the pattern again.
    generator.setTone(false);
    EXPECT_EQ(soundEnd(render(generator, 200)), static_cast<int>(ToneGenerator::rampSeconds * patternRate) - 1);
    generator.setTone(true);
    expectBits(render(generator, 200), 1, 0);
}

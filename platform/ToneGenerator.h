#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Platform {

// What the generator plays: a loop of 128 one-bit samples (most significant bit of the
// first byte first; 1 is the high level, 0 the low one) at a rate in samples a second.
// A square wave is the pattern of 64 ones and 64 zeros at 128 times its frequency.
struct Waveform {
    // The loop of one-bit samples.
    std::array<std::uint8_t, 16> pattern;
    // Pattern samples played each second.
    double rate;

    // A square wave of `frequency` Hz.
    static Waveform square(double frequency);
    // The rate at which a program's pattern plays for a pitch register value:
    // 4000 * 2^((pitch - 64) / 48) samples a second.
    static double patternRate(std::uint8_t pitch);
};

// Renders a tone into 16-bit mono samples. One thread controls it (tone on/off, volume,
// mute, waveform) while another renders; the control members only store atomics, so the
// rendering side never waits. Loudness moves by ramps of `rampSeconds` from silence to
// full scale, so starting, stopping, muting or changing the volume never clicks, and a
// stopped tone ends only when its ramp does.
class ToneGenerator {
public:
    // Peak sample value at volume 100.
    static constexpr int fullAmplitude = 16384;
    // Duration of a ramp from silence to volume 100 (and back).
    static constexpr double rampSeconds = 0.005;
    // Shortest tone played for a start, so a tone turned off before it was rendered is still heard.
    static constexpr double shortestToneSeconds = 1.0 / 60.0;
    // The tone played until setWaveform: a 440 Hz square wave.
    static const Waveform defaultWaveform;

    // A silent generator rendering `sampleRate` samples a second, at volume 100.
    explicit ToneGenerator(unsigned sampleRate);

    // Control side: starts (true) or stops (false) the tone; called once a frame.
    void setTone(bool on);
    // Control side: true while the tone is on (the last setTone), muted or not.
    bool isToneOn() const;
    // Control side: silences the output while keeping the tone's timing.
    void setMuted(bool muted);
    // Control side: sets the loudness, 0 to 100 (values outside are clamped).
    void setVolume(int volume);
    // Control side: replaces the waveform; the position in the pattern carries on.
    void setWaveform(const Waveform& waveform);

    // Rendering side: writes the next `count` samples. A tone starting from silence
    // starts at the beginning of the pattern; otherwise the position runs on.
    void render(std::int16_t* samples, std::size_t count);

private:
    Waveform loadWaveform();

    const unsigned samplesPerSecond;

    std::atomic<bool> toneWanted{false};
    std::atomic<std::uint32_t> startCount{0};
    std::atomic<bool> silenced{false};
    std::atomic<int> volumePercent{100};
    // The waveform in atomics, published like a sequence lock: odd while being written.
    std::atomic<std::uint32_t> waveformVersion{0};
    std::atomic<std::uint64_t> patternHigh;
    std::atomic<std::uint64_t> patternLow;
    std::atomic<double> rate;

    // Rendering side only.
    std::uint32_t startsSeen = 0;
    std::size_t shortestToneLeft = 0;
    double position = 0; // in pattern samples, 0 to 128
    double level = 0;    // current loudness, 0 to 1
};

} // namespace Platform

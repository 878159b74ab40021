#include "platform/ToneGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Platform {

namespace {

bool bitAt(const Waveform& waveform, int index)
{
    return (waveform.pattern[static_cast<std::size_t>(index) / 8] >> (7 - index % 8)) & 1;
}

// The share of [from, from + length) spent on ones, the pattern repeating every 128
// samples. Averaging over each output sample instead of picking one bit softens the
// edges the output rate cannot place exactly, and plays patterns faster than the output
// rate as what they average to.
double highShare(const Waveform& waveform, double from, double length)
{
    if (length <= 0)
        return bitAt(waveform, static_cast<int>(from) % 128);
    double high = 0;
    const double end = from + length;
    for (double at = from; at < end;) {
        const double next = std::min(std::floor(at) + 1, end);
        if (bitAt(waveform, static_cast<int>(at) % 128))
            high += next - at;
        at = next;
    }
    return high / length;
}

std::uint64_t packHalf(const Waveform& waveform, std::size_t first)
{
    std::uint64_t half = 0;
    for (std::size_t i = first; i < first + 8; ++i)
        half = half << 8 | waveform.pattern[i];
    return half;
}

void unpackHalf(std::uint64_t half, Waveform& waveform, std::size_t first)
{
    for (std::size_t i = first + 8; i-- > first; half >>= 8)
        waveform.pattern[i] = static_cast<std::uint8_t>(half);
}

} // namespace

Waveform Waveform::square(double frequency)
{
    Waveform waveform{};
    std::fill(waveform.pattern.begin(), waveform.pattern.begin() + 8, 0xFF);
    waveform.rate = frequency * 128;
    return waveform;
}

double Waveform::patternRate(std::uint8_t pitch)
{
    return 4000 * std::exp2((pitch - 64) / 48.0);
}

const Waveform ToneGenerator::defaultWaveform = Waveform::square(440);

ToneGenerator::ToneGenerator(unsigned sampleRate) : samplesPerSecond(sampleRate)
{
    setWaveform(defaultWaveform);
}

void ToneGenerator::setTone(bool on)
{
    // Counted before the switch is published, so a renderer that sees the tone on also
    // sees its start.
    if (on && !toneWanted.load())
        startCount.fetch_add(1);
    toneWanted.store(on);
}

bool ToneGenerator::isToneOn() const
{
    return toneWanted.load();
}

void ToneGenerator::setMuted(bool muted)
{
    silenced.store(muted);
}

void ToneGenerator::setVolume(int volume)
{
    volumePercent.store(std::clamp(volume, 0, 100));
}

void ToneGenerator::setWaveform(const Waveform& waveform)
{
    const std::uint32_t version = waveformVersion.load(std::memory_order_relaxed);
    waveformVersion.store(version + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    patternHigh.store(packHalf(waveform, 0), std::memory_order_relaxed);
    patternLow.store(packHalf(waveform, 8), std::memory_order_relaxed);
    rate.store(std::max(waveform.rate, 0.0), std::memory_order_relaxed);
    waveformVersion.store(version + 2, std::memory_order_release);
}

Waveform ToneGenerator::loadWaveform()
{
    Waveform waveform{};
    for (;;) {
        const std::uint32_t before = waveformVersion.load(std::memory_order_acquire);
        unpackHalf(patternHigh.load(std::memory_order_relaxed), waveform, 0);
        unpackHalf(patternLow.load(std::memory_order_relaxed), waveform, 8);
        waveform.rate = rate.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (before % 2 == 0 && waveformVersion.load(std::memory_order_relaxed) == before)
            return waveform;
    }
}

void ToneGenerator::render(std::int16_t* samples, std::size_t count)
{
    const Waveform waveform = loadWaveform();
    const bool toneOn = toneWanted.load();
    const std::uint32_t starts = startCount.load();
    if (starts != startsSeen) {
        startsSeen = starts;
        shortestToneLeft = static_cast<std::size_t>(samplesPerSecond * shortestToneSeconds);
        if (level == 0)
            position = 0;
    }
    const double loudness = silenced.load() ? 0 : volumePercent.load() / 100.0;
    const double rampStep = 1 / (rampSeconds * samplesPerSecond);
    // Beyond one whole pattern an output sample averages to the same value.
    const double step = std::min(waveform.rate / samplesPerSecond, 128.0);

    for (std::size_t i = 0; i < count; ++i) {
        const bool sounding = toneOn || shortestToneLeft > 0;
        if (shortestToneLeft > 0)
            --shortestToneLeft;
        const double goal = sounding ? loudness : 0;
        level = level < goal ? std::min(level + rampStep, goal) : std::max(level - rampStep, goal);
        if (!sounding && level == 0) {
            // Silent until the next start, which plays the pattern from its beginning.
            std::memset(samples + i, 0, (count - i) * sizeof *samples);
            position = 0;
            return;
        }
        const double signal = 2 * highShare(waveform, position, step) - 1;
        samples[i] = static_cast<std::int16_t>(std::lround(level * fullAmplitude * signal));
        position = std::fmod(position + step, 128.0);
    }
}

} // namespace Platform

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

ToneGenerator::ToneGenerator(unsigned sampleRate) : m_sampleRate(sampleRate)
{
    setWaveform(defaultWaveform);
}

void ToneGenerator::setTone(bool on)
{
    // Counted before the switch is published, so a renderer that sees the tone on also
    // sees its start.
    if (on && !m_toneOn.load())
        m_starts.fetch_add(1);
    m_toneOn.store(on);
}

bool ToneGenerator::isToneOn() const
{
    return m_toneOn.load();
}

void ToneGenerator::setMuted(bool muted)
{
    m_muted.store(muted);
}

void ToneGenerator::setVolume(int volume)
{
    m_volume.store(std::clamp(volume, 0, 100));
}

void ToneGenerator::setWaveform(const Waveform& waveform)
{
    const std::uint32_t version = m_waveformVersion.load(std::memory_order_relaxed);
    m_waveformVersion.store(version + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    m_patternHigh.store(packHalf(waveform, 0), std::memory_order_relaxed);
    m_patternLow.store(packHalf(waveform, 8), std::memory_order_relaxed);
    m_rate.store(std::max(waveform.rate, 0.0), std::memory_order_relaxed);
    m_waveformVersion.store(version + 2, std::memory_order_release);
}

Waveform ToneGenerator::loadWaveform()
{
    Waveform waveform{};
    for (;;) {
        const std::uint32_t before = m_waveformVersion.load(std::memory_order_acquire);
        unpackHalf(m_patternHigh.load(std::memory_order_relaxed), waveform, 0);
        unpackHalf(m_patternLow.load(std::memory_order_relaxed), waveform, 8);
        waveform.rate = m_rate.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (before % 2 == 0 && m_waveformVersion.load(std::memory_order_relaxed) == before)
            return waveform;
    }
}

void ToneGenerator::render(std::int16_t* samples, std::size_t count)
{
    const Waveform waveform = loadWaveform();
    const bool toneOn = m_toneOn.load();
    const std::uint32_t starts = m_starts.load();
    if (starts != m_startsSeen) {
        m_startsSeen = starts;
        m_shortestToneLeft = static_cast<std::size_t>(m_sampleRate * shortestToneSeconds);
        if (m_level == 0)
            m_position = 0;
    }
    const double loudness = m_muted.load() ? 0 : m_volume.load() / 100.0;
    const double rampStep = 1 / (rampSeconds * m_sampleRate);
    // Beyond one whole pattern an output sample averages to the same value.
    const double step = std::min(waveform.rate / m_sampleRate, 128.0);

    for (std::size_t i = 0; i < count; ++i) {
        const bool sounding = toneOn || m_shortestToneLeft > 0;
        if (m_shortestToneLeft > 0)
            --m_shortestToneLeft;
        const double goal = sounding ? loudness : 0;
        m_level = m_level < goal ? std::min(m_level + rampStep, goal) : std::max(m_level - rampStep, goal);
        if (!sounding && m_level == 0) {
            // Silent until the next start, which plays the pattern from its beginning.
            std::memset(samples + i, 0, (count - i) * sizeof *samples);
            m_position = 0;
            return;
        }
        const double signal = 2 * highShare(waveform, m_position, step) - 1;
        samples[i] = static_cast<std::int16_t>(std::lround(m_level * fullAmplitude * signal));
        m_position = std::fmod(m_position + step, 128.0);
    }
}

} // namespace Platform

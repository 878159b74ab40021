#include "platform/AudioOutput.h"

#include "platform/DebugOutput.h"

#include <AL/alc.h>
#include <SFML/Audio/SoundStream.hpp>

#include <atomic>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace Platform {

namespace {

// Whether the default device opens. SFML must not be asked without one: it then reports
// every failed call of its stream thread on standard error, thousands of lines a second.
// The sound libraries also report a missing device in lines of their own (ALSA alone
// writes eight), so standard error points at /dev/null while the probe runs and the
// program's single line says it instead.
bool defaultDeviceOpens()
{
    const int savedError = dup(STDERR_FILENO);
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (savedError >= 0 && nowhere >= 0)
        dup2(nowhere, STDERR_FILENO);
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device)
        alcCloseDevice(device);
    if (savedError >= 0 && nowhere >= 0)
        dup2(savedError, STDERR_FILENO);
    for (int descriptor : {savedError, nowhere})
        if (descriptor >= 0)
            close(descriptor);
    return device != nullptr;
}

} // namespace

// Feeds the generator to SFML one frame's worth of samples at a time: short enough that
// a tone follows the frames closely, long enough for the stream thread's 10 ms naps.
class AudioOutput::Stream : public sf::SoundStream {
public:
    explicit Stream(ToneGenerator& generator) : m_generator(generator), m_buffer(sampleRate / 60)
    {
        initialize(1, sampleRate);
    }
    // The stream thread calls onGetData: it must end before this object does.
    ~Stream() override { stop(); }

private:
    bool onGetData(Chunk& chunk) override
    {
        m_generator.render(m_buffer.data(), m_buffer.size());
        chunk.samples = m_buffer.data();
        chunk.sampleCount = m_buffer.size();
        return true;
    }
    void onSeek(sf::Time) override {}

    ToneGenerator& m_generator;
    std::vector<sf::Int16> m_buffer;
};

AudioOutput::AudioOutput() : m_generator(sampleRate)
{
    if (!defaultDeviceOpens()) {
        static std::atomic<bool> told{false};
        if (!told.exchange(true))
            debugOutput("No audio device: sound is off\n");
        return;
    }
    m_stream = std::make_unique<Stream>(m_generator);
    m_stream->play();
}

AudioOutput::~AudioOutput() = default;

void AudioOutput::setTone(bool on)
{
    m_generator.setTone(on);
}

void AudioOutput::setMuted(bool muted)
{
    m_generator.setMuted(muted);
}

void AudioOutput::setVolume(int volume)
{
    m_generator.setVolume(volume);
}

void AudioOutput::setWaveform(const Waveform& waveform)
{
    m_generator.setWaveform(waveform);
}

bool AudioOutput::isTonePlaying() const
{
    return m_generator.isToneOn();
}

bool AudioOutput::hasDevice() const
{
    return m_stream != nullptr;
}

} // namespace Platform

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
    explicit Stream(ToneGenerator& source) : generator(source), buffer(sampleRate / 60)
    {
        initialize(1, sampleRate);
    }
    // The stream thread calls onGetData: it must end before this object does.
    ~Stream() override { stop(); }

private:
    bool onGetData(Chunk& chunk) override
    {
        generator.render(buffer.data(), buffer.size());
        chunk.samples = buffer.data();
        chunk.sampleCount = buffer.size();
        return true;
    }
    void onSeek(sf::Time) override {}

    ToneGenerator& generator;
    std::vector<sf::Int16> buffer;
};

AudioOutput::AudioOutput() : generator(sampleRate)
{
    if (!defaultDeviceOpens()) {
        static std::atomic<bool> told{false};
        if (!told.exchange(true))
            debugOutput("No audio device: sound is off\n");
        return;
    }
    stream = std::make_unique<Stream>(generator);
    stream->play();
}

AudioOutput::~AudioOutput() = default;

void AudioOutput::setTone(bool on)
{
    generator.setTone(on);
}

void AudioOutput::setMuted(bool muted)
{
    generator.setMuted(muted);
}

void AudioOutput::setVolume(int volume)
{
    generator.setVolume(volume);
}

void AudioOutput::setWaveform(const Waveform& waveform)
{
    generator.setWaveform(waveform);
}

bool AudioOutput::isTonePlaying() const
{
    return generator.isToneOn();
}

bool AudioOutput::hasDevice() const
{
    return stream != nullptr;
}

} // namespace Platform

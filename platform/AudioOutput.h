#pragma once

#include "platform/ToneGenerator.h"

#include <memory>

namespace Platform {

// The program's sound: plays a ToneGenerator on the default audio device from a thread
// of its own. Without a device it stays silent, says so once on standard error, and
// every member still works (the tone state included), so callers never need to check.
// All members are for the thread that owns the object (the main loop). Destroy it before
// the program ends (not through std::exit): OpenAL aborts when its device is still open
// while the process tears down.
class AudioOutput {
public:
    // Opens the default device and starts the (silent) stream.
    AudioOutput();
    // Stops the stream and closes the device.
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Plays the tone while true; call once a frame with "sound timer above 0".
    void setTone(bool on);
    // Silences the output; the tone state and the indicator carry on.
    void setMuted(bool muted);
    // Sets the loudness, 0 to 100 (values outside are clamped).
    void setVolume(int volume);
    // Replaces what the tone plays (a square wave until then).
    void setWaveform(const Waveform& waveform);
    // True while the tone is on, muted or not and device or not: for an indicator.
    bool isTonePlaying() const;
    // True when a device was found and the stream plays.
    bool hasDevice() const;

    // Output samples a second.
    static constexpr unsigned sampleRate = 44100;

private:
    class Stream;

    ToneGenerator generator;
    std::unique_ptr<Stream> stream;
};

} // namespace Platform

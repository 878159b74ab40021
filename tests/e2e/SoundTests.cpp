#include "tests/e2e/DesktopTest.h"
#include "tests/platform/RecordedTone.h"

#include "platform/ToneGenerator.h"

#include <cstdlib>
#include <fstream>

namespace {

// Sounds the tone for 30 frames, keeps quiet until frame 60 (timed by the delay timer), sounds
// it again for 15 frames, and at frame 90, well after, lights a pixel and waits forever.
const std::vector<std::uint8_t> twoBeeps = {
    0x60, 0x1E, // 200: V0 = 30
    0xF0, 0x18, // 202: sound timer = V0
    0x61, 0x3C, // 204: V1 = 60
    0x22, 0x16, // 206: wait V1 frames
    0x60, 0x0F, // 208: V0 = 15
    0xF0, 0x18, // 20A: sound timer = V0
    0x61, 0x1E, // 20C: V1 = 30
    0x22, 0x16, // 20E: wait V1 frames
    0xA2, 0x20, // 210: I = 220, a one-pixel sprite
    0xD0, 0x01, // 212: draw it at (V0, V0)
    0x12, 0x14, // 214: jump to itself
    0xF1, 0x15, // 216: delay timer = V1
    0xF1, 0x07, // 218: V1 = delay timer
    0x31, 0x00, // 21A: if V1 = 0 skip ...
    0x12, 0x18, // 21C: ... the jump back to 218
    0x00, 0xEE, // 21E: return
    0x80,       // 220: the sprite
};

// The application's sound goes to a WAV file instead of a device, through OpenAL Soft's
// file backend: that works with no sound card, and shows what would have played.
class Sound : public DesktopTest {
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const std::string config = (folder.path / "alsoft.conf").string();
        std::ofstream(config) << waveFileConfig(wave());
        unsetenv("ALSOFT_DRIVERS"); // it would overrule the configuration's choice
        setenv("ALSOFT_CONF", config.c_str(), 1);
    }
    void TearDown() override { unsetenv("ALSOFT_CONF"); }

    std::string wave() const { return (folder.path / "sound.wav").string(); }
};

// The tone lasts as many frames as the sound timer says, timed like the delay timer. A loaded
// machine runs its frames slower than real time, never faster, so real time bounds the tones
// only from below; a sound timer that counted at another rate than the delay timer would merge
// the tones, shorten them or never end them.
TEST_F(Sound, SoundTimerTimesTheToneInFramesAsTheDelayTimerDoes)
{
    start({writeProgram("beeps.ch8", twoBeeps)});
    ASSERT_EQ(waitForPicture([](const MachinePicture& shown) { return shown.litCount() == 1; }, 60).litCount(), 1u)
        << "the program never reached its end";
    // Closing the window closes the device, which completes the file.
    app->pressKeys("Escape");
    ASSERT_TRUE(app->process.waitForExit(10)) << "still running";
    ASSERT_EQ(app->process.exitStatus, 0) << "signal " << app->process.endSignal << "; standard error:\n"
                                           << errorOutput();

    unsigned rate = 0;
    const std::vector<std::int16_t> samples = readMonoWave(readFile(wave()), rate);
    ASSERT_FALSE(samples.empty()) << "no complete 16-bit mono WAV file; standard error:\n" << errorOutput();
    // A loaded machine can starve the stream for a few frames, which breaks a tone for tens of
    // milliseconds; the quiet between the tones lasts half a second. (Whether the output holds a
    // tone unbroken is the audio output's own test.)
    const std::vector<ToneStretch> tones = toneStretches(samples, rate * 15 / 100);
    std::string found;
    for (const ToneStretch& tone : tones)
        found += " " + std::to_string(double(tone.first) / rate) + "-" + std::to_string(double(tone.end) / rate) + " s";
    ASSERT_EQ(tones.size(), 2u) << "two tones; found:" << found;
    const double first = double(tones[0].end - tones[0].first) / rate;
    const double second = double(tones[1].end - tones[1].first) / rate;
    EXPECT_GT(first, 0.4) << "30 frames cannot pass in less than half a second";
    EXPECT_GT(second, 0.2) << "15 frames cannot pass in less than a quarter of a second";
    const double pitch = Platform::ToneGenerator::defaultWaveform.rate / 128;
    // The pitch from the longest stretch the stream did not break.
    ToneStretch unbroken;
    for (const ToneStretch& stretch : toneStretches(samples, rate / 100))
        if (stretch.end - stretch.first > unbroken.end - unbroken.first)
            unbroken = stretch;
    EXPECT_NEAR(measuredFrequency(samples.data() + unbroken.first, samples.data() + unbroken.end, rate), pitch, 5);
    // It stopped by itself, long before the window closed.
    EXPECT_GT(samples.size() - tones[1].end, rate / 8) << "the tone lasted until the end";
}

} // namespace

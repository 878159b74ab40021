#include "tests/e2e/DesktopTest.h"
#include "tests/platform/RecordedTone.h"

#include "platform/ToneGenerator.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

// Sounds the tone for 30 frames, then waits forever.
const std::vector<std::uint8_t> halfSecondBeep = {
    0x60, 0x1E, // 200: V0 = 30
    0xF0, 0x18, // 202: sound timer = V0
    0x12, 0x04, // 204: jump to itself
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

TEST_F(Sound, SoundTimerOfThirtyPlaysHalfASecondOfTone)
{
    start({writeProgram("beep.ch8", halfSecondBeep)});
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // Closing the window closes the device, which completes the file.
    app->pressKeys("Escape");
    ASSERT_TRUE(app->process.waitForExit(10)) << "still running";
    ASSERT_EQ(app->process.exitStatus, 0) << "signal " << app->process.endSignal << "; standard error:\n"
                                           << errorOutput();

    unsigned rate = 0;
    const std::vector<std::int16_t> samples = readMonoWave(readFile(wave()), rate);
    ASSERT_FALSE(samples.empty()) << "no complete 16-bit mono WAV file; standard error:\n" << errorOutput();
    const RecordedTone tone =
        expectOneTone(samples, rate, 30 / 60.0, Platform::ToneGenerator::defaultWaveform.rate / 128);
    // It stopped by itself, long before the window closed.
    EXPECT_GT(samples.size() - tone.end, rate / 2) << "the tone lasted until the end";
}

} // namespace

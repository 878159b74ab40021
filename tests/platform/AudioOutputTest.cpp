#include "platform/AudioOutput.h"

#include "RecordedTone.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using Platform::AudioOutput;

namespace {

struct ChildResult {
    int status;         // exit code, or 128 + the signal that ended the child
    std::string errors; // its standard error
};

// Runs `body` in a child process whose OpenAL sees only `environment` (OpenAL reads its
// configuration once per process). Standard error goes to a file; a hang ends in SIGALRM.
ChildResult runInChild(const TemporaryFolder& folder, const std::vector<std::pair<const char*, std::string>>& environment,
                       const std::function<bool()>& body)
{
    const std::string errorFile = folder.path + "/stderr.txt";
    const pid_t child = fork();
    if (child == 0) {
        unsetenv("ALSOFT_DRIVERS");
        unsetenv("ALSOFT_CONF");
        for (const auto& [name, value] : environment)
            setenv(name, value.c_str(), 1);
        const int errors = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(errors, STDERR_FILENO);
        alarm(30);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), TemporaryFolder::read(errorFile)};
}

// Drives an output as the main loop would: one setTone a frame, 60 frames a second of
// wall time, the tone on for frames [toneFrom, toneTo) of `frames`.
void driveFrames(AudioOutput& output, int frames, int toneFrom, int toneTo)
{
    auto next = std::chrono::steady_clock::now();
    for (int frame = 0; frame < frames; ++frame) {
        output.setTone(frame >= toneFrom && frame < toneTo);
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    }
}

} // namespace

TEST(AudioOutput, WithoutADeviceRunsSilentlyAndSaysSoOnce)
{
    // No backend by that name; the file backend without a file to write.
    for (const char* drivers : {"no-such-driver", "wave"}) {
        SCOPED_TRACE(drivers);
        TemporaryFolder folder;
        const ChildResult result = runInChild(folder, {{"ALSOFT_DRIVERS", drivers}}, [] {
            bool fine = true;
            for (int run = 0; run < 2; ++run) {
                AudioOutput output;
                output.setVolume(80);
                output.setTone(true);
                fine = fine && !output.hasDevice() && output.isTonePlaying();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                output.setTone(false);
                fine = fine && !output.isTonePlaying();
            }
            return fine;
        });
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.errors, "No audio device: sound is off\n");
    }
}

TEST(AudioOutput, ADeviceThatDiscardsEverythingSaysNothing)
{
    TemporaryFolder folder;
    const ChildResult result = runInChild(folder, {{"ALSOFT_DRIVERS", "null"}}, [] {
        AudioOutput output;
        output.setTone(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return output.hasDevice() && output.isTonePlaying();
    });
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.errors, "");
}

// OpenAL's file backend writes what would have played: 30 frames of tone must come out
// as about half a second of a 440 Hz tone between silences (or silence, muted).
TEST(AudioOutput, ThirtyFramesOfToneSoundForHalfASecond)
{
    for (const bool muted : {false, true}) {
        SCOPED_TRACE(muted ? "muted" : "not muted");
        TemporaryFolder folder;
        const std::string wave = folder.path + "/out.wav";
        const std::string config = folder.path + "/alsoft.conf";
        TemporaryFolder::write(config, waveFileConfig(wave));
        const ChildResult result = runInChild(folder, {{"ALSOFT_CONF", config}}, [muted] {
            AudioOutput output;
            output.setMuted(muted);
            driveFrames(output, 12 + 30 + 24, 12, 42);
            return output.hasDevice() && !output.isTonePlaying();
        });
        ASSERT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(result.errors, "");

        unsigned rate = 0;
        const std::vector<std::int16_t> samples = readMonoWave(TemporaryFolder::read(wave), rate);
        ASSERT_FALSE(samples.empty()) << "no complete 16-bit mono WAV file";
        ASSERT_EQ(rate, 44100u);
        if (muted) {
            EXPECT_EQ(RecordedTone(samples, 0).peak, 0);
            continue;
        }
        const RecordedTone tone = expectOneTone(samples, rate, 0.5, 440);
        EXPECT_GT(tone.first, rate / 10) << "silence before the tone";
        EXPECT_GT(samples.size() - tone.end, rate / 10) << "silence after the tone";
    }
}

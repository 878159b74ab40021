#include "platform/AudioOutput.h"

#include "MeasuredFrequency.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// The samples of a 16-bit mono WAV file, or nothing when it is not one or was not closed.
std::vector<std::int16_t> readMonoWave(const std::string& bytes, unsigned& sampleRate)
{
    auto number = [&](std::size_t at, int size) {
        std::uint32_t value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
        return value;
    };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return {};
    bool mono16 = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const std::size_t size = number(at + 4, 4);
        if (id == "fmt " && size >= 16) {
            mono16 = number(at + 10, 2) == 1 && number(at + 22, 2) == 16;
            sampleRate = number(at + 12, 4);
        }
        if (id == "data" && mono16 && size > 0 && at + 8 + size == bytes.size()) {
            std::vector<std::int16_t> samples(size / 2);
            std::memcpy(samples.data(), bytes.data() + at + 8, samples.size() * 2);
            return samples;
        }
        at += 8 + size + size % 2;
    }
    return {};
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
        TemporaryFolder::write(config, "[general]\ndrivers = wave\nchannels = mono\nsample-type = int16\n"
                                       "frequency = 44100\ndither = false\n[wave]\nfile = " +
                                           wave + "\n");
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
        int peak = 0;
        for (std::int16_t sample : samples)
            peak = std::max(peak, std::abs(int(sample)));
        if (muted) {
            EXPECT_EQ(peak, 0);
            continue;
        }
        ASSERT_GT(peak, 1000);
        const auto loud = [peak](std::int16_t sample) { return std::abs(int(sample)) > peak / 2; };
        const std::size_t first = std::find_if(samples.begin(), samples.end(), loud) - samples.begin();
        const std::size_t end = samples.rend() - std::find_if(samples.rbegin(), samples.rend(), loud);
        EXPECT_GT(first, rate / 10) << "silence before the tone";
        EXPECT_GT(samples.size() - end, rate / 10) << "silence after the tone";
        EXPECT_NEAR(double(end - first) / rate, 0.5, 0.1);

        EXPECT_NEAR(measuredFrequency(samples.data() + first, samples.data() + end, rate), 440, 5);
    }
}

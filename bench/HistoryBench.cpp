#include <benchmark/benchmark.h>

#include "session/History.h"
#include "vm/Profile.h"

#include <memory>
#include <vector>

namespace {

// Random sprites and registers every loop, a draw every few instructions.
const std::vector<std::uint8_t> randomDrawer = {0xC0, 0x3F, 0xC1, 0x1F, 0xC2, 0xFF, 0xA0, 0x00, 0xD0, 0x15, 0x12, 0x00};

// Stores 13 random bytes at I 4,864 times a pass over 0x300 to 0xF800: all of XO-CHIP's memory changes.
const std::vector<std::uint8_t> memoryFiller = {
    0xA3, 0x00, 0x6D, 0x00, 0xC0, 0xFF, 0xC1, 0xFF, 0xC2, 0xFF, 0xC3, 0xFF, 0xC4, 0xFF, 0xC5, 0xFF, 0xC6,
    0xFF, 0xC7, 0xFF, 0xC8, 0xFF, 0xC9, 0xFF, 0xCA, 0xFF, 0xCB, 0xFF, 0xCC, 0xFF, 0xFC, 0x55, 0x7E, 0x01,
    0x4E, 0x00, 0x7D, 0x01, 0x3D, 0x13, 0x12, 0x04, 0x12, 0x00};

std::unique_ptr<Chip8::VirtualMachine> runningMachine(const std::vector<std::uint8_t>& program,
                                                      const Chip8::Profile& profile, std::uint32_t perFrame)
{
    auto machine = std::make_unique<Chip8::VirtualMachine>();
    machine->random.seed(1);
    machine->setProfile(profile);
    machine->setInstructionsPerFrame(perFrame);
    machine->loadProgram(program);
    machine->status = Chip8::Running;
    return machine;
}

// Native frames of 1,000 instructions, without (0) and with (1) the history recording them.
void historyRecording(benchmark::State& state)
{
    auto machine = runningMachine(randomDrawer, Chip8::nativeProfile, 1000);
    History history;
    history.start(*machine);
    std::uint64_t instructions = 0;
    for (auto _ : state)
        instructions += state.range(0) ? history.runFrame(*machine) : machine->runFrame();
    state.SetItemsProcessed(static_cast<std::int64_t>(instructions));
}
BENCHMARK(historyRecording)->Arg(0)->Arg(1);

// One frame of rewind play through 60 s of recorded frames of 1,000 instructions.
void historyRewindFrame(benchmark::State& state)
{
    auto machine = runningMachine(randomDrawer, Chip8::nativeProfile, 1000);
    History history;
    history.start(*machine);
    for (int frame = 0; frame < 3600; ++frame)
        history.runFrame(*machine);
    for (auto _ : state) {
        if (history.rewindFrames(*machine, 1) == 0) {
            state.PauseTiming();
            history.stepForward(*machine, ~std::uint64_t{0});
            state.ResumeTiming();
        }
    }
}
BENCHMARK(historyRewindFrame);

// 60 s of a program that rewrites all of XO-CHIP's memory every frame: the bytes the history holds.
void historyWorstCaseMemory(benchmark::State& state)
{
    for (auto _ : state) {
        auto machine = runningMachine(memoryFiller, *Chip8::findProfile("xochip"), 100000);
        History history;
        history.start(*machine);
        for (int frame = 0; frame < 3600; ++frame)
            history.runFrame(*machine);
        state.counters["MiB"] = static_cast<double>(history.bytesUsed()) / (1 << 20);
        state.counters["framesHeld"] = static_cast<double>(history.framesHeld());
    }
}
BENCHMARK(historyWorstCaseMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

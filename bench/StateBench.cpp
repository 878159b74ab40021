#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "files/ProgramFile.h"
#include "files/StateFile.h"
#include "vm/VirtualMachine.h"

namespace {

// A fresh scratch folder for the files one benchmark writes, removed afterwards.
struct ScratchFolder {
    ScratchFolder()
    {
        char pattern[] = "/tmp/chip8vm-bench-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path); }
    std::string path;
};

std::unique_ptr<Chip8::VirtualMachine> runningMachine()
{
    auto machine = std::make_unique<Chip8::VirtualMachine>();
    machine->loadProgram({0x12, 0x00});
    machine->runFrame();
    return machine;
}

// What a save and a load do without the disk: the state block out, then the
// file's bytes checked and copied back in (getState, checkState, setState).
void stateBlockOutAndIn(benchmark::State& state)
{
    auto machine = runningMachine();
    for (auto _ : state) {
        const Chip8::MachineState block = machine->getState();
        const std::string bytes(block.begin(), block.end());
        benchmark::DoNotOptimize(applyStateFile(*machine, bytes));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Chip8::machineStateSize));
}

// Saving a slot's state: the block written to a scratch file, flushed to disk
// and renamed over the old one.
void stateFileSave(benchmark::State& state)
{
    ScratchFolder folder;
    auto machine = runningMachine();
    const std::string path = slotStatePath(folder.path, 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(writeStateFile(*machine, path));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Chip8::machineStateSize));
}

// Loading a slot's state: the file read and applied.
void stateFileLoad(benchmark::State& state)
{
    ScratchFolder folder;
    auto machine = runningMachine();
    const std::string path = slotStatePath(folder.path, 2);
    if (!writeStateFile(*machine, path)) {
        state.SkipWithError("cannot write the state file");
        return;
    }
    for (auto _ : state) {
        std::string bytes;
        benchmark::DoNotOptimize(readFileBytes(path, Chip8::machineStateSize, bytes));
        benchmark::DoNotOptimize(applyStateFile(*machine, bytes));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Chip8::machineStateSize));
}

} // namespace

BENCHMARK(stateBlockOutAndIn);
BENCHMARK(stateFileSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(stateFileLoad)->Unit(benchmark::kMicrosecond);

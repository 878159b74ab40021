#include <benchmark/benchmark.h>

#include <vector>

#include "debugger/Debugger.h"
#include "vm/VirtualMachine.h"

namespace {

// The machine with the debugger attached, as the application runs it: the
// 50-line listing is rebuilt before every instruction of an ALU loop.
void debuggerListingPerInstruction(benchmark::State& state)
{
    const std::vector<std::uint8_t> program{
        0x80, 0x14, // V0 += V1
        0x81, 0x25, // V1 -= V2
        0x8A, 0xB3, // VA ^= VB
        0x8C, 0xD1, // VC |= VD
        0x7F, 0x01, // VF += 1
        0x12, 0x00, // jump 0x200
    };
    Chip8::VirtualMachine machine;
    Debugger debugger(50);
    machine.loadProgram(program);
    machine.debugger = &debugger;
    debugger.attach(&machine);

    for (auto _ : state)
        machine.stepInstruction();
    benchmark::DoNotOptimize(debugger.lines.data());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(debuggerListingPerInstruction);

} // namespace

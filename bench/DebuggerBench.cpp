#include <benchmark/benchmark.h>

#include <vector>

#include "debugger/Debugger.h"
#include "vm/VirtualMachine.h"

namespace {

// The 50-line listing around pc, rebuilt as the window does once per pass, with pc
// moving through an ALU loop between rebuilds.
void debuggerListingRefresh(benchmark::State& state)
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
    debugger.attach(&machine);

    for (auto _ : state) {
        machine.stepInstruction();
        debugger.refresh();
    }
    benchmark::DoNotOptimize(debugger.lines.data());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(debuggerListingRefresh);

} // namespace

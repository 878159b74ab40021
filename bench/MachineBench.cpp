#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "vm/VirtualMachine.h"

namespace {

// Runs whole frames of a looping program at the highest rate the scheduler allows.
void runFrames(benchmark::State& state, const std::vector<std::uint8_t>& program, bool superChip)
{
    Chip8::VirtualMachine machine;
    machine.loadProgram(program);
    machine.superChipMode = superChip;
    machine.instructionsPerSecond = Chip8::maxInstructionsPerSecond;
    std::int64_t instructions = 0;
    for (auto _ : state) {
        const float before = machine.instructionAccumulator;
        machine.runFrame();
        // The accumulator drops by exactly one per instruction.
        instructions += std::lround(before + machine.instructionsPerSecond * Chip8::frameSeconds -
                                    machine.instructionAccumulator);
    }
    benchmark::DoNotOptimize(machine.V);
    state.SetItemsProcessed(instructions);
}

void aluAndJumpLoop(benchmark::State& state)
{
    const std::vector<std::uint8_t> program{
        0x60, 0x05, // V0 = 5
        0x71, 0x03, // V1 += 3
        0x82, 0x14, // V2 += V1
        0x83, 0x25, // V3 -= V2
        0x84, 0x36, // V4 >>= 1
        0x31, 0x00, // skip if V1 = 0
        0x12, 0x02, // jump 0x202
        0x12, 0x00, // jump 0x200
    };
    runFrames(state, program, false);
}
BENCHMARK(aluAndJumpLoop);

void drawLoop(benchmark::State& state)
{
    const std::vector<std::uint8_t> program{
        0xA0, 0x50, // I = small font glyph area
        0x70, 0x07, // V0 += 7
        0x71, 0x03, // V1 += 3
        0xD0, 0x15, // draw 5 rows at V0, V1
        0xD0, 0x10, // draw 16 rows at V0, V1
        0x12, 0x02, // jump 0x202
    };
    runFrames(state, program, false);
}
BENCHMARK(drawLoop);

void superChipDrawLoop(benchmark::State& state)
{
    const std::vector<std::uint8_t> program{
        0xA0, 0x51, // I = large font
        0x70, 0x05, // V0 += 5
        0x71, 0x03, // V1 += 3
        0xD0, 0x10, // draw a 16 x 16 sprite at V0, V1
        0x12, 0x02, // jump 0x202
    };
    runFrames(state, program, true);
}
BENCHMARK(superChipDrawLoop);

} // namespace

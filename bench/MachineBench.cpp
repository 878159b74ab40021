#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "vm/VersionedState.h"
#include "vm/VirtualMachine.h"

namespace {

// A looping program and the resolution it draws in.
struct Loop {
    const char* name;
    std::vector<std::uint8_t> program;
    bool superChip; // high resolution (SuperChip mode in native)
    bool draws;     // has DXYN, which ends the frame under vblank
    bool xoChip;    // uses XO-CHIP instructions
};

const Loop loops[] = {
    {"aluAndJumpLoop",
     {
         0x60, 0x05, // V0 = 5
         0x71, 0x03, // V1 += 3
         0x82, 0x14, // V2 += V1
         0x83, 0x25, // V3 -= V2
         0x84, 0x36, // V4 >>= 1
         0x31, 0x00, // skip if V1 = 0
         0x12, 0x02, // jump 0x202
         0x12, 0x00, // jump 0x200
     },
     false, false, false},
    {"drawLoop",
     {
         0xA0, 0x50, // I = small font glyph area
         0x70, 0x07, // V0 += 7
         0x71, 0x03, // V1 += 3
         0xD0, 0x15, // draw 5 rows at V0, V1
         0xD0, 0x10, // draw 16 rows at V0, V1
         0x12, 0x02, // jump 0x202
     },
     false, true, false},
    {"superChipDrawLoop",
     {
         0xA0, 0x51, // I = large font
         0x70, 0x05, // V0 += 5
         0x71, 0x03, // V1 += 3
         0xD0, 0x10, // draw a 16 x 16 sprite at V0, V1
         0x12, 0x02, // jump 0x202
     },
     true, true, false},
    {"twoPlaneScreenDrawLoop",
     {
         0xF3, 0x01, // both planes
         0xA0, 0x00, // I = 0: 32 bytes a plane
         0xD0, 0x10, // 204: draw 16 x 16 on both planes at V0, V1
         0x70, 0x10, // V0 += 16
         0x30, 0x80, // skip if V0 = 128 (the row is full)
         0x12, 0x04, // jump 0x204
         0x60, 0x00, // V0 = 0
         0x71, 0x10, // V1 += 16
         0x41, 0x40, // skip if V1 != 64 (the screen is not full)
         0x61, 0x00, // V1 = 0
         0x12, 0x04, // jump 0x204
     },
     true, true, true},
};

// Runs whole frames of a looping program at the highest speed the profile allows.
void runFrames(benchmark::State& state, const Chip8::Profile& profile, const Loop& loop)
{
    Chip8::VirtualMachine machine;
    machine.setProfile(profile);
    machine.loadProgram(loop.program);
    machine.superChipMode = loop.superChip;
    if (Chip8::isNative(profile))
        machine.instructionsPerSecond = Chip8::maxInstructionsPerSecond;
    else
        machine.setInstructionsPerFrame(Chip8::maxInstructionsPerFrame);
    std::int64_t instructions = 0;
    for (auto _ : state)
        instructions += machine.runFrame();
    benchmark::DoNotOptimize(machine.V);
    state.SetItemsProcessed(instructions);
}

// A loop measures the interpreter where draws do not end the frame, and where its sprites exist.
bool measures(const Chip8::Profile& profile, const Loop& loop)
{
    if (loop.xoChip && !Chip8::runsXoChip(profile))
        return false;
    if (!loop.draws)
        return true;
    const Chip8::QuirkSet q = profile.quirks;
    if (q.has(Chip8::Quirk::vblank) || (!loop.superChip && q.has(Chip8::Quirk::vblankLowRes)))
        return false;
    return !loop.superChip || profile.instructionSet != Chip8::InstructionSet::chip8;
}

// A save and a load of a whole versioned state, as a slot takes them without the disk.
void versionedStateOutAndIn(benchmark::State& state, const Chip8::Profile& profile)
{
    Chip8::VirtualMachine machine;
    machine.setProfile(profile);
    machine.loadProgram(loops[0].program);
    machine.runFrame();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> saved = Chip8::saveVersionedState(machine);
        benchmark::DoNotOptimize(Chip8::loadVersionedState(machine, saved.data(), saved.size()));
        bytes += static_cast<std::int64_t>(saved.size());
    }
    state.SetBytesProcessed(bytes);
}

const bool registered = [] {
    for (const Loop& loop : loops)
        for (const Chip8::Profile& profile : Chip8::profileTable)
            if (measures(profile, loop))
                benchmark::RegisterBenchmark((std::string(loop.name) + "/" + std::string(profile.id)).c_str(),
                                             [&profile, &loop](benchmark::State& state) {
                                                 runFrames(state, profile, loop);
                                             });
    for (const Chip8::Profile& profile : Chip8::profileTable)
        if (!Chip8::isNative(profile))
            benchmark::RegisterBenchmark(("versionedStateOutAndIn/" + std::string(profile.id)).c_str(),
                                         [&profile](benchmark::State& state) { versionedStateOutAndIn(state, profile); })
                ->Unit(benchmark::kMicrosecond);
    return true;
}();

} // namespace

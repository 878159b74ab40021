#include <benchmark/benchmark.h>

#include <vector>

#include "debugger/Debugger.h"
#include "session/Session.h"
#include "session/SessionInternals.h"
#include "vm/VirtualMachine.h"

namespace {

// A screenful of the listing (50 rows around pc) drawn as the window does once per pass,
// with pc moving through an ALU loop between passes.
void debuggerListingRows(benchmark::State& state)
{
    const std::vector<std::uint8_t> program{
        0x80, 0x14, // V0 += V1
        0x81, 0x25, // V1 -= V2
        0x8A, 0xB3, // VA ^= VB
        0x8C, 0xD1, // VC |= VD
        0x7F, 0x01, // VF += 1
        0x12, 0x00, // jump 0x200
    };
    constexpr std::uint32_t rows = 50;
    Chip8::VirtualMachine machine;
    Debugger debugger;
    machine.loadProgram(program);
    debugger.attach(&machine);

    std::size_t characters = 0;
    for (auto _ : state) {
        machine.stepInstruction();
        const std::uint32_t first = machine.pc - rows;
        for (std::uint32_t address = first; address < first + 2 * rows; address += 2)
            characters += debugger.rowText(address).size();
    }
    benchmark::DoNotOptimize(characters);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(debuggerListingRows);

} // namespace

namespace {

// A loop of ALU words and a decimal store (a memory write every six instructions), run
// through a session at the highest speed, as Play runs it.
const std::vector<std::uint8_t> watchedLoop{
    0xA4, 0x00, // I = 0x400
    0x60, 0x05, // 202: V0 = 5
    0x71, 0x03, // V1 += 3
    0x82, 0x14, // V2 += V1
    0x83, 0x25, // V3 -= V2
    0xF0, 0x33, // decimal digits of V0 at I
    0x12, 0x02, // jump 0x202
};

// What is set while the loop runs.
enum class Armed {
    Nothing, // no breakpoint or watchpoint: the machine runs without asking its debugger
    Many     // 10 breakpoints (4 conditional, in the loop, never holding) and 4 watchpoints
};

void setMany(Breakpoints& breakpoints)
{
    for (std::uint32_t address = 0x300; address < 0x30C; address += 2)
        breakpoints.addBreakpoint(address);
    breakpoints.addBreakpoint(0x202, "V0 == 0xFF");
    breakpoints.addBreakpoint(0x204, "[I] == 0xEE && V1 == 0");
    breakpoints.addBreakpoint(0x206, "VA != 0");
    breakpoints.addBreakpoint(0x20C, "I != 0x400 || sp > 0");
    breakpoints.addMemoryWatch(0x500, 0x5FF, false, true); // never written
    breakpoints.addMemoryWatch(0x400, 0x402, true, false); // written every pass, never read
    breakpoints.addRegisterWatch("VA");
    breakpoints.addRegisterWatch("I");
}

void sessionLoop(benchmark::State& state, const char* profile, Armed armed)
{
    Session session;
    session.overrides.profile = Chip8::findProfile(profile);
    session.overrides.instructionsPerFrame = Chip8::maxInstructionsPerFrame;
    session.loadProgram(watchedLoop);
    session.play();
    session.runFrame(); // past the first word, which sets the watched I
    if (armed == Armed::Many)
        setMany(session.debugger.breakpoints);
    session.runFrame(); // wires the debugger in, or leaves it out
    std::int64_t instructions = 0;
    for (auto _ : state)
        instructions += SessionInternals::machine(session).runFrame();
    if (session.machine().status == Chip8::Stopped)
        state.SkipWithError("the machine stopped: a breakpoint or watchpoint held");
    benchmark::DoNotOptimize(session.machine().V);
    state.SetItemsProcessed(instructions);
}

BENCHMARK_CAPTURE(sessionLoop, native/nothingSet, "native", Armed::Nothing);
BENCHMARK_CAPTURE(sessionLoop, native/tenBreakpointsFourWatchpoints, "native", Armed::Many);
BENCHMARK_CAPTURE(sessionLoop, modernChip8/nothingSet, "modernChip8", Armed::Nothing);
BENCHMARK_CAPTURE(sessionLoop, modernChip8/tenBreakpointsFourWatchpoints, "modernChip8", Armed::Many);
BENCHMARK_CAPTURE(sessionLoop, xochip/tenBreakpointsFourWatchpoints, "xochip", Armed::Many);

} // namespace

/*
 * Checks how the machine without a selected profile turns a rate in instructions per second into
 * frames, timer ticks and single steps. SetUp connects a fake frontend and a recording debugger
 * and loads a two-jump program; the debugger's list of seen words then serves as the instruction
 * count. Fractions of an instruction or tick carry over in two float accumulators, so results
 * depend on what ran since the last load. The last tests feed extreme and random states through
 * setState and require that frames still end.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Fakes.h"
#include "vm/VirtualMachine.h"

using namespace Chip8;
using ::testing::ElementsAre;

namespace {

// Two jumps to each other, so every instruction moves pc.
const std::vector<std::uint8_t> pingPong{0x12, 0x02, 0x12, 0x00};

class Scheduler : public ::testing::Test {
protected:
    VirtualMachine machine;
    FakeFrontend frontend;
    RecordingDebugger debugger;

    void SetUp() override
    {
        machine.frontend = &frontend;
        machine.debugger = &debugger;
        machine.loadProgram(pingPong);
    }
    // Instructions each of the next frames shows the debugger.
    std::vector<int> frameCounts(int frames)
    {
        std::vector<int> counts;
        for (int i = 0; i < frames; ++i) {
            // The debugger keeps appending, so without clearing, the counts would add up over the
            // frames.
            debugger.seen.clear();
            machine.runFrame();
            counts.push_back(static_cast<int>(debugger.seen.size()));
        }
        return counts;
    }
};

} // namespace

TEST_F(Scheduler, FramesCarryTheFractionOfTheRate)
{
    struct Case {
        std::uint32_t rate;
        std::vector<int> counts;
    };
    // The counts follow a balance that gains rate / 60 per frame, loses 1 per instruction and runs
    // while above zero. At 1000, 16.67 runs 17 and leaves -0.33, then 16.33 runs 17 and leaves
    // -0.67. At 60, rounding puts the balance just above 1, so the first frame runs 2 and the
    // later ones 1.
    const Case cases[] = {
        {1000, {17, 17, 17, 16, 17, 17, 16, 17, 17, 16, 17, 17}},
        {500, {9, 8, 9, 8, 8, 9}},
        {60, {2, 1, 1, 1, 1, 1, 1, 1}},
        {0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        // Loading clears the accumulator. A balance near -1 left by the 1000 case would make the
        // first frame at 500 run 8 instructions instead of 9.
        machine.loadProgram(pingPong);
        machine.instructionsPerSecond = c.rate;
        EXPECT_EQ(c.counts, frameCounts(static_cast<int>(c.counts.size())));
    }
}

TEST_F(Scheduler, TimersCountInMachineTime)
{
    machine.delayTimer = 200;
    machine.soundTimer = 100;
    // At 1000 a second the first frame's 17 instructions are 17 ms of machine time, just over one
    // tick of 1/60 s. The frames of 16 and 17 then keep both timers at one tick per frame.
    for (int frame = 1; frame <= 12; ++frame) {
        machine.runFrame();
        ASSERT_EQ(200u - frame, machine.delayTimer) << "frame " << frame;
        ASSERT_EQ(100u - frame, machine.soundTimer) << "frame " << frame;
    }

    // At 60 a second a second of frames is a second of machine time, give or take a tick.
    machine.loadProgram(pingPong);
    machine.instructionsPerSecond = 60;
    machine.delayTimer = 200;
    frameCounts(60);
    EXPECT_NEAR(140, static_cast<int>(machine.delayTimer), 1);

    // At a rate of 0 machine time stands still.
    machine.instructionsPerSecond = 0;
    machine.delayTimer = 50;
    frameCounts(10);
    EXPECT_EQ(50u, machine.delayTimer);
}

TEST_F(Scheduler, TimersStopAtZero)
{
    machine.delayTimer = 1;
    machine.soundTimer = 1;
    machine.runFrame();
    EXPECT_EQ(0u, machine.delayTimer);
    EXPECT_EQ(0u, machine.soundTimer);
    // The timers are unsigned, so one more decrement at zero would wrap to 4294967295.
    machine.runFrame();
    EXPECT_EQ(0u, machine.delayTimer);
    EXPECT_EQ(0u, machine.soundTimer);
}

TEST_F(Scheduler, SingleStepAdvancesElapsedTimeAndOwesOneInstruction)
{
    machine.delayTimer = 10;
    // The argument is elapsed time in microseconds: 16667 is one sixtieth of a second and gives
    // one tick, while the 1 passed below gives none.
    machine.singleStep(16667);
    EXPECT_EQ(9u, machine.delayTimer);
    EXPECT_EQ(0x202, machine.pc);
    machine.singleStep(1);
    EXPECT_EQ(9u, machine.delayTimer);
    EXPECT_EQ(0x200, machine.pc);
    // A single step takes 1 from the balance without adding to it. The next frame therefore starts
    // at 16.67 - 2 = 14.67 and runs 15 instructions instead of 17.
    EXPECT_EQ(-2.0f, machine.instructionAccumulator);
    EXPECT_EQ(std::vector<int>{15}, frameCounts(1));
}

TEST_F(Scheduler, FrameLogsModeAndStatusFromItsStart)
{
    machine.runFrame();
    EXPECT_EQ(1, frontend.clears);
    // The status is written before the frame's instructions run, so it reads Initialized although
    // the machine is Running afterwards.
    EXPECT_THAT(frontend.lines, ElementsAre("Mode: Chip8", "Status: Initialized"));
    EXPECT_EQ(Running, machine.status);

    machine.superChipMode = true;
    machine.singleStep(16667);
    EXPECT_EQ(2, frontend.clears);
    EXPECT_THAT(frontend.lines, ElementsAre("Mode: SuperChip8", "Status: Running"));
}

TEST_F(Scheduler, InstructionThatKeepsPcLeavesStatusAlone)
{
    const std::vector<std::uint8_t> selfJump{0x12, 0x00};
    machine.loadProgram(selfJump);
    machine.runFrame();
    // The status turns to Running when an instruction moves pc, and a jump to its own address does
    // not, even after 17 runs.
    EXPECT_EQ(Initialized, machine.status);
    EXPECT_EQ(17u, debugger.seen.size());
}

TEST_F(Scheduler, StoppedMachineIgnoresFramesButSingleSteps)
{
    machine.status = Stopped;
    machine.delayTimer = 5;
    const MachineState before = machine.getState();
    machine.runFrame();
    // The compared block includes the timers and both accumulators, so a stopped machine does not
    // save up time for later.
    EXPECT_EQ(before, machine.getState());
    EXPECT_EQ(0, frontend.clears);
    EXPECT_TRUE(debugger.seen.empty());

    machine.singleStep(16667);
    EXPECT_EQ(0x202, machine.pc);
    // The step moves pc, yet the machine stays Stopped, so the next frame will not run on by
    // itself.
    EXPECT_EQ(Stopped, machine.status);
    EXPECT_THAT(frontend.lines, ElementsAre("Mode: Chip8", "Status: Stopped"));
}

TEST_F(Scheduler, ExitStopsAndRepeatsOnSingleStep)
{
    const std::vector<std::uint8_t> exitProgram{0x00, 0xFD};
    machine.loadProgram(exitProgram);
    machine.runFrame();
    EXPECT_EQ(Stopped, machine.status);
    // Exit leaves pc on itself, so the same word is seen for the whole frame. This differs from a
    // selected profile, where exit ends the frame at once.
    EXPECT_EQ(17u, debugger.seen.size()) << "the rest of the frame still runs";
    machine.singleStep(1);
    EXPECT_EQ(0x200, machine.pc);
}

TEST_F(Scheduler, DebuggerVetoStopsBeforeTheInstruction)
{
    const std::vector<std::uint8_t> program{0x60, 0x07, 0xA3, 0x00, 0xF0, 0x55};
    machine.loadProgram(program);
    debugger.allow = false;
    const MachineState before = machine.getState();
    machine.runFrame();
    MachineState expected = before;
    expected[StateOffset::status] = Stopped;
    MachineState after = machine.getState();
    // Only the status and the scheduling accumulators may differ.
    for (std::size_t offset : {StateOffset::timerAccumulator, StateOffset::instructionAccumulator})
        for (std::size_t i = 0; i < 4; ++i)
            after[offset + i] = expected[offset + i];
    EXPECT_EQ(expected, after);
    // The vetoed word is offered again for each instruction the frame had room for, and pc does
    // not move past it.
    EXPECT_EQ(17u, debugger.seen.size());
    EXPECT_EQ(0x6007, debugger.seen.front());

    debugger.allow = true;
    machine.singleStep(1);
    EXPECT_EQ(7, machine.V[0]);
    EXPECT_EQ(Stopped, machine.status);
}

TEST_F(Scheduler, ErrorAbandonsTheFrameWithStateIntact)
{
    const std::vector<std::uint8_t> program{0x60, 0x01, 0xB1, 0x23};
    machine.loadProgram(program);
    EXPECT_THROW(machine.runFrame(), MachineError);
    EXPECT_EQ(0x202, machine.pc);
    EXPECT_EQ(1, machine.V[0]);
    EXPECT_EQ(Running, machine.status);
    // One instruction was paid for, leaving about 16.67 - 1 = 15.67. The failing one is not
    // charged, and the rest of the frame stays in the balance.
    EXPECT_FLOAT_EQ(1000 * frameSeconds - 1, machine.instructionAccumulator);
}

TEST_F(Scheduler, FetchAtTheEndOfMemory)
{
    // The low byte of a word at 0xFFE lies past memory and reads as 0.
    machine.memory[0xFFE] = 0x13;
    machine.pc = 0xFFE;
    // The bytes 0x13 and 0 form 0x1300, a jump to 0x300, so the word read at the edge really
    // executes.
    machine.stepInstruction();
    EXPECT_EQ(0x300, machine.pc);
    EXPECT_EQ(0x1300, debugger.seen.back());

    machine.pc = 0xFFFF;
    EXPECT_THROW(machine.stepInstruction(), MachineError);
    // The debugger is shown the word before it executes, so the zero word is recorded although the
    // step throws.
    EXPECT_EQ(0x0000, debugger.seen.back());
}

TEST_F(Scheduler, RateAboveTheCeilingRunsAtTheCeiling)
{
    machine.instructionsPerSecond = 0xFFFFFFFF;
    debugger.seen.reserve(200000);
    EXPECT_NEAR(maxInstructionsPerSecond * frameSeconds, frameCounts(1)[0], 1.0);
    // The excess above the ceiling is dropped; kept as backlog, it would grow with every frame.
    EXPECT_LE(machine.instructionAccumulator, 0.0f);
}

TEST_F(Scheduler, HostileStatesRunBoundedAndInBounds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::function<void(VirtualMachine&)> spoil;
    };
    // The float cases aim at loops that count down by 1. At 1e30 neighbouring floats are far more
    // than 1 apart, so subtracting 1 changes nothing and such a loop would not end; infinity
    // behaves the same way.
    const Case cases[] = {
        {"sp 255 then return", [](VirtualMachine& m) { m.sp = 255; m.memory[0x200] = 0x00; m.memory[0x201] = 0xEE; }},
        {"sp 255 then call", [](VirtualMachine& m) { m.sp = 255; m.memory[0x200] = 0x22; m.memory[0x201] = 0x00; }},
        {"pc 0xFFFF", [](VirtualMachine& m) { m.pc = 0xFFFF; }},
        {"I 0xFFFF", [](VirtualMachine& m) { m.I = 0xFFFF; m.memory[0x200] = 0xFF; m.memory[0x201] = 0x55; }},
        {"I 0xFFFF draw", [](VirtualMachine& m) { m.I = 0xFFFF; m.memory[0x200] = 0xD0; m.memory[0x201] = 0x00; }},
        {"status 77", [](VirtualMachine& m) { m.status = static_cast<Status>(77); }},
        {"status -9", [](VirtualMachine& m) { m.status = static_cast<Status>(-9); }},
        {"rate max", [](VirtualMachine& m) { m.instructionsPerSecond = 0xFFFFFFFF; }},
        {"rate 0 with backlog", [](VirtualMachine& m) { m.instructionsPerSecond = 0; m.instructionAccumulator = 3.5f; }},
        {"instructions NaN", [=](VirtualMachine& m) { m.instructionAccumulator = nan; }},
        {"instructions +inf", [=](VirtualMachine& m) { m.instructionAccumulator = inf; }},
        {"instructions -inf", [=](VirtualMachine& m) { m.instructionAccumulator = -inf; }},
        {"instructions 1e30", [](VirtualMachine& m) { m.instructionAccumulator = 1e30f; }},
        {"timers NaN", [=](VirtualMachine& m) { m.timerAccumulator = nan; }},
        {"timers +inf", [=](VirtualMachine& m) { m.timerAccumulator = inf; }},
        {"timers 1e30", [](VirtualMachine& m) { m.timerAccumulator = 1e30f; m.delayTimer = 0xFFFFFFFF; }},
        {"timers -1e30", [](VirtualMachine& m) { m.timerAccumulator = -1e30f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualMachine hostile;
        hostile.frontend = &frontend;
        hostile.loadProgram(pingPong);
        c.spoil(hostile);
        VirtualMachine target;
        target.frontend = &frontend;
        // The spoiled values go through getState and setState, so the target receives them as it
        // would a restored state block.
        target.setState(hostile.getState());
        for (int i = 0; i < 3; ++i) {
            try {
                target.runFrame();
                target.singleStep(16667);
                target.updateTimers(inf);
                target.updateTimers(nan);
            } catch (const MachineError&) {
                target.pc = 0x200; // carry on past the failing word
            }
        }
        target.getDisplay();
        // After three rounds, NaN and infinity must be gone from both accumulators, even though
        // updateTimers was also given them directly.
        EXPECT_TRUE(std::isfinite(target.instructionAccumulator));
        EXPECT_TRUE(std::isfinite(target.timerAccumulator));
    }
}

TEST_F(Scheduler, ArbitraryStateBlocksTerminate)
{
    // The fixed seed repeats the same blocks on every run with the same standard library, so a
    // failing round can be reproduced.
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        MachineState block;
        for (std::uint8_t& b : block)
            b = static_cast<std::uint8_t>(byte(random));
        VirtualMachine target;
        target.frontend = &frontend;
        target.setState(block);
        for (int step = 0; step < 20; ++step) {
            try {
                target.runFrame();
                // The cast comes before the shift because a 32-bit int cannot be shifted by 40.
                // The largest step, 255 * 2^40 microseconds, is almost nine years, which the
                // timers must handle without counting every tick in a loop that drags on.
                target.singleStep(static_cast<std::uint64_t>(byte(random)) << 40);
            } catch (const MachineError&) {
                // Stepping over the failing word lets the round continue; the cast wraps pc at 16
                // bits, so 0xFFFF becomes 0x0001.
                target.pc = static_cast<std::uint16_t>(target.pc + 2);
            }
        }
    }
}

/*
 * Runs short CHIP-8 programs in a Session and checks where breakpoints, watchpoints and steps stop
 * the machine, what they report and how the history treats edits. load() builds a program image
 * and empties the message list; a test then sets its breakpoints and advances with
 * playUntilStopped() or a step method. Profiles and cases in one test share the same session, so
 * tests clear breakpoints themselves and look ids up instead of assuming them.
 */
#include "session/Session.h"
#include "session/SessionInternals.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Both interpreters: native's and the one of every other profile.
const char* const profiles[] = {"native", "modernChip8"};

// A session running small programs at 10 instructions a frame, messages kept in order.
class Debugging : public ::testing::Test {
protected:
    void SetUp() override
    {
        session->onMessage = [this](Session::MessageKind kind, const std::string& text) {
            // Clear messages are left out, so a test can compare the whole list with just the
            // texts it expects.
            if (kind != Session::MessageKind::Clear)
                messages.push_back(text);
        };
    }

    // Loads words placed at their addresses (the program starts at 0x200) on `profile`.
    void load(const char* profile, const std::map<std::uint16_t, std::vector<std::uint16_t>>& code)
    {
        std::vector<std::uint8_t> image;
        for (const auto& [address, words] : code) {
            // Addresses must be 0x200 or higher; a lower one would wrap round to a huge offset.
            std::size_t at = address - 0x200u;
            // The image only grows, and gaps between blocks are filled with zeros. Two words at
            // 0x300 after a block at 0x200 make it 0x104 bytes long.
            image.resize(std::max(image.size(), at + 2 * words.size()));
            for (std::uint16_t word : words) {
                // CHIP-8 stores the high byte first: 0x6300 becomes 0x63, 0x00.
                image[at++] = static_cast<std::uint8_t>(word >> 8);
                image[at++] = static_cast<std::uint8_t>(word);
            }
        }
        session->overrides.profile = Chip8::findProfile(profile);
        // A small fixed rate lets the tests reason in frames: three frames are about 30
        // instructions.
        session->overrides.instructionsPerFrame = 10;
        session->loadProgram(image);
        // A failed assertion here leaves load() only, not the test that called it.
        ASSERT_EQ(machine.profile->id, profile);
        // Drops whatever loading reported, so that the tests see only messages caused by their own
        // steps.
        messages.clear();
    }

    // Plays up to `frames` frames; true when the machine stopped in them.
    bool playUntilStopped(int frames)
    {
        // Also resumes a machine that an earlier call left stopped. The frame limit keeps programs
        // that loop for ever from hanging the test.
        session->play();
        for (int k = 0; k < frames && machine.status != Chip8::Stopped; ++k)
            session->runFrame();
        return machine.status == Chip8::Stopped;
    }

    Breakpoints& breakpoints() { return session->debugger.breakpoints; }

    // `text` with "{id}" replaced: ids grow over the whole session.
    static std::string withId(std::string text, int id)
    {
        const std::size_t at = text.find("{id}");
        return at == std::string::npos ? text : text.replace(at, 4, std::to_string(id));
    }

    std::unique_ptr<Session> session = std::make_unique<Session>();
    // Members are initialised in the order they are declared, so this reference has to stay below
    // the session it is taken from.
    Chip8::VirtualMachine& machine = SessionInternals::machine(*session); // written directly to set up cases
    std::vector<std::string> messages;
};

// V3 counts up in a loop at 0x204, I = 0x300.
const std::map<std::uint16_t, std::vector<std::uint16_t>> countingLoop = {
    {0x200, {0x6300, 0xA300, 0x7301, 0x1204}}};

TEST_F(Debugging, ConditionalBreakpointsStopBeforeTheInstructionOnlyWhileTheConditionHolds)
{
    struct Case {
        const char* condition;
        bool stops;
        int v3; // V3 when it stopped
        const char* message;
    };
    // V3 is compared before 0x204 adds to it, so the stop comes with exactly the value named: 16
    // is the first that satisfies >= 0x10. The message lists the current value of each name in the
    // condition. The last two cases stay false because nothing is stored at 0x300 and the loop
    // makes no calls.
    const Case cases[] = {
        {"", true, 0, "Breakpoint {id} at 0x204"},
        {"V3 == 5", true, 5, "Breakpoint {id} at 0x204 if V3 == 5 (V3 = 0x5)"},
        {"v3 >= 0x10 && I == 0x300", true, 16, "Breakpoint {id} at 0x204 if v3 >= 0x10 && I == 0x300 (V3 = 0x10, I = 0x300)"},
        {"V3 == 7 || pc == 0", true, 7, "Breakpoint {id} at 0x204 if V3 == 7 || pc == 0 (V3 = 0x7, pc = 0x204)"},
        {"[I] != 0", false, 0, ""},
        {"sp > 0", false, 0, ""},
    };
    for (const char* profile : profiles) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(profile) + ": " + c.condition);
            load(profile, countingLoop);
            // Removes the breakpoint of the case before, which would otherwise stop this one as
            // well.
            breakpoints() = {};
            const int id = breakpoints().addBreakpoint(0x204, c.condition).id;
            ASSERT_NE(id, 0);
            EXPECT_EQ(playUntilStopped(10), c.stops);
            if (!c.stops) {
                // Ten frames are about 100 instructions, two for the set-up and two for each
                // round, so V3 gets well past 20 if nothing stopped the loop.
                EXPECT_GT(machine.V[3], 20);
                EXPECT_EQ(breakpoints().list()[0].hits, 0u);
                EXPECT_TRUE(messages.empty());
                continue;
            }
            EXPECT_EQ(machine.pc, 0x204);
            EXPECT_EQ(machine.V[3], c.v3); // the instruction at the breakpoint has not run
            EXPECT_EQ(breakpoints().list()[0].hits, 1u);
            EXPECT_EQ(messages, std::vector<std::string>{withId(c.message, id)});
        }
    }
}

TEST_F(Debugging, PlayGoesOnPastTheBreakpointItStoppedAtAndDisabledOnesStopNothing)
{
    for (const char* profile : profiles) {
        SCOPED_TRACE(profile);
        load(profile, countingLoop);
        breakpoints() = {0x204};
        const int id = breakpoints().list()[0].id;
        // 0x204 is the third instruction, so one frame of ten is enough to reach it, and V3 is
        // still 0 there.
        ASSERT_TRUE(playUntilStopped(1));
        EXPECT_EQ(machine.V[3], 0);
        session->runFrame(); // a stopped machine stays where it is
        EXPECT_EQ(machine.V[3], 0);
        ASSERT_TRUE(playUntilStopped(1)); // once round the loop, and there again
        EXPECT_EQ(machine.pc, 0x204);
        EXPECT_EQ(machine.V[3], 1);
        // Each arrival counts as one hit; the frame run while stopped and the resumption itself
        // add none.
        EXPECT_EQ(breakpoints().find(id)->hits, 2u);

        ASSERT_TRUE(breakpoints().setEnabled(id, false));
        EXPECT_FALSE(playUntilStopped(3));
        EXPECT_EQ(machine.debugger, nullptr); // nothing enabled: the machine runs without asking
        EXPECT_EQ(breakpoints().find(id)->hits, 2u);
        ASSERT_TRUE(breakpoints().setEnabled(id, true));
        EXPECT_TRUE(playUntilStopped(1));

        session->stop(); // a reload stops at a breakpoint on its first instruction
        breakpoints() = {0x200};
        EXPECT_TRUE(playUntilStopped(1));
        EXPECT_EQ(machine.pc, 0x200);
        // The loop jumps back to 0x204, so 0x200 is not reached a second time.
        EXPECT_FALSE(playUntilStopped(1)); // and Play goes on past it, into the loop
        EXPECT_GT(machine.V[3], 0);
    }
}

// 0x200 calls 0x300, which calls 0x310; each returns.
const std::map<std::uint16_t, std::vector<std::uint16_t>> nestedCalls = {
    {0x200, {0x2300, 0x6101, 0x1204}},
    {0x300, {0x6205, 0x2310, 0x00EE}},
    {0x310, {0x6307, 0x00EE}},
};

TEST_F(Debugging, StepOverRunsACallUntilItReturns)
{
    for (const char* profile : profiles) {
        SCOPED_TRACE(profile);
        load(profile, nestedCalls);
        // Six instructions run in this one step, through both subroutines: V2 = 5 and V3 = 7 show
        // that each body ran, and V1 = 0 that the instruction after the call did not.
        EXPECT_EQ(session->stepOver(), Session::StepEnd::Done);
        EXPECT_EQ(machine.pc, 0x202);
        EXPECT_EQ(machine.sp, 0);
        EXPECT_EQ(machine.V[2], 5);
        EXPECT_EQ(machine.V[3], 7);
        EXPECT_EQ(machine.V[1], 0);
        EXPECT_EQ(machine.status, Chip8::Stopped);

        EXPECT_EQ(session->stepOver(), Session::StepEnd::Done); // not a call: one instruction
        EXPECT_EQ(machine.pc, 0x204);
        EXPECT_EQ(machine.V[1], 1);
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(machine.debugger, nullptr); // the step's hook is gone with it

        // A breakpoint inside the call stops it there.
        load(profile, nestedCalls);
        breakpoints() = {0x310};
        // The result is Stopped rather than Done, with both calls still open: one from 0x200 and
        // one from 0x302.
        EXPECT_EQ(session->stepOver(), Session::StepEnd::Stopped);
        EXPECT_EQ(machine.pc, 0x310);
        EXPECT_EQ(machine.sp, 2);
        EXPECT_EQ(messages, std::vector<std::string>{withId("Breakpoint {id} at 0x310", breakpoints().list()[0].id)});
        // Cleared so that the next profile's first step over does not run into it.
        breakpoints() = {};
    }
}

TEST_F(Debugging, StepOverACallThatNeverReturnsStopsAtTheLimitAndSaysSo)
{
    for (const char* profile : profiles) {
        SCOPED_TRACE(profile);
        // The subroutine at 0x300 jumps back to its own start, so only the step limit can end the
        // step.
        load(profile, {{0x200, {0x2300, 0x6101}}, {0x300, {0x7201, 0x1300}}});
        session->stepLimitFrames = 3;
        EXPECT_EQ(session->stepOver(), Session::StepEnd::Limit);
        EXPECT_EQ(machine.status, Chip8::Stopped);
        // The machine is left inside the call, with the return address still on the stack, and
        // 0x202 has not run.
        EXPECT_EQ(machine.sp, 1);
        EXPECT_EQ(machine.V[1], 0);
        const std::uint64_t ran = breakpoints().instructionsRun();
        // This holds for the second profile too, so the count must not add up over the session.
        EXPECT_NEAR(static_cast<double>(ran), 30.0, 1.0); // three frames of 10
        EXPECT_EQ(messages, std::vector<std::string>{"Step over stopped after " + std::to_string(ran) +
                                                     " instructions: the call has not returned"});
        session->stepLimitFrames = 5 * 60;
    }
}

TEST_F(Debugging, StepOutReturnsFromTheSubroutineAndRefusesAtTheTopLevel)
{
    for (const char* profile : profiles) {
        SCOPED_TRACE(profile);
        load(profile, nestedCalls);
        // Taken before the refused step, so the comparison below covers the whole state and not
        // just the program counter.
        const Chip8::MachineState before = machine.getState();
        EXPECT_EQ(session->stepOut(), Session::StepEnd::Refused);
        EXPECT_EQ(messages, std::vector<std::string>{"Step out: not in a subroutine"});
        EXPECT_EQ(machine.getState(), before); // nothing ran, the status included

        messages.clear();
        for (int k = 0; k < 3; ++k)
            session->stepInto(); // into 0x300, V2 = 5, into 0x310
        ASSERT_EQ(machine.pc, 0x310);
        // Each step out leaves one level only: first from 0x310 to the instruction after the inner
        // call at 0x302, then to the one after the outer call at 0x200.
        EXPECT_EQ(session->stepOut(), Session::StepEnd::Done);
        EXPECT_EQ(machine.pc, 0x304);
        EXPECT_EQ(machine.sp, 1);
        EXPECT_EQ(session->stepOut(), Session::StepEnd::Done);
        EXPECT_EQ(machine.pc, 0x202);
        EXPECT_EQ(machine.sp, 0);
        EXPECT_TRUE(messages.empty());
    }
}

TEST_F(Debugging, RunToStopsAtTheAddressAndStepPausesARunningMachine)
{
    for (const char* profile : profiles) {
        SCOPED_TRACE(profile);
        load(profile, nestedCalls);
        // 0x310 lies two calls deep, so the run has to follow calls and not just step along the
        // top level.
        EXPECT_EQ(session->runTo(0x310), Session::StepEnd::Done);
        EXPECT_EQ(machine.pc, 0x310);
        EXPECT_EQ(session->runTo(0x204), Session::StepEnd::Done);
        EXPECT_EQ(machine.pc, 0x204);
        // The instruction at 0x202 ran on the way, while the one at 0x204 is still to come.
        EXPECT_EQ(machine.V[1], 1);
        EXPECT_EQ(session->runTo(0x10000), Session::StepEnd::Refused);
        EXPECT_EQ(messages, std::vector<std::string>{"Run to: 0x10000 lies beyond memory"});

        load(profile, countingLoop);
        session->play();
        session->runFrame();
        const int counted = machine.V[3];
        EXPECT_EQ(session->stepInto(), Session::StepEnd::Done);
        EXPECT_EQ(machine.status, Chip8::Stopped);
        session->runFrame();
        // The step itself may run the addition once. The frame after it must add nothing, as the
        // machine is now stopped.
        EXPECT_LE(machine.V[3], counted + 1); // paused: one instruction more at most
    }
}

// Fills 0x300 to 0x302 from V0 to V2 with F255 at 0x208, reads them back with F265 at 0x20C,
// draws the byte at 0x303 at 0x210 and stays at 0x212.
const std::map<std::uint16_t, std::vector<std::uint16_t>> memoryProgram = {
    {0x200, {0xA300, 0x6007, 0x6108, 0x6209, 0xF255, 0xA300, 0xF265, 0xA303, 0xD001, 0x1212}}};

TEST_F(Debugging, WatchpointsStopAfterTheInstructionNamingAddressAndValues)
{
    struct Case {
        const char* what;
        // Lambdas without captures convert to this pointer, so each case can add its own kind of
        // watchpoint and return its id.
        int (*add)(Breakpoints&);
        std::uint16_t pcAfter;
        const char* message;
    };
    // A watchpoint stops after the instruction that set it off, so pcAfter is two bytes past the
    // address in the message: the write at 0x208 stops at 0x20A. F255 writes 0x300 to 0x302, of
    // which only 0x302 lies in the first case's range, so that address is named with V2's value 9.
    const Case cases[] = {
        {"write", [](Breakpoints& b) { return b.addMemoryWatch(0x302, 0x30F, false, true).id; }, 0x20A,
         "Watchpoint {id} (write 0x302-0x30F): 0x302 written at 0x208, 0x0 to 0x9"},
        {"read", [](Breakpoints& b) { return b.addMemoryWatch(0x301, 0x301, true, false).id; }, 0x20E,
         "Watchpoint {id} (read 0x301): 0x301 read at 0x20C, 0x8"},
        {"sprite read", [](Breakpoints& b) { return b.addMemoryWatch(0x303, 0x303, true, false).id; }, 0x212,
         "Watchpoint {id} (read 0x303): 0x303 read at 0x210, 0x0"},
        {"register", [](Breakpoints& b) { return b.addRegisterWatch("V1").id; }, 0x206,
         "Watchpoint {id} (V1): V1 changed at 0x204, 0x0 to 0x8"},
        {"index", [](Breakpoints& b) { return b.addRegisterWatch("i").id; }, 0x202,
         "Watchpoint {id} (I): I changed at 0x200, 0x0 to 0x300"},
    };
    for (const char* profile : profiles) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(profile) + ": " + c.what);
            load(profile, memoryProgram);
            breakpoints() = {};
            const int id = c.add(breakpoints());
            // The sprite at 0x210 is the ninth instruction, the furthest that any case has to
            // reach.
            ASSERT_TRUE(playUntilStopped(2));
            EXPECT_EQ(machine.pc, c.pcAfter);
            EXPECT_EQ(messages, std::vector<std::string>{withId(c.message, id)});
            EXPECT_EQ(breakpoints().find(id)->hits, 1u);
            EXPECT_TRUE(breakpoints().remove(id));
        }
    }
}

TEST_F(Debugging, WatchpointsSeeEveryWriteEvenOfTheSameValueAndNotTheOtherAccess)
{
    for (const char* profile : profiles) {
        SCOPED_TRACE(profile);
        load(profile, memoryProgram);
        breakpoints() = {};
        breakpoints().addMemoryWatch(0x310, 0x3FF, true, true); // never touched
        breakpoints().addMemoryWatch(0x300, 0x300, true, false); // read only at 0x20A
        ASSERT_TRUE(playUntilStopped(2));
        EXPECT_EQ(machine.pc, 0x20E); // F255's write went by, F265's read stopped
        EXPECT_EQ(breakpoints().list()[0].hits, 0u);

        // F255 writes 8 at 0x301 where 8 already is: a write all the same.
        session->stop();
        breakpoints() = {};
        // Set after stop(), so the program starts over with the value already in place and the
        // write leaves the byte as it was.
        machine.memory[0x301] = 8;
        const int id = breakpoints().addMemoryWatch(0x301, 0x301, false, true).id;
        messages.clear();
        ASSERT_TRUE(playUntilStopped(2));
        EXPECT_EQ(messages, std::vector<std::string>{withId("Watchpoint {id} (write 0x301): 0x301 written at 0x208, 0x8 to 0x8", id)});
    }
}

TEST_F(Debugging, AWriteThatEndsTheFrameStopsTheMachineAfterIt)
{
    for (const char* profile : profiles) {
        SCOPED_TRACE(profile);
        // F255 is the tenth instruction: the last of the first frame.
        load(profile, {{0x200, {0xA300, 0x6007, 0x6108, 0x6209, 0x6000, 0x6000, 0x6000, 0x6000, 0x6000, 0xF255, 0x6301}}});
        breakpoints() = {};
        const int id = breakpoints().addMemoryWatch(0x300, 0x302, false, true).id;
        session->play();
        // Exactly one frame runs, so the stop has to take effect although no further instruction
        // of that frame follows the write.
        session->runFrame();
        EXPECT_EQ(machine.status, Chip8::Stopped);
        // F255 is at 0x212, so this is the next instruction, 0x6301; V3 staying 0 shows that it
        // has not run.
        EXPECT_EQ(machine.pc, 0x214);
        EXPECT_EQ(machine.V[3], 0);
        // V0 was last set to 0, and the lowest watched address written is the one reported, hence
        // 0x300 going from 0x0 to 0x0.
        EXPECT_EQ(messages, std::vector<std::string>{withId("Watchpoint {id} (write 0x300-0x302): 0x300 written at 0x212, 0x0 to 0x0", id)});
    }
}

TEST_F(Debugging, EveryInstructionThatTouchesMemoryIsSeenWhereTheProfilePutsTheBytes)
{
    struct Case {
        const char* what;
        const char* profile;
        std::vector<std::uint16_t> code; // from 0x200, ending in a jump to itself
        std::uint32_t watched;           // one byte
        bool onWrite;
        bool stops; // right after the second last word
    };
    // Most cases watch the last byte an instruction should reach, which catches an extent that is
    // too short: 16 bytes from 0x300 end at 0x30F, 32 bytes at 0x31F. In the wrapping case F033
    // writes three bytes from 0xFFF, and the second lands at 0. The cases that must not stop watch
    // a byte, or a kind of access, the instruction leaves alone.
    const Case cases[] = {
        {"5XY2 stores V0 to V1", "xochip", {0xA300, 0x6001, 0x6102, 0x5012, 0x1208}, 0x301, true, true},
        {"5XY3 loads V1 down to V0", "xochip", {0xA300, 0x5103, 0x1204}, 0x301, false, true},
        {"F002 reads 16 bytes", "xochip", {0xA300, 0xF002, 0x1204}, 0x30F, false, true},
        {"two planes read two rows", "xochip", {0xF301, 0xA300, 0xD001, 0x1206}, 0x301, false, true},
        {"one plane reads one row", "xochip", {0xA300, 0xD001, 0x1204}, 0x301, false, false},
        {"SuperChip 16 x 16 reads 32 bytes", "native", {0x00FF, 0xA300, 0xD000, 0x1206}, 0x31F, false, true},
        {"CHIP-8 DXY0 draws nothing", "modernChip8", {0xA300, 0xD000, 0x1204}, 0x300, false, false},
        {"native drops writes beyond 0xFFE", "native", {0xAFFE, 0xF033, 0x1204}, 0xFFF, true, false},
        {"other profiles wrap them to 0", "modernChip8", {0xAFFF, 0xF033, 0x1204}, 0x000, true, true},
        {"FX65 reads only", "modernChip8", {0xA300, 0xF165, 0x1204}, 0x301, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(c.profile, {{0x200, c.code}});
        breakpoints() = {};
        // Exactly one kind of access is watched in each case, so a load must not set off a write
        // watch.
        breakpoints().addMemoryWatch(c.watched, c.watched, !c.onWrite, c.onWrite);
        EXPECT_EQ(playUntilStopped(2), c.stops);
        if (c.stops) {
            // This is the address of the closing jump: five words give 0x208, three give 0x204.
            EXPECT_EQ(machine.pc, 0x200 + 2 * (c.code.size() - 1));
        }
    }
}

TEST_F(Debugging, AMachineErrorEndsAStepOverWithItsMessage)
{
    load("native", {{0x200, {0x2300, 0x6101}}, {0x300, {0x6201, 0xF0FF}}});
    EXPECT_EQ(session->stepOver(), Session::StepEnd::Error);
    EXPECT_EQ(machine.status, Chip8::Stopped);
    // The program counter stays on the instruction that failed, the second one of the subroutine.
    EXPECT_EQ(machine.pc, 0x302);
    EXPECT_EQ(messages, std::vector<std::string>{"Instruction F0FF at 302: F0NN not supported yet"});
    EXPECT_EQ(machine.debugger, nullptr); // the step's hook is gone with it
}

TEST_F(Debugging, EditsWhilePausedDoNotSetOffRegisterWatchpoints)
{
    load("native", countingLoop);
    breakpoints().addRegisterWatch("V5");
    session->stepInto();
    machine.V[5] = 0x42; // the user's edit
    // The comparison has to span one instruction and not the time between steps, or the edit above
    // would count as a change made by the program.
    EXPECT_EQ(session->stepInto(), Session::StepEnd::Done);
    EXPECT_FALSE(playUntilStopped(2));
    EXPECT_TRUE(messages.empty());
}

TEST_F(Debugging, MemoryEditsWhilePausedAreKeptByTheHistoryAndRefusedOtherwise)
{
    // 0x206 jumps back to 0x204; the user turns it into a jump to 0x200, which sets V3 to 0 again.
    load("native", countingLoop);
    // Two set-up instructions and two rounds of the loop leave the machine at 0x204 with V3 = 2.
    for (int k = 0; k < 6; ++k)
        session->stepInto();
    // Only the low byte of the jump changes, turning 0x1204 into 0x1200.
    EXPECT_TRUE(session->writeMemory(0x207, 0x00));
    EXPECT_EQ(machine.memory[0x207], 0x00);
    // The addition, the edited jump and the instruction at 0x200 run, which leaves 0x202 next.
    for (int k = 0; k < 3; ++k)
        session->stepInto();
    EXPECT_EQ(machine.pc, 0x202) << "the edited jump ran";
    EXPECT_EQ(session->stepBack(2), 2u);
    EXPECT_EQ(machine.pc, 0x206);
    EXPECT_EQ(machine.memory[0x207], 0x00) << "going back after the edit replays the edited machine";
    // Nine instructions ran and two were taken back, so only seven are left to undo. Asking for
    // more ends at the start and is reported there.
    EXPECT_EQ(session->stepBack(100), 7u);
    EXPECT_EQ(machine.memory[0x207], 0x04) << "going back before the edit undoes it";
    EXPECT_EQ(messages, (std::vector<std::string>{"Start of the recorded history"}));

    messages.clear();
    // Memory ends at 0xFFE here, so this is the first address past it; the machine is paused, so
    // only the range can be the reason for refusing.
    EXPECT_FALSE(session->writeMemory(0xFFF, 1)) << "native has 4095 bytes";
    session->play();
    EXPECT_FALSE(session->writeMemory(0x300, 1));
    EXPECT_EQ(machine.memory[0x300], 0);
    EXPECT_EQ(messages, (std::vector<std::string>{"0xFFF lies beyond memory", "Pause the machine to change its memory"}));
}

TEST_F(Debugging, StepsBackAndForthAfterADebuggerStopMoveOneRealInstructionEach)
{
    // 0x204 calls 0x20C, which sets V5 and returns; at 10 instructions a frame a stop leaves
    // the rest of its frame held.
    const std::map<std::uint16_t, std::vector<std::uint16_t>> loopWithCall = {
        {0x200, {0x6300, 0xA300, 0x220C, 0x7301, 0xF055, 0x1204, 0x8530, 0x00EE}}};
    struct Case {
        const char* what;
        std::function<void(Session&)> stop;
        std::uint16_t pcAtStop;
        std::vector<std::uint16_t> pcsBack; // after each single step back
    };
    // The step out ends at 0x206, after the subroutine's two instructions, and the breakpoint
    // stops one instruction later at 0x208. Going back must enter the subroutine again through its
    // return at 0x20E instead of skipping the call.
    const Case cases[] = {
        {"step out", [](Session& s) { for (int k = 0; k < 3; ++k) s.stepInto(); s.stepOut(); }, 0x206,
         {0x20E, 0x20C, 0x204}},
        {"a breakpoint", [](Session& s) { s.debugger.breakpoints.addBreakpoint(0x208); s.play();
                                          for (int k = 0; k < 3 && s.machine().status != Chip8::Stopped; ++k) s.runFrame(); },
         0x208, {0x206, 0x20E, 0x20C}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load("native", loopWithCall);
        c.stop(*session);
        ASSERT_EQ(machine.pc, c.pcAtStop);
        for (std::uint16_t pc : c.pcsBack) {
            EXPECT_EQ(session->stepBack(1), 1u);
            EXPECT_EQ(machine.pc, pc);
        }
        // The last entry is where the machine already stands after stepping back, so the way
        // forward starts from the one before it.
        for (auto pc = c.pcsBack.rbegin() + 1; pc != c.pcsBack.rend(); ++pc) {
            EXPECT_TRUE(session->step());
            EXPECT_EQ(machine.pc, *pc) << "forward again along the same path";
        }
        // One more step covers the last instruction before the stop, which pcsBack does not list.
        EXPECT_TRUE(session->step());
        EXPECT_EQ(machine.pc, c.pcAtStop);
        EXPECT_EQ(session->history().instructionsAhead(), 0u) << "at the stop, nothing held is left ahead";
    }
}

} // namespace

#include "session/History.h"
#include "session/Session.h"
#include "session/SessionInternals.h"
#include "vm/Profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> romBytes(const std::string& name)
{
    std::ifstream file(std::string(CHIP8VM_ROMS_DIR) + "/" + name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The machine's image as the history would compare it, whatever its run status.
std::vector<std::uint8_t> pausedImage(const Chip8::VirtualMachine& machine)
{
    auto copy = std::make_unique<Chip8::VirtualMachine>(machine);
    copy->status = Chip8::Stopped;
    return machineImage(*copy);
}

// A session on `profile` running `image` (at the profile's speed for 0), seeded, with no front end.
std::unique_ptr<Session> sessionWith(const std::vector<std::uint8_t>& image, const Chip8::Profile& profile,
                                     std::uint32_t instructionsPerFrame = 0)
{
    auto session = std::make_unique<Session>();
    session->overrides.profile = &profile;
    session->overrides.instructionsPerFrame = instructionsPerFrame;
    session->fixSeed(5);
    session->loadProgram(image);
    return session;
}

// Draws random sprites and keeps random numbers in registers: CXNN and DXYN every loop.
const std::vector<std::uint8_t> randomDrawer = {
    0xC0, 0x3F, // V0 = random & 3F
    0xC1, 0x1F, // V1 = random & 1F
    0xC2, 0xFF, // V2 = random
    0xA0, 0x00, // I = 0 (font)
    0xD0, 0x15, // draw at V0, V1
    0x12, 0x00, // again
};

// A loop that calls a subroutine drawing a random number, with the delay timer running:
// 0x200 V0 = 10, DT = V0; 0x204 I = 0x300, call 0x210, V3 += 1, again from 0x204;
// 0x210 V1 = random, BCD of V1 at I, V2 += 1, return.
const std::vector<std::uint8_t> callingLoop = {
    0x60, 0x0A, 0xF0, 0x15, 0xA3, 0x00, 0x22, 0x10, 0x73, 0x01, 0x12, 0x04, 0x00, 0x00, 0x00, 0x00,
    0xC1, 0xFF, 0xF1, 0x33, 0x72, 0x01, 0x00, 0xEE,
};

// Counts the instructions the debugger lets by, which are the ones that run.
class RanCounter : public Session::InstructionObserver {
public:
    void attach(Chip8::VirtualMachine*) override {}
    bool onInstruction(std::uint16_t word) override
    {
        const bool goes = !next || next->onInstruction(word);
        ran += goes ? 1 : 0;
        return goes;
    }
    std::uint64_t ran = 0;
};

// The image of `start` after `count` instructions run frame by frame as Play runs them, with
// no debugger: the last frame is cut after its share.
std::vector<std::uint8_t> imageAfter(const Chip8::VirtualMachine& start, std::uint64_t count)
{
    auto machine = std::make_unique<Chip8::VirtualMachine>(start);
    machine->frontend = nullptr;
    machine->debugger = nullptr;
    machine->status = Chip8::Running;
    while (count > 0) {
        auto whole = std::make_unique<Chip8::VirtualMachine>(*machine);
        const std::uint32_t done = whole->runFrame();
        if (done > count) {
            machine->runFrameStart(static_cast<std::uint32_t>(count));
            break;
        }
        machine = std::move(whole);
        count -= done;
    }
    return pausedImage(*machine);
}

} // namespace

// Stepping back one instruction at a time through a real program gives every state it had
// on the way, and stepping forward again gives them once more; in native and another profile.
TEST(History, StepBackAndForwardGiveTheStatesOfTheWay)
{
    if (!std::filesystem::exists(CHIP8VM_ROMS_DIR))
        GTEST_SKIP() << "no test programs in " << CHIP8VM_ROMS_DIR;
    const std::vector<std::uint8_t> rom = romBytes("3-corax+.ch8");
    for (const Chip8::Profile* profile : {&Chip8::nativeProfile, Chip8::findProfile("modernSuperchip")}) {
        SCOPED_TRACE(std::string(profile->id));
        auto session = sessionWith(rom, *profile);
        std::vector<std::vector<std::uint8_t>> seen{pausedImage(session->machine())};
        constexpr int steps = 600;
        for (int i = 0; i < steps; ++i) {
            ASSERT_TRUE(session->step());
            seen.push_back(pausedImage(session->machine()));
        }
        for (int i = steps - 1; i >= 0; --i) {
            ASSERT_EQ(session->stepBack(1), 1u);
            ASSERT_EQ(pausedImage(session->machine()), seen[static_cast<std::size_t>(i)]) << "back to " << i;
        }
        for (int i = 1; i <= steps; ++i) {
            ASSERT_TRUE(session->step());
            ASSERT_EQ(pausedImage(session->machine()), seen[static_cast<std::size_t>(i)]) << "forward to " << i;
        }
    }
}

// Frames of a program that draws random numbers: rewinding frame by frame and stepping back
// into frames gives the states of the way; a live run from a point in the past goes on as
// the first run did.
TEST(History, RewindThroughFramesIsExact)
{
    for (const Chip8::Profile* profile :
         {&Chip8::nativeProfile, Chip8::findProfile("modernChip8"), Chip8::findProfile("xochip")}) {
        SCOPED_TRACE(std::string(profile->id));
        auto session = sessionWith(randomDrawer, *profile);
        session->play();
        std::vector<std::vector<std::uint8_t>> frames{pausedImage(session->machine())};
        constexpr int count = 700;
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(session->runFrame());
            frames.push_back(pausedImage(session->machine()));
        }
        for (int i = count - 1; i >= 0; --i) {
            ASSERT_EQ(session->rewindFrames(1), 1u);
            ASSERT_EQ(pausedImage(session->machine()), frames[static_cast<std::size_t>(i)]) << "frame " << i;
        }
        // Forward into the middle of a frame and back out of it.
        const std::uint64_t inFrame = SessionInternals::history(*session).stepForward(SessionInternals::machine(*session), 5);
        EXPECT_EQ(inFrame, 5u);
        EXPECT_EQ(session->stepBack(5), 5u);
        EXPECT_EQ(pausedImage(session->machine()), frames[0]);

        // Run again from frame 300 with the same (no) keys: the same frames follow.
        SessionInternals::history(*session).stepForward(SessionInternals::machine(*session), ~std::uint64_t{0});
        session->rewindFrames(400);
        EXPECT_EQ(pausedImage(session->machine()), frames[300]);
        session->play();
        for (int i = 301; i <= count; ++i) {
            ASSERT_TRUE(session->runFrame());
            ASSERT_EQ(pausedImage(session->machine()), frames[static_cast<std::size_t>(i)]) << "again " << i;
        }
    }
}

// At the oldest point nothing moves and the session says so.
TEST(History, StartOfHistoryIsReported)
{
    auto session = sessionWith(randomDrawer, Chip8::nativeProfile);
    std::vector<std::string> messages;
    session->onMessage = [&messages](Session::MessageKind, const std::string& text) { messages.push_back(text); };
    ASSERT_TRUE(session->step());
    ASSERT_TRUE(session->step());
    EXPECT_EQ(session->stepBack(5), 2u);
    EXPECT_EQ(session->stepBack(1), 0u);
    EXPECT_EQ(session->rewindFrames(1), 0u);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], "Start of the recorded history");
}

// Loading a program or stopping starts a new history.
TEST(History, LoadAndStopStartAgain)
{
    auto session = sessionWith(randomDrawer, Chip8::nativeProfile);
    session->play();
    for (int i = 0; i < 10; ++i)
        session->runFrame();
    EXPECT_GT(session->history().instructionsBehind(), 0u);
    session->loadProgram(randomDrawer);
    EXPECT_EQ(session->history().instructionsBehind(), 0u);
    EXPECT_EQ(session->stepBack(1), 0u);
    session->play();
    session->runFrame();
    session->stop();
    EXPECT_EQ(session->history().instructionsBehind(), 0u);
}

// A machine error is recorded with the instructions before it, the refused one counted as
// begun: one step back undoes the attempt, the next one the load before it.
TEST(History, StepBackFromAnError)
{
    // Three loads, then a word native cannot run.
    auto session = sessionWith({0x60, 0x01, 0x61, 0x02, 0x62, 0x03, 0xB0, 0x00}, Chip8::nativeProfile);
    session->play();
    EXPECT_FALSE(session->runFrame());
    EXPECT_EQ(session->machine().pc, 0x206);
    EXPECT_EQ(session->stepBack(1), 1u);
    EXPECT_EQ(session->machine().pc, 0x206);
    EXPECT_EQ(session->machine().V[2], 3);
    EXPECT_EQ(session->stepBack(1), 1u);
    EXPECT_EQ(session->machine().pc, 0x204);
    EXPECT_EQ(session->machine().V[2], 0);
    EXPECT_EQ(session->stepBack(2), 2u);
    EXPECT_EQ(session->machine().pc, 0x200);
}

// A program that rewrites all of XO-CHIP's memory with random bytes every frame: 60 s of
// machine time fit in the budget and can all be reached back.
TEST(History, WorstCaseStaysWithinTheBudget)
{
    // Stores 13 random bytes at I (which moves on by 13) 4,864 times: 0x300 to 0xF800, then over again.
    const std::vector<std::uint8_t> filler = {
        0xA3, 0x00, 0x6D, 0x00, // I = 0x300, VD = 0
        0xC0, 0xFF, 0xC1, 0xFF, 0xC2, 0xFF, 0xC3, 0xFF, 0xC4, 0xFF, 0xC5, 0xFF, 0xC6, 0xFF, // V0..VC random
        0xC7, 0xFF, 0xC8, 0xFF, 0xC9, 0xFF, 0xCA, 0xFF, 0xCB, 0xFF, 0xCC, 0xFF,
        0xFC, 0x55,             // store V0..VC at I
        0x7E, 0x01, 0x4E, 0x00, 0x7D, 0x01, // VE:VD count the stores
        0x3D, 0x13, 0x12, 0x04, // 19 x 256 stores, then from the start
        0x12, 0x00,
    };
    auto session = sessionWith(filler, *Chip8::findProfile("xochip"), 100000);
    session->play();
    constexpr int frames = 3700;
    for (int i = 0; i < frames; ++i)
        ASSERT_TRUE(session->runFrame());
    EXPECT_LE(session->history().bytesUsed(), History::defaultBudget);
    EXPECT_GE(session->history().framesHeld(), 3600u);
    EXPECT_EQ(session->rewindFrames(3600), 3600u);
}

// Where the debugger stops the machine in front of an instruction (a breakpoint in the middle
// of a frame, the end of a step over, step out or run to), one step back undoes the last
// instruction that ran, not the one the machine stopped in front of nor native's refused rest
// of the frame; further steps back and forward again give the states of the way, and the last
// step forward the stopped machine.
TEST(History, StepBackAfterADebuggerStopUndoesTheLastInstructionThatRan)
{
    const struct {
        const char* name;
        std::uint32_t breakAt;
        const char* condition;
        std::function<Session::StepEnd(Session&)> then; // after the breakpoint's stop; none: the stop itself
        std::uint16_t stoppedAt;
        std::uint16_t backAt; // pc one step back
    } cases[] = {
        {"breakpoint", 0x208, "V3 == 2", nullptr, 0x208, 0x216},
        {"step over", 0x206, "", [](Session& s) { return s.stepOver(); }, 0x208, 0x216},
        {"step out", 0x212, "", [](Session& s) { return s.stepOut(); }, 0x208, 0x216},
        {"run to", 0x206, "", [](Session& s) { return s.runTo(0x20A); }, 0x20A, 0x208},
    };
    for (const Chip8::Profile* profile : {&Chip8::nativeProfile, Chip8::findProfile("modernChip8")}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(profile->id) + ", " + c.name);
            auto session = sessionWith(callingLoop, *profile, 10);
            RanCounter counter;
            session->observe(&counter);
            ASSERT_NE(session->debugger.breakpoints.addBreakpoint(c.breakAt, c.condition).id, 0);
            auto start = std::make_unique<Chip8::VirtualMachine>(session->machine());
            session->play();
            for (int frame = 0; frame < 100 && session->machine().status != Chip8::Stopped; ++frame)
                ASSERT_TRUE(session->runFrame());
            ASSERT_EQ(session->machine().pc, c.breakAt);
            if (c.then) {
                start = std::make_unique<Chip8::VirtualMachine>(session->machine());
                counter.ran = 0;
                ASSERT_EQ(c.then(*session), Session::StepEnd::Done);
            }
            ASSERT_EQ(session->machine().pc, c.stoppedAt);
            const std::vector<std::uint8_t> stopped = pausedImage(session->machine());
            const std::uint64_t ran = counter.ran;
            ASSERT_GE(ran, 3u);

            for (std::uint64_t back = 1; back <= 3; ++back) {
                ASSERT_EQ(session->stepBack(1), 1u);
                EXPECT_EQ(pausedImage(session->machine()), imageAfter(*start, ran - back)) << "back " << back;
                if (back == 1) {
                    EXPECT_EQ(session->machine().pc, c.backAt);
                }
            }
            for (std::uint64_t back = 2; back >= 1; --back) {
                ASSERT_TRUE(session->step());
                EXPECT_EQ(pausedImage(session->machine()), imageAfter(*start, ran - back)) << "forward to " << back;
            }
            ASSERT_TRUE(session->step());
            EXPECT_EQ(pausedImage(session->machine()), stopped);
            session->observe(nullptr);
        }
    }
}

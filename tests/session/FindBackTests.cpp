#include "debugger/StopProbe.h"
#include "debugger/WriteProbe.h"
#include "session/History.h"
#include "session/Session.h"
#include "vm/Profile.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Writes 7 at 0x300 once, then counts in V1 for ever:
// 0x200 I = 0x300, V0 = 7, save V0; 0x206 V1 += 1, jump 0x206.
const std::vector<std::uint8_t> writeOnceThenCount = {0xA3, 0x00, 0x60, 0x07, 0xF0, 0x55, 0x71, 0x01, 0x12, 0x06};

// The program above run for `frames` frames at 1,000 instructions a frame: a key frame every
// hundred frames, so that the write lies many key frames back.
std::unique_ptr<Session> ranFor(std::uint32_t frames)
{
    auto session = std::make_unique<Session>();
    session->overrides.profile = &Chip8::nativeProfile;
    session->overrides.instructionsPerFrame = 1000;
    session->fixSeed(1);
    session->loadProgram(writeOnceThenCount);
    session->play();
    for (std::uint32_t frame = 0; frame < frames; ++frame)
        EXPECT_TRUE(session->runFrame());
    session->pause();
    return session;
}

WriteTarget byteAt(std::uint32_t address)
{
    WriteTarget target;
    target.kind = WriteTarget::Kind::Memory;
    target.address = address;
    target.name = "the byte";
    return target;
}

} // namespace

// A write many key frames back is found, and only looking leaves the machine and the history's
// place exactly as they were.
TEST(FindBack, LookingFindsAWriteFarBackAndChangesNothing)
{
    const auto session = ranFor(1000);
    const std::vector<std::uint8_t> before = machineImage(session->machine());
    const std::uint64_t behind = session->history().instructionsBehind();
    WriteProbe probe(byteAt(0x300), session->machine());
    const std::optional<History::Found> found = session->findBack(probe, false);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->pc, 0x204u);
    EXPECT_EQ(found->frames, 999u); // the write ran in the first frame
    EXPECT_EQ(found->instructions, behind - 2);
    EXPECT_EQ(machineImage(session->machine()), before);
    EXPECT_EQ(session->history().instructionsBehind(), behind);
}

// Going there puts the machine before the write; from there nothing earlier wrote the byte.
TEST(FindBack, GoingThereStopsBeforeTheWrite)
{
    const auto session = ranFor(1000);
    WriteProbe probe(byteAt(0x300), session->machine());
    ASSERT_TRUE(session->findBack(probe, true));
    EXPECT_EQ(session->machine().pc, 0x204);
    EXPECT_EQ(session->machine().V[0], 7);
    EXPECT_EQ(session->machine().memory[0x300], 0);
    EXPECT_EQ(session->machine().status, Chip8::Stopped);
    EXPECT_EQ(session->history().instructionsBehind(), 2u);
    WriteProbe again(byteAt(0x300), session->machine());
    EXPECT_FALSE(session->findBack(again, false));
}

// A watchpoint hit completed at the current point is now, not the past: reverse-continue goes
// to the one before, however the last frame ended.
TEST(FindBack, AStopAtTheCurrentPointIsNotInThePast)
{
    for (const int extraSteps : {0, 1, 2}) {
        const auto session = ranFor(2);
        for (int step = 0; step < extraSteps; ++step)
            ASSERT_TRUE(session->step());
        ASSERT_TRUE(session->debugger.breakpoints.addRegisterWatch("V1").id);
        SCOPED_TRACE(extraSteps);
        const bool justCounted = session->machine().pc == 0x208; // the last instruction changed V1
        const std::uint8_t counted = session->machine().V[1];
        ASSERT_TRUE(session->reverseContinue());
        EXPECT_EQ(session->machine().pc, 0x208);
        EXPECT_EQ(session->machine().V[1], justCounted ? static_cast<std::uint8_t>(counted - 1) : counted);
        EXPECT_EQ(session->history().instructionsAhead(), justCounted ? 2u : 1u);
    }
}

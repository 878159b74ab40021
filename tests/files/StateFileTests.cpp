/*
 * Checks state files in both directions: writeStateFile turns a machine into bytes, and
 * applyStateFile puts such bytes back into another machine or refuses them. One test makes a round
 * trip with varied values, one feeds damaged blocks and expects an unchanged machine, and one
 * repeats the round trip for every entry of the profile table. States are compared as whole blocks
 * through getState, with separate checks for polled keys, the profile and the instruction rate.
 */
#include "files/StateFile.h"

#include "files/ProgramFile.h"
#include "tests/files/VariedMachine.h"
#include "tests/platform/TemporaryFolder.h"
#include "vm/ByteOrder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

std::string bytesOf(const Chip8::MachineState& state)
{
    return std::string(reinterpret_cast<const char*>(state.data()), state.size());
}

TEST(StateFile, SlotFilesAreNamedBySlotNumber)
{
    EXPECT_EQ(slotStatePath("/d/savestates", 2), "/d/savestates/savedstate2.c8state");
    EXPECT_EQ(slotPicturePath("/d/savestates", 0), "/d/savestates/screenshot0.png");
}

TEST(StateFile, WrittenStateComesBackWholeWithPolledKeysCleared)
{
    TemporaryFolder folder;
    const std::string path = slotStatePath(folder.path, 2);
    auto saved = std::make_unique<Chip8::VirtualMachine>();
    makeVaried(*saved);
    ASSERT_EQ(writeStateFile(*saved, path).message(), "");
    ASSERT_EQ(writeStateFile(*saved, path).message(), ""); // a second save replaces, never grows

    std::string bytes;
    ASSERT_EQ(readFileBytes(path, Chip8::machineStateSize, bytes).message(), "");
    EXPECT_EQ(bytes, bytesOf(saved->getState()));

    auto loaded = std::make_unique<Chip8::VirtualMachine>();
    loaded->reset();
    // Keys are marked as polled first, so that the loop at the end shows the load cleared them and
    // did not merely find them clear.
    loaded->keyPolled[0] = loaded->keyPolled[15] = true;
    ASSERT_EQ(applyStateFile(*loaded, bytes).message(), "");
    EXPECT_EQ(loaded->getState(), saved->getState());
    EXPECT_EQ(loaded->status, Chip8::Stopped);
    for (bool polled : loaded->keyPolled)
        EXPECT_FALSE(polled);
}

TEST(StateFile, RefusedStateLeavesTheMachineUntouched)
{
    auto valid = std::make_unique<Chip8::VirtualMachine>();
    makeVaried(*valid);
    const Chip8::MachineState good = valid->getState();
    // Works on a copy of the good block and overwrites `size` bytes at `offset`, so each case
    // carries one fault and the refusal can be traced to that field.
    const auto edited = [&good](std::size_t offset, std::uint32_t value, std::size_t size) {
        Chip8::MachineState state = good;
        Chip8::storeLittleEndian(state, offset, value, size);
        return bytesOf(state);
    };
    const auto withFloat = [&good](std::size_t offset, float value) {
        Chip8::MachineState state = good;
        Chip8::storeFloat(state, offset, value);
        return bytesOf(state);
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* messagePart;
    };
    namespace Offset = Chip8::StateOffset;
    // A whole block is 53336 bytes, so the length cases sit one byte either side of it. The values
    // lie just outside what is accepted: makeVaried uses a stack pointer of 15, which the round
    // trip above loads, and 16 is refused here. 0xFFFFFFFF is -1 in a signed 32-bit field. The
    // accumulators are refused for not being finite, not for their sign, since makeVaried's -2.5
    // loads.
    const Case cases[] = {
        {"empty", "", "0 bytes"},
        {"one byte short", bytesOf(good).substr(1), "53335 bytes"},
        {"one byte long", bytesOf(good) + '\0', "53337 bytes"},
        {"stack pointer 16", edited(Offset::sp, 16, 1), "stack pointer"},
        {"status 4", edited(Offset::status, 4, 4), "status"},
        {"status -1", edited(Offset::status, 0xFFFFFFFF, 4), "status"},
        {"flag byte 2", edited(Offset::largeDisplay, 2, 1), "flag"},
        {"rate above the ceiling", edited(Offset::instructionsPerSecond, Chip8::maxInstructionsPerSecond + 1, 4),
         "rate"},
        {"accumulator not a number",
         withFloat(Offset::instructionAccumulator, std::numeric_limits<float>::quiet_NaN()), "accumulator"},
        {"accumulator infinite", withFloat(Offset::timerAccumulator, INFINITY), "accumulator"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto machine = std::make_unique<Chip8::VirtualMachine>();
        machine->reset();
        // A refusal must come before any change, the clearing of polled keys included, so one key
        // is set here and checked after the call.
        machine->keyPolled[4] = true;
        const Chip8::MachineState before = machine->getState();
        const std::string message = applyStateFile(*machine, testCase.bytes).message();
        EXPECT_NE(message.find(testCase.messagePart), std::string::npos) << message;
        EXPECT_EQ(machine->getState(), before);
        EXPECT_TRUE(machine->keyPolled[4]);
    }
}

} // namespace

namespace {

TEST(StateFile, EachProfileWritesAFileThatBringsItBack)
{
    TemporaryFolder folder;
    const std::string path = folder.path + "/state";
    const std::vector<std::uint8_t> program = {0x60, 0x2A, 0xA3, 0x00, 0xF0, 0x55, 0x12, 0x06};
    for (const Chip8::Profile& profile : Chip8::profileTable) {
        SCOPED_TRACE(std::string(profile.id));
        auto saved = std::make_unique<Chip8::VirtualMachine>();
        saved->setProfile(profile);
        saved->loadProgram(program);
        saved->setInstructionsPerFrame(9);
        saved->runFrame();
        ASSERT_EQ(writeStateFile(*saved, path).message(), "");
        const std::string bytes = TemporaryFolder::read(path);
        // Native keeps the block of earlier versions, which every slot file of theirs holds.
        EXPECT_EQ(bytes.size() == Chip8::machineStateSize, Chip8::isNative(profile));

        // Loaded over a machine of another profile, it brings back its own.
        auto loaded = std::make_unique<Chip8::VirtualMachine>();
        loaded->setProfile(Chip8::isNative(profile) ? *Chip8::findProfile("superchip") : Chip8::nativeProfile);
        ASSERT_EQ(applyStateFile(*loaded, bytes).message(), "");
        // Compares addresses: the loaded machine must point at the table's own entry, which is why
        // the loop takes `profile` by reference.
        EXPECT_EQ(loaded->profile, &profile);
        EXPECT_EQ(loaded->instructionsPerSecond, saved->instructionsPerSecond);
        EXPECT_EQ(loaded->getState(), saved->getState());
        EXPECT_EQ(stateFileBytes(*loaded), bytes);
    }
}

} // namespace

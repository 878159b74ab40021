#include "debugger/Debugger.h"

#include "vm/Profile.h"
#include "vm/VirtualMachine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class DebuggerRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        machine->reset();
        machine->debugger = &debugger;
        debugger.attach(machine.get());
    }

    void put(std::uint16_t address, std::uint16_t word)
    {
        machine->memory[address] = static_cast<std::uint8_t>(word >> 8);
        machine->memory[address + 1] = static_cast<std::uint8_t>(word);
    }

    std::unique_ptr<Chip8::VirtualMachine> machine = std::make_unique<Chip8::VirtualMachine>();
    Debugger debugger;
};

TEST_F(DebuggerRows, RowsShowAddressWordAndMnemonicFromMemory)
{
    put(0x2FE, 0x00E0);
    put(0x300, 0x6A02);
    put(0x302, 0xD12F);
    put(0xFFC, 0x1234);
    struct Case {
        std::uint32_t address;
        const char* text;
    };
    const Case cases[] = {
        {0x2FE, "2FE E0 clearscreen"},
        {0x300, "300 6A02 load VA, 2"},
        {0x301, "301 2D1 "}, // an odd address reads across two words
        {0x302, "302 D12F draw V1, V2, 15"},
        {0x330, "330 0 "},
        {0xFFC, "FFC 1234 jump 234"},
        {0xFFE, "FFE 0 "}, // native's last whole word starts at FFD
    };
    for (const Case& c : cases)
        EXPECT_EQ(debugger.rowText(c.address), c.text);
}

TEST_F(DebuggerRows, RowsFollowChangedMemoryAndShiftFlavour)
{
    put(0x302, 0x8126);
    EXPECT_EQ(debugger.rowText(0x302), "302 8126 shiftright V1");

    machine->shiftFromVy = true;
    EXPECT_EQ(debugger.rowText(0x302), "302 8126 shiftright V1, V2");

    put(0x302, 0x00EE); // a program that rewrites its own code
    EXPECT_EQ(debugger.rowText(0x302), "302 EE return");
    EXPECT_EQ(debugger.disassemble(0x812E), "shiftleft V1, V2");
}

TEST_F(DebuggerRows, XoChipLongLoadTakesItsAddressFromTheNextWord)
{
    const Chip8::Profile& xoChip = *Chip8::findProfile("xochip");
    put(0x302, 0xF000);
    put(0x304, 0x1234);
    put(0xFFFC, 0xF000); // its address would lie beyond memory
    EXPECT_EQ(debugger.rowText(0x302), "302 F000 NOT SUPPORTED: F0NN, I = 28bit address"); // native as ever

    machine->profile = &xoChip;
    EXPECT_EQ(debugger.rowText(0x302), "302 F000 loadilong 1234"); // the cached row follows the flavour
    put(0x304, 0xABCD); // the address is rewritten: the cached row follows
    EXPECT_EQ(debugger.rowText(0x302), "302 F000 loadilong ABCD");
    EXPECT_EQ(debugger.rowText(0x304), "304 ABCD loadi BCD"); // a jump into the address word shows it
    // XO-CHIP's memory is larger than the one the cache was made for.
    EXPECT_EQ(debugger.rowText(0xFFFC), "FFFC F000 loadilong 0");
    EXPECT_EQ(debugger.disassemble(0xF73A), "loadpitch V7");
}

// On a profile's machine the keypad skips and BNNN run, and the listing names them (native's
// own texts call them unsupported); BNNN follows the jump switch.
TEST_F(DebuggerRows, ProfilesNameTheKeypadSkipsAndTheOffsetJump)
{
    put(0x300, 0xE39E);
    put(0x302, 0xE4A1);
    put(0x304, 0xB2A0);
    put(0x306, 0xE3FF);
    struct Case {
        const char* profile;
        bool jump;
        const char* texts[4];
    };
    const Case cases[] = {
        {"native", false,
         {"300 E39E NOT SUPPORTED: invalid keypress instruction", "302 E4A1 NOT SUPPORTED: invalid keypress instruction",
          "304 B2A0 NOT SUPPORTED: jumpv0 2A0, V0", "306 E3FF NOT SUPPORTED: invalid keypress instruction"}},
        {"modernChip8", false,
         {"300 E39E skipifkey V3", "302 E4A1 skipifnotkey V4", "304 B2A0 jumpv0 2A0, V0",
          "306 E3FF NOT SUPPORTED: invalid keypress instruction"}},
        {"modernChip8", true, // the rows built above follow the switch
         {"300 E39E skipifkey V3", "302 E4A1 skipifnotkey V4", "304 B2A0 jumpvx 2A0, V2",
          "306 E3FF NOT SUPPORTED: invalid keypress instruction"}},
        {"xochip", false,
         {"300 E39E skipifkey V3", "302 E4A1 skipifnotkey V4", "304 B2A0 jumpv0 2A0, V0",
          "306 E3FF NOT SUPPORTED: invalid keypress instruction"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + (c.jump ? " with jump" : ""));
        machine->profile = Chip8::findProfile(c.profile);
        machine->quirks = c.jump ? Chip8::QuirkSet{Chip8::Quirk::jump} : Chip8::QuirkSet{};
        for (std::uint32_t row = 0; row < 4; ++row)
            EXPECT_EQ(debugger.rowText(0x300 + 2 * row), c.texts[row]);
    }
}

// The last address's row shows the word the machine would run there: native reads 0 past its
// last byte, the profiles wrap to the first (here the font's F0).
TEST_F(DebuggerRows, TheLastAddressShowsTheWordTheMachineRuns)
{
    struct Case {
        const char* profile;
        std::uint32_t address;
        const char* text;
    };
    const Case cases[] = {
        {"native", 0xFFE, "FFE 6000 load V0, 0"},
        {"originalChip8", 0xFFF, "FFF 60F0 load V0, F0"},
        {"originalChip8", 0x1000, "1000 F090 NOT SUPPORTED: F0NN, I = 28bit address"}, // pc past the end wraps
        {"xochip", 0xFFFF, "FFFF 60F0 load V0, F0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        machine->reset();
        machine->profile = Chip8::findProfile(c.profile);
        machine->memory[c.address & 0xFFFF] = 0x60;
        EXPECT_EQ(debugger.rowText(c.address), c.text);
    }
}

TEST_F(DebuggerRows, BreakpointStopsTheMachineBeforeTheInstruction)
{
    put(0x200, 0x6005);
    put(0x202, 0x6106);
    debugger.breakpoints = {0x300, 0x202};
    machine->pc = 0x200;
    machine->stepInstruction();
    EXPECT_EQ(machine->pc, 0x202);
    EXPECT_NE(machine->status, Chip8::Stopped);

    machine->stepInstruction();
    EXPECT_EQ(machine->pc, 0x202);
    EXPECT_EQ(machine->V[1], 0);
    EXPECT_EQ(machine->status, Chip8::Stopped);
    EXPECT_EQ(debugger.rowText(machine->pc), "202 6106 load V1, 6");
}

TEST(DebuggerUnattached, LetsEveryInstructionRun)
{
    Debugger debugger;
    debugger.breakpoints = {0x200};
    EXPECT_TRUE(debugger.onInstruction(0x00E0));
    EXPECT_EQ(debugger.disassemble(0x8126), "shiftright V1");
}

} // namespace

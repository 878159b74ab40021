/*
 * Runs single instruction words through VirtualMachine::execute and checks what each one does to
 * registers, memory, display, pc and status. The word is passed directly instead of being fetched
 * from memory, so a test controls everything the instruction sees. Many tests loop over a table of
 * cases on one machine and must therefore restore pc and the registers involved before each word.
 * Key instructions are observed through a fake front end that records which grid positions were
 * asked for. Where nothing may change, whole state blocks taken before and after are compared.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Fakes.h"
#include "vm/VirtualMachine.h"

using namespace Chip8;
using ::testing::ElementsAre;

namespace {

// GoogleTest builds a new fixture object for each test, so machine and front end start fresh every
// time. The front end is not connected until a test assigns machine.frontend.
class Instruction : public ::testing::Test {
protected:
    VirtualMachine machine;
    FakeFrontend frontend;

    void SetUp() override
    {
        // reset() leaves pc at 0. The expected addresses in these tests count from 0x200, so pc is
        // set after it.
        machine.reset();
        machine.pc = 0x200;
    }
    // Cell of the display at a row and column of 128-cell rows.
    std::uint8_t cell(int row, int column) const { return machine.display[row * 128 + column]; }
    void putSprite(std::uint16_t address, std::initializer_list<std::uint8_t> bytes)
    {
        std::memcpy(machine.memory + address, bytes.begin(), bytes.size());
        machine.I = address;
    }
};

} // namespace

TEST_F(Instruction, CallAndReturn)
{
    machine.execute(0x2333);
    EXPECT_EQ(0x333, machine.pc);
    // The stack holds the address of the call itself, not of the word after it. The return adds
    // the 2, giving 0x202; pushing 0x202 without changing the return would skip a word.
    EXPECT_EQ(0x200, machine.stack[0]);
    EXPECT_EQ(1, machine.sp);
    machine.execute(0x00EE);
    EXPECT_EQ(0x202, machine.pc);
    EXPECT_EQ(0, machine.sp);
    machine.execute(0x1ABC);
    EXPECT_EQ(0xABC, machine.pc);
}

TEST_F(Instruction, SkipsCompareRegistersAndConstants)
{
    struct Case {
        std::uint16_t word;
        std::uint8_t v0, v1;
        std::uint16_t pc;
    };
    // From 0x200, 0x204 means the next word was skipped and 0x202 means it was not.
    const Case cases[] = {
        {0x3000, 0, 0, 0x204}, {0x3000, 1, 0, 0x202}, {0x30FF, 0xFF, 0, 0x204},
        {0x4000, 0, 0, 0x202}, {0x4000, 1, 0, 0x204},
        {0x5010, 0, 0, 0x204}, {0x5010, 0, 1, 0x202}, {0x501F, 3, 3, 0x204}, // N ignored
        {0x9010, 0, 0, 0x202}, {0x9010, 0, 1, 0x204}, {0x9017, 2, 2, 0x202},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.word << " V0=" << int(c.v0) << " V1=" << int(c.v1));
        // Each execute moves pc, so it is put back for the next case.
        machine.pc = 0x200;
        machine.V[0] = c.v0;
        machine.V[1] = c.v1;
        machine.execute(c.word);
        EXPECT_EQ(c.pc, machine.pc);
    }
}

TEST_F(Instruction, ArithmeticAndFlags)
{
    // Registers are preset VF, then VX, then VY, so X or Y = F share one value.
    struct Case {
        std::uint16_t word;
        std::uint8_t vx, vy, vf;
        bool shiftFromVy;
        std::uint8_t expectVx, expectVf;
    };
    // A borrow clears VF: 1 - 5 wraps to 0xFC with flag 0. When Y is F, the old VF must be read
    // before the flag replaces it: 0x80F6 with VF = 0x8B gives 0x8B >> 1 = 0x45, while reading it
    // after the flag would give 1 >> 1 = 0. In 0x8FFE the flag 1 is written first and then
    // doubled, which leaves 2.
    const Case cases[] = {
        {0x6A42, 0, 0, 7, false, 0x42, 7},
        {0x70FF, 2, 7, 7, false, 0x01, 7}, // wraps, VF untouched
        {0x8010, 1, 9, 7, false, 9, 7},
        {0x8011, 0x05, 0x21, 7, false, 0x25, 7},
        {0x8012, 0x8F, 0xA9, 7, false, 0x89, 7},
        {0x8013, 0x0F, 0xFF, 7, false, 0xF0, 7},
        {0x8014, 1, 2, 7, false, 3, 0},
        {0x8014, 0xFA, 7, 0, false, 1, 1},
        {0x8F14, 12, 5, 12, false, 0, 0}, // flag written last: VF = 0, not 17
        {0x8015, 4, 4, 0, false, 0, 1},  // equal: no borrow
        {0x8015, 1, 5, 0, false, 0xFC, 0},
        {0x8017, 1, 5, 0, false, 4, 1},
        {0x80F7, 5, 1, 1, false, 0xFC, 0},
        {0x8016, 5, 0, 0, false, 2, 1},
        {0x8016, 0x8B, 0, 0, false, 0x45, 1},
        {0x8F06, 0x83, 0, 0, false, 0, 0}, // VF written first, then shifted itself
        {0x801E, 0x81, 0, 0, false, 2, 1},
        {0x8FFE, 0x81, 0x81, 0, false, 2, 2},
        {0x8016, 0xFF, 0x8B, 0, true, 0x45, 1},
        {0x801E, 0x00, 0x8B, 0, true, 0x16, 1},
        {0x80F6, 0, 0x8B, 0x8B, true, 0x45, 1},
        {0x80FE, 0, 0x8B, 0x8B, true, 0x16, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.word << " shiftFromVy=" << c.shiftFromVy);
        const unsigned x = (c.word >> 8) & 0xF, y = (c.word >> 4) & 0xF;
        machine.pc = 0x200;
        machine.shiftFromVy = c.shiftFromVy;
        machine.V[0xF] = c.vf;
        machine.V[x] = c.vx;
        machine.V[y] = c.vy;
        machine.execute(c.word);
        EXPECT_EQ(c.expectVx, machine.V[x]);
        // When X is F, both expectations read the same register, so such cases must list the same
        // value twice, as 0x8F14 does with 0 and 0.
        EXPECT_EQ(c.expectVf, machine.V[0xF]);
        EXPECT_EQ(0x202, machine.pc);
    }
}

TEST_F(Instruction, IndexAndTimerRegisters)
{
    machine.execute(0xA322);
    EXPECT_EQ(0x322, machine.I);

    struct Case {
        std::uint16_t word;
        std::uint16_t i;
        std::uint8_t v0;
        std::uint16_t expectI;
        std::uint8_t expectVf;
    };
    // Small glyphs take 5 bytes from address 0, so 0xA lies at 50 and an unmasked 0xFF at 5 * 255
    // = 1275. Large glyphs take 10 bytes from 0x051, so 3 lies at 81 + 30 = 111. FX1E sets VF when
    // the sum exceeds 0xFFF and clears it otherwise.
    const Case cases[] = {
        {0xF01E, 5, 4, 9, 0},
        {0xF01E, 0xFFF, 1, 0x1000, 1},
        {0xF01E, 0xFFE, 1, 0xFFF, 0},
        {0xF01E, 0xFFFF, 2, 0x0001, 1}, // I wraps at 16 bits, the sum is still above 0xFFF
        {0xF029, 0, 0xA, 50, 9},
        {0xF030, 0, 3, 111, 9},
        {0xF029, 0, 0xFF, 1275, 9}, // VX is not masked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.word << " I=" << c.i << " V0=" << int(c.v0));
        machine.I = c.i;
        machine.V[0] = c.v0;
        // The marker 9 is neither flag value, so a 9 afterwards proves that the font words leave
        // VF alone.
        machine.V[0xF] = 9;
        machine.execute(c.word);
        EXPECT_EQ(c.expectI, machine.I);
        EXPECT_EQ(c.expectVf, machine.V[0xF]);
    }

    machine.V[2] = 200;
    machine.execute(0xF215);
    machine.execute(0xF218);
    EXPECT_EQ(200u, machine.delayTimer);
    EXPECT_EQ(200u, machine.soundTimer);
    // The timers are wider than a register; FX07 keeps the low byte, so 0x1FF reads as 0xFF.
    machine.delayTimer = 0x1FF;
    machine.execute(0xF307);
    EXPECT_EQ(0xFF, machine.V[3]);
}

TEST_F(Instruction, RegisterBlocksAndDecimalDigits)
{
    machine.I = 0x300;
    machine.V[5] = 255;
    machine.execute(0xF533);
    EXPECT_THAT(std::vector<int>(machine.memory + 0x300, machine.memory + 0x303), ElementsAre(2, 5, 5));
    // A small value still writes three digits, and the leading zeros overwrite the 2 and 5 left by
    // 255.
    machine.V[5] = 7;
    machine.execute(0xF533);
    EXPECT_THAT(std::vector<int>(machine.memory + 0x300, machine.memory + 0x303), ElementsAre(0, 0, 7));

    machine.V[0] = 0xA;
    machine.V[1] = 0xB;
    machine.V[2] = 0xC;
    machine.V[3] = 0xD;
    machine.execute(0xF255);
    EXPECT_THAT(std::vector<int>(machine.memory + 0x300, machine.memory + 0x304), ElementsAre(0xA, 0xB, 0xC, 0));
    EXPECT_EQ(0x300, machine.I);

    // Clearing the registers first makes sure that the values found afterwards come from memory.
    std::memset(machine.V, 0, 16);
    machine.execute(0xF165);
    EXPECT_THAT(std::vector<int>(machine.V, machine.V + 3), ElementsAre(0xA, 0xB, 0));
    EXPECT_EQ(0x300, machine.I);
}

TEST_F(Instruction, MemoryEndsAt0xFFE)
{
    // The registers lie right behind memory, so a stray access would show in them.
    for (int k = 0; k < 16; ++k)
        machine.V[k] = static_cast<std::uint8_t>(0x40 + k);
    machine.I = 0xFFC;
    // Sixteen registers are to be stored, but only 0xFFC, 0xFFD and 0xFFE remain, so V0 to V2 are
    // written and the other thirteen are dropped.
    machine.execute(0xFF55);
    EXPECT_THAT(std::vector<int>(machine.memory + 0xFFC, machine.memory + 0xFFF), ElementsAre(0x40, 0x41, 0x42));
    EXPECT_EQ(0x40, machine.V[0]);

    // Loading past the end yields 0 instead of leaving the register alone, so V3 to VF are
    // cleared.
    machine.execute(0xFF65);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(k < 3 ? 0x40 + k : 0, machine.V[k]) << k;

    machine.V[0] = 0x40;
    machine.V[1] = 123;
    machine.I = 0xFFE;
    // Only the hundreds digit of 123 fits. The 2 would otherwise land in V0, which sits one byte
    // further on.
    machine.execute(0xF133);
    EXPECT_EQ(1, machine.memory[0xFFE]);
    EXPECT_EQ(0x40, machine.V[0]);

    // Both starts lie past the last byte. With 0xFFFF, an address that wrapped at 16 bits would
    // reach 0 and overwrite or load the font there.
    for (std::uint16_t start : {0xFFF, 0xFFFF}) {
        SCOPED_TRACE(start);
        machine.I = start;
        machine.pc = 0x200;
        const MachineState before = machine.getState();
        machine.execute(0xFF55);
        machine.execute(0xF133);
        // pc is part of the state block and has advanced by two words, so it must be put back
        // before the comparison.
        machine.pc = 0x200;
        EXPECT_EQ(before, machine.getState());
        machine.execute(0xFF65);
        for (std::uint8_t value : machine.V)
            ASSERT_EQ(0, value);
    }
}

TEST_F(Instruction, HP48FlagsTakeAtMostEightRegisters)
{
    for (int k = 0; k < 16; ++k)
        machine.V[k] = static_cast<std::uint8_t>(k + 1);
    // X = 2 stores three registers. The other five flags are 0 from the reset.
    machine.execute(0xF275);
    EXPECT_THAT(std::vector<int>(machine.hp48Flags, machine.hp48Flags + 8), ElementsAre(1, 2, 3, 0, 0, 0, 0, 0));
    // X = 15 asks for sixteen registers but stops at the eighth.
    machine.execute(0xFF75);
    EXPECT_THAT(std::vector<int>(machine.hp48Flags, machine.hp48Flags + 8), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8));
    EXPECT_EQ(0, machine.display[0]) << "flag registers overran into the display";

    for (int k = 0; k < 8; ++k)
        machine.hp48Flags[k] = static_cast<std::uint8_t>(0x50 + k);
    // Loading has the same limit: V0 to V7 take the flags, while V8 to VF keep k + 1.
    machine.execute(0xFF85);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(k < 8 ? 0x50 + k : k + 1, machine.V[k]) << k;
}

TEST_F(Instruction, RandomIsMaskedAndNeverMax)
{
    bool sawLow = false;
    // The mask 0xFF lets the whole drawn byte through. If 255 were as likely as any other value,
    // 2000 draws would miss it with a chance of about (255/256)^2000, or 0.04 percent, so a
    // generator that can return it would almost certainly fail here.
    for (int draw = 0; draw < 2000; ++draw) {
        machine.execute(0xC0FF);
        ASSERT_NE(255, machine.V[0]);
        machine.execute(0xC130);
        ASSERT_EQ(0, machine.V[1] & ~0x30);
        sawLow = sawLow || machine.V[0] < 128;
    }
    EXPECT_TRUE(sawLow);
}

TEST_F(Instruction, ChipEightSpriteDrawsTwoByTwoBlocksAndDetectsCollision)
{
    putSprite(0x300, {0xF0, 0x90, 0x90, 0x90, 0xF0});
    machine.execute(0xD005);
    EXPECT_EQ(0, machine.V[0xF]);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 16; ++c) {
            // Each sprite pixel covers two rows and two columns, hence the halved indices, and bit
            // 7 is the leftmost pixel. Cell (2, 2) is row 1, pixel 1, which is bit 6 of 0x90 and
            // so dark.
            const bool lit = (machine.memory[0x300 + r / 2] >> (7 - c / 2)) & 1;
            ASSERT_EQ(lit, cell(r, c)) << r << "," << c;
        }
    // Drawing flips cells, so the same sprite at the same place erases itself and reports the
    // collision.
    machine.execute(0xD005);
    EXPECT_EQ(1, machine.V[0xF]);
    for (std::uint8_t value : machine.display)
        ASSERT_EQ(0, value);
}

TEST_F(Instruction, SpriteHeightZero)
{
    std::vector<std::uint8_t> bytes(32, 0x80);
    std::memcpy(machine.memory + 0x300, bytes.data(), 32);
    machine.I = 0x300;
    machine.execute(0xD000); // CHIP-8: 16 rows of one byte
    // The last of the 16 sprite rows covers display rows 30 and 31, so row 32 must stay dark.
    EXPECT_EQ(1, cell(30, 0));
    EXPECT_EQ(0, cell(32, 0));

    // Without clearing, the second sprite would flip cells that the first one left lit.
    machine.execute(0x00E0);
    machine.superChipMode = true;
    machine.execute(0xD000); // SuperChip: 16 x 16 from 32 bytes, two bytes a row
    // Each row has 0x80 in both of its bytes, which lights columns 0 and 8 only.
    for (int r = 0; r < 16; ++r) {
        EXPECT_EQ(1, cell(r, 0)) << r;
        EXPECT_EQ(1, cell(r, 8)) << r;
        EXPECT_EQ(0, cell(r, 1)) << r;
    }
    EXPECT_EQ(0, cell(16, 0));
}

TEST_F(Instruction, SuperChipSpritePlacementRunsOnAndWraps)
{
    machine.superChipMode = true;
    putSprite(0x300, {0xFF});
    machine.V[0] = 124;
    machine.V[1] = 2;
    // The sprite covers columns 124 to 131. The position is a plain offset into the buffer, so
    // columns 128 to 131 become cells 0 to 3 of row 3 instead of wrapping within row 2.
    machine.execute(0xD011);
    for (int c = 124; c < 128; ++c)
        EXPECT_EQ(1, cell(2, c)) << c;
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(1, cell(3, c)) << "column " << c << " of the next row";

    // Coordinates wrap at 256, which keeps every cell inside the buffer.
    machine.V[0] = 255;
    machine.V[1] = 255;
    machine.execute(0xD011);
    // The first pixel lands at offset 255 * 128 + 255 = 32895, inside the 49152 cells. The second
    // has column 256, which wraps to 0 in the same row.
    EXPECT_EQ(1, machine.display[255 * 128 + 255]);
    EXPECT_EQ(1, machine.display[255 * 128 + 0]);

    machine.execute(0x00E0);
    machine.superChipMode = false;
    machine.execute(0xD011);
    // In CHIP-8 mode coordinates are doubled before they wrap: 255 * 2 = 510, and 510 - 256 = 254.
    // The first pixel then fills a block of two by two cells from there.
    const int corner = 254 * 128 + 254;
    for (int offset : {0, 1, 128, 129})
        EXPECT_EQ(1, machine.display[corner + offset]) << offset;
}

TEST_F(Instruction, CollisionOnlyFromLitCells)
{
    machine.superChipMode = true;
    putSprite(0x300, {0x80});
    machine.display[0] = 2; // a value only a loaded state can hold
    machine.execute(0xD001);
    // A cell counts as a hit only when it holds 1. The 2 is no collision, yet drawing still flips
    // its low bit: 2 ^ 1 = 3.
    EXPECT_EQ(0, machine.V[0xF]);
    EXPECT_EQ(3, machine.display[0]);
}

TEST_F(Instruction, SpriteRowsPastMemoryAreBlank)
{
    machine.superChipMode = true;
    machine.memory[0xFFE] = 0xFF;
    machine.I = 0xFFE;
    // Row 0 reads the last byte of memory. The other fourteen rows have no memory behind them and
    // must draw as 0.
    machine.execute(0xD00F);
    EXPECT_EQ(1, cell(0, 7));
    for (int r = 1; r < 15; ++r)
        for (int c = 0; c < 8; ++c)
            ASSERT_EQ(0, cell(r, c));
}

TEST_F(Instruction, ScrollingWorksOnTheVisibleRows)
{
    // Six rows more than the 64 visible ones are filled, to show that scrolling leaves everything
    // from row 64 on untouched.
    for (int r = 0; r < 70; ++r)
        for (int c = 0; c < 128; ++c)
            machine.display[r * 128 + c] = static_cast<std::uint8_t>((r * 7 + c) % 2);
    const std::vector<std::uint8_t> original(machine.display, machine.display + 70 * 128);
    const auto was = [&](int r, int c) { return original[r * 128 + c]; };

    machine.execute(0x00C0);
    EXPECT_TRUE(std::equal(original.begin(), original.end(), machine.display));

    // Rows move down by N: rows 0 to 3 turn blank and row 63 receives the old row 59.
    machine.execute(0x00C4);
    for (int r = 0; r < 70; ++r)
        for (int c = 0; c < 128; ++c)
            ASSERT_EQ(r < 4 ? 0 : r < 64 ? was(r - 4, c) : was(r, c), cell(r, c)) << r << "," << c;

    // The previous scroll changed the buffer, so the pattern is restored before the next
    // direction.
    std::copy(original.begin(), original.end(), machine.display);
    machine.execute(0x00FB);
    for (int r = 0; r < 70; ++r)
        for (int c = 0; c < 128; ++c)
            ASSERT_EQ(r >= 64 ? was(r, c) : c < 4 ? 0 : was(r, c - 4), cell(r, c)) << r << "," << c;

    std::copy(original.begin(), original.end(), machine.display);
    machine.execute(0x00FC);
    for (int r = 0; r < 70; ++r)
        for (int c = 0; c < 128; ++c)
            ASSERT_EQ(r >= 64 ? was(r, c) : c >= 124 ? 0 : was(r, c + 4), cell(r, c)) << r << "," << c;
    // Four scroll words ran, including the scroll by 0, and each moved pc by 2.
    EXPECT_EQ(0x208, machine.pc);
}

TEST_F(Instruction, ScreenAndModeWords)
{
    std::memset(machine.display, 69, sizeof machine.display);
    machine.execute(0x01E0); // only NN counts in group 0
    for (std::uint8_t value : machine.display)
        ASSERT_EQ(0, value);

    machine.display[5] = 1;
    // Switching the mode keeps the picture, as the cell set above shows once both words have run.
    machine.execute(0x00FF);
    EXPECT_TRUE(machine.superChipMode);
    machine.execute(0x00FE);
    EXPECT_FALSE(machine.superChipMode);
    EXPECT_EQ(1, machine.display[5]);
    EXPECT_EQ(0x206, machine.pc);

    // The exit word stops the machine without moving pc, which stays on that word.
    machine.execute(0x00FD);
    EXPECT_EQ(Stopped, machine.status);
    EXPECT_EQ(0x206, machine.pc);
}

TEST_F(Instruction, KeyTestsAskTheKeypadByGridPosition)
{
    struct Case {
        std::uint16_t word;
        bool held;
        std::uint16_t pc;
    };
    const Case cases[] = {{0xE09E, true, 0x204}, {0xE09E, false, 0x202}, {0xE0A1, true, 0x202}, {0xE0A1, false, 0x204}};
    machine.frontend = &frontend;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.word << " held=" << c.held);
        machine.pc = 0x200;
        machine.V[0] = 0; // key 0 sits at grid position 13
        // Cleared for each case, so a true value afterwards was set by this word and not by the
        // one before it.
        machine.keyPolled[13] = false;
        frontend.held[13] = c.held;
        frontend.asked.clear();
        machine.execute(c.word);
        EXPECT_EQ(c.pc, machine.pc);
        // Exactly one position is asked for, after key 0 has been translated to grid position 13.
        EXPECT_THAT(frontend.asked, ElementsAre(13));
        EXPECT_TRUE(machine.keyPolled[13]);
    }
}

TEST_F(Instruction, KeyTestsWithoutAKeyOrAFrontEndSeeNothingHeld)
{
    struct Case {
        bool withFrontend;
        std::uint8_t key;
        std::uint16_t word, pc;
    };
    // Values above 15 name no key and count as not held, so EX9E does not skip and EXA1 does. The
    // same holds without a front end, although key 5 is still marked as polled there.
    const Case cases[] = {{true, 16, 0xE09E, 0x202}, {true, 255, 0xE0A1, 0x204},
                          {false, 5, 0xE09E, 0x202}, {false, 5, 0xE0A1, 0x204}};
    // Everything is held, so a stray question to the front end would change the outcome.
    for (bool& held : frontend.held)
        held = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.word << " key=" << int(c.key));
        machine.frontend = c.withFrontend ? &frontend : nullptr;
        machine.pc = 0x200;
        machine.V[0] = c.key;
        frontend.asked.clear();
        machine.execute(c.word);
        EXPECT_EQ(c.pc, machine.pc);
        EXPECT_TRUE(frontend.asked.empty());
    }
    // Only a real key is marked as polled.
    for (int grid = 0; grid < 16; ++grid)
        EXPECT_EQ(grid == keypadKeyToGrid[5], machine.keyPolled[grid]) << grid;
}

TEST_F(Instruction, OtherEWordsDoNothing)
{
    machine.frontend = &frontend;
    const MachineState before = machine.getState();
    machine.execute(0xE000);
    machine.execute(0xE59F);
    // The state block includes pc, so equality means that the machine stays on such a word instead
    // of stepping over it.
    EXPECT_EQ(before, machine.getState());
    EXPECT_TRUE(frontend.asked.empty());
}

TEST_F(Instruction, WaitForKeyTakesLowestHeldPosition)
{
    machine.V[3] = 0x77;
    machine.execute(0xF30A); // no front end: nothing is held
    // Waiting is done by leaving pc on the same word, which then runs again.
    EXPECT_EQ(0x200, machine.pc);

    machine.frontend = &frontend;
    machine.execute(0xF30A);
    EXPECT_EQ(0x200, machine.pc);
    EXPECT_EQ(0x77, machine.V[3]);
    // One run of the word asks for all sixteen positions once when nothing is held.
    EXPECT_EQ(16u, frontend.asked.size());

    frontend.held[13] = true;
    frontend.held[4] = true;
    // Positions 4 and 13 are both held; the lower one wins whatever the order in which they were
    // set.
    machine.execute(0xF30A);
    EXPECT_EQ(0x202, machine.pc);
    EXPECT_EQ(4, machine.V[3]);
    // Unlike the key tests, waiting marks no position as polled.
    for (bool polled : machine.keyPolled)
        EXPECT_FALSE(polled);
}

TEST_F(Instruction, UnsupportedWordsFailBeforeChangingAnything)
{
    struct Case {
        std::uint16_t word;
        std::uint8_t sp;
        const char* message;
    };
    // The stack has 15 entries, so sp = 15 leaves no room for a call, and a return with sp above
    // 15 would read past the array.
    const Case cases[] = {
        {0x0123, 0, "do not support calling arbitrary 1802 program code"},
        {0x0000, 0, "do not support calling arbitrary 1802 program code"},
        {0x00D0, 0, "do not support calling arbitrary 1802 program code"},
        {0x8128, 0, "found unhandled ALU instruction"},
        {0x8FFD, 0, "found unhandled ALU instruction"},
        {0x800F, 0, "found unhandled ALU instruction"},
        {0xB123, 0, "opcode not supported yet"},
        {0xF0FF, 0, "F0NN not supported yet"},
        {0xF100, 0, "F0NN not supported yet"},
        {0x2400, 15, "stack overflow"},
        {0x00EE, 0, "stack underflow"},
        {0x00EE, 16, "stack overflow"}, // only a loaded state can hold this
        {0x00EE, 255, "stack overflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.word << " sp=" << int(c.sp));
        machine.sp = c.sp;
        machine.V[0xF] = 0x5A;
        // Taken after sp and VF are preset, so these do not count as changes. The odd VF value
        // would reveal a flag written before the error, as 0x8FFD might do.
        const MachineState before = machine.getState();
        try {
            machine.execute(c.word);
            ADD_FAILURE() << "no error raised";
        } catch (const MachineError& error) {
            EXPECT_STREQ(c.message, error.what());
        }
        // pc is compared as well: a word that fails does not advance it.
        EXPECT_EQ(before, machine.getState());
    }
}

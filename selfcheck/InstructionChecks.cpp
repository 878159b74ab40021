/*
 * Checks a CHIP-8 and Super-CHIP machine one instruction at a time. A check hands SelfCheckMachine
 * an instruction word, usually with a function that sets registers, memory or display beforehand,
 * lets it execute, and compares the outcome with values worked out by hand. It returns false at
 * the first mismatch and true when nothing differs. Expected addresses take the tested word to lie
 * at 0x200, so 0x202 means moving on and 0x204 means skipping. Instructions that mirror each other
 * share a helper, and the table at the end pairs the checks with their labels.
 */
#include "selfcheck/InstructionChecks.h"

#include <algorithm>
#include <iterator>

#include "selfcheck/SelfCheckMachine.h"

namespace {

using Check = SelfCheckMachine;

// Comes to 384 rows of 128 cells, the span that clearDisplay() fills and switchMode() compares.
constexpr unsigned displayRows = 49152 / 128;
constexpr unsigned VF = 0xF;

// Writes on from the reference memory() returns, so `count` bytes from `address` must lie within
// the machine's memory.
void putBytes(Check& m, unsigned address, const std::uint8_t* bytes, std::size_t count)
{
    std::copy_n(bytes, count, &m.memory(address));
}

bool clearDisplay(Check& m)
{
    // Filled with 69 beforehand, so a cell the instruction does not reach still holds something
    // other than 0.
    m.run(0x00E0, [&] { std::fill_n(&m.cell(0, 0), displayRows * 128, 69); });
    return m.isClear(0, 0, displayRows, 128);
}

bool jump(Check& m)
{
    m.run(0x1333);
    return m.pc() == 0x333;
}

bool call(Check& m)
{
    m.run(0x2333);
    // The stack is expected to hold 0x200, the address of the call itself and not of the
    // instruction after it; sp counts the entries, so it is 1 after one call.
    return m.pc() == 0x333 && m.stackEntry(0) == 0x200 && m.sp() == 1;
}

// Runs a skip with the compared register at 0, then again with it at 1.
bool skipBothWays(Check& m, std::uint16_t word, unsigned changedRegister, std::uint16_t pcAtZero, std::uint16_t pcAtOne)
{
    m.run(word);
    if (m.pc() != pcAtZero)
        return false;
    // The same word runs again with one register changed, so a skip that ignores the comparison
    // fails one of the two runs.
    m.again([&] { m.V(changedRegister) = 1; });
    return m.pc() == pcAtOne;
}

// V0 is compared with the byte 00 or with V1. At 0 both sides are equal, so 3000 and 5010 skip to
// 0x204 and 4000 goes on to 0x202; a 1 in the changed register reverses this.
bool skipIfEqualByte(Check& m) { return skipBothWays(m, 0x3000, 0, 0x204, 0x202); }
bool skipIfNotEqualByte(Check& m) { return skipBothWays(m, 0x4000, 0, 0x202, 0x204); }
bool skipIfEqualRegister(Check& m) { return skipBothWays(m, 0x5010, 1, 0x204, 0x202); }

bool assignByte(Check& m)
{
    for (unsigned x = 0; x < 16; ++x) {
        m.run(static_cast<std::uint16_t>(0x6042 | x << 8));
        if (m.V(x) != 0x42)
            return false;
    }
    return true;
}

bool addByte(Check& m)
{
    m.run(0x7001, [&] { m.V(0) = 1; });
    return m.V(0) == 2;
}

bool assignRegister(Check& m)
{
    for (unsigned x = 0; x < 16; ++x) {
        // The source is V0, or V1 when V0 is the target, so the value has to travel between two
        // registers: x = 3 gives the word 8300, x = 0 gives 8010.
        const unsigned y = x == 0 ? 1 : 0;
        m.run(static_cast<std::uint16_t>(0x8000 | x << 8 | y << 4), [&] { m.V(y) = 0x42; });
        if (m.V(x) != 0x42)
            return false;
    }
    return true;
}

bool orRegister(Check& m)
{
    // Bit 0 is set in both operands, so an addition would give 0x26 instead of 0x25.
    m.run(0x8011, [&] { m.V(0) = 0x05; m.V(1) = 0x21; });
    return m.V(0) == 0x25 && m.V(1) == 0x21;
}

bool andRegister(Check& m)
{
    // 10001111 and 10101001 have 10001001 in common, which is 0x89.
    m.run(0x8012, [&] { m.V(0) = 0x8F; m.V(1) = 0xA9; });
    return m.V(0) == 0x89;
}

bool addRegister(Check& m)
{
    m.run(0x8014, [&] { m.V(0) = 1; m.V(1) = 2; });
    if (m.V(0) != 3 || m.V(VF) != 0)
        return false;
    // 0xFA + 7 is 257, which leaves 1 in the register and a carry of 1 in VF.
    m.again([&] { m.V(0) = 0xFA; m.V(1) = 7; });
    if (m.V(0) != 1 || m.V(VF) != 1)
        return false;
    // VF is an operand and the flag's place at once: it must be read before the flag is written,
    // or the sum would not be 12 + 5.
    m.run(0x80F4, [&] { m.V(0) = 12; m.V(VF) = 5; });
    return m.V(0) == 17 && m.V(VF) == 0;
}

bool subtractRegister(Check& m)
{
    for (unsigned x = 0; x < 16; ++x) {
        const unsigned y = x == 0 ? VF : 0;
        const auto word = static_cast<std::uint16_t>(0x8005 | x << 8 | y << 4);
        // With X = F the flag overwrites the difference, so there is nothing to compare.
        const bool compared = x != VF;
        // VF works as "no borrow": 5 - 1 sets it, while 1 - 5 wraps to 0xFC and must not leave a
        // 1. For x = 0 the value subtracted comes from VF itself.
        m.run(word, [&] { m.V(x) = 5; m.V(y) = 1; });
        if (compared && (m.V(x) != 4 || m.V(VF) == 0))
            return false;
        m.run(word, [&] { m.V(x) = 1; m.V(y) = 5; });
        if (compared && (m.V(x) != 0xFC || m.V(VF) == 1))
            return false;
    }
    return true;
}

// Shifts 0x8B out of V0 itself, then out of VF with shiftFromVy set.
bool shiftBothWays(Check& m, std::uint16_t fromVx, std::uint16_t fromVy, std::uint8_t expected)
{
    // 0x8B is 10001011, with a 1 at both ends, so VF becomes 1 in either direction. Shifted right
    // it gives 0x45, shifted left 0x16.
    m.run(fromVx, [&] { m.shiftFromVy() = 0; m.V(0) = 0x8B; });
    if (m.V(0) != expected || m.V(VF) != 1)
        return false;
    // The source is now VF, which also receives the bit shifted out, so the operand has to be
    // taken before the flag is stored.
    m.run(fromVy, [&] { m.shiftFromVy() = 1; m.V(VF) = 0x8B; });
    return m.V(0) == expected && m.V(VF) == 1;
}

bool shiftRight(Check& m) { return shiftBothWays(m, 0x8016, 0x80F6, 0x45); }
bool shiftLeft(Check& m) { return shiftBothWays(m, 0x801E, 0x80FE, 0x16); }

bool subtractReversed(Check& m)
{
    // Here V0 is taken from VF: 1 - 1 gives 0 without a borrow, and 1 - 5 below gives 0xFC with VF
    // at 0.
    m.run(0x80F7, [&] { m.V(0) = 1; m.V(VF) = 1; });
    if (m.V(0) != 0 || m.V(VF) != 1)
        return false;
    m.again([&] { m.V(0) = 5; m.V(VF) = 1; });
    return m.V(0) == 0xFC && m.V(VF) == 0;
}

bool assignIndex(Check& m)
{
    m.run(0xA322);
    return m.I() == 0x322;
}

bool randomAndByte(Check& m)
{
    // C030 can only give 00, 10, 20 or 30; a fair generator spreads 100 draws over them.
    unsigned counts[0x31] = {};
    m.load(0xC030);
    for (int draw = 0; draw < 100; ++draw) {
        // V0 is cleared before each draw, so an instruction that writes nothing yields 0 each time
        // and fails at the fiftieth.
        m.again([&] { m.V(0) = 0; });
        const unsigned value = m.V(0);
        // The range is tested first because the value then serves as an index into `counts`, whose
        // last entry is 0x30. An even spread gives about 25 draws to each value; 50 of one is a
        // failure.
        if (value > 0x30 || ++counts[value] > 49)
            return false;
    }
    return true;
}

bool drawSprite(Check& m)
{
    static const std::uint8_t glyph[5] = {0xF0, 0x90, 0x90, 0x90, 0xF0};
    m.run(0xD015, [&] {
        m.superChipMode() = 0;
        m.setI(0x300);
        putBytes(m, 0x300, glyph, sizeof glyph);
        m.V(0) = 0;
        m.V(1) = 0;
    });
    // A CHIP-8 pixel is 2 x 2 cells.
    for (unsigned y = 0; y < 5; ++y)
        for (unsigned x = 0; x < 8; ++x) {
            // The leftmost pixel is the highest bit: for the row 0x90, x = 3 shifts by 4 and finds
            // a 1.
            const std::uint8_t bit = (glyph[y] >> (7 - x)) & 1;
            if (m.cell(2 * y, 2 * x) != bit && m.cell(2 * y, 2 * x + 1) != bit
                && m.cell(2 * y + 1, 2 * x) != bit && m.cell(2 * y + 1, 2 * x + 1) != bit)
                return false;
        }

    // With N = 0 sixteen rows are expected. Only the top left cell of each pixel is looked at, so
    // x = 3, y = 5 is found at row 10, column 6.
    m.run(0xD010, [&] {
        m.setI(0x300);
        std::fill_n(&m.memory(0x300), 16, 0xFF);
    });
    for (unsigned y = 0; y < 16; ++y)
        for (unsigned x = 0; x < 8; ++x)
            if (m.cell(2 * y, 2 * x) != 1)
                return false;

    // The word is still D010, but in Super-CHIP mode it stands for a sprite of 16 x 16 pixels.
    m.run(0xD010, [&] {
        m.superChipMode() = 1;
        m.setI(0x300);
        putBytes(m, 0x300, checkPicture, sizeof checkPicture);
    });
    return m.hasPicture(0, 0);
}

bool addToIndex(Check& m)
{
    m.run(0xF01E, [&] { m.setI(5); m.V(0) = 4; });
    return m.I() == 9;
}

bool readRegistersFromMemory(Check& m)
{
    m.run(0xFF65, [&] {
        m.setI(0x300);
        std::fill_n(&m.memory(0x300), 16, 0x42);
    });
    for (unsigned x = 0; x < 16; ++x)
        if (m.V(x) != 0x42)
            return false;
    return true;
}

bool scrollDown(Check& m)
{
    // N counts rows of cells in both modes: with N = 2 the picture moves from row 0 to row 2
    // whether the mode flag is 0 or 1.
    m.run(0x00C2, [&] { m.superChipMode() = 0; m.putPicture(0, 0); });
    if (!m.isClear(0, 0, 1, 64) || !m.hasPicture(2, 0))
        return false;
    m.run(0x00C2, [&] { m.superChipMode() = 1; m.putPicture(0, 0); });
    return m.isClear(0, 0, 1, 128) && m.hasPicture(2, 0);
}

bool scrollRight(Check& m)
{
    // Four columns of cells: the picture now starts at column 4, and columns 0 to 3 of its 16 rows
    // must be blank.
    m.run(0x00FB, [&] { m.putPicture(0, 0); });
    return m.isClear(0, 0, 16, 4) && m.hasPicture(0, 4);
}

bool scrollLeft(Check& m)
{
    // Put at column 4, the picture covers columns 4 to 19; moved back to column 0 it must leave 16
    // to 19 blank.
    m.run(0x00FC, [&] { m.putPicture(0, 4); });
    return m.isClear(0, 16, 16, 4) && m.hasPicture(0, 0);
}

bool exitProgram(Check& m)
{
    m.run(0x00FD);
    if (m.status() != Chip8::Stopped)
        return false;
    // One more step must change nothing: a stopped machine stays on the exit instruction at 0x200.
    m.step();
    return m.pc() == 0x200;
}

// A mode switch changes only the mode flag and moves on; the picture stays as it was drawn.
bool switchMode(Check& m, std::uint16_t word, std::uint8_t modeBefore, std::uint8_t modeAfter)
{
    m.load(word);
    // Load, preset and step are separate here, so that the state can be copied after the picture
    // is drawn and before the instruction runs.
    m.preset([&] { m.superChipMode() = modeBefore; m.putPicture(0, 0); });
    const Chip8::MachineState before = m.block;
    m.step();
    const auto display = static_cast<std::ptrdiff_t>(Chip8::StateOffset::display);
    return m.superChipMode() == modeAfter && m.pc() == 0x202
        && std::equal(before.begin() + display, before.begin() + display + displayRows * 128,
                      m.block.begin() + display);
}

// The mode starts as the opposite of the one expected, so an instruction that does nothing fails.
bool disableSuperChip(Check& m) { return switchMode(m, 0x00FE, 1, 0); }
bool enableSuperChip(Check& m) { return switchMode(m, 0x00FF, 0, 1); }

// Fills eight registers of one kind with 0 to 7 and expects `word` to copy them to the other kind.
bool copyEight(Check& m, std::uint16_t word, std::uint8_t& (Check::*from)(unsigned), std::uint8_t& (Check::*to)(unsigned))
{
    m.run(word, [&] {
        for (std::uint8_t k = 0; k < 8; ++k)
            (m.*from)(k) = k;
    });
    for (unsigned k = 0; k < 8; ++k)
        if ((m.*to)(k) != k)
            return false;
    return true;
}

bool storeFlags(Check& m) { return copyEight(m, 0xF775, &Check::V, &Check::hp48Flag); }
bool readFlags(Check& m) { return copyEight(m, 0xF785, &Check::hp48Flag, &Check::V); }

} // namespace

// Ordered by opcode, with the Super-CHIP instructions last. The number of rows must agree with
// instructionCheckCount: more would not compile, and fewer would leave entries at the end without
// a check.
const InstructionCheck instructionChecks[instructionCheckCount] = {
    {"testClearDisplay(): ", clearDisplay},
    {"testJump_NNN(): ", jump},
    {"testCall_NNN(): ", call},
    {"testSkipNextIf_Vx_Equal_KK(): ", skipIfEqualByte},
    {"testSkipNextIf_Vx_NotEqual_KK(): ", skipIfNotEqualByte},
    {"testSkipNextIf_Vx_Equal_Vy(): ", skipIfEqualRegister},
    {"testVx_Assign_KK(): ", assignByte},
    {"testVx_Assign_Vx_Plus_KK(): ", addByte},
    {"testVx_Assign_Vy(): ", assignRegister},
    {"testVx_Assign_Vx_OR_Vy(): ", orRegister},
    {"testVx_Assign_Vx_AND_Vy(): ", andRegister},
    {"testVx_Assign_Vx_Plus_Vy(): ", addRegister},
    {"testVx_Assign_Vx_Minus_Vy(): ", subtractRegister},
    {"testVx_Assign_VxVy_ShiftRightBy1(): ", shiftRight},
    {"testVx_Assign_Vy_Minus_Vx(): ", subtractReversed},
    {"testVx_Assign_VxVy_ShiftLeftBy1(): ", shiftLeft},
    {"testI_Assign_NNN(): ", assignIndex},
    {"testVx_Assign_Random_AND_KK(): ", randomAndByte},
    {"testDrawSprite(): ", drawSprite},
    {"testI_Assign_I_Plus_Vx(): ", addToIndex},
    {"testReadV0_To_Vx_FromMemory(): ", readRegistersFromMemory},
    {"testScrollDown_N_Lines(): ", scrollDown},
    {"testScroll_Right(): ", scrollRight},
    {"testScroll_Left(): ", scrollLeft},
    {"testExit(): ", exitProgram},
    {"testDisableSuperChipMode(): ", disableSuperChip},
    {"testEnableSuperChipMode(): ", enableSuperChip},
    {"testStoreV0_To_Vx_InHP48(): ", storeFlags},
    {"testReadV0_To_Vx_FromHP48(): ", readFlags},
};

/*
 * Covers the machine around its instructions: reset, program loading, the display view, the keypad
 * and status tables, and the state block. getState packs the machine into a flat block with fixed
 * little-endian offsets, and setState puts such a block back. setState takes values that
 * checkState refuses, so validation is a separate step for the caller. Reset clears the running
 * state but leaves the front end, debugger and program pointers in place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "Fakes.h"
#include "vm/VirtualMachine.h"

using namespace Chip8;

namespace {

// Reads little-endian: the bytes 0x34, 0x12 give 0x1234. The size may be at most 4, since the
// result holds 32 bits.
std::uint32_t bytesAt(const MachineState& block, std::size_t offset, std::size_t size)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value |= static_cast<std::uint32_t>(block[offset + i]) << (8 * i);
    return value;
}

// The inverse of bytesAt, lowest byte first. Bits of the value above the given size are dropped.
void putBytes(MachineState& block, std::size_t offset, std::uint32_t value, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        block[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void putFloat(MachineState& block, std::size_t offset, float value)
{
    // The float's bit pattern is copied, not its value converted: 0.5f becomes 0x3F000000.
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    putBytes(block, offset, bits, 4);
}

} // namespace

TEST(MachineReset, LaysOutFontsAndInitialValues)
{
    VirtualMachine machine;
    machine.reset();
    const std::uint8_t glyph0[] = {0xF0, 0x90, 0x90, 0x90, 0xF0};
    const std::uint8_t largeGlyph0[] = {0x00, 0x3C, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0x3C, 0x00};
    const std::uint8_t largeGlyphF[] = {0x00, 0x7E, 0x22, 0x28, 0x38, 0x28, 0x20, 0x20, 0x70, 0x00};
    EXPECT_EQ(0, std::memcmp(machine.memory, glyph0, 5));
    EXPECT_EQ(0x70, machine.memory[5 * 0xC]); // this machine's own C
    // The small font takes 16 * 5 = 80 bytes and ends at 0x04F. One zero byte separates it from
    // the large font at 0x051.
    EXPECT_EQ(0, machine.memory[0x050]);
    EXPECT_EQ(0, std::memcmp(machine.memory + 0x051, largeGlyph0, 10));
    // The glyph for F starts 15 * 10 = 150 bytes into the large font.
    EXPECT_EQ(0, std::memcmp(machine.memory + 0x051 + 150, largeGlyphF, 10));
    // The large font ends at 0x051 + 160 = 0x0F1, and everything from there to the last byte is
    // cleared.
    for (int address = 0x0F1; address <= 0xFFE; ++address)
        ASSERT_EQ(0, machine.memory[address]) << address;
    const std::uint8_t flags[] = {0x00, 0xAA, 0xAA, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(machine.hp48Flags, flags, 8));
    EXPECT_EQ(1000u, machine.instructionsPerSecond);
    EXPECT_EQ(Reset, machine.status);
    EXPECT_STREQ("Reset", statusNames[machine.status]);
    // The start address 0x200 is set by loadProgram, not by reset.
    EXPECT_EQ(0, machine.pc);
}

TEST(MachineReset, ClearsStateButKeepsConnections)
{
    VirtualMachine machine;
    FakeFrontend frontend;
    RecordingDebugger debugger;
    // The machine keeps a pointer to this vector, so the vector must stay alive for as long as the
    // machine may use it.
    const std::vector<std::uint8_t> image{0x12, 0x00};
    machine.frontend = &frontend;
    machine.debugger = &debugger;
    machine.loadProgram(image);
    machine.V[3] = 9;
    machine.sp = 4;
    machine.superChipMode = machine.largeDisplay = machine.shiftFromVy = true;
    machine.display[500] = 1;
    machine.keyPolled[2] = true;
    machine.instructionAccumulator = -3.0f;

    machine.reset();

    EXPECT_EQ(&frontend, machine.frontend);
    EXPECT_EQ(&debugger, machine.debugger);
    EXPECT_EQ(&image, machine.program);
    EXPECT_EQ(0, machine.V[3]);
    EXPECT_EQ(0, machine.sp);
    EXPECT_FALSE(machine.superChipMode || machine.largeDisplay || machine.shiftFromVy);
    EXPECT_EQ(0, machine.display[500]);
    EXPECT_FALSE(machine.keyPolled[2]);
    EXPECT_EQ(0.0f, machine.instructionAccumulator);
    // The program pointer survives, but its bytes are gone from memory, so the program has to be
    // loaded again before it can run.
    EXPECT_EQ(0, machine.memory[0x200]);
}

TEST(MachineLoadProgram, CopiesWhatFitsFrom0x200)
{
    struct Case {
        const char* name;
        std::size_t size;
    };
    // The space from 0x200 to 0xFFE is 0xFFF - 0x200 = 3583 bytes. A longer image is cut off there
    // without an error.
    const Case cases[] = {{"empty", 0}, {"two bytes", 2}, {"exactly full", 3583}, {"too long", 5000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> image(c.size);
        // The values run from 1 to 251 and are never 0, so a copied byte cannot be mistaken for a
        // cleared one.
        for (std::size_t i = 0; i < c.size; ++i)
            image[i] = static_cast<std::uint8_t>(i % 251 + 1);
        VirtualMachine machine;
        // A leftover byte that the two shortest images do not cover; loading must clear it.
        machine.memory[0x300] = 0x77;
        machine.loadProgram(image);
        EXPECT_EQ(0x200, machine.pc);
        EXPECT_EQ(Initialized, machine.status);
        EXPECT_EQ(&image, machine.program);
        for (std::size_t address = 0x200; address <= 0xFFE; ++address) {
            const std::size_t i = address - 0x200;
            ASSERT_EQ(i < c.size ? image[i] : 0, machine.memory[address]) << address;
        }
    }
}

TEST(MachineDisplay, ViewSizeFollowsOnlyLargeDisplay)
{
    VirtualMachine machine;
    machine.superChipMode = true;
    // getDisplay returns the machine's own view object. A reference taken once therefore shows new
    // sizes, but only after getDisplay has been called again.
    DisplayView& view = machine.getDisplay();
    EXPECT_EQ(&machine.displayView, &view);
    EXPECT_EQ(machine.display, view.pixels);
    EXPECT_EQ(128, view.width);
    EXPECT_EQ(64, view.height);
    machine.superChipMode = false;
    machine.largeDisplay = true;
    machine.getDisplay();
    EXPECT_EQ(256, view.width);
    EXPECT_EQ(192, view.height);
}

TEST(MachineKeypad, TablesAreInversePermutations)
{
    // Coming back to the start from all 16 positions proves that neither table repeats or omits a
    // key.
    for (std::uint8_t grid = 0; grid < 16; ++grid)
        EXPECT_EQ(grid, keypadKeyToGrid[keypadGridToKey[grid]]) << int(grid);
    // Two identity tables would also pass the loop, so two fixed pairs pin down the actual layout.
    EXPECT_EQ(0xA, keypadGridToKey[12]);
    EXPECT_EQ(13, keypadKeyToGrid[0]);
}

TEST(MachineStatus, NamesEveryValueAndGuardsOthers)
{
    EXPECT_STREQ("Initialized", statusName(Initialized));
    EXPECT_STREQ("Running", statusName(Running));
    EXPECT_STREQ("Stopped", statusName(Stopped));
    // A status taken from a state block can be any integer, so values beyond both ends of the name
    // table must be caught before it is indexed.
    EXPECT_STREQ("Unknown", statusName(static_cast<Status>(77)));
    EXPECT_STREQ("Unknown", statusName(static_cast<Status>(-1)));
}

TEST(MachineStateBlock, FieldsSitAtFixedLittleEndianOffsets)
{
    // Fields get distinct, mostly multi-byte values, so a swapped field or a reversed byte order
    // shows up.
    VirtualMachine machine;
    machine.pc = 0x1234;
    machine.memory[0] = 0xAB;
    machine.memory[0xFFE] = 0xCD;
    for (int k = 0; k < 16; ++k)
        machine.V[k] = static_cast<std::uint8_t>(0x10 + k);
    machine.I = 0xBEEF;
    machine.delayTimer = 0x01020304;
    machine.soundTimer = 0x05060708;
    for (int k = 0; k < 15; ++k)
        machine.stack[k] = static_cast<std::uint16_t>(0x100 + k);
    machine.sp = 7;
    machine.superChipMode = true;
    machine.largeDisplay = false;
    machine.shiftFromVy = true;
    machine.hp48Flags[0] = 0x5A;
    machine.display[0] = 1;
    machine.display[49151] = 1;
    machine.timerAccumulator = 0.5f;
    machine.instructionAccumulator = -2.25f;
    machine.instructionsPerSecond = 0x11223344;
    machine.status = Stopped;

    const MachineState block = machine.getState();
    EXPECT_EQ(53336u, block.size());
    struct Field {
        std::size_t offset, size;
        std::uint32_t value;
    };
    const Field fields[] = {
        {0, 2, 0x1234},        {2, 1, 0xAB},         {4096, 1, 0xCD},       {4097, 1, 0x10},
        {4112, 1, 0x1F},       {4113, 1, 0},         {4114, 2, 0xBEEF},     {4116, 4, 0x01020304},
        {4120, 4, 0x05060708}, {4124, 2, 0x100},     {4152, 2, 0x10E},      {4154, 1, 7},
        {4155, 1, 1},          {4156, 1, 0},         {4157, 1, 1},          {4158, 1, 0x5A},
        {4166, 1, 1},          {53317, 1, 1},        {53318, 2, 0},         {53320, 4, 0x3F000000}, // 0.5f
        {53324, 4, 0xC0100000}, /* -2.25f */         {53328, 4, 0x11223344}, {53332, 4, 3},
    };
    for (const Field& field : fields)
        EXPECT_EQ(field.value, bytesAt(block, field.offset, field.size)) << "offset " << field.offset;
}

TEST(MachineStateBlock, RoundTripsThroughAnotherMachine)
{
    VirtualMachine source;
    // V0 = 5, call 0x206, which jumps to itself.
    const std::vector<std::uint8_t> image{0x60, 0x05, 0x22, 0x06, 0x00, 0x00, 0x12, 0x06};
    source.loadProgram(image);
    source.runFrame();
    source.V[0xE] = 0x42;
    source.stack[14] = 0xFFFF;
    source.display[1234] = 1;
    source.timerAccumulator = 0.01f;
    // Not a valid status; it shows that setState carries the number over as it is, without
    // checking it.
    source.status = static_cast<Status>(-5);
    const MachineState block = source.getState();

    VirtualMachine target;
    // keyPolled is not part of the block, so this mark must survive setState.
    target.keyPolled[4] = true;
    target.setState(block);
    EXPECT_EQ(block, target.getState());
    EXPECT_TRUE(target.keyPolled[4]) << "keyPolled is the caller's to clear";
    EXPECT_EQ(-5, target.status);
}

TEST(MachineCheckState, AcceptsEveryStateTheMachineMakes)
{
    VirtualMachine machine;
    EXPECT_TRUE(checkState(machine.getState())) << checkState(machine.getState()).message();
    machine.sp = 15;
    machine.status = Stopped;
    machine.instructionsPerSecond = maxInstructionsPerSecond;
    machine.instructionAccumulator = -1000.5f;
    machine.timerAccumulator = 0.0166f;
    machine.pc = 0xFFFF;
    machine.I = 0xFFFF;
    EXPECT_TRUE(checkState(machine.getState())) << checkState(machine.getState()).message();
}

TEST(MachineCheckState, NamesTheFirstUnsafeField)
{
    // NaN compares false with both bounds, so a test for "too low or too high" alone would let it
    // through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::function<void(MachineState&)> spoil;
        std::string message;
    };
    // Each row damages one field, and the message must name that field with its value and limits.
    // The same four bytes 0xFFFFFFFF read as -1 for the signed status and as 4294967295 for the
    // unsigned rate.
    const Case cases[] = {
        {[](MachineState& b) { b[StateOffset::sp] = 17; }, "stack pointer 17 is above 15"},
        {[](MachineState& b) { putBytes(b, StateOffset::status, 77, 4); }, "status 77 is not one of 0 to 3"},
        {[](MachineState& b) { putBytes(b, StateOffset::status, 0xFFFFFFFF, 4); }, "status -1 is not one of 0 to 3"},
        {[](MachineState& b) { b[StateOffset::superChipMode] = 2; }, "SuperChip mode flag 2 is neither 0 nor 1"},
        {[](MachineState& b) { b[StateOffset::largeDisplay] = 255; }, "large display flag 255 is neither 0 nor 1"},
        {[](MachineState& b) { b[StateOffset::shiftFromVy] = 9; }, "shift-from-VY flag 9 is neither 0 nor 1"},
        {[](MachineState& b) { putBytes(b, StateOffset::instructionsPerSecond, 0xFFFFFFFF, 4); },
         "instruction rate 4294967295 is above 10000000 a second"},
        {[&](MachineState& b) { putFloat(b, StateOffset::timerAccumulator, nan); },
         "timer accumulator nan is not a number from 0 to 60 seconds"},
        {[&](MachineState& b) { putFloat(b, StateOffset::timerAccumulator, -1.0f); },
         "timer accumulator -1 is not a number from 0 to 60 seconds"},
        {[&](MachineState& b) { putFloat(b, StateOffset::instructionAccumulator, inf); },
         "instruction accumulator inf is not a number from -16777216 to 166670 instructions"},
        {[&](MachineState& b) { putFloat(b, StateOffset::instructionAccumulator, -1e30f); },
         "instruction accumulator -1e+30 is not a number from -16777216 to 166670 instructions"},
    };
    const MachineState good = VirtualMachine().getState();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A fresh copy for each case keeps the damage from adding up, which matters because only
        // the first bad field is reported.
        MachineState block = good;
        c.spoil(block);
        const Result checked = checkState(block);
        EXPECT_FALSE(checked);
        EXPECT_EQ(c.message, checked.message());
    }
}

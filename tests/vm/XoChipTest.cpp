/*
 * Checks the XO-CHIP instructions by comparing whole machine states, so that a side effect fails a
 * case just as a wrong result does. A table case prepares a machine and gives the words to run;
 * the test copies the prepared machine, lets the case change the copy by hand, runs the original
 * for one frame and compares snapshots of the two. Small builders make the cases for drawing,
 * scrolling and skipping, which differ only in a few values. Separate tests cover the reset values
 * and a program that fills the 64 KiB.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "Fakes.h"
#include "vm/VirtualMachine.h"

using namespace Chip8;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Everything an instruction may change: the block, all of memory and the XO-CHIP fields.
Bytes snapshot(const VirtualMachine& m)
{
    const MachineState block = m.getState();
    // The order here is the key to the byte offset a failing case reports: offsets below the
    // block's size are in the block, the next 65536 are memory, and the flags, pattern, plane mask
    // and pitch follow.
    Bytes all(block.begin(), block.end());
    all.insert(all.end(), std::begin(m.memory), std::end(m.memory));
    all.insert(all.end(), std::begin(m.hp48Flags), std::end(m.hp48Flags));
    all.insert(all.end(), std::begin(m.audioPattern), std::end(m.audioPattern));
    all.push_back(m.planeMask);
    all.push_back(m.pitch);
    return all;
}

// Ors a value into the cells of a pixel: a 2 x 2 block in low resolution, one cell in high.
void lightPixel(VirtualMachine& m, int x, int y, std::uint8_t planes)
{
    // In low resolution pixel (1, 1) covers cells 258, 259, 386 and 387. Coordinates are not
    // wrapped, so they must lie on the display of the current resolution, and superChipMode must
    // be set before the call.
    const int size = m.superChipMode ? 1 : 2;
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c)
            m.display[(y * size + r) * 128 + x * size + c] |= planes;
}

void setBytes(VirtualMachine& m, std::uint16_t address, Bytes bytes)
{
    // Does not wrap: the bytes must fit between the address and the end of memory.
    std::copy(bytes.begin(), bytes.end(), m.memory + address);
}

// Words at 0x200 run as `steps` instructions on an XO-CHIP machine prepared by `before`;
// the machine must then equal a copy of the prepared one changed by `after`.
struct XoCase {
    const char* what;
    std::function<void(VirtualMachine&, FakeFrontend&)> before;
    // Placed two bytes apart from 0x200. There may be more words than steps, as when a skip must
    // pass over some of them.
    std::vector<std::uint16_t> words;
    // Serves as the machine's instructions per frame, so that one frame runs the whole case.
    std::uint32_t steps;
    // Receives the prepared machine, so it states only the differences, and pc is nearly always
    // one of them.
    std::function<void(VirtualMachine&)> after;
};

const auto nothing = [](VirtualMachine&, FakeFrontend&) {};
// For cases where pc is the only thing that may change.
const auto pcTo = [](std::uint16_t pc) { return [pc](VirtualMachine& m) { m.pc = pc; }; };

// A lit pixel: position and plane bits.
struct Pixel {
    int x, y;
    std::uint8_t planes;
};

// Leaves exactly these pixels lit on the visible display.
void showOnly(VirtualMachine& m, std::initializer_list<Pixel> pixels)
{
    // Clears all 8192 cells first. A pixel listed with planes 0 then adds nothing, which lets
    // callers pass computed plane bits without checking them.
    std::fill(m.display, m.display + 64 * 128, std::uint8_t{0});
    for (const Pixel& p : pixels)
        lightPixel(m, p.x, p.y, p.planes);
}

// Two sprite rows at 0x300 (0xC0, 0x80) and two more at 0x302 (0x80, 0x40), drawn with D012
// at (1, 1) on these planes over pixel (1, 1) lit on plane 2: the pixels after, and VF.
XoCase drawOnPlanes(const char* what, std::uint8_t planes, std::initializer_list<Pixel> shown, std::uint8_t flag)
{
    // The lambda below runs long after this call, when the array behind the initializer list is
    // gone, so it needs a copy of its own.
    const std::vector<Pixel> after(shown);
    return {what,
            [planes](VirtualMachine& m, FakeFrontend&) {
                // With both planes, plane 1 takes 0xC0, 0x80 and lights (1, 1), (2, 1) and (1, 2).
                // Plane 2 takes 0x80, 0x40: it turns off the lit (1, 1), which sets VF, and lights
                // (2, 2). With plane 2 alone, the rows it takes are the first two, 0xC0 and 0x80.
                setBytes(m, 0x300, {0xC0, 0x80, 0x80, 0x40});
                m.I = 0x300;
                m.V[0] = m.V[1] = 1;
                m.planeMask = planes;
                lightPixel(m, 1, 1, 2);
            },
            {0xD012}, 1,
            [after, flag](VirtualMachine& m) {
                showOnly(m, {});
                for (const Pixel& p : after)
                    lightPixel(m, p.x, p.y, p.planes);
                m.V[0xF] = flag;
                m.pc = 0x202;
            }};
}

// Pixel (6, 5) lit on both planes and pixel (6, 6) on plane 2; a scroll with these planes
// moves their selected bits by (dx, dy) pixels.
XoCase scrollOnPlanes(const char* what, bool hires, std::uint8_t planes, std::uint16_t word, int dx, int dy)
{
    return {what,
            [hires, planes](VirtualMachine& m, FakeFrontend&) {
                // Set before the pixels are lit, since lightPixel sizes them by the resolution.
                m.superChipMode = hires;
                m.planeMask = planes;
                lightPixel(m, 6, 5, 3);
                lightPixel(m, 6, 6, 2);
            },
            {word}, 1,
            [planes, dx, dy](VirtualMachine& m) {
                // Splits a pixel's bits into those that stay and those that travel. For 00D2 on
                // plane 1, pixel (6, 5) holding 3 leaves 2 behind and sends 1 to (6, 3), while (6,
                // 6) holding 2 stays whole.
                const auto kept = [planes](int bits) { return static_cast<std::uint8_t>(bits & ~planes); };
                const auto moved = [planes](int bits) { return static_cast<std::uint8_t>(bits & planes); };
                // A moved pixel may land on the other's old place, as with 00C1, where (6, 5)
                // moves to (6, 6); showOnly ors the bits together, so the order of the list does
                // not matter.
                showOnly(m, {{6, 5, kept(3)}, {6, 6, kept(2)}, {6 + dx, 5 + dy, moved(3)}, {6 + dx, 6 + dy, moved(2)}});
                m.pc = 0x202;
            }};
}

// A taken skip over F000 NNNN moves on six bytes.
XoCase skipOverLongLoad(const char* what, std::uint16_t word, bool keyHeld)
{
    return {what,
            [keyHeld](VirtualMachine& m, FakeFrontend& f) {
                // These values make each skip word passed in true: V1 equals 7 and V2, and differs
                // from 8 and V3.
                m.V[1] = 7;
                m.V[2] = 7;
                m.V[3] = 5; // key 5
                // The held array is indexed by place on the keypad grid, not by key number, hence
                // the table.
                f.held[keypadKeyToGrid[5]] = keyHeld;
            },
            {word, 0xF000, 0x1234, 0x6001}, 1, pcTo(0x206)};
}

// 16 bytes counting up from `first`.
void countFrom(std::uint8_t* bytes, int first)
{
    // Sixteen different values, so that a register or flag copied to the wrong place shows up.
    for (int k = 0; k < 16; ++k)
        bytes[k] = static_cast<std::uint8_t>(first + k);
}

// V1 to V3 hold 0x11, 0x22, 0x33; I is 0x400.
const auto threeRegisters = [](VirtualMachine& m, FakeFrontend&) {
    // Three different values tell an upward copy from a downward one.
    m.V[1] = 0x11, m.V[2] = 0x22, m.V[3] = 0x33;
    m.I = 0x400;
};

const XoCase xoCases[] = {
    {"F000 NNNN loads I and is four bytes long", nothing, {0xF000, 0xFEDC, 0x6005}, 2,
     [](VirtualMachine& m) {
         m.I = 0xFEDC;
         // Shows that the word at 0x204 ran second, so 0xFEDC was taken as an operand and not as
         // an instruction.
         m.V[0] = 5;
         m.pc = 0x206;
     }},
    skipOverLongLoad("3XNN over F000 NNNN", 0x3107, false),
    skipOverLongLoad("4XNN over F000 NNNN", 0x4108, false),
    skipOverLongLoad("5XY0 over F000 NNNN", 0x5120, false),
    skipOverLongLoad("9XY0 over F000 NNNN", 0x9130, false),
    skipOverLongLoad("EX9E over F000 NNNN", 0xE39E, true),
    skipOverLongLoad("EXA1 over F000 NNNN", 0xE3A1, false),
    {"a skip not taken before F000 NNNN", nothing, {0x3107, 0xF000, 0x1234}, 1, pcTo(0x202)},
    {"a skip over a two-byte word", nothing, {0x3100, 0x6001}, 1, pcTo(0x204)},
    {"5XY2 stores upwards at I, I kept",
     threeRegisters,
     {0x5132}, 1, [](VirtualMachine& m) { setBytes(m, 0x400, {0x11, 0x22, 0x33}), m.pc = 0x202; }},
    {"5XY2 stores downwards",
     threeRegisters,
     {0x5312}, 1, [](VirtualMachine& m) { setBytes(m, 0x400, {0x33, 0x22, 0x11}), m.pc = 0x202; }},
    {"5XY3 loads upwards",
     [](VirtualMachine& m, FakeFrontend&) { setBytes(m, 0x400, {0x11, 0x22, 0x33}), m.I = 0x400; }, {0x5463}, 1,
     [](VirtualMachine& m) { m.V[4] = 0x11, m.V[5] = 0x22, m.V[6] = 0x33, m.pc = 0x202; }},
    {"5XY3 loads downwards",
     [](VirtualMachine& m, FakeFrontend&) { setBytes(m, 0x400, {0x11, 0x22, 0x33}), m.I = 0x400; }, {0x5643}, 1,
     [](VirtualMachine& m) { m.V[6] = 0x11, m.V[5] = 0x22, m.V[4] = 0x33, m.pc = 0x202; }},
    {"5XY2 with X = Y stores one register",
     [](VirtualMachine& m, FakeFrontend&) { m.V[5] = 0x55, m.V[6] = 0x66, m.I = 0x400; }, {0x5552}, 1,
     [](VirtualMachine& m) { m.memory[0x400] = 0x55, m.pc = 0x202; }},
    {"5XY3 with X = Y loads one register",
     [](VirtualMachine& m, FakeFrontend&) { setBytes(m, 0x400, {0x77, 0x88}), m.I = 0x400; }, {0x5553}, 1,
     [](VirtualMachine& m) { m.V[5] = 0x77, m.pc = 0x202; }},
    {"5XY2 wraps at the end of the 64 KiB",
     [](VirtualMachine& m, FakeFrontend&) { m.V[0] = 0xAA, m.V[1] = 0xBB, m.I = 0xFFFF; }, {0x5012}, 1,
     [](VirtualMachine& m) { m.memory[0xFFFF] = 0xAA, m.memory[0] = 0xBB, m.pc = 0x202; }},
    {"FX55 and FX65 reach past 4 KiB",
     [](VirtualMachine& m, FakeFrontend&) { m.V[0] = 0xAB, m.I = 0x9000; }, {0xF055, 0xF165}, 2,
     [](VirtualMachine& m) { m.memory[0x9000] = 0xAB, m.V[0] = 0, m.I = 0x9003, m.pc = 0x204; }},
    {"FN75 saves all 16 flags",
     [](VirtualMachine& m, FakeFrontend&) { countFrom(m.V, 0x40); }, {0xFF75}, 1,
     [](VirtualMachine& m) { std::copy(m.V, m.V + 16, m.hp48Flags), m.pc = 0x202; }},
    {"FN85 loads V0 to VN from the flags",
     [](VirtualMachine& m, FakeFrontend&) { countFrom(m.hp48Flags, 0x60); }, {0xFB85}, 1,
     [](VirtualMachine& m) { std::copy(m.hp48Flags, m.hp48Flags + 12, m.V), m.pc = 0x202; }},
    {"FN01 selects the planes", nothing, {0xF201}, 1, [](VirtualMachine& m) { m.planeMask = 2, m.pc = 0x202; }},
    drawOnPlanes("DXYN on no plane draws nothing", 0, {{1, 1, 2}}, 0),
    drawOnPlanes("DXYN on plane 1 passes over plane 2's pixel", 1, {{1, 1, 3}, {2, 1, 1}, {1, 2, 1}}, 0),
    drawOnPlanes("DXYN on plane 2 reads the first rows and collides", 2, {{2, 1, 2}, {1, 2, 2}}, 1),
    drawOnPlanes("DXYN on both planes reads plane 2's rows after plane 1's", 3,
                 {{1, 1, 1}, {2, 1, 1}, {1, 2, 1}, {2, 2, 2}}, 1),
    {"DXYN on both planes wraps at the corner",
     [](VirtualMachine& m, FakeFrontend&) {
         // One row for each plane: 0xC0 for plane 1 and 0x80 for plane 2.
         setBytes(m, 0x300, {0xC0, 0x80});
         m.I = 0x300;
         m.V[0] = 63, m.V[1] = 31;
         m.planeMask = 3;
     },
     {0xD011}, 1,
     [](VirtualMachine& m) {
         // The left sprite pixel falls in the corner on both planes. The second is set in plane
         // 1's row only and wraps from x = 64 to x = 0. Nothing was lit before, so VF stays 0.
         lightPixel(m, 63, 31, 3);
         lightPixel(m, 0, 31, 1);
         m.pc = 0x202;
     }},
    {"00E0 clears only the selected plane",
     [](VirtualMachine& m, FakeFrontend&) {
         lightPixel(m, 0, 0, 3);
         lightPixel(m, 5, 5, 2);
         m.planeMask = 2;
     },
     {0x00E0}, 1,
     [](VirtualMachine& m) {
         // Pixel (0, 0) goes from 3 to 1 and keeps plane 1, while (5, 5) was on plane 2 alone and
         // goes dark.
         showOnly(m, {{0, 0, 1}});
         m.pc = 0x202;
     }},
    scrollOnPlanes("00D2 in low resolution on plane 1", false, 1, 0x00D2, 0, -2),
    scrollOnPlanes("00D2 in low resolution on both planes", false, 3, 0x00D2, 0, -2),
    scrollOnPlanes("00D3 in high resolution on plane 2", true, 2, 0x00D3, 0, -3),
    scrollOnPlanes("00C1 in low resolution on plane 2", false, 2, 0x00C1, 0, 1),
    scrollOnPlanes("00C4 in high resolution on both planes", true, 3, 0x00C4, 0, 4),
    scrollOnPlanes("00FB in low resolution on plane 1", false, 1, 0x00FB, 4, 0),
    scrollOnPlanes("00FC in high resolution on plane 2", true, 2, 0x00FC, -4, 0),
    scrollOnPlanes("00FC in low resolution on no plane", false, 0, 0x00FC, -4, 0),
    {"F002 copies the pattern from I",
     [](VirtualMachine& m, FakeFrontend&) {
         // The values run 0x00, 0x11 up to 0xFF. The seventeenth byte, 0x10 after the cast, lies
         // just past the pattern and must not be part of it.
         for (int k = 0; k < 17; ++k)
             m.memory[0xA000 + k] = static_cast<std::uint8_t>(k * 17);
         m.I = 0xA000;
     },
     {0xF002}, 1,
     [](VirtualMachine& m) {
         std::copy(m.memory + 0xA000, m.memory + 0xA010, m.audioPattern);
         m.pc = 0x202;
     }},
    {"FX3A sets the pitch", [](VirtualMachine& m, FakeFrontend&) { m.V[7] = 247; }, {0xF73A}, 1,
     [](VirtualMachine& m) { m.pitch = 247, m.pc = 0x202; }},
};

class XoChipMachine : public ::testing::Test {
protected:
    std::unique_ptr<VirtualMachine> machine = std::make_unique<VirtualMachine>();
    FakeFrontend frontend;

    // Runs before each test and again for each table case, so setProfile is relied on to clear
    // what earlier cases left. The skip that must not be taken needs V1 at 0, though the case
    // before it sets V1 to 7.
    void SetUp() override
    {
        machine->setProfile(*findProfile("xochip"));
        machine->frontend = &frontend;
        // Table cases write their words straight into memory without loadProgram, so the start
        // address and the running status are set by hand.
        machine->pc = 0x200;
        machine->status = Running;
    }
};

} // namespace

TEST_F(XoChipMachine, InstructionsChangeWhatTheyShouldAndNothingElse)
{
    for (const XoCase& c : xoCases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // SetUp leaves the frontend alone. Without this, key 5 held for EX9E would still be down
        // for EXA1, which must find it up.
        std::fill(std::begin(frontend.held), std::end(frontend.held), false);
        c.before(*machine, frontend);
        std::uint16_t address = 0x200;
        for (const std::uint16_t word : c.words) {
            poke(*machine, address, {word});
            address += 2;
        }
        machine->setInstructionsPerFrame(c.steps);
        // Copied after the words are in memory and before the run, so that both machines hold the
        // same program and differ only by what the instructions do.
        auto expected = std::make_unique<VirtualMachine>(*machine);
        c.after(*expected);
        EXPECT_EQ(c.steps, machine->runFrame());
        EXPECT_TRUE(snapshot(*expected) == snapshot(*machine));
        // The first failing case ends the test. If only the step count was wrong, the snapshots
        // match and the reported offset is their full length.
        if (HasFailure()) {
            // Name the first differing byte to find the field.
            const Bytes a = snapshot(*expected), b = snapshot(*machine);
            const auto differ = std::mismatch(a.begin(), a.end(), b.begin());
            ADD_FAILURE() << "first difference at byte " << (differ.first - a.begin());
            return;
        }
    }
}

TEST_F(XoChipMachine, ResetsToPlaneOneAndTheDefaultPitch)
{
    // Each field is moved off its reset value first, so that the checks below depend on reset()
    // itself.
    machine->planeMask = 3;
    machine->pitch = 1;
    machine->audioPattern[4] = 9;
    machine->hp48Flags[12] = 9;
    machine->reset();
    EXPECT_EQ(1, machine->planeMask);
    EXPECT_EQ(64, machine->pitch);
    EXPECT_TRUE(std::all_of(std::begin(machine->audioPattern), std::end(machine->audioPattern),
                            [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(0, machine->hp48Flags[12]);
    EXPECT_EQ(65536u, machine->memorySize());
    EXPECT_EQ(100u, machine->instructionsPerFrame);
}

TEST_F(XoChipMachine, ProgramsFillMemoryToTheLastByte)
{
    // From 0x200 to 0xFFFF there is room for 0x10000 - 0x200 = 65024 bytes, so the image is ten
    // bytes too long. Index 65023 is the last that fits, at 0xFFFF.
    Bytes image(65024 + 10, 0x22);
    image[65023] = 0x99;
    machine->loadProgram(image);
    EXPECT_EQ(0x22, machine->memory[0x200]);
    EXPECT_EQ(0x99, machine->memory[0xFFFF]);
    EXPECT_EQ(0, machine->memory[0x1FF]); // what did not fit is left out, not wrapped
    // Ten bytes wrapped round to address 0 would have overwritten the start of the font.
    EXPECT_EQ(smallFont[0], machine->memory[0]);

    // pc wraps at 64 KiB.
    poke(*machine, 0x0400, {0x6A42});
    // The three instructions run as a chain: 0x6B43 at 0xFFFE sets VB, pc wraps to 0, the jump
    // there goes to 0x400, and 0x6A42 sets VA and leaves pc at 0x402.
    poke(*machine, 0xFFFE, {0x6B43});
    poke(*machine, 0x0000, {0x1400});
    machine->pc = 0xFFFE;
    machine->status = Running;
    machine->setInstructionsPerFrame(3);
    machine->runFrame();
    EXPECT_EQ(0x43, machine->V[0xB]);
    EXPECT_EQ(0x42, machine->V[0xA]);
    EXPECT_EQ(0x402, machine->pc);
}

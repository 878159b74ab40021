/*
 * Checks how VirtualMachine behaves under a selected profile: quirk switches, refused words,
 * twelve-bit addresses, frames counted in whole instructions, key waits, the debugger hook and
 * random numbers. The ProfileMachine fixture pairs one machine with a fake frontend, and start()
 * brings both to a known state before a test writes words with poke and runs them through execute,
 * runFrame or singleStep. The quirk test walks a table whose entries prepare the machine, name a
 * word and probe one number, for both sides of a switch. A test that wants its own frame length
 * sets it after start(), because selecting a profile brings that profile's rate with it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Fakes.h"
#include "vm/VirtualMachine.h"

using namespace Chip8;

namespace {

// Everything a profile machine holds: the state block, the byte beyond it, the run state and the XO-CHIP fields.
std::vector<std::uint8_t> wholeState(const VirtualMachine& m)
{
    const MachineState block = m.getState();
    std::vector<std::uint8_t> all(block.begin(), block.end());
    all.push_back(m.memory[0xFFF]);
    // The cast keeps the low eight bits, so the idle value -1 is stored as 0xFF and still differs
    // from a key number.
    all.push_back(static_cast<std::uint8_t>(m.releaseWait));
    all.push_back(static_cast<std::uint8_t>(m.frameProgress));
    all.insert(all.end(), std::begin(m.hp48Flags), std::end(m.hp48Flags));
    all.insert(all.end(), std::begin(m.audioPattern), std::end(m.audioPattern));
    all.push_back(m.planeMask);
    all.push_back(m.pitch);
    return all;
}

class ProfileMachine : public ::testing::Test {
protected:
    VirtualMachine machine;
    FakeFrontend frontend;

    // A freshly reset machine on this profile with these quirks, pc at 0x200.
    void start(const Profile& profile, QuirkSet quirks)
    {
        // The profile has to come first: setProfile replaces the quirks with the profile's own
        // set, so in the other order the requested quirks would be lost.
        machine.setProfile(profile);
        machine.setQuirks(quirks);
        machine.frontend = &frontend;
        machine.pc = 0x200;
        // The fixture's frontend outlives a single start(), and loops call start() many times in
        // one test. A key left held by one round would answer the next round's FX0A.
        std::fill(std::begin(frontend.held), std::end(frontend.held), false);
    }
    void putSprite(std::uint16_t address, std::vector<std::uint8_t> bytes)
    {
        std::memcpy(machine.memory + address, bytes.data(), bytes.size());
        machine.I = address;
    }
};

// The display is one array of 128 cells per row, whatever the resolution. In low resolution a
// pixel covers two cells each way, so low-resolution row 30 begins at display row 60.
std::uint8_t cell(const VirtualMachine& m, int row, int column) { return m.display[row * 128 + column]; }

// First lit row of a display column, or -1.
int firstLitRow(const VirtualMachine& m, int column)
{
    // Rows are display rows: a low-resolution pixel moved down by one whole pixel is found at row
    // 2, by half a pixel at row 1.
    for (int r = 0; r < 64; ++r)
        if (cell(m, r, column))
            return r;
    return -1;
}

int firstLitColumn(const VirtualMachine& m, int row)
{
    // Scans the 128 cells from the left, so the result is in cells. A low-resolution scroll right
    // by four whole pixels moves a lit cell from column 0 to 8, by half-size pixels to 4.
    for (int c = 0; c < 128; ++c)
        if (cell(m, row, c))
            return c;
    return -1;
}

// One quirk seen through one instruction: the machine before, what the probe reads after.
struct QuirkCase {
    // The test turns this one on and off in turn, whatever the profile's own setting is.
    Quirk quirk;
    const char* what;
    InstructionSet needs;                          // profiles below this refuse the word
    QuirkSet cleared;                              // quirks that would override this one, off for the case
    // Runs after start(), so what it writes to registers, memory, display or held keys is not
    // reset before the word executes.
    std::function<void(VirtualMachine&, FakeFrontend&)> before;
    std::uint16_t word;                            // executed at 0x200 (0 = run one frame instead)
    // Takes a machine it may change, because for the frame cases the probe itself calls runFrame
    // and returns the number of instructions run.
    std::function<int(VirtualMachine&)> probe;
    // Equal values mark a case the switch must leave alone. For example, vblankLowRes expects 10
    // instructions on both sides in high resolution, and halfPixelScroll moves a lit cell from
    // column 20 to 16 either way.
    int whenOn, whenOff;
};

// Builds a probe for register k. The index is captured by value, so the returned function stays
// valid after this call ends.
const auto V = [](int k) { return [k](VirtualMachine& m) { return int(m.V[k]); }; };
const auto indexRegister = [](VirtualMachine& m) { return int(m.I); };
const auto programCounter = [](VirtualMachine& m) { return int(m.pc); };
const auto nothing = [](VirtualMachine&, FakeFrontend&) {};

// A draw, then ten more instructions, in a frame of ten: how many ran.
void drawThenCount(VirtualMachine& m, bool hires)
{
    // The draw and ten additions make eleven words, one more than the frame can run, so a frame of
    // ten stays inside known code. If the draw ends the frame the count is 1, otherwise it is 10.
    poke(m, 0x200, {0xD011, 0x7101, 0x7101, 0x7101, 0x7101, 0x7101, 0x7101, 0x7101, 0x7101, 0x7101, 0x7101});
    m.superChipMode = hires;
    m.setInstructionsPerFrame(10);
    // A stopped machine would run nothing and return 0, so the status is set explicitly.
    m.status = Running;
}

// The inputs are chosen so that the two sides give different results where the switch matters. For
// 8126 with V1 = 0x0C and V2 = 0x81, shifting V1 gives 0x06 with flag 0, while shifting V2 gives
// 0x40 with flag 1. For B210 with V0 = 4 and V2 = 8, the target is 0x218 when the digit 2 picks
// the register and 0x214 when V0 is used. For DXY0, cell 16 is lit by a sprite sixteen
// low-resolution pixels wide but lies just past one of eight.
const QuirkCase quirkCases[] = {
    {Quirk::shift, "8XY6 source", InstructionSet::chip8, {},
     [](VirtualMachine& m, FakeFrontend&) { m.V[1] = 0x0C; m.V[2] = 0x81; }, 0x8126, V(1), 0x06, 0x40},
    {Quirk::shift, "8XYE source", InstructionSet::chip8, {},
     [](VirtualMachine& m, FakeFrontend&) { m.V[1] = 0x41; m.V[2] = 0x81; }, 0x812E, V(1), 0x82, 0x02},
    {Quirk::shift, "8XY6 flag", InstructionSet::chip8, {},
     [](VirtualMachine& m, FakeFrontend&) { m.V[1] = 0x0C; m.V[2] = 0x81; }, 0x8126, V(0xF), 0, 1},
    {Quirk::logic, "8XY1 flag", InstructionSet::chip8, {},
     [](VirtualMachine& m, FakeFrontend&) { m.V[0xF] = 7; }, 0x8121, V(0xF), 0, 7},
    {Quirk::logic, "8XY2 flag", InstructionSet::chip8, {},
     [](VirtualMachine& m, FakeFrontend&) { m.V[0xF] = 7; }, 0x8122, V(0xF), 0, 7},
    {Quirk::logic, "8XY3 flag", InstructionSet::chip8, {},
     [](VirtualMachine& m, FakeFrontend&) { m.V[0xF] = 7; }, 0x8123, V(0xF), 0, 7},
    {Quirk::memoryIncrementByX, "FX55 index", InstructionSet::chip8, {Quirk::memoryLeaveIUnchanged},
     [](VirtualMachine& m, FakeFrontend&) { m.I = 0x300; }, 0xF355, indexRegister, 0x303, 0x304},
    {Quirk::memoryIncrementByX, "FX65 index", InstructionSet::chip8, {Quirk::memoryLeaveIUnchanged},
     [](VirtualMachine& m, FakeFrontend&) { m.I = 0x300; }, 0xF365, indexRegister, 0x303, 0x304},
    {Quirk::memoryLeaveIUnchanged, "FX55 index", InstructionSet::chip8, {Quirk::memoryIncrementByX},
     [](VirtualMachine& m, FakeFrontend&) { m.I = 0x300; }, 0xF355, indexRegister, 0x300, 0x304},
    {Quirk::memoryLeaveIUnchanged, "FX65 index", InstructionSet::chip8, {Quirk::memoryIncrementByX},
     [](VirtualMachine& m, FakeFrontend&) { m.I = 0x300; }, 0xF365, indexRegister, 0x300, 0x304},
    {Quirk::wrap, "DXYN past the right edge", InstructionSet::chip8, {},
     [](VirtualMachine& m, FakeFrontend&) { m.memory[0x300] = 0xFF; m.I = 0x300; m.V[0] = 60; }, 0xD011,
     [](VirtualMachine& m) { return int(cell(m, 0, 0)); }, 1, 0},
    {Quirk::wrap, "DXYN past the bottom", InstructionSet::chip8, {},
     [](VirtualMachine& m, FakeFrontend&) { m.memory[0x300] = 0x80; m.memory[0x301] = 0x80; m.I = 0x300; m.V[1] = 31; },
     0xD012, [](VirtualMachine& m) { return int(cell(m, 0, 0)); }, 1, 0},
    {Quirk::jump, "BNNN target", InstructionSet::chip8, {},
     [](VirtualMachine& m, FakeFrontend&) { m.V[0] = 4; m.V[2] = 8; }, 0xB210, programCounter, 0x218, 0x214},
    {Quirk::vblank, "instructions in a frame with a draw", InstructionSet::chip8, {Quirk::vblankLowRes},
     [](VirtualMachine& m, FakeFrontend&) { drawThenCount(m, false); }, 0,
     [](VirtualMachine& m) { return int(m.runFrame()); }, 1, 10},
    {Quirk::vblankLowRes, "instructions in a low-resolution frame with a draw", InstructionSet::chip8, {Quirk::vblank},
     [](VirtualMachine& m, FakeFrontend&) { drawThenCount(m, false); }, 0,
     [](VirtualMachine& m) { return int(m.runFrame()); }, 1, 10},
    {Quirk::vblankLowRes, "instructions in a high-resolution frame with a draw", InstructionSet::superChip10, {Quirk::vblank}, [](VirtualMachine& m, FakeFrontend&) { drawThenCount(m, true); }, 0,
     [](VirtualMachine& m) { return int(m.runFrame()); }, 10, 10},
    {Quirk::keyRelease, "FX0A with a key held", InstructionSet::chip8, {},
     [](VirtualMachine&, FakeFrontend& f) { f.held[5] = true; }, 0xF10A, programCounter, 0x200, 0x202},
    {Quirk::halfPixelScroll, "00C1 in low resolution", InstructionSet::superChip11, {},
     [](VirtualMachine& m, FakeFrontend&) { m.display[0] = 1; }, 0x00C1,
     [](VirtualMachine& m) { return firstLitRow(m, 0); }, 1, 2},
    {Quirk::halfPixelScroll, "00FB in low resolution", InstructionSet::superChip11, {},
     [](VirtualMachine& m, FakeFrontend&) { m.display[0] = 1; }, 0x00FB,
     [](VirtualMachine& m) { return firstLitColumn(m, 0); }, 4, 8},
    {Quirk::halfPixelScroll, "00FC in high resolution", InstructionSet::superChip11, {},
     [](VirtualMachine& m, FakeFrontend&) { m.display[20] = 1; m.superChipMode = true; }, 0x00FC,
     [](VirtualMachine& m) { return firstLitColumn(m, 0); }, 16, 16},
    {Quirk::modeClears, "00FF", InstructionSet::superChip10, {},
     [](VirtualMachine& m, FakeFrontend&) { m.display[0] = 1; }, 0x00FF,
     [](VirtualMachine& m) { return int(m.display[0]); }, 0, 1},
    {Quirk::modeClears, "00FE", InstructionSet::superChip10, {},
     [](VirtualMachine& m, FakeFrontend&) { m.display[0] = 1; m.superChipMode = true; }, 0x00FE,
     [](VirtualMachine& m) { return int(m.display[0]); }, 0, 1},
    {Quirk::wideLowResSprite, "DXY0 in low resolution", InstructionSet::superChip10, {},
     [](VirtualMachine& m, FakeFrontend&) { std::memset(m.memory + 0x300, 0xFF, 32); m.I = 0x300; }, 0xD000,
     [](VirtualMachine& m) { return int(cell(m, 0, 16)); }, 1, 0},
    {Quirk::rowCollisions, "DXYN flag, high resolution", InstructionSet::superChip10, {Quirk::wrap},
     [](VirtualMachine& m, FakeFrontend&) {
         // The byte 0x80 lights the leftmost pixel of a row, so the three sprite rows touch column
         // 0 alone.
         std::memset(m.memory + 0x300, 0x80, 3);
         m.I = 0x300;
         // Rows 62 and 63 are on the screen and row 64 is past the bottom. Row 62 hits the lit
         // cell, row 63 hits nothing and row 64 is cut off. Counting rows gives 1 + 1 = 2, the
         // plain flag gives 1.
         m.V[1] = 62;
         m.superChipMode = true;
         // In high resolution a cell is a pixel, so this is the pixel under the sprite's first
         // row.
         m.display[62 * 128] = 1;
     },
     0xD013, V(0xF), 2, 1},
    {Quirk::rowCollisions, "DXYN flag, low resolution", InstructionSet::chip8, {Quirk::wrap},
     [](VirtualMachine& m, FakeFrontend&) {
         std::memset(m.memory + 0x300, 0x80, 3);
         m.I = 0x300;
         // The same layout in low resolution: rows 30 and 31 fit and row 32 is cut off. The flag
         // must stay 1 with the switch on, since row counting belongs to high resolution.
         m.V[1] = 30;
         // Display row 60 is the upper half of low-resolution row 30, where the sprite starts.
         m.display[60 * 128] = 1;
     },
     0xD013, V(0xF), 1, 1},
};

} // namespace

TEST_F(ProfileMachine, EachQuirkChangesItsInstructionInEveryProfile)
{
    for (const Profile* profile : platformProfiles()) {
        for (const QuirkCase& c : quirkCases) {
            // Instruction sets compare by their order, a later one including the earlier ones.
            // Words outside a profile's set are covered by RefusedWordsChangeNothing.
            if (profile->instructionSet < c.needs)
                continue;
            // The profile's own setting first, then the other side of the switch.
            for (const bool flip : {false, true}) {
                QuirkSet quirks = profile->quirks;
                // Comparing with != inverts the setting when flip is true: a quirk the profile has
                // on gives on, then off, and one it has off gives off, then on.
                const bool on = quirks.has(c.quirk) != flip;
                quirks.set(c.quirk, on);
                // The mask is applied after the tested quirk is set. No entry lists its own quirk
                // as cleared, so the mask cannot undo that setting.
                quirks = QuirkSet::fromBits(quirks.bits() & ~c.cleared.bits());
                // Indexing the table by the enum value relies on the table being in enum order,
                // which IdsFindTheirEntries checks.
                SCOPED_TRACE(testing::Message() << profile->id << ": " << quirkTable[static_cast<std::size_t>(c.quirk)].id << " " << c.what
                                                << (on ? " on" : " off"));
                start(*profile, quirks);
                c.before(machine, frontend);
                // With word 0 the probe runs the frame; executing here as well would use up an
                // instruction before the count.
                if (c.word != 0)
                    machine.execute(c.word);
                EXPECT_EQ(on ? c.whenOn : c.whenOff, c.probe(machine));
            }
        }
    }
}

TEST(ProfileTables, IdsFindTheirEntries)
{
    EXPECT_TRUE(isNative(profileTable[0]));
    // Addresses are compared, not contents, so two entries sharing an id fail too: the lookup can
    // return just one of them.
    for (const Profile& p : profileTable)
        EXPECT_EQ(&p, findProfile(p.id));
    for (std::size_t k = 0; k < quirkCount; ++k) {
        // Other code indexes quirkTable by enum value, so an entry inserted out of order must fail
        // here.
        EXPECT_EQ(static_cast<Quirk>(k), quirkTable[k].quirk);
        EXPECT_EQ(&quirkTable[k], findQuirk(quirkTable[k].id));
    }
    // Lookup has to match the whole id exactly; "shift " with its trailing space must not find the
    // shift quirk.
    for (const char* unknown : {"", "xochip2", "Native", "superchip2", "shift ", "vBlank"}) {
        EXPECT_EQ(nullptr, findProfile(unknown)) << unknown;
        EXPECT_EQ(nullptr, findQuirk(unknown)) << unknown;
    }
    EXPECT_EQ(0u, QuirkSet({Quirk::shift, Quirk::vblankLowRes}).unknownBits());
    // Quirks use bits 0 to quirkCount - 1. The shift binds tighter than the or, so this sets the
    // first bit past them together with bit 0, and the known bit 0 must not be reported.
    EXPECT_EQ(1u << quirkCount, QuirkSet::fromBits(1u << quirkCount | 1u).unknownBits());
}

TEST_F(ProfileMachine, SelectingAProfileKeepsTheProgramAndFillsItsMemory)
{
    // 0x1000 - 0x200 = 0xE00 bytes loaded at 0x200 reach exactly to 0xFFF, one byte more than
    // native memory takes. The distinct last byte shows whether that address was filled.
    std::vector<std::uint8_t> image(0x1000 - 0x200, 0x11);
    image.back() = 0x99;
    machine.loadProgram(image);
    EXPECT_EQ(0, machine.memory[0xFFF]); // native memory ends at 0xFFE

    machine.setProfile(*findProfile("chip48"));
    EXPECT_EQ(Initialized, machine.status);
    EXPECT_EQ(0x200, machine.pc);
    // The byte was absent from native memory, so it can come back only from a program image the
    // machine has kept.
    EXPECT_EQ(0x99, machine.memory[0xFFF]);
    EXPECT_EQ(findProfile("chip48")->quirks, machine.quirks);
    EXPECT_EQ(30u, machine.instructionsPerFrame);

    // Chosen before a program, the profile stays through loading and resets.
    VirtualMachine fresh;
    fresh.setProfile(*findProfile("superchip"));
    // Set after the profile, so it replaces the profile's rate; 200 a frame at 60 frames a second
    // is the 12000 checked below.
    fresh.setInstructionsPerFrame(200);
    fresh.loadProgram(image);
    fresh.reset();
    EXPECT_EQ(findProfile("superchip"), fresh.profile);
    EXPECT_EQ(200u, fresh.instructionsPerFrame);
    EXPECT_EQ(12000u, fresh.instructionsPerSecond);

    // Going back to native drops both the superchip quirks and the rate of 12000.
    fresh.setProfile(nativeProfile);
    EXPECT_EQ(QuirkSet(), fresh.quirks);
    EXPECT_EQ(1000u, fresh.instructionsPerSecond);
    fresh.setQuirks({Quirk::jump});
    EXPECT_EQ(QuirkSet(), fresh.quirks); // native has no switches
    // The native profile accepts a frame length as well and turns it into a rate: 7 * 60 = 420.
    fresh.setInstructionsPerFrame(7);
    EXPECT_EQ(420u, fresh.instructionsPerSecond);
}

TEST_F(ProfileMachine, AddressesWrapAtTwelveBits)
{
    start(*findProfile("modernChip8"), {});
    // FX55 with X = 3 writes four bytes from here. The third address, 0xFFE + 2 = 0x1000, becomes
    // 0x000 when cut to twelve bits, so two bytes land at each end of memory.
    machine.I = 0xFFE;
    for (int k = 0; k < 4; ++k)
        machine.V[k] = static_cast<std::uint8_t>(0xA0 + k);
    machine.execute(0xF355);
    EXPECT_EQ(0xA0, machine.memory[0xFFE]);
    EXPECT_EQ(0xA1, machine.memory[0xFFF]);
    EXPECT_EQ(0xA2, machine.memory[0x000]);
    EXPECT_EQ(0xA3, machine.memory[0x001]);
    // Stays 0 because the third write went round to 0x000 instead of running on.
    EXPECT_EQ(0, machine.memory[0x1000]);

    // An instruction split over the end of memory is fetched from 0xFFF and 0x000.
    machine.memory[0xFFF] = 0x63;
    // Together the bytes form 0x6342, which loads 0x42 into V3. A fetch that did not go round
    // would miss the low byte.
    machine.memory[0x000] = 0x42;
    machine.pc = 0xFFF;
    machine.status = Running;
    machine.setInstructionsPerFrame(1);
    machine.runFrame();
    EXPECT_EQ(0x42, machine.V[3]);
}

TEST_F(ProfileMachine, RefusedWordsChangeNothing)
{
    // A word is tried on profiles below runsFrom, with the stack pointer set beforehand because
    // calls and returns can fail on its value alone.
    struct Case {
        std::uint16_t word;
        InstructionSet runsFrom; // profiles with this set or more run the word
        // 0x2400 is a well-formed call and 0x00EE a well-formed return. They are refused here
        // because of the stack: the call at 15, the return at 0 and at 16.
        std::uint8_t sp;
    };
    const auto none = static_cast<InstructionSet>(4); // no profile runs the word
    const Case cases[] = {
        {0x0123, none, 0}, {0x01E0, none, 0}, {0x5121, none, 0},
        {0x9123, none, 0}, {0x8128, none, 0}, {0x812F, none, 0},
        {0xE1FF, none, 0}, {0xF1FF, none, 0}, {0x2400, none, 15},
        {0x00EE, none, 0}, {0x00EE, none, 16},
        {0x00C1, InstructionSet::superChip11, 0}, {0x00FB, InstructionSet::superChip11, 0},
        {0x00FC, InstructionSet::superChip11, 0}, {0xF130, InstructionSet::superChip11, 0},
        {0x00FD, InstructionSet::superChip10, 0}, {0x00FE, InstructionSet::superChip10, 0},
        {0x00FF, InstructionSet::superChip10, 0}, {0xF175, InstructionSet::superChip10, 0},
        {0xF185, InstructionSet::superChip10, 0},
        {0xF000, InstructionSet::xoChip, 0}, {0x5122, InstructionSet::xoChip, 0},
        {0x5123, InstructionSet::xoChip, 0}, {0xF201, InstructionSet::xoChip, 0},
        {0xF002, InstructionSet::xoChip, 0}, {0xF13A, InstructionSet::xoChip, 0},
        {0x00D1, InstructionSet::xoChip, 0}, {0xF100, none, 0}, {0xF102, none, 0},
        {0xF401, none, 0}, {0x5124, none, 0}, {0x5121, none, 0},
    };
    for (const Profile* profile : platformProfiles()) {
        for (const Case& c : cases) {
            if (profile->instructionSet >= c.runsFrom)
                continue;
            SCOPED_TRACE(testing::Message() << profile->id << " " << std::hex << c.word << " sp=" << int(c.sp));
            start(*profile, profile->quirks);
            machine.sp = c.sp;
            // A nonzero mark, so an instruction that clears or sets the flag before it is refused
            // shows up in the comparison.
            machine.V[0xF] = 0x5A;
            machine.memory[0xFFF] = 0x77;
            // Taken after the marks are placed and before the word runs, so it must equal the
            // state after the exception byte for byte.
            const std::vector<std::uint8_t> before = wholeState(machine);
            EXPECT_THROW(machine.execute(c.word), MachineError);
            EXPECT_EQ(before, wholeState(machine));
            // In a frame too: the run stops at the word, pc on it.
            poke(machine, 0x200, {0x6001, c.word});
            machine.status = Running;
            EXPECT_THROW(machine.runFrame(), MachineError);
            EXPECT_EQ(0x202, machine.pc);
        }
    }
    start(*findProfile("originalChip8"), {});
    try {
        machine.execute(0x00FF);
    } catch (const MachineError& error) {
        EXPECT_STREQ("00FF is not an instruction of the profile originalChip8", error.what());
    }
}

TEST_F(ProfileMachine, FrameTicksTimersOnceAndRunsItsInstructions)
{
    start(*findProfile("modernSuperchip"), findProfile("modernSuperchip")->quirks);
    // A jump to its own address keeps the frame busy for 500 instructions without running into
    // other memory.
    poke(machine, 0x200, {0x1200});
    machine.status = Initialized;
    machine.delayTimer = 5;
    machine.soundTimer = 1;
    machine.setInstructionsPerFrame(500);
    EXPECT_EQ(500u, machine.runFrame());
    EXPECT_EQ(4u, machine.delayTimer);
    EXPECT_EQ(0u, machine.soundTimer);
    EXPECT_EQ(Initialized, machine.status); // a jump to itself is not moving on

    // The program loads V0, then loops at 0x202; the exit at 0x204 is reached only when pc is set
    // there by hand.
    poke(machine, 0x200, {0x6001, 0x1202, 0x00FD});
    machine.runFrame();
    EXPECT_EQ(Running, machine.status);
    machine.pc = 0x204;
    // Exit ends the frame after one instruction even though 500 are allowed. The timer still
    // ticked at the start of that frame, taking it from 3 to 2.
    EXPECT_EQ(1u, machine.runFrame());
    EXPECT_EQ(Stopped, machine.status);
    EXPECT_EQ(0u, machine.runFrame());
    EXPECT_EQ(2u, machine.delayTimer); // a stopped machine's timers stand still
}

TEST_F(ProfileMachine, SingleStepsMakeUpFrames)
{
    start(*findProfile("chip48"), findProfile("chip48")->quirks);
    poke(machine, 0x200, {0x1202, 0x1200});
    // Three instructions make a frame here: two single steps and then one from runFrame complete
    // the first.
    machine.setInstructionsPerFrame(3);
    machine.delayTimer = 10;
    // The elapsed time passed is 0 and the timer still ticks, because on a profile ticks follow
    // the position in the frame and not the time given.
    machine.singleStep(0);
    EXPECT_EQ(9u, machine.delayTimer); // a step that starts a frame ticks
    machine.singleStep(0);
    EXPECT_EQ(9u, machine.delayTimer);
    EXPECT_EQ(1u, machine.runFrame()); // the rest of that frame
    EXPECT_EQ(9u, machine.delayTimer);
    // The earlier frame is complete, so this call starts a new one, ticks to 8 and runs the full
    // three instructions.
    EXPECT_EQ(3u, machine.runFrame());
    EXPECT_EQ(8u, machine.delayTimer);
}

TEST_F(ProfileMachine, WaitingForAKeyEndsTheFrameWhileTimersRun)
{
    for (const bool release : {false, true}) {
        SCOPED_TRACE(release ? "on release" : "on press");
        start(*findProfile("originalChip8"), release ? QuirkSet{Quirk::keyRelease} : QuirkSet{});
        // FX0A stores the key in V3. After it pc passes 0x202 and stays on the self-jump at 0x204,
        // so pc tells whether the wait is over.
        poke(machine, 0x200, {0xF30A, 0x6101, 0x1204});
        machine.status = Running;
        machine.delayTimer = 10;
        // The waiting instruction counts as one and ends the frame. Two such frames take the delay
        // timer from 10 to 8, while pc stays on FX0A.
        EXPECT_EQ(1u, machine.runFrame());
        EXPECT_EQ(1u, machine.runFrame());
        EXPECT_EQ(8u, machine.delayTimer);
        EXPECT_EQ(0x200, machine.pc);

        frontend.held[4] = true; // key 4
        machine.runFrame();
        EXPECT_EQ(release ? 0x200 : 0x204, machine.pc);
        // A second frame with the key still down shows that holding it does not count as releasing
        // it.
        machine.runFrame();
        EXPECT_EQ(release ? 0x200 : 0x204, machine.pc);
        frontend.held[4] = false;
        frontend.held[5] = true; // another key does not end the wait for the release
        machine.runFrame();
        EXPECT_EQ(0x204, machine.pc);
        // V3 holds the key that was pressed and released, not key 5, which is down when the wait
        // ends.
        EXPECT_EQ(4, machine.V[3]);
        EXPECT_EQ(-1, machine.releaseWait);
    }
}

TEST_F(ProfileMachine, DebuggerSeesEveryInstructionAndMayStop)
{
    RecordingDebugger debugger;
    start(*findProfile("modernChip8"), {});
    poke(machine, 0x200, {0x6001, 0x7101, 0x1202});
    machine.debugger = &debugger;
    machine.status = Running;
    machine.setInstructionsPerFrame(5);
    machine.runFrame();
    // The last two words form a loop, so five instructions show the load once and the loop twice,
    // which adds 1 to V1 two times.
    EXPECT_EQ((std::vector<std::uint16_t>{0x6001, 0x7101, 0x1202, 0x7101, 0x1202}), debugger.seen);
    EXPECT_EQ(2, machine.V[1]);

    debugger.allow = false;
    // The refused instruction is not counted and pc stays on it, so execution can resume at the
    // same word.
    EXPECT_EQ(0u, machine.runFrame());
    EXPECT_EQ(Stopped, machine.status);
    EXPECT_EQ(0x202, machine.pc);
    EXPECT_EQ(2, machine.V[1]);
}

TEST_F(ProfileMachine, RandomCoversAllOfTheMask)
{
    start(*findProfile("modernChip8"), {});
    bool seen[256] = {};
    // If the values are evenly spread, one of them is missing after 8000 draws with chance
    // (255/256)^8000, about 3 in 10^14, so a gap points to the generator or the mask and not to
    // bad luck.
    for (int k = 0; k < 8000; ++k) {
        machine.execute(0xC0FF);
        seen[machine.V[0]] = true;
        machine.execute(0xC10F);
        // The mask 0x0F limits the result to 0 through 15. ASSERT ends the test at the first
        // failure instead of reporting thousands.
        ASSERT_LE(machine.V[1], 0x0F);
    }
    for (int value = 0; value < 256; ++value)
        EXPECT_TRUE(seen[value]) << value;
}

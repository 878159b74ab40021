/*
 * Pins the text the debugger's listing shows for a 16-bit word under a dialect, which pairs the
 * instruction sets in force with the quirk switches. Tables hold the expected texts for native,
 * XO-CHIP and the other profiles, and two sweeps over all 65536 words check what a text may depend
 * on: the shift flag and the word that follows. Most tests build the dialect themselves, while the
 * one on switches hands over a machine and lets its profile and settings decide. The last test
 * ties the Octo text to the assembler's own disassembly.
 */
#include "debugger/Disassembler.h"

#include <gtest/gtest.h>

#include <memory>

#include "assembler/Disassembly.h"
#include "debugger/MachineDisassembly.h"
#include "vm/VirtualMachine.h"

using Chip8::InstructionSets;

namespace {

// Native's listing, shifting in place or from VY.
ListingDialect native(bool shiftFromVy) { return {InstructionSets::native, Chip8::nativeListingQuirks(shiftFromVy)}; }

// A profile's listing with the profile's own switches.
ListingDialect dialectOf(const Chip8::Profile& profile) { return {Chip8::instructionSets(profile), profile.quirks}; }
// Looked up and dereferenced while the program starts, before a test runs, so the id has to be one
// that findProfile knows.
const Chip8::Profile& xoChip = *Chip8::findProfile("xochip");

// One word and its expected text. shiftFromVy matters only to the native table; the XO-CHIP table
// leaves it false, because there the dialect comes from the profile.
struct Case {
    std::uint16_t word;
    bool shiftFromVy;
    const char* text;
};

// Every form of every group, with the operands chosen so that swapped or
// misplaced fields show (X != Y, nibbles that a form must ignore set).
const Case cases[] = {
    // Group 0: only the low byte counts.
    {0x00E0, false, "clearscreen"},
    {0x0FE0, false, "clearscreen"},
    {0x00EE, false, "return"},
    {0x00FB, false, "scrollright"},
    {0x00FC, false, "scrollleft"},
    {0x00FD, false, "exit"},
    {0x00FE, false, "disableschip"},
    {0x00FF, false, "enableschip"},
    {0x00C4, false, ""},
    {0x0000, false, ""},
    {0x0123, false, ""},
    // Addresses and byte constants in hex, without padding.
    {0x1200, false, "jump 200"},
    {0x1FFF, false, "jump FFF"},
    {0x2000, false, "call 0"},
    {0x2ABC, false, "call ABC"},
    {0x3F1C, false, "skipifregeq VF, 1C"},
    {0x4A05, false, "skipifregnoteq VA, 5"},
    {0x5AB7, false, "skipifregeq VA, VB"},
    {0x6A02, false, "load VA, 2"},
    {0x7000, false, "add V0, 0"},
    {0x7EFF, false, "add VE, FF"},
    {0x9CD3, false, "skipifregnoteq VC, VD"},
    {0xA2EA, false, "loadi 2EA"},
    {0xB123, false, "NOT SUPPORTED: jumpv0 123, V0"},
    {0xC3FF, false, "rand FF"},
    {0xC50A, false, "rand A"},
    // The sprite height is decimal.
    {0xD12F, false, "draw V1, V2, 15"},
    {0xD12A, false, "draw V1, V2, 10"},
    {0xDAB9, false, "draw VA, VB, 9"},
    {0xD120, false, "draw V1, V2, 0"},
    {0xE19E, false, "NOT SUPPORTED: invalid keypress instruction"},
    {0xE1A1, false, "NOT SUPPORTED: invalid keypress instruction"},
    {0xE000, false, "NOT SUPPORTED: invalid keypress instruction"},
    // Group 8.
    {0x8AB0, false, "load VA, VB"},
    {0x8121, false, "or V1, V2"},
    {0x8122, false, "and V1, V2"},
    {0x8123, false, "xor V1, V2"},
    {0x8124, false, "add V1, V2"},
    {0x8125, false, "sub V1, V2"},
    {0x8127, false, "sub V2, V1"},
    {0x8126, false, "shiftright V1"},
    {0x8126, true, "shiftright V1, V2"},
    {0x812E, false, "shiftleft V1"},
    {0x812E, true, "shiftleft V1, V2"},
    {0x8128, false, "NOT SUPPORTED: unknown alu opcode"},
    {0x812D, true, "NOT SUPPORTED: unknown alu opcode"},
    {0x812F, false, "NOT SUPPORTED: unknown alu opcode"},
    // Group F.
    {0xF307, false, "load V3, delaytimer"},
    {0xF40A, false, "waitforkeypress V4"},
    {0xF515, false, "loaddelaytimer V5"},
    {0xF618, false, "loadsoundtimer V6"},
    {0xF71E, false, "addi V7"},
    {0xF829, false, "loadifont5 V8"},
    {0xF130, false, "loadifont10 V1"},
    {0xF933, false, "storebcd V9"},
    {0xFA55, false, "storemem VA"},
    {0xFF65, false, "loadmem VF"},
    {0xF775, false, "storehp48 V7"},
    {0xF785, false, "loadhp48 V7"},
    {0xF100, false, "NOT SUPPORTED: F0NN, I = 28bit address"},
    {0xF0FF, false, "NOT SUPPORTED: F0NN, I = 28bit address"},
};

} // namespace

// The nibbles supply the operands: 0x5AB7 is group 5 with X = A and Y = B, and native ignores the
// final 7, which gives "skipifregeq VA, VB". 0x8127 lists V2 before V1, unlike 0x8125, because it
// subtracts the other way round.
TEST(Disassembler, TextOfEveryForm)
{
    for (const Case& c : cases) {
        // The message takes stream manipulators, so a failure names the word as 812E and not as a
        // decimal number.
        SCOPED_TRACE(testing::Message() << std::hex << std::uppercase << c.word
                                        << (c.shiftFromVy ? " shifting from Vy" : ""));
        EXPECT_EQ(disassembleWord(c.word, native(c.shiftFromVy)), c.text);
    }
}

TEST(Disassembler, OnlyTheShiftFormsDependOnTheShiftFlag)
{
    // The counter is wider than the word on purpose: a 16-bit one would wrap from 0xFFFF to 0 and
    // the loop would never end.
    for (std::uint32_t word = 0; word <= 0xFFFF; ++word) {
        const unsigned group = word >> 12, n = word & 0xF;
        // Leaves out 8XY6 and 8XYE, 512 words in all, whose texts name VY only when the shift
        // reads it.
        if (group == 0x8 && (n == 0x6 || n == 0xE))
            continue;
        const auto w = static_cast<std::uint16_t>(word);
        // An assertion, so that a broken rule stops at the first word and does not report
        // thousands.
        ASSERT_EQ(disassembleWord(w, native(false)), disassembleWord(w, native(true))) << std::hex << word;
    }
}

TEST(Disassembler, AppendsToWhatIsThere)
{
    // The text goes onto the end of the caller's string and clears nothing, so a row can be built
    // up in one buffer, even with a different dialect for each piece.
    std::string line = "200  ";
    appendDisassembly(line, 0x1200, native(false));
    appendDisassembly(line, 0x00C0, native(false)); // an empty text adds nothing
    line += " | ";
    appendDisassembly(line, 0x812E, native(true));
    EXPECT_EQ(line, "200  jump 200 | shiftleft V1, V2");
}

TEST(Disassembler, XoChipWordsHaveTextsOfTheirOwn)
{
    // Several words read differently here than on native. 0x00C4 is empty there and "scrolldown 4"
    // here, and the last nibble of group 5 now counts: 0 is the skip, 2 and 3 are the ranges, 1 is
    // refused. The ranges keep the order X, Y even when X is the larger, as in 0x5BA3. For planes
    // the X nibble is the number shown, and 0xF401 is refused although 0xF301 is not.
    const Case xoChipCases[] = {
        {0xF000, false, "loadilong BEEF"}, // the address is the word after
        {0xF001, false, "planes 0"},
        {0xF301, false, "planes 3"},
        {0xF002, false, "loadaudiopattern"},
        {0xF73A, false, "loadpitch V7"},
        {0x5AB2, false, "storerange VA, VB"},
        {0x5BA3, false, "loadrange VB, VA"},
        {0x5AA2, false, "storerange VA, VA"},
        {0x00D0, false, "scrollup 0"},
        {0x00DF, false, "scrollup F"},
        {0x00C4, false, "scrolldown 4"},
        // Neighbours keep their texts; what XO-CHIP refuses says so.
        {0xF100, false, "NOT SUPPORTED: F0NN, I = 28bit address"},
        {0xF102, false, "NOT SUPPORTED: F0NN, I = 28bit address"},
        {0xF401, false, "NOT SUPPORTED: F0NN, I = 28bit address"},
        {0x5AB0, false, "skipifregeq VA, VB"},
        {0x5AB1, false, "NOT SUPPORTED: skipifregeq VA, VB"},
        {0x9AB1, false, "NOT SUPPORTED: skipifregnoteq VA, VB"},
        {0x812F, false, "NOT SUPPORTED: unknown alu opcode"},
        {0xE1A2, false, "NOT SUPPORTED: invalid keypress instruction"},
        {0x0123, false, ""},
        {0xFF85, false, "loadhp48 VF"},
        {0x812E, false, "shiftleft V1, V2"},
    };
    for (const Case& c : xoChipCases) {
        SCOPED_TRACE(testing::Message() << std::hex << std::uppercase << c.word);
        // 0xBEEF is passed as the following word in all cases, so a text that used it wrongly
        // would show it.
        EXPECT_EQ(disassembleWord(c.word, dialectOf(xoChip), 0xBEEF), c.text);
    }
}

TEST(Disassembler, WordsAProfileRefusesSayWhatTheyAreElsewhere)
{
    // A refused word keeps the text it has where it is supported, behind the NOT SUPPORTED prefix,
    // and a refused long load still shows the word after it. 0x0FE0 is empty on chip48, though
    // native, which looks only at the low byte, calls it clearscreen.
    const struct {
        const char* profile;
        std::uint16_t word;
        const char* text;
    } cases[] = {
        {"originalChip8", 0x00FF, "NOT SUPPORTED: enableschip"},
        {"originalChip8", 0xF175, "NOT SUPPORTED: storehp48 V1"},
        {"superchip1", 0x00FB, "NOT SUPPORTED: scrollright"},
        {"superchip1", 0x00C2, "NOT SUPPORTED: scrolldown 2"},
        {"superchip1", 0xF130, "NOT SUPPORTED: loadifont10 V1"},
        {"superchip", 0x00C2, "scrolldown 2"},
        {"superchip", 0xF000, "NOT SUPPORTED: loadilong BEEF"},
        {"superchip", 0x5122, "NOT SUPPORTED: storerange V1, V2"},
        {"modernSuperchip", 0xF201, "NOT SUPPORTED: planes 2"},
        {"chip48", 0x0FE0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << std::uppercase << c.word << " on " << c.profile);
        EXPECT_EQ(disassembleWord(c.word, dialectOf(*Chip8::findProfile(c.profile)), 0xBEEF), c.text);
    }
}

// The texts that follow a switch, on every profile as it starts, on native both ways, and on a
// profile whose switches the user changed.
TEST(Disassembler, TextsThatFollowTheSwitchesOnEveryProfile)
{
    // Index 0 is the right shift and index 1 the left; the rows below point at one of these two
    // pairs.
    const char* const inPlace[] = {"shiftright V1", "shiftleft V1"};
    const char* const fromVy[] = {"shiftright V1, V2", "shiftleft V1, V2"};
    const struct {
        const char* profile;
        const char* const* shifts;
        // jumpvx takes its register from the top digit of the address, so 0x123 names V1, while
        // jumpv0 names V0 for any address.
        const char* jump;
        const char* store;
        const char* load;
    } cases[] = {
        {"native", inPlace, "NOT SUPPORTED: jumpv0 123, V0", "storemem V3", "loadmem V3"},
        {"originalChip8", fromVy, "jumpv0 123, V0", "storemem V3, I += 4", "loadmem V3, I += 4"},
        {"modernChip8", fromVy, "jumpv0 123, V0", "storemem V3, I += 4", "loadmem V3, I += 4"},
        {"chip48", inPlace, "jumpvx 123, V1", "storemem V3, I += 3", "loadmem V3, I += 3"},
        {"superchip1", inPlace, "jumpvx 123, V1", "storemem V3, I += 3", "loadmem V3, I += 3"},
        {"superchip", inPlace, "jumpvx 123, V1", "storemem V3", "loadmem V3"},
        {"modernSuperchip", inPlace, "jumpvx 123, V1", "storemem V3", "loadmem V3"},
        {"xochip", fromVy, "jumpv0 123, V0", "storemem V3, I += 4", "loadmem V3, I += 4"},
    };
    auto machine = std::make_unique<Chip8::VirtualMachine>();
    // Hands over the machine and not a dialect, so each call sees the profile and switches as they
    // are at that moment.
    const auto text = [&machine](std::uint16_t word) {
        std::string out;
        appendDisassembly(out, *machine, word, 0);
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        // Setting the profile also brings in its own switches, so a row does not inherit those of
        // the row before.
        machine->setProfile(*Chip8::findProfile(c.profile));
        EXPECT_EQ(text(0x8126), c.shifts[0]);
        EXPECT_EQ(text(0x812E), c.shifts[1]);
        EXPECT_EQ(text(0xB123), c.jump);
        EXPECT_EQ(text(0xF355), c.store);
        EXPECT_EQ(text(0xF365), c.load);
    }
    machine->setProfile(Chip8::nativeProfile);
    // Native takes its shift flavour from this flag. It is set after the profile, so that the call
    // above cannot undo it.
    machine->shiftFromVy = true;
    EXPECT_EQ(text(0x8126), "shiftright V1, V2");
    machine->setProfile(xoChip);
    // The shift quirk has the opposite sense to shiftFromVy: having it in the set means shifting
    // in place, so the left shift loses the V2 that XO-CHIP shows by default. The set given here
    // replaces the profile's own.
    machine->setQuirks({Chip8::Quirk::shift, Chip8::Quirk::jump, Chip8::Quirk::memoryIncrementByX});
    EXPECT_EQ(text(0x812E), "shiftleft V1");
    EXPECT_EQ(text(0xB123), "jumpvx 123, V1");
    EXPECT_EQ(text(0xF365), "loadmem V3, I += 3");
}

TEST(Disassembler, OnlyTheLongLoadReadsTheNextWord)
{
    for (const Chip8::Profile& profile : Chip8::profileTable) {
        const ListingDialect dialect =
            Chip8::isNative(profile) ? native(false) : dialectOf(profile);
        for (std::uint32_t word = 0; word <= 0xFFFF; ++word) {
            const auto w = static_cast<std::uint16_t>(word);
            // The left side is true when the following word makes no difference to the text. That
            // must fail for 0xF000 on the profiles other than native, including those that refuse
            // the long load, since their text still shows the address.
            ASSERT_EQ(disassembleWord(w, dialect, 0x1234) == disassembleWord(w, dialect, 0x5678),
                      word != 0xF000 || Chip8::isNative(profile))
                << std::hex << word << " on " << profile.id;
        }
    }
    // These are instruction sets, not profiles; within this test the name hides the profile
    // declared at the top.
    const Chip8::InstructionSets xoChip = Chip8::instructionSets(*Chip8::findProfile("xochip"));
    const Chip8::InstructionSets superChip = Chip8::instructionSets(*Chip8::findProfile("modernSuperchip"));
    // Size follows what the machine can run, not what the text shows: the long load takes four
    // bytes where it exists, but a refused one is two, so the listing goes on at the next word.
    EXPECT_EQ(instructionSize(0xF000, xoChip), 4u);
    EXPECT_EQ(instructionSize(0xF000, superChip), 2u);
    EXPECT_EQ(instructionSize(0xF001, xoChip), 2u);
    EXPECT_EQ(instructionSize(0xF001, superChip), 2u); // no instruction there
}

// The listing's Octo text of a word is the line --disassemble writes for it: both have one writer.
TEST(Disassembler, OctoTextIsTheLineTheDisassemblyWrites)
{
    const struct {
        std::uint16_t word;
        std::uint16_t next; // XO-CHIP's long load: its address
        const char* text;
    } cases[] = {
        {0x00E0, 0, "clear"},
        {0x7402, 0, "v4 += 0x02"},        // a byte in two digits
        {0xA050, 0, "i := 0x050"},        // an address in three
        {0xF000, 0x0300, "i := long 0x0300"},
        {0xD01C, 0, "sprite v0 v1 12"},   // a nibble in decimal
        {0x8AB4, 0, "va += vb"},          // registers as one hex digit
        {0x00FA, 0, "0x00 0xFA"},         // no instruction anywhere: data
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text;
        appendOctoDisassembly(text, c.word, InstructionSets::xoChip, c.next);
        EXPECT_EQ(text, c.text);

        // The word (and its address), then a clear so that no zero byte ends the program.
        std::vector<std::uint8_t> program{static_cast<std::uint8_t>(c.word >> 8), static_cast<std::uint8_t>(c.word)};
        // The address goes in high byte first, straight after the word. Without it the long load
        // would take the clear that follows, 0x00E0, as its address.
        if (c.word == 0xF000)
            program.insert(program.end(), {static_cast<std::uint8_t>(c.next >> 8), static_cast<std::uint8_t>(c.next)});
        program.insert(program.end(), {0x00, 0xE0});
        const std::string source = Assembler::disassemble(program, xoChip);
        // Searching from the main label onwards ties the match to the program's first line, so the
        // same text further down would not count.
        EXPECT_NE(source.find("\n: main\n\t" + text), std::string::npos) << source; // data goes on in its line
    }
}

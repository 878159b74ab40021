#include "debugger/Disassembler.h"

#include <gtest/gtest.h>

namespace {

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

TEST(Disassembler, TextOfEveryForm)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << std::uppercase << c.word
                                        << (c.shiftFromVy ? " shifting from Vy" : ""));
        EXPECT_EQ(disassembleWord(c.word, c.shiftFromVy), c.text);
    }
}

TEST(Disassembler, OnlyTheShiftFormsDependOnTheShiftFlag)
{
    for (std::uint32_t word = 0; word <= 0xFFFF; ++word) {
        const unsigned group = word >> 12, n = word & 0xF;
        if (group == 0x8 && (n == 0x6 || n == 0xE))
            continue;
        const auto w = static_cast<std::uint16_t>(word);
        ASSERT_EQ(disassembleWord(w, false), disassembleWord(w, true)) << std::hex << word;
    }
}

TEST(Disassembler, AppendsToWhatIsThere)
{
    std::string line = "200  ";
    appendDisassembly(line, 0x1200, false);
    appendDisassembly(line, 0x00C0, false); // an empty text adds nothing
    line += " | ";
    appendDisassembly(line, 0x812E, true);
    EXPECT_EQ(line, "200  jump 200 | shiftleft V1, V2");
}

TEST(Disassembler, XoChipWordsHaveTextsOfTheirOwn)
{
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
        // Neighbours keep their texts.
        {0xF100, false, "NOT SUPPORTED: F0NN, I = 28bit address"},
        {0xF102, false, "NOT SUPPORTED: F0NN, I = 28bit address"},
        {0x5AB0, false, "skipifregeq VA, VB"},
        {0x5AB1, false, "skipifregeq VA, VB"},
        {0xFF85, false, "loadhp48 VF"},
        {0x812E, true, "shiftleft V1, V2"},
    };
    for (const Case& c : xoChipCases) {
        SCOPED_TRACE(testing::Message() << std::hex << std::uppercase << c.word);
        EXPECT_EQ(disassembleWord(c.word, c.shiftFromVy, true, 0xBEEF), c.text);
    }
}

TEST(Disassembler, OnlyXoChipWordsDependOnTheDialectAndOnlyTheLongLoadOnTheNextWord)
{
    const auto xoChipOnly = [](unsigned word) {
        const unsigned group = word >> 12, n = word & 0xF, nn = word & 0xFF;
        return (group == 0x0 && (nn >> 4 == 0xC || nn >> 4 == 0xD)) || (group == 0x5 && (n == 2 || n == 3)) ||
               word == 0xF000 || word == 0xF002 || (group == 0xF && (nn == 0x01 || nn == 0x3A));
    };
    for (std::uint32_t word = 0; word <= 0xFFFF; ++word) {
        const auto w = static_cast<std::uint16_t>(word);
        if (xoChipOnly(word))
            ASSERT_NE(disassembleWord(w, false), disassembleWord(w, false, true)) << std::hex << word;
        else
            ASSERT_EQ(disassembleWord(w, false), disassembleWord(w, false, true, 0x1234)) << std::hex << word;
        ASSERT_EQ(disassembleWord(w, false, true, 0x1234) == disassembleWord(w, false, true, 0x5678), word != 0xF000)
            << std::hex << word;
        ASSERT_EQ(instructionSize(w, true), word == 0xF000 ? 4u : 2u) << std::hex << word;
        ASSERT_EQ(instructionSize(w, false), 2u) << std::hex << word;
    }
}

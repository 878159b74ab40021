#include "debugger/Disassembler.h"

#include "assembler/OctoText.h"
#include "debugger/HexText.h"

namespace {

using Chip8::InstructionInfo;
using Chip8::InstructionSets;

// The text of a word no instruction set knows, by its top digit, as native's listing has
// always shown it (native runs every 5XYN, 9XYN and EXNN; the profiles fall back to these).
constexpr std::string_view unknownText[16] = {
    "",
    "",
    "",
    "",
    "",
    "NOT SUPPORTED: skipifregeq V{X}, V{Y}",
    "",
    "",
    "NOT SUPPORTED: unknown alu opcode",
    "NOT SUPPORTED: skipifregnoteq V{X}, V{Y}",
    "",
    "NOT SUPPORTED: jumpv0 {NNN}, V0",
    "",
    "",
    "NOT SUPPORTED: invalid keypress instruction",
    "NOT SUPPORTED: F0NN, I = 28bit address",
};

// The value of the operand field named `field`, and whether it is written in decimal.
unsigned fieldValue(std::string_view field, std::uint16_t word, std::uint16_t nextWord, bool& decimal)
{
    decimal = field == "Nd";
    if (field == "X")
        return word >> 8 & 0xF;
    if (field == "X+1")
        return (word >> 8 & 0xF) + 1;
    if (field == "Y")
        return word >> 4 & 0xF;
    if (field == "N" || field == "Nd")
        return word & 0xF;
    if (field == "NN")
        return word & 0xFF;
    if (field == "NNN")
        return word & 0xFFF;
    return nextWord; // NNNN
}

// Appends a template with its placeholders filled in, numbers in bare hex.
void appendTemplate(std::string& out, std::string_view text, std::uint16_t word, std::uint16_t nextWord)
{
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t open = text.find('{', at);
        out.append(text.substr(at, open - at));
        if (open == std::string_view::npos)
            return;
        const std::size_t close = text.find('}', open);
        const std::string_view field = text.substr(open + 1, close - open - 1);
        bool decimal = false;
        const unsigned value = fieldValue(field, word, nextWord, decimal);
        if (decimal)
            out += std::to_string(value);
        else
            appendHex(out, value);
        at = close + 1;
    }
}

// The first instruction of a set other than native's that `word` starts, or null.
const InstructionInfo* elsewhere(std::uint16_t word)
{
    return Chip8::findInstruction(word, InstructionSets::chip8 | InstructionSets::superChip10 |
                                            InstructionSets::superChip11 | InstructionSets::xoChip);
}

} // namespace

void appendDisassembly(std::string& out, std::uint16_t word, ListingDialect dialect, std::uint16_t nextWord)
{
    if (const InstructionInfo* info = Chip8::findInstruction(word, dialect.sets)) {
        appendTemplate(out, Chip8::listingText(*info, dialect.quirks), word, nextWord);
        return;
    }
    // Native's listing keeps its own texts for the words it refuses.
    const InstructionInfo* known = dialect.sets == InstructionSets::native ? nullptr : elsewhere(word);
    if (known) {
        out += "NOT SUPPORTED: ";
        appendTemplate(out, Chip8::listingText(*known, dialect.quirks), word, nextWord);
        return;
    }
    appendTemplate(out, unknownText[word >> 12], word, nextWord);
}

void appendOctoDisassembly(std::string& out, std::uint16_t word, InstructionSets sets, std::uint16_t nextWord)
{
    const InstructionInfo* info = Chip8::findInstruction(word, sets);
    if (!info || info->octo.empty())
        info = elsewhere(word);
    if (!info || info->octo.empty()) {
        Assembler::appendOctoHex(out, word >> 8, 2);
        out += ' ';
        Assembler::appendOctoHex(out, word & 0xFF, 2);
        return;
    }
    Assembler::appendOctoForm(out, info->octo, word, nextWord);
}

std::string disassembleWord(std::uint16_t word, ListingDialect dialect, std::uint16_t nextWord)
{
    std::string text;
    appendDisassembly(text, word, dialect, nextWord);
    return text;
}

unsigned instructionSize(std::uint16_t word, Chip8::InstructionSets sets)
{
    const InstructionInfo* info = Chip8::findInstruction(word, sets);
    return info ? info->size : 2;
}

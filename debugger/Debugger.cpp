#include "debugger/Debugger.h"

#include "debugger/Disassembler.h"
#include "debugger/HexText.h"
#include "vm/Profile.h"
#include "ui/ApplicationFont.h"
#include "vm/MemoryAccess.h"
#include "vm/VirtualMachine.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr unsigned listingCharacterSize = 10;
constexpr float markerWidth = 20.0f;

// "address word mnemonic", numbers in the user's hex format.
void appendRow(std::string& out, unsigned address, std::uint16_t word, std::uint16_t nextWord, bool shiftFromVy,
               bool xoChip)
{
    appendHex(out, address);
    out += ' ';
    appendHex(out, word);
    out += ' ';
    appendDisassembly(out, word, shiftFromVy, xoChip, nextWord);
}

const DisassemblyLine& lineAt(const std::vector<DisassemblyLine>* lines, unsigned index)
{
    if (index >= lines->size())
        throw std::out_of_range("disassembly line index out of range");
    return (*lines)[index];
}

float lineHeight()
{
    return applicationFont ? applicationFont->getLineSpacing(listingCharacterSize) : 0.0f;
}

} // namespace

Debugger::DisassemblyItems::DisassemblyItems(const std::vector<DisassemblyLine>* listing)
    : lines(listing)
{
}

int Debugger::DisassemblyItems::getItemCount()
{
    return static_cast<int>(lines->size());
}

sf::Vector2f Debugger::DisassemblyItems::getItemSize(unsigned index)
{
    const DisassemblyLine& line = lineAt(lines, index);
    return {12.0f * static_cast<float>(line.text.size()), lineHeight()};
}

void Debugger::DisassemblyItems::drawItem(unsigned index, const sf::Vector2f& position, const sf::Vector2f& size,
                                          sf::RenderTarget& target)
{
    const DisassemblyLine& line = lineAt(lines, index);
    const float height = getItemSize(index).y;

    sf::RectangleShape marker({markerWidth, height});
    marker.setPosition(position);
    marker.setFillColor(sf::Color(110, 110, 110, 255));
    target.draw(marker);

    sf::Color fill = index % 2 == 0 ? sf::Color(80, 80, 80, 200) : sf::Color(100, 100, 100, 200);
    if (line.current)
        fill.r = 255;
    sf::RectangleShape background({size.x - markerWidth, height});
    background.setPosition(position.x + markerWidth, position.y);
    background.setFillColor(fill);
    target.draw(background);

    if (!applicationFont)
        return;
    sf::Text text(line.text, *applicationFont, listingCharacterSize);
    text.setPosition(position.x + markerWidth + 1.0f, position.y);
    target.draw(text);
}

Debugger::Debugger(int initialLineCount)
    : disassemblyItems(&lines), machine(nullptr), lineCount(initialLineCount)
{
}

void Debugger::attach(Chip8::VirtualMachine* watched)
{
    machine = watched;
    rowCache.assign(watched ? watched->memorySize() : 0, CachedRow());
}

std::string Debugger::disassemble(std::uint16_t word) const
{
    return machine ? disassembleWord(word, machine->shiftFromVy, Chip8::runsXoChip(*machine->profile))
                   : disassembleWord(word, false);
}

std::uint16_t Debugger::wordAt(long long address) const
{
    if (address < 0 || address + 1 >= static_cast<long long>(machine->memorySize()))
        return 0;
    return static_cast<std::uint16_t>(machine->memory[address] << 8 | machine->memory[address + 1]);
}

const std::string& Debugger::rowText(std::uint32_t address)
{
    const std::uint16_t word = wordAt(address);
    const std::uint16_t nextWord = wordAt(static_cast<long long>(address) + 2);
    // XO-CHIP's memory is larger than the one the cache was made for.
    if (address >= rowCache.size())
        rowCache.resize(std::max<std::size_t>(machine->memorySize(), address + 1));
    return cachedRow(address, word, nextWord).text;
}

Debugger::CachedRow& Debugger::cachedRow(std::size_t slot, std::uint16_t word, std::uint16_t nextWord)
{
    const bool shiftFromVy = machine->shiftFromVy;
    const bool xoChip = Chip8::runsXoChip(*machine->profile);
    CachedRow& row = rowCache[slot];
    if (!row.built || row.word != word || row.nextWord != nextWord || row.shiftFromVy != shiftFromVy ||
        row.xoChip != xoChip) {
        row.text.clear();
        appendRow(row.text, static_cast<unsigned>(slot), word, nextWord, shiftFromVy, xoChip);
        row.built = true;
        row.word = word;
        row.nextWord = nextWord;
        row.shiftFromVy = shiftFromVy;
        row.xoChip = xoChip;
    }
    return row;
}

void Debugger::putRow(std::size_t& used, int address, std::uint16_t word, std::uint16_t nextWord, bool current)
{
    if (used == lines.size())
        lines.emplace_back();
    DisassemblyLine& line = lines[used++];
    line.current = current;

    const auto slot = static_cast<std::size_t>(address);
    if (slot >= rowCache.size()) { // a pc beyond memory: rare, not worth caching
        line.text.clear();
        appendRow(line.text, slot, word, nextWord, machine->shiftFromVy, Chip8::runsXoChip(*machine->profile));
        return;
    }
    line.text.assign(cachedRow(slot, word, nextWord).text); // keeps the line's capacity
}

void Debugger::refresh()
{
    list(machine ? Chip8::fetchWord(*machine, machine->pc) : 0);
}

void Debugger::list(std::uint16_t currentWord)
{
    if (!machine) {
        lines.clear();
        return;
    }
    const int pc = machine->pc;
    const long long memorySize = static_cast<long long>(machine->memorySize());

    // Rows run from pc - 2h to pc + 2h - 2 in steps of 2. Only rows whose whole word
    // lies in memory are listed, plus the current row, whose word is the argument.
    // XO-CHIP's 4-byte F000 NNNN is one row, its address word is stepped over, unless
    // pc itself lies there.
    const long long half = lineCount / 2;
    const long long lowest = std::max<long long>(pc - 2 * half, pc % 2);
    const long long highest = std::min<long long>(pc + 2 * half - 2, std::max<long long>(pc, memorySize - 2));
    const bool xoChip = Chip8::runsXoChip(*machine->profile);

    std::size_t used = 0;
    for (long long address = lowest; address <= highest;) {
        const std::uint16_t word = address == pc ? currentWord : wordAt(address);
        const std::uint16_t nextWord = wordAt(address + 2);
        if (address == pc)
            putRow(used, pc, word, nextWord, true);
        else if (address + 1 < memorySize)
            putRow(used, static_cast<int>(address), word, nextWord, false);
        const bool operandIsPc = address + 2 == pc;
        address += operandIsPc ? 2 : instructionSize(word, xoChip);
    }
    lines.resize(used);
}

bool Debugger::onInstruction(std::uint16_t opcode)
{
    if (!machine)
        return true;
    // Native's scheduler goes on asking for the rest of the frame once stopped: the
    // listing is built for the stop only.
    const bool alreadyHeld = breakpoints.isHolding();
    if (breakpoints.beforeInstruction(*machine, opcode))
        return true;
    if (!alreadyHeld)
        list(opcode); // the stop shows at once, whoever refreshes next
    return false;
}

#include "debugger/Debugger.h"

#include "debugger/Disassembler.h"
#include "debugger/HexText.h"
#include "vm/Profile.h"
#include "vm/VirtualMachine.h"

#include <algorithm>

namespace {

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

} // namespace

Debugger::Debugger() : machine(nullptr) {}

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

bool Debugger::onInstruction(std::uint16_t opcode)
{
    return !machine || breakpoints.beforeInstruction(*machine, opcode);
}

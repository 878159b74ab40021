/*
 * Builds the listing's rows for an attached machine, caches their text by address, and lets the
 * breakpoints decide whether an instruction may run. attach must come before rowText, which uses
 * the machine unchecked; disassemble and onInstruction also work without one. A cached row is
 * compared with the words and settings it was built from, so changed memory needs no separate
 * invalidation.
 */
#include "debugger/Debugger.h"

#include "debugger/Disassembler.h"
#include "debugger/HexText.h"
#include "debugger/MachineDisassembly.h"
#include "vm/VirtualMachine.h"

#include <algorithm>

Debugger::Debugger() : machine(nullptr) {}

void Debugger::attach(Chip8::VirtualMachine* watched)
{
    machine = watched;
    rowCache.assign(watched ? watched->memorySize() : 0, CachedRow());
}

std::string Debugger::disassemble(std::uint16_t word) const
{
    if (!machine)
        return disassembleWord(word, {Chip8::InstructionSets::native, Chip8::nativeListingQuirks(false)});
    std::string text;
    appendDisassembly(text, *machine, word, 0);
    return text;
}

const std::string& Debugger::rowText(std::uint32_t address)
{
    const std::uint16_t word = memoryWord(*machine, address);
    // The sum is widened so that it cannot wrap.
    const std::uint16_t nextWord = memoryWord(*machine, static_cast<long long>(address) + 2);
    // XO-CHIP's memory is larger than the one the cache was made for.
    if (address >= rowCache.size())
        rowCache.resize(std::max<std::size_t>(machine->memorySize(), address + 1));
    // The reference holds until the cache is resized or reassigned, or this row is rebuilt.
    return cachedRow(address, word, nextWord).text;
}

Debugger::CachedRow& Debugger::cachedRow(std::size_t slot, std::uint16_t word, std::uint16_t nextWord)
{
    // Bit 31 records the syntax, so switching octoSyntax makes rows built the other way stale.
    const unsigned flavour = disassemblyFlavour(*machine) | (octoSyntax ? 1u << 31 : 0u);
    CachedRow& row = rowCache[slot];
    if (!row.built || row.word != word || row.nextWord != nextWord || row.flavour != flavour) {
        // "address word mnemonic", numbers in the user's hex format.
        row.text.clear();
        appendHex(row.text, static_cast<std::uint32_t>(slot));
        row.text += ' ';
        if (octoSyntax) {
            // "202 00E0  clear": the word in four digits, as Octo's own listings show it.
            appendWord(row.text, word);
            row.text += "  ";
        } else {
            appendHex(row.text, word);
            row.text += ' ';
        }
        appendDisassembly(row.text, *machine, word, nextWord, octoSyntax);
        row.built = true;
        row.word = word;
        row.nextWord = nextWord;
        row.flavour = flavour;
    }
    return row;
}

bool Debugger::onInstruction(std::uint16_t opcode)
{
    // With no machine attached, execution simply goes on.
    return !machine || breakpoints.beforeInstruction(*machine, opcode);
}

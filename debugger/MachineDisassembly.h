#pragma once

#include <cstdint>
#include <string>

#include "debugger/Disassembler.h"

namespace Chip8 {
class VirtualMachine;
}

// The disassembler's text for an instruction of a machine: the listing, the console and the
// trace read words and pick the flavour the same way here, so that they never disagree.

// The word at `address` of `machine`'s memory, high byte first, read as the machine fetches it:
// in native 0 for bytes past the last, elsewhere wrapped into memory; 0 below address 0.
std::uint16_t memoryWord(const Chip8::VirtualMachine& machine, long long address);

// What, beyond the words, decides the texts on `machine`: its instruction sets and switches.
ListingDialect listingDialect(const Chip8::VirtualMachine& machine);

// listingDialect as a number: machines with the same number show every word alike.
unsigned disassemblyFlavour(const Chip8::VirtualMachine& machine);

// Appends the text of `word`, followed in memory by `nextWord`, as `machine` runs it: the
// instructions of its profile, with the texts its switches give them; in Octo's language
// instead with `octoSyntax` (the Debug tab's switch).
void appendDisassembly(std::string& out, const Chip8::VirtualMachine& machine, std::uint16_t word,
                       std::uint16_t nextWord, bool octoSyntax = false);

#include "debugger/MachineDisassembly.h"

#include "vm/Interpreter.h"
#include "vm/Profile.h"
#include "vm/VirtualMachine.h"

std::uint16_t memoryWord(const Chip8::VirtualMachine& machine, long long address)
{
    // As the machine fetches: native reads 0 past its last byte; the profiles' memory is a power
    // of two into which every address wraps, so the last byte's word ends with the first byte.
    if (address < 0 || address > 0xFFFFFFFF)
        return 0;
    return machine.profile->interpreter->fetchWord(machine, static_cast<std::uint32_t>(address));
}

ListingDialect listingDialect(const Chip8::VirtualMachine& machine)
{
    return {Chip8::instructionSets(*machine.profile), Chip8::listingQuirks(machine)};
}

unsigned disassemblyFlavour(const Chip8::VirtualMachine& machine)
{
    const ListingDialect dialect = listingDialect(machine);
    return static_cast<unsigned>(dialect.sets) | dialect.quirks.bits() << 8;
}

void appendDisassembly(std::string& out, const Chip8::VirtualMachine& machine, std::uint16_t word,
                       std::uint16_t nextWord)
{
    appendDisassembly(out, word, listingDialect(machine), nextWord);
}

#include "debugger/MachineDisassembly.h"

#include "debugger/Disassembler.h"
#include "vm/Profile.h"
#include "vm/VirtualMachine.h"

std::uint16_t memoryWord(const Chip8::VirtualMachine& machine, long long address)
{
    if (address < 0 || address + 1 >= static_cast<long long>(machine.memorySize()))
        return 0;
    return static_cast<std::uint16_t>(machine.memory[address] << 8 | machine.memory[address + 1]);
}

void appendDisassembly(std::string& out, const Chip8::VirtualMachine& machine, std::uint16_t word,
                       std::uint16_t nextWord)
{
    appendDisassembly(out, word, machine.shiftFromVy, Chip8::runsXoChip(*machine.profile), nextWord);
}

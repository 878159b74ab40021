#pragma once

#include <cstdint>

#include "vm/VirtualMachine.h"

namespace Chip8 {

// Native memory ends at 0xFFE: reads beyond it give 0 and writes beyond it are dropped,
// so no program or loaded state can reach outside the machine's memory.

inline std::uint8_t readMemory(const VirtualMachine& machine, std::uint32_t address)
{
    return address < nativeMemorySize ? machine.memory[address] : 0;
}

inline void writeMemory(VirtualMachine& machine, std::uint32_t address, std::uint8_t value)
{
    if (address < nativeMemorySize)
        machine.memory[address] = value;
}

// Instruction words are stored high byte first.
inline std::uint16_t fetchWord(const VirtualMachine& machine, std::uint16_t address)
{
    return static_cast<std::uint16_t>(readMemory(machine, address) << 8 | readMemory(machine, address + 1u));
}

} // namespace Chip8

#pragma once

#include "debugger/Condition.h"
#include "vm/VirtualMachine.h"

#include <cstdint>
#include <string>

// The registers the user sees and may edit, numbered in the order they are shown:
// pc, I, the two timers, V0 to VF, sp and the whole stack.
namespace Registers {

constexpr int pc = 0, I = 1, delayTimer = 2, soundTimer = 3; // the first four
constexpr int firstV = 4;                                    // V0; VF is firstV + 15
constexpr int sp = firstV + 16;                              // entries of the stack in use
constexpr int firstStack = sp + 1;                           // stack entry 0, the oldest return address
constexpr int count = firstStack + 15;                       // registers in all

// The number of a register as the console and conditions name it.
int numberOf(Register which);
// The short name shown beside the value: "PC", "I", "DT", "ST", "V0" to "VF", "SP", "S0" to "SE".
std::string name(int reg);
// The register's value now.
std::uint32_t value(const Chip8::VirtualMachine& machine, int reg);
// The largest value the machine runs safely with: an address within its memory for pc and the
// stack, 16 bits for I, 15 for sp (the stack's depth), a byte for the rest.
std::uint32_t maximum(const Chip8::VirtualMachine& machine, int reg);
// Writes `value`, which must be at most maximum(machine, reg).
void set(Chip8::VirtualMachine& machine, int reg, std::uint32_t value);

} // namespace Registers

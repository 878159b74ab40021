/*
 * Gives the flat register numbers their names, values and limits: reading, writing and naming pick
 * out pc, I, the timers and sp by number and map the rest onto V or the stack by subtracting
 * firstV or firstStack, without checking that the number is in range.
 */
#include "session/Registers.h"

#include "debugger/HexText.h"

namespace Registers {

int numberOf(Register which)
{
    switch (which) {
    case Register::Pc: return pc;
    case Register::I: return I;
    case Register::Sp: return sp;
    case Register::Dt: return delayTimer;
    case Register::St: return soundTimer;
    // The enumerators not named above must be the V registers with values 0 to 15: value 3 gives 4
    // + 3 = 7.
    default: return firstV + static_cast<int>(which);
    }
}

std::string name(int reg)
{
    static const char* const firstNames[] = {"PC", "I", "DT", "ST"};
    if (reg >= 0 && reg < firstV)
        return firstNames[reg];
    if (reg == sp)
        return "SP";
    // Register 14 gives 14 - 4 = 10, so "VA"; register 22 gives 22 - 21 = 1, so "S1".
    return (reg < sp ? "V" : "S") + hexText(static_cast<std::uint32_t>(reg < sp ? reg - firstV : reg - firstStack));
}

std::uint32_t value(const Chip8::VirtualMachine& machine, int reg)
{
    switch (reg) {
    case pc: return machine.pc;
    case I: return machine.I;
    case delayTimer: return machine.delayTimer;
    case soundTimer: return machine.soundTimer;
    case sp: return machine.sp;
    default: return reg < sp ? machine.V[reg - firstV] : machine.stack[reg - firstStack];
    }
}

std::uint32_t maximum(const Chip8::VirtualMachine& machine, int reg)
{
    if (reg == pc || reg >= firstStack)
        return static_cast<std::uint32_t>(machine.memorySize() - 1);
    if (reg == I)
        return 0xFFFF;
    if (reg == sp)
        return 15;
    return 0xFF;
}

// The casts drop high bits silently, so the caller compares with maximum() first.
void set(Chip8::VirtualMachine& machine, int reg, std::uint32_t newValue)
{
    switch (reg) {
    case pc: machine.pc = static_cast<std::uint16_t>(newValue); return;
    case I: machine.I = static_cast<std::uint16_t>(newValue); return;
    case delayTimer: machine.delayTimer = newValue; return;
    case soundTimer: machine.soundTimer = newValue; return;
    case sp: machine.sp = static_cast<std::uint8_t>(newValue); return;
    default:
        if (reg < sp)
            machine.V[reg - firstV] = static_cast<std::uint8_t>(newValue);
        else
            machine.stack[reg - firstStack] = static_cast<std::uint16_t>(newValue);
    }
}

} // namespace Registers

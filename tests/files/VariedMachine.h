#pragma once

#include "vm/VirtualMachine.h"

#include <cstddef>

// Sets every stored member of `machine` away from its reset value, within what
// the machine accepts, so a lost or shifted byte of a state block shows.
inline void makeVaried(Chip8::VirtualMachine& machine)
{
    machine.pc = 0x345;
    for (std::size_t i = 0; i < sizeof machine.memory; ++i)
        machine.memory[i] = static_cast<std::uint8_t>(i * 7 + 3);
    for (std::size_t i = 0; i < 16; ++i)
        machine.V[i] = static_cast<std::uint8_t>(0xF0 - i);
    machine.I = 0xABC;
    machine.delayTimer = 0x01020304;
    machine.soundTimer = 0x0A0B0C0D;
    for (std::size_t i = 0; i < 15; ++i)
        machine.stack[i] = static_cast<std::uint16_t>(0x200 + 0x111 * i);
    machine.sp = 15;
    machine.superChipMode = true;
    machine.largeDisplay = true;
    machine.shiftFromVy = true;
    for (std::size_t i = 0; i < 8; ++i)
        machine.hp48Flags[i] = static_cast<std::uint8_t>(0x80 | i);
    for (std::size_t i = 0; i < sizeof machine.display; ++i)
        machine.display[i] = i % 3 == 0;
    machine.timerAccumulator = 0.015625f;
    machine.instructionAccumulator = -2.5f;
    machine.instructionsPerSecond = 1234;
    machine.status = Chip8::Stopped;
}

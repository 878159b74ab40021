#pragma once

#include <cstdint>

#include "vm/VirtualMachine.h"

// The interpreter of every profile but native.
namespace Chip8::ProfileInterpreter {

// What a run of instructions did.
struct Run {
    std::uint32_t executed; // instructions run, a refused one not counted
    bool frameOver;         // the program waits for the next frame, or the machine stopped
};

// Runs at most `budget` instructions from pc, each shown first to the debugger when one is attached.
Run run(VirtualMachine& machine, std::uint32_t budget);

// Carries out one instruction word at pc; true when the program now waits for the next frame.
bool execute(VirtualMachine& machine, std::uint16_t word);

} // namespace Chip8::ProfileInterpreter

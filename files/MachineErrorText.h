#pragma once

#include <string>

namespace Chip8 {
class VirtualMachine;
class MachineError;
}

// The user's message for a word the machine refused, with pc still on that word:
// "Instruction F0FF at 204: " followed by the machine's reason.
std::string machineErrorText(const Chip8::VirtualMachine& machine, const Chip8::MachineError& error);

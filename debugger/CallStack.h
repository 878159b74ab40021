#pragma once

#include "debugger/SourceNames.h"

#include <string>
#include <vector>

namespace Chip8 {
class VirtualMachine;
}

// The call stack as the console's `stack` and the VM tab show it: one line an entry in use (the
// address of the call that the return goes back to), outermost first ("0 0x206"). With the
// source's names each is named by its label ("0 main-loop+12 (0x21A)"), and a last line names
// where pc is, in the current routine ("pc draw-ball+2 (0x244)").
std::vector<std::string> callStackLines(const Chip8::VirtualMachine& machine, const SourceNames& names);

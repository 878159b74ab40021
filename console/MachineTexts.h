#pragma once

#include "debugger/SourceNames.h"

#include <cstdint>
#include <string>

namespace Chip8 {
class VirtualMachine;
}

// What the console's regs, mem and disasm print of the machine, with the source's names where
// it has them (see docs/console.md).

// regs: "pc=0x20A I=0x300 sp=1 dt=0x0 st=0x0" and "V0=0x0 ... VF=0x0", two lines. With the
// source's names pc and I are followed by their label ("pc=0x20A(main+10)") and a register with
// an alias by the alias ("VA(score)=0x3").
std::string registersText(const Chip8::VirtualMachine& machine, const SourceNames& names);

// mem: the `length` bytes from `first`, which lie in memory, 16 a line ("0x200: 6A 05 A3 00"),
// under the line "HEADING:" when `heading` is not "".
std::string memoryText(const Chip8::VirtualMachine& machine, std::uint32_t first, std::uint32_t length,
                       const std::string& heading);

// disasm: the listing's label rows (": main-loop") of the labels from `first` up to, not
// including, `end`, by address and then by name, each ending with a line break.
std::string labelRows(std::uint32_t first, std::uint32_t end, const SourceNames& names);

#pragma once

#include "assembler/Assembler.h"

#include <string>

namespace Chip8 {
class VirtualMachine;
}

// What a source's `:monitor` shows of `machine`, as the Memory page and the console's
// `monitors` print it. With a length: that many bytes in hex ("01 2A FF"). With a format:
// each %[N]b, %[N]i, %[N]x or %[N]c takes N bytes (1 when not said), most significant
// first, as binary digits, a decimal integer, zero-padded hex or a 7-bit character (a dot
// where it cannot be printed); the rest is copied as written. Bytes come from memory at the address (wrapped into
// the machine's memory) or from the v registers on from the register (0 past VF).
std::string monitorText(const Assembler::Monitor& monitor, const Chip8::VirtualMachine& machine);

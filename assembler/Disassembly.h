#pragma once

#include "vm/Profile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Assembler {

// Octo source for `program` (its bytes from 0x200) as `profile`'s machine reads it, which
// assemble() turns back into exactly the same bytes: `: main` at 0x200, a label at every
// address a reached jump or call names, instructions where control flow from 0x200 reaches
// them (see Chip8::walkCode) and data bytes elsewhere. A reached word whose form would not
// give back its own bytes (one only native runs, one a label falls inside) is written as data.
std::string disassemble(const std::vector<std::uint8_t>& program, const Chip8::Profile& profile);

} // namespace Assembler

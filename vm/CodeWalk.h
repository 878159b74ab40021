#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vm/InstructionTable.h"
#include "vm/Profile.h"

namespace Chip8 {

// What control flow from 0x200 reaches in a program, found without running it: the guess of
// the machine a program wants and the disassembly back to source both read it.
struct CodeMap {
    // Per byte of the program (index 0 is 0x200): the instruction that starts there when the
    // walk reached it, else null.
    std::vector<const InstructionInfo*> instructions;
    // Per byte of the program: true when a reached jump or call names that address.
    std::vector<bool> targets;

    // The instruction reached at `address`, or null (also outside the program).
    const InstructionInfo* instructionAt(std::uint32_t address) const;
    // True when a reached jump or call names `address`, which lies in the program.
    bool isTarget(std::uint32_t address) const;
};

// Walks the code of `program` (its bytes from 0x200) reachable from 0x200 on a machine
// running `sets`: on after each instruction, to a jump's and a call's target, both ways from
// a skip (over four bytes after it when XO-CHIP's F000 NNNN follows), not past a return, an
// exit, a wait that never ends or a jump by a register (its target is unknown). The walk stops
// at a word the machine refuses, at an instruction cut off by the program's end, and at
// addresses outside the program.
CodeMap walkCode(const std::vector<std::uint8_t>& program, InstructionSets sets);

// The profile a program no one has described most likely wants, from its size and the code
// it reaches: xochip for one larger than native memory holds or one that uses XO-CHIP's
// instructions, modernSuperchip for SUPER-CHIP's, modernChip8 for an instruction native
// refuses (such as BNNN), else native.
const Profile& guessProfile(const std::vector<std::uint8_t>& program);

} // namespace Chip8

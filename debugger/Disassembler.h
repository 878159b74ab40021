#pragma once

#include <cstdint>
#include <string>

// Mnemonic text of one instruction word, in the listing's own vocabulary.
// Every word yields a text (possibly empty); the text never ends with a line break.
// The machine state that matters is passed in: how 8XY6 and 8XYE shift, and whether the
// machine reads XO-CHIP's words (the long F000 NNNN, the planes, the audio pattern, ...).

/// Appends the text of `word` to `out`; allocates nothing beyond `out` growing.
/// `nextWord` is read only by XO-CHIP's F000, whose address it is.
void appendDisassembly(std::string& out, std::uint16_t word, bool shiftFromVy, bool xoChip = false,
                       std::uint16_t nextWord = 0);

/// Returns the text of `word` as a new string.
std::string disassembleWord(std::uint16_t word, bool shiftFromVy, bool xoChip = false, std::uint16_t nextWord = 0);

/// Bytes taken by the instruction starting with `word`: 4 for XO-CHIP's F000 NNNN, else 2.
inline unsigned instructionSize(std::uint16_t word, bool xoChip) { return xoChip && word == 0xF000 ? 4 : 2; }

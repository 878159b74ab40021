#pragma once

#include <cstdint>
#include <string>

// Mnemonic text of one instruction word, in the listing's own vocabulary.
// Every word yields a text (possibly empty); the text never ends with a line break.
// The only machine state that matters is how 8XY6 and 8XYE shift, so it is passed in.

/// Appends the text of `word` to `out`; allocates nothing beyond `out` growing.
void appendDisassembly(std::string& out, std::uint16_t word, bool shiftFromVy);

/// Returns the text of `word` as a new string.
std::string disassembleWord(std::uint16_t word, bool shiftFromVy);

#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// Octo's language as this program writes it, for every writer of Octo text (the listing under
// its Octo switch, `disasm`, `--disassemble`), so that all of them write one instruction alike.
namespace Assembler {

// Appends "0x" and `value` in upper-case hex, zero-padded to `digits` digits ("0x0A", "0x204").
void appendOctoHex(std::string& out, unsigned value, int digits);

// Appends Octo's `form` of an instruction (the instruction table's `octo`, such as
// "i := {NNN}") with its fields filled in from `word` and `nextWord`: a register as one hex
// digit, N in decimal, NN, NNN and NNNN as appendOctoHex writes them with 2, 3 and 4 digits;
// an NNN address that has a name in `labels` by that name.
void appendOctoForm(std::string& out, std::string_view form, std::uint16_t word, std::uint16_t nextWord,
                    const std::map<std::uint32_t, std::string>* labels = nullptr);

} // namespace Assembler

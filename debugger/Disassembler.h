#pragma once

#include <cstdint>
#include <string>

#include "vm/InstructionTable.h"

// Mnemonic text of one instruction word, in the listing's own vocabulary, read from the
// instruction table. Every word yields a text (possibly empty); the text never ends with a
// line break. A word the machine refuses shows what it is elsewhere, marked "NOT SUPPORTED".

// What, beyond the word, decides its text: the machine's instruction sets and its switches as
// the listing sees them (Chip8::listingQuirks).
struct ListingDialect {
    Chip8::InstructionSets sets; // the sets the machine runs
    Chip8::QuirkSet quirks;      // the switches that change the texts
};

// Appends the text of `word` to `out`; allocates nothing beyond `out` growing.
// `nextWord` is read only by XO-CHIP's F000, whose address it is.
void appendDisassembly(std::string& out, std::uint16_t word, ListingDialect dialect, std::uint16_t nextWord = 0);

// Returns the text of `word` as a new string.
std::string disassembleWord(std::uint16_t word, ListingDialect dialect, std::uint16_t nextWord = 0);

// Appends `word` in Octo's assembly language as a machine running `sets` reads it, as
// `--disassemble` writes it (see Assembler::appendOctoForm: "i := 0x300", "v4 += 0x02",
// "sprite v0 v1 5"); a word Octo has no form for, on that machine or any other, as its two
// bytes of data ("0x00 0xFA").
void appendOctoDisassembly(std::string& out, std::uint16_t word, Chip8::InstructionSets sets, std::uint16_t nextWord = 0);

// Bytes taken by the instruction starting with `word` on a machine running `sets`, as the
// instruction table gives them (4 for XO-CHIP's F000 NNNN); 2 for a word that is no instruction there.
unsigned instructionSize(std::uint16_t word, Chip8::InstructionSets sets);

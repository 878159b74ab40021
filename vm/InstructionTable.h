#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vm/Profile.h"

namespace Chip8 {

class VirtualMachine;

// What the machine knows about each instruction, written down once: the disassembler, the
// listing, the trace, the watchpoints and the assembler read it from here. The interpreters
// keep their own hand-written dispatch for speed; a test runs every word on every profile
// and checks that they agree with this table.

// The instruction sets an instruction belongs to, as bit flags. A machine runs the union of
// its sets; the sets are not ordered levels (a future CHIP-8X or MegaChip does not contain
// SUPER-CHIP).
enum class InstructionSets : std::uint8_t {
    none = 0,
    chip8 = 1 << 0,       // the COSMAC VIP's words
    superChip10 = 1 << 1, // SUPER-CHIP 1.0: 00FD to 00FF, DXY0 16 x 16, FX75 / FX85
    superChip11 = 1 << 2, // SUPER-CHIP 1.1: the scrolls 00CN, 00FB, 00FC and the large font FX30
    xoChip = 1 << 3,      // XO-CHIP: F000 NNNN, 5XY2 / 5XY3, planes FN01, 00DN, F002, FX3A
    native = 1 << 4,      // this machine's own native profile, with its own rules and texts
};

// Operand fields an instruction takes from its word (and, for NNNN, from the word after it).
enum class Operands : std::uint8_t {
    none = 0,
    x = 1 << 0,    // register number, bits 8 to 11
    y = 1 << 1,    // register number, bits 4 to 7
    n = 1 << 2,    // 4-bit number, bits 0 to 3
    nn = 1 << 3,   // 8-bit number, bits 0 to 7
    nnn = 1 << 4,  // 12-bit address, bits 0 to 11
    nnnn = 1 << 5, // 16-bit address: the whole following word
};

// Union of two flag sets.
constexpr InstructionSets operator|(InstructionSets a, InstructionSets b)
{
    return static_cast<InstructionSets>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
// Intersection of two flag sets.
constexpr InstructionSets operator&(InstructionSets a, InstructionSets b)
{
    return static_cast<InstructionSets>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
// True when the two sets share a flag.
constexpr bool intersects(InstructionSets a, InstructionSets b) { return (a & b) != InstructionSets::none; }

// Union of two operand sets.
constexpr Operands operator|(Operands a, Operands b)
{
    return static_cast<Operands>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
// True when `set` holds the operand `one`.
constexpr bool has(Operands set, Operands one) { return (static_cast<unsigned>(set) & static_cast<unsigned>(one)) != 0; }

// Where the program goes after an instruction.
enum class Flow : std::uint8_t {
    next,        // on to the following instruction
    skip,        // on, or over the following instruction when the condition holds
    jump,        // to NNN
    jumpIndexed, // to NNN plus a register (BNNN, or BXNN with the `jump` switch)
    call,        // to NNN, pushing the return address
    returns,     // to the address popped from the stack
    exits,       // the machine stops
    waitsForKey, // stays until a key is pressed (or released, with the `keyRelease` switch)
    stays,       // stays where it is (native's EXNN other than EX9E / EXA1)
};

// The memory an instruction reads or writes besides its own words, all from I.
enum class MemoryUse : std::uint8_t {
    none,
    sprite,        // the sprite's rows: their count depends on N, the mode, the planes and the profile
    registersToX,  // X + 1 bytes, V0 to VX
    registerRange, // |X - Y| + 1 bytes, VX to VY
    bcd,           // 3 bytes
    audioPattern,  // 16 bytes
};

// A listing text used instead of the usual one while a switch is on.
struct QuirkText {
    Quirk quirk;           // the switch
    std::string_view text; // the listing text while it is on; empty marks an unused slot
};

// One instruction.
//
// Texts are templates in which the operand fields are placeholders: {X} {Y} {N} {NN} {NNN}
// {NNNN}. In `listing`, numbers are upper-case hex without prefix, {Nd} is N in decimal and
// {X+1} is X plus one; registers are written V{X}. In `octo`, the form of Octo's assembly
// language, tokens are separated by single spaces and registers are written v{X}; the
// conditional skips carry the condition under which the NEXT instruction runs, as Octo's
// `if ... then` does. An empty `octo` means Octo has no form for the word.
struct InstructionInfo {
    std::uint16_t pattern;   // word & mask == pattern
    std::uint16_t mask;      // the bits that name the instruction
    std::uint8_t size;       // bytes: 2, or 4 for XO-CHIP's F000 NNNN
    InstructionSets sets;    // the instruction sets that hold it
    Operands operands;       // the fields it takes
    QuirkSet quirks;         // the switches that change its meaning
    Flow flow;               // where the program goes next
    MemoryUse memory;        // the memory it touches from I
    bool writesMemory;       // true when it writes that memory, false when it reads it
    std::string_view listing;     // the listing's text when no switch of `quirkTexts` is on
    QuirkText quirkTexts[2];      // texts while a switch is on; the first whose switch is on wins
    std::string_view octo;        // its form in Octo's assembly language
};

// Every instruction of every set. Entries are tried in order and the first whose pattern
// matches and whose sets meet the machine's wins: a specific word comes before the broader
// form it is carved out of.
extern const InstructionInfo instructionTable[];
// Number of entries in instructionTable.
extern const std::size_t instructionCount;

// The entries, for range-for loops.
struct InstructionRange {
    const InstructionInfo* begin() const { return instructionTable; }
    const InstructionInfo* end() const { return instructionTable + instructionCount; }
};
// Every entry, in table order.
inline InstructionRange allInstructions() { return {}; }

// The instruction sets a profile's machine runs.
InstructionSets instructionSets(const Profile& profile);

// The instruction `word` starts on a machine running `sets`, or null when it runs none.
const InstructionInfo* findInstruction(std::uint16_t word, InstructionSets sets);
// The instruction `word` starts on this profile's machine, or null when it is refused there.
inline const InstructionInfo* findInstruction(std::uint16_t word, const Profile& profile)
{
    return findInstruction(word, instructionSets(profile));
}

// Bytes of memory an instruction touches, from `start` on, before the machine maps the addresses.
struct MemoryTouch {
    std::uint32_t start = 0; // the first address, I
    unsigned count = 0;      // bytes touched; 0 for none
    bool write = false;      // written, not read
};

// The memory `info`, started by `word`, touches when `machine` runs it in its present state.
MemoryTouch memoryTouched(const InstructionInfo& info, std::uint16_t word, const VirtualMachine& machine);

// The switches native's own rules behave like: it shifts in place unless shiftFromVy, and
// FX55 / FX65 leave I where it was.
QuirkSet nativeListingQuirks(bool shiftFromVy);

// The switches as the listing sees them on `machine`: its quirks, or native's rules.
QuirkSet listingQuirks(const VirtualMachine& machine);

// The listing text of `info` with these switches on.
std::string_view listingText(const InstructionInfo& info, QuirkSet quirks);

} // namespace Chip8

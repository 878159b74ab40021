/*
 * Finds the instructions a program can reach by following its control flow from 0x200, without
 * running it. walkCode keeps a list of addresses still to visit, decodes each with findInstruction
 * and adds the addresses its flow leads to. The resulting map is indexed by byte offset, and its
 * lookups take machine addresses. guessProfile walks with every instruction set enabled, then
 * tests each reached word against narrower sets to choose a profile.
 */
#include "vm/CodeWalk.h"

namespace Chip8 {

namespace {

using S = InstructionSets;

constexpr std::uint32_t programStart = 0x200;

// The instruction sets of every machine at once: the walk for a guess must not stop at a word
// that only some machine runs.
constexpr S everySet = S::chip8 | S::superChip10 | S::superChip11 | S::xoChip | S::native;
constexpr S superChipSets = S::chip8 | S::superChip10 | S::superChip11;
constexpr S xoChipSets = superChipSets | S::xoChip;

std::uint16_t wordAt(const std::vector<std::uint8_t>& program, std::size_t offset)
{
    return static_cast<std::uint16_t>(program[offset] << 8 | program[offset + 1]);
}

} // namespace

const InstructionInfo* CodeMap::instructionAt(std::uint32_t address) const
{
    // An address below 0x200 wraps to a huge offset here, so the comparison with programStart has
    // to stay beside the bounds check.
    const std::uint32_t offset = address - programStart;
    return address >= programStart && offset < instructions.size() ? instructions[offset] : nullptr;
}

bool CodeMap::isTarget(std::uint32_t address) const
{
    const std::uint32_t offset = address - programStart;
    return address >= programStart && offset < targets.size() && targets[offset];
}

CodeMap walkCode(const std::vector<std::uint8_t>& program, InstructionSets sets)
{
    CodeMap map;
    map.instructions.assign(program.size(), nullptr);
    map.targets.assign(program.size(), false);
    std::vector<bool> seen(program.size(), false);
    std::vector<std::uint32_t> pending;
    const auto reach = [&](std::uint32_t address, bool target) {
        const std::uint32_t offset = address - programStart;
        if (address < programStart || offset >= program.size())
            return;
        // Marked before the test of seen, so an address first reached by falling through still
        // becomes a target when a jump names it later.
        if (target)
            map.targets[offset] = true;
        // Each address is queued once at most, which is what ends the walk on a program that
        // loops.
        if (!seen[offset]) {
            seen[offset] = true;
            pending.push_back(address);
        }
    };
    reach(programStart, false);
    while (!pending.empty()) {
        const std::uint32_t address = pending.back();
        pending.pop_back();
        const std::size_t offset = address - programStart;
        if (offset + 2 > program.size())
            continue;
        const std::uint16_t word = wordAt(program, offset);
        const InstructionInfo* info = findInstruction(word, sets);
        if (!info || offset + info->size > program.size())
            continue;
        map.instructions[offset] = info;
        const std::uint32_t next = address + info->size;
        switch (info->flow) {
        case Flow::next:
        case Flow::waitsForKey: reach(next, false); break;
        case Flow::skip: {
            reach(next, false);
            // The instruction being skipped may be four bytes long. A skip at 0x200 before F000
            // NNNN leads to 0x202 and 0x206; before any other word, or one that does not decode,
            // it leads to 0x202 and 0x204.
            const InstructionInfo* skipped =
                offset + 4 <= program.size() ? findInstruction(wordAt(program, offset + 2), sets) : nullptr;
            reach(next + (skipped ? skipped->size : 2), false);
            break;
        }
        case Flow::jump: reach(word & 0xFFF, true); break;
        case Flow::call:
            reach(word & 0xFFF, true);
            reach(next, false);
            break;
        case Flow::jumpIndexed:
        case Flow::returns:
        case Flow::exits:
        case Flow::stays: break;
        }
    }
    return map;
}

const Profile& guessProfile(const std::vector<std::uint8_t>& program)
{
    if (program.size() > nativeMemorySize - programStart)
        return *findProfile("xochip");
    bool superChip = false, nativeRefuses = false;
    const CodeMap map = walkCode(program, everySet);
    for (std::size_t offset = 0; offset < program.size(); ++offset) {
        if (!map.instructions[offset])
            continue;
        const std::uint16_t word = wordAt(program, offset);
        // One reached word that only the XO-CHIP sets run settles the guess, whatever was found
        // before it. The SUPER-CHIP and native findings below are only collected, because a later
        // word may still overrule them.
        if (!findInstruction(word, superChipSets) && findInstruction(word, xoChipSets))
            return *findProfile("xochip");
        superChip = superChip || (!findInstruction(word, S::chip8) && findInstruction(word, superChipSets));
        nativeRefuses = nativeRefuses || !findInstruction(word, S::native);
    }
    if (superChip)
        return *findProfile("modernSuperchip");
    return nativeRefuses ? *findProfile("modernChip8") : nativeProfile;
}

} // namespace Chip8

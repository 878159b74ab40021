/*
 * Checks which bytes of a program are recognised as code when its control flow is followed from
 * 0x200, and which profile is guessed from that. The first table lists, for each small program,
 * the addresses where reached instructions start and the addresses that reached jumps and calls
 * name. The second expects the profile to follow from the reached words and the program's size, so
 * that data resembling instructions has no effect.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "vm/CodeWalk.h"

using namespace Chip8;

namespace {

// Program bytes from 0x200, two to a word.
std::vector<std::uint8_t> words(std::initializer_list<std::uint16_t> list)
{
    std::vector<std::uint8_t> bytes;
    for (std::uint16_t word : list) {
        // CHIP-8 stores the high byte first: 0x1206 becomes 12, 06.
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
        bytes.push_back(static_cast<std::uint8_t>(word));
    }
    return bytes;
}

// The name must be that of an existing profile, as the result is dereferenced directly.
InstructionSets setsOf(const char* profile) { return instructionSets(*findProfile(profile)); }

struct WalkCase {
    const char* name;
    const char* profile;
    std::vector<std::uint8_t> program;
    std::set<std::uint32_t> instructions; // addresses where a reached instruction starts
    std::set<std::uint32_t> targets;      // addresses named by a reached jump or call
};

class CodeWalkTest : public testing::TestWithParam<WalkCase> {};

TEST_P(CodeWalkTest, ReachesWhatControlFlowReaches)
{
    const WalkCase& c = GetParam();
    const CodeMap map = walkCode(c.program, setsOf(c.profile));
    std::set<std::uint32_t> instructions, targets;
    // Steps by one byte, not two, because a jump may lead to an odd address. Just the program's
    // own bytes are asked about, so the sets hold no address beyond them.
    for (std::uint32_t address = 0x200; address < 0x200 + c.program.size(); ++address) {
        if (map.instructionAt(address))
            instructions.insert(address);
        if (map.isTarget(address))
            targets.insert(address);
    }
    EXPECT_EQ(instructions, c.instructions);
    EXPECT_EQ(targets, c.targets);
}

// In the F000 NNNN row, the skip at 0x200 leads to 0x202 or past all four bytes to 0x206. Where
// F000 is refused, the skip steps over two bytes to 0x204, and the 1234 there is read as a jump to
// 0x234, outside the program, so it gives no target. In the row cut off by the end, F000 needs
// four bytes but has three left, so it does not count as reached.
const WalkCase walkCases[] = {
    {"stops after a return, the rest is data", "modernChip8", words({0x00E0, 0x6001, 0x00EE, 0x1234}),
     {0x200, 0x202, 0x204}, {}},
    {"a jump passes over data", "modernChip8", words({0x1206, 0xAABB, 0xCCDD, 0x00E0, 0x00EE}),
     {0x200, 0x206, 0x208}, {0x206}},
    {"a call goes on after it returns", "modernChip8", words({0x2204, 0x1202, 0x00EE}), {0x200, 0x202, 0x204},
     {0x202, 0x204}},
    {"a skip goes both ways", "modernChip8", words({0x3000, 0x1208, 0x00E0, 0x00EE, 0x00EE}),
     {0x200, 0x202, 0x204, 0x206, 0x208}, {0x208}},
    {"a skip passes over all of F000 NNNN", "xochip", words({0x3000, 0xF000, 0x1234, 0x00EE}),
     {0x200, 0x202, 0x206}, {}},
    {"F000 is refused below XO-CHIP", "modernChip8", words({0x3000, 0xF000, 0x1234, 0x00EE}), {0x200, 0x204},
     {}},
    {"a jump by a register has no known target", "modernChip8", words({0xB206, 0x00E0, 0x00E0, 0x00EE}), {0x200},
     {}},
    {"a refused word ends the walk", "modernChip8", words({0x00E0, 0x00FF, 0x00E0}), {0x200}, {}},
    {"SUPER-CHIP runs it", "modernSuperchip", words({0x00E0, 0x00FF, 0x00FD, 0x00E0}), {0x200, 0x202, 0x204}, {}},
    {"an odd target is walked from there", "modernChip8", {0x12, 0x03, 0xFF, 0x00, 0xEE}, {0x200, 0x203}, {0x203}},
    {"targets outside the program are left", "modernChip8", words({0x2100, 0x1F00, 0x00EE}), {0x200, 0x202}, {}},
    {"an instruction cut off by the end", "xochip", {0x60, 0x01, 0xF0, 0x00, 0x12}, {0x200}, {}},
    {"a lone byte is no instruction", "modernChip8", {0x00}, {}, {}},
    {"a jump to itself", "modernChip8", words({0x1200}), {0x200}, {0x200}},
    {"native runs its own words", "native", words({0x5121, 0x00E0, 0x00E0, 0xE0FF}), {0x200, 0x202, 0x204, 0x206},
     {}},
};

INSTANTIATE_TEST_SUITE_P(Programs, CodeWalkTest, testing::ValuesIn(walkCases),
                         [](const testing::TestParamInfo<WalkCase>& param) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique, so two rows must still differ once
                             // their other characters are replaced.
                             std::string name;
                             // The cast matters because isalnum is undefined for negative values
                             // other than EOF.
                             for (const char* c = param.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

struct GuessCase {
    const char* name;
    std::vector<std::uint8_t> program;
    const char* profile;
};

TEST(GuessProfile, ChoosesTheSmallestFamilyTheReachedCodeNeeds)
{
    // A jump to itself is all that is reached, and the zeros added by resize are not, so size
    // alone decides: 3583 bytes stay native, one more gives xochip.
    std::vector<std::uint8_t> large = words({0x1200});
    large.resize(3584);
    std::vector<std::uint8_t> fits = large;
    fits.resize(3583);
    // The order of strength is xochip, modernSuperchip, modernChip8, native. In the row with the
    // word only in data, 1202 at 0x202 jumps to itself, so the 00FF at 0x204 is not reached and
    // native remains. Behind a skip, 00FE at 0x202 counts, because the skip may not be taken.
    const GuessCase cases[] = {
        {"plain CHIP-8", words({0x00E0, 0x6001, 0xA20A, 0xD015, 0x1208}), "native"},
        {"a SUPER-CHIP word", words({0x00FF, 0x00E0, 0x1204}), "modernSuperchip"},
        {"a SUPER-CHIP word only in data", words({0x00E0, 0x1202, 0x00FF, 0xF030}), "native"},
        {"a SUPER-CHIP word behind a skip", words({0x3000, 0x00FE, 0x1204}), "modernSuperchip"},
        {"F000 NNNN", words({0xF000, 0x0300, 0x1204}), "xochip"},
        {"the audio pattern", words({0xF002, 0x1202}), "xochip"},
        {"XO-CHIP's save range", words({0x5012, 0x1202}), "xochip"},
        {"XO-CHIP wins over SUPER-CHIP", words({0x00FF, 0xF000, 0x0300, 0x1206}), "xochip"},
        {"BNNN, which native refuses", words({0x6000, 0xB206, 0x0000, 0x1206}), "modernChip8"},
        {"SUPER-CHIP wins over a word native refuses", words({0x00FF, 0xB206, 0x0000, 0x1206}), "modernSuperchip"},
        {"larger than native memory holds", large, "xochip"},
        {"as large as native memory holds", fits, "native"},
        {"nothing reached", {}, "native"},
    };
    for (const GuessCase& c : cases)
        EXPECT_EQ(guessProfile(c.program).id, c.profile) << c.name;
}

} // namespace

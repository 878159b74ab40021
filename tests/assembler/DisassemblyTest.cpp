/*
 * Checks the disassembler by its text and by a round trip through the assembler. Small hand-made
 * programs are compared with the exact source expected, then assembled again. Programs from the
 * shared folders are only assembled again, under four profiles each, because their bytes must come
 * back whichever machine the disassembler had in mind.
 */
#include "assembler/Assembler.h"
#include "assembler/Disassembly.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The id must be one findProfile knows, as its result is dereferenced unchecked.
const Chip8::Profile& profile(const char* id) { return *Chip8::findProfile(id); }

// The bytes the source assembles to; a fault fails the test.
std::vector<std::uint8_t> assembled(const std::string& source)
{
    const Assembler::Result result = Assembler::assemble(source, "out.8o");
    // EXPECT, not ASSERT, because ASSERT can only leave a function that returns void. The caller
    // then gets no bytes.
    EXPECT_TRUE(result.ok()) << result.fault().text() << "\n" << source;
    return result.ok() ? result.program().bytes : std::vector<std::uint8_t>();
}

// Lines of the source that are instructions: not a comment, a label or data bytes.
int instructionLines(const std::string& source)
{
    // Code is indented by a tab, and so is data, which starts with a number or :byte. Of ": main",
    // "\tclear" and "\t0x60 :byte 0x00" only the second counts.
    std::istringstream lines(source);
    int count = 0;
    for (std::string line; std::getline(lines, line);)
        count += line.rfind("\t", 0) == 0 && line.rfind("\t0x", 0) != 0 && line.rfind("\t:byte", 0) != 0;
    return count;
}

struct DisassemblyCase {
    const char* name;
    const char* profile;
    std::vector<std::uint8_t> program;
    std::string body; // the source after its first line, the comment
};

TEST(Disassembly, WritesCodeWhereControlFlowGoesAndDataElsewhere)
{
    // Programs start at 0x200, which gives the label names. In the third case 0x200 jumps to
    // 0x203, where 12 02 jumps back to 0x202. An instruction read at 0x202 would swallow the label
    // at 0x203, so the byte 0x60 there stands alone as data.
    const DisassemblyCase cases[] = {
        {"a loop", "modernChip8", {0x00, 0xE0, 0x60, 0x01, 0x12, 0x02},
         ": main\n\tclear\n: label-202\n\tv0 := 0x01\n\tjump label-202\n"},
        {"a call, a skip and data after the return", "modernChip8",
         {0x22, 0x04, 0x12, 0x00, 0x3A, 0x05, 0x00, 0xEE, 0x00, 0xEE, 0xAB, 0xCD},
         ": main\n\t:call label-204\n\tjump main\n: label-204\n\tif va != 0x05 then\n\treturn\n\treturn\n"
         "\t0xAB 0xCD\n"},
        {"a label inside an instruction makes it data", "modernChip8", {0x12, 0x03, 0x60, 0x12, 0x02},
         ": main\n\tjump label-203\n: label-202\n\t0x60\n: label-203\n\tjump label-202\n"},
        {"words native alone runs are data", "native", {0x51, 0x21, 0x12, 0x02},
         ": main\n\t0x51 0x21\n: label-202\n\tjump label-202\n"},
        {"XO-CHIP's long load and a trailing zero byte", "xochip", {0xF0, 0x00, 0x03, 0x00, 0x60, 0x00},
         ": main\n\ti := long 0x0300\n\t0x60 :byte 0x00\n"},
        {"a word no machine runs", "xochip", {0x01, 0x23}, ": main\n\t0x01 0x23\n"},
        {"a jump by a register has no label", "modernChip8", {0xB3, 0x02}, ": main\n\tjump0 0x302\n"},
        {"nothing at all", "native", {}, ": main\n"},
    };
    for (const DisassemblyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = Assembler::disassemble(c.program, profile(c.profile));
        // Without a line end, find gives npos and the sum wraps to 0, so the whole text is
        // compared as the body.
        const std::size_t firstLine = source.find('\n') + 1;
        EXPECT_EQ(source.substr(0, firstLine),
                  std::string("# Octo source written by chip8vm --disassemble for the profile ") + c.profile + "\n");
        EXPECT_EQ(source.substr(firstLine), c.body);
        EXPECT_EQ(assembled(source), c.program);
    }
}

// Every program of the shared folders comes back byte for byte, with its code written as code.
TEST(Disassembly, ProgramsOfTheSharedFoldersAssembleBackToTheirBytes)
{
    int programs = 0;
    for (const fs::path& folder : {fs::path(CHIP8VM_ROMS_DIR), fs::path(CHIP8VM_OCTO_DIR) / "examples"}) {
        if (!fs::is_directory(folder))
            continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() != ".ch8")
                continue;
            SCOPED_TRACE(entry.path().filename().string());
            std::ifstream stream(entry.path(), std::ios::binary);
            const std::vector<std::uint8_t> program{std::istreambuf_iterator<char>(stream),
                                                    std::istreambuf_iterator<char>()};
            // A word that a profile does not run must still come out as data that assembles to the
            // same bytes.
            for (const char* id : {"native", "modernChip8", "modernSuperchip", "xochip"}) {
                SCOPED_TRACE(id);
                const std::string source = Assembler::disassemble(program, profile(id));
                EXPECT_EQ(assembled(source), program);
                // The string_view compares characters, where == on two char pointers would compare
                // addresses. Writing everything as data would pass the round trip, hence the
                // demand for at least one instruction.
                if (std::string_view(id) == "xochip") {
                    EXPECT_GT(instructionLines(source), 0) << source;
                }
            }
            ++programs;
        }
    }
    if (programs == 0)
        GTEST_SKIP() << "no programs in " << CHIP8VM_ROMS_DIR << " or " << CHIP8VM_OCTO_DIR;
}

} // namespace

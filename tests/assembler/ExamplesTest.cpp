/*
 * Assembles each .8o file of the examples folder and compares the result with the .ch8 file of the
 * same stem. A mismatch is reported by its first differing byte instead of by both whole programs.
 */
#include "assembler/Assembler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty, so a missing .ch8 shows up as a mismatch of sizes.
std::string readFile(const fs::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// The first differing offset, shown as an address, for a readable failure.
std::string firstDifference(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& expected)
{
    for (std::size_t k = 0; k < std::max(got.size(), expected.size()); ++k) {
        // Past its end a program counts as -1, which no byte equals. Got 12 00 against expected 12
        // differs at k = 1: 0x201, got 0, expected -1.
        const int have = k < got.size() ? got[k] : -1;
        const int want = k < expected.size() ? expected[k] : -1;
        if (have != want) {
            char text[96];
            std::snprintf(text, sizeof text, "first difference at 0x%03zX: got %d, expected %d (sizes %zu and %zu)",
                          k + 0x200, have, want, got.size(), expected.size());
            return text;
        }
    }
    return "same";
}

// Every example of the manual's folder assembles to exactly the bytes shipped beside it.
TEST(AssemblerExamples, EachGivesTheReferenceBytes)
{
    const fs::path folder = fs::path(CHIP8VM_OCTO_DIR) / "examples";
    if (!fs::is_directory(folder))
        GTEST_SKIP() << "no examples at " << folder;
    int compared = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".8o")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        fs::path expectedPath = entry.path();
        expectedPath.replace_extension(".ch8");
        const std::string file = readFile(expectedPath);
        const std::vector<std::uint8_t> expected(file.begin(), file.end());
        const Assembler::Result result = Assembler::assemble(readFile(entry.path()), entry.path().filename().string());
        // Counted before the result is looked at, so a source that fails to assemble does not
        // upset the total below as well.
        ++compared;
        if (!result) {
            ADD_FAILURE() << result.fault().text();
            continue;
        }
        const std::vector<std::uint8_t>& bytes = result.program().bytes;
        EXPECT_TRUE(bytes == expected) << firstDifference(bytes, expected);
    }
    // Adding or removing an example means changing this number, which also catches a folder that
    // has lost files.
    EXPECT_EQ(compared, 32);
}

} // namespace

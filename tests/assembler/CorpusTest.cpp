/*
 * Turns each .8o source of the corpus folder into one parameterised test and compares the
 * assembler's outcome with a file of the same stem. sourceNames feeds the instantiation at the
 * end, and testName turns each stem into a test name. A .ch8 file holds the bytes wanted. Without
 * one, a .error file must give the position of the refusal.
 */
#include "assembler/Assembler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path corpus = fs::path(CHIP8VM_OCTO_DIR) / "corpus" / "sources";

std::string readFile(const fs::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// The corpus's sources by name (without .8o), sorted so that test names stay put; one empty
// name when the folder is absent, so that the test reports a skip rather than nothing.
std::vector<std::string> sourceNames()
{
    std::vector<std::string> names;
    // With an error code the iterator of an absent folder is simply at its end, instead of
    // throwing while the tests are being listed.
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(corpus, error))
        if (entry.path().extension() == ".8o")
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    if (names.empty())
        names.emplace_back();
    return names;
}

std::string testName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string name = info.param.empty() ? "absent" : info.param;
    // GoogleTest takes only letters, digits and underscores in these names, and no two alike:
    // stems that differ only in punctuation would clash.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// Both sides pass through here, so a different number of zeros at the end is no mismatch: 12 00 00
// and 12 compare equal.
std::vector<std::uint8_t> withoutTrailingZeros(std::vector<std::uint8_t> bytes)
{
    while (!bytes.empty() && bytes.back() == 0)
        bytes.pop_back();
    return bytes;
}

class AssemblerCorpus : public ::testing::TestWithParam<std::string> {};

// Programs authors wrote assemble to the reference's bytes; each faulty one is refused at the
// line the reference names.
TEST_P(AssemblerCorpus, AgreesWithTheReference)
{
    if (GetParam().empty())
        GTEST_SKIP() << "no corpus at " << corpus;
    const fs::path source = corpus / (GetParam() + ".8o");
    const Assembler::Result result = Assembler::assemble(readFile(source), source.filename().string());
    const fs::path bytesPath = corpus / (GetParam() + ".ch8");
    const fs::path errorPath = corpus / (GetParam() + ".error");
    if (fs::exists(bytesPath)) {
        ASSERT_TRUE(result) << result.fault().text();
        const std::string file = readFile(bytesPath);
        const std::vector<std::uint8_t> expected(file.begin(), file.end());
        EXPECT_EQ(withoutTrailingZeros(result.program().bytes), withoutTrailingZeros(expected));
    } else {
        ASSERT_TRUE(fs::exists(errorPath)) << "neither " << bytesPath << " nor " << errorPath;
        int line = 0;
        int column = 0;
        // The file starts as LINE:COLUMN. Both numbers must parse, but only the line is compared
        // below.
        ASSERT_EQ(std::sscanf(readFile(errorPath).c_str(), "%d:%d", &line, &column), 2);
        ASSERT_FALSE(result) << "assembled a source the reference refuses at line " << line;
        EXPECT_EQ(result.fault().line, line) << result.fault().text();
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, AssemblerCorpus, ::testing::ValuesIn(sourceNames()), testName);

} // namespace

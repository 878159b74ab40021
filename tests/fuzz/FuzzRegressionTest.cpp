/*
 * Replays the committed fuzz inputs as ordinary tests, without a fuzzer. Each row of the target
 * table becomes one test case, which feeds the files of that target's two folders to its entry
 * function and turns a thrown exception into a test failure.
 */
#include "tests/fuzz/FuzzTargets.h"

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

namespace {

struct FuzzTarget {
    const char* name; // folder under corpus/ and regressions/
    void (*entry)(const std::uint8_t*, std::size_t);
};

const FuzzTarget targets[] = {
    {"machine", fuzzMachine},
    {"state_file", fuzzStateFile},
    {"label_wrap", fuzzLabelWrap},
    {"condition", fuzzCondition},
    {"settings", fuzzSettings},
    {"assembler", fuzzAssembler},
    {"console_line", fuzzConsoleLine},
};

void PrintTo(const FuzzTarget& target, std::ostream* out) { *out << target.name; }

class FuzzReplay : public ::testing::TestWithParam<FuzzTarget> {};

// Every committed input, seed or past finding, must pass through its target again.
TEST_P(FuzzReplay, CommittedInputsPass)
{
    namespace fs = std::filesystem;
    // Counted so that a missing or empty pair of folders fails the test instead of passing with
    // nothing run.
    int replayed = 0;
    for (const char* kind : {"corpus", "regressions"}) {
        const fs::path folder = fs::path(CHIP8VM_FUZZ_DIR) / kind / GetParam().name;
        if (!fs::is_directory(folder))
            continue;
        for (const fs::directory_entry& file : fs::directory_iterator(folder)) {
            SCOPED_TRACE(file.path().string());
            std::ifstream stream(file.path(), std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
            // Caught for each file, so one failing input does not keep the rest from being
            // replayed.
            try {
                GetParam().entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            } catch (const std::exception& error) {
                ADD_FAILURE() << error.what();
            }
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0) << "no committed inputs for " << GetParam().name;
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(targets),
                         [](const ::testing::TestParamInfo<FuzzTarget>& target) { return target.param.name; });

} // namespace

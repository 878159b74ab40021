#include "app/AssembleRun.h"

#include "app/CommandLine.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

namespace {

// Sets v0 to 5, then jumps to itself.
const std::string goodSource = ": main\n  v0 := 5\n  loop again\n";
const std::string goodProgram("\x60\x05\x12\x02", 4);
// Jumps to a label that is never defined, on its second line.
const std::string faultySource = ": main\n  jump nowhere\n";

class AssembleRun : public ::testing::Test {
protected:
    int run(const std::vector<std::string>& arguments)
    {
        err.str("");
        const CommandLine commandLine = parseCommandLine(arguments);
        if (commandLine.action == CommandLine::Action::Disassemble)
            return runDisassemble(commandLine, err);
        EXPECT_EQ(commandLine.action, CommandLine::Action::Assemble) << commandLine.error;
        return runAssemble(commandLine, err);
    }

    std::string file(const std::string& name, const std::string& bytes)
    {
        const std::string path = folder.path + "/" + name;
        TemporaryFolder::write(path, bytes);
        return path;
    }

    TemporaryFolder folder;
    std::ostringstream err;
};

TEST_F(AssembleRun, WritesTheProgramBesideTheSourceOrWhereOutputSays)
{
    const std::string source = file("my game.8o", goodSource);
    EXPECT_EQ(run({"--assemble", source}), 0);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(TemporaryFolder::read(folder.path + "/my game.ch8"), goodProgram);

    const std::string output = file("old.xo8", "an older program");
    EXPECT_EQ(run({"--assemble", source, "--output", output}), 0);
    EXPECT_EQ(TemporaryFolder::read(output), goodProgram);
    EXPECT_EQ(folder.entries(), (std::set<std::string>{"my game.8o", "my game.ch8", "old.xo8"}));
}

// Whatever goes wrong, no output file is written and an old one stays as it was, for
// --assemble and --disassemble alike.
TEST_F(AssembleRun, AFaultWritesNothingAndKeepsTheOldOutput)
{
    const std::string faulty = file("faulty.8o", faultySource);
    const std::string good = file("good.8o", goodSource);
    const std::string old = file("faulty.ch8", "an older program");
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        int status;
        std::string errStart;
        std::string errPart;
    } cases[] = {
        {"fault in the source", {"--assemble", faulty}, 1, faulty + ":2:", "nowhere"},
        {"missing source", {"--assemble", folder.path + "/gone.8o", "--output", old}, 1, "Cannot load", "gone.8o"},
        {"output in a missing folder", {"--assemble", good, "--output", folder.path + "/no/such.ch8"}, 1,
         "Cannot write", "no/such.ch8"},
        {"output is the source", {"--assemble", good, "--output", folder.path + "/./good.8o"}, 2, "chip8vm: ",
         "is the source itself"},
        {"missing program", {"--disassemble", folder.path + "/gone.ch8", "--output", old}, 1, "Cannot load",
         "gone.ch8"},
        {"fault in the disassembled source", {"--disassemble", faulty, "--output", old}, 1, faulty + ":2:",
         "nowhere"},
        {"disassembly in a missing folder", {"--disassemble", good, "--output", folder.path + "/no/such.8o"}, 1,
         "Cannot write", "no/such.8o"},
        {"disassembly is the program", {"--disassemble", good}, 2, "chip8vm: ", "is the program itself"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.arguments), c.status);
        EXPECT_EQ(err.str().rfind(c.errStart, 0), 0u) << err.str();
        EXPECT_NE(err.str().find(c.errPart), std::string::npos) << err.str();
        EXPECT_EQ(TemporaryFolder::read(old), "an older program");
        EXPECT_EQ(TemporaryFolder::read(good), goodSource);
        EXPECT_EQ(folder.entries(), (std::set<std::string>{"faulty.8o", "faulty.ch8", "good.8o"}));
    }
}

// --disassemble then --assemble gives back each program of the shared folders byte for byte.
TEST_F(AssembleRun, DisassemblyAssemblesBackToEveryProgramOfTheSharedFolders)
{
    namespace fs = std::filesystem;
    int programs = 0;
    for (const fs::path& shared : {fs::path(CHIP8VM_ROMS_DIR), fs::path(CHIP8VM_OCTO_DIR) / "examples"}) {
        if (!fs::is_directory(shared))
            continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(shared)) {
            if (entry.path().extension() != ".ch8")
                continue;
            SCOPED_TRACE(entry.path().filename().string());
            const std::string source = folder.path + "/out.8o", again = folder.path + "/again.ch8";
            ASSERT_EQ(run({"--disassemble", entry.path().string(), "--output", source}), 0) << err.str();
            ASSERT_EQ(run({"--assemble", source, "--output", again}), 0) << err.str();
            EXPECT_EQ(TemporaryFolder::read(again), TemporaryFolder::read(entry.path().string()));
            ++programs;
        }
    }
    if (programs == 0)
        GTEST_SKIP() << "no programs in " << CHIP8VM_ROMS_DIR << " or " << CHIP8VM_OCTO_DIR;
}

// The program is read as the machine of --profile reads it; auto guesses it for an unknown program.
TEST_F(AssembleRun, DisassemblyReadsTheProgramAsTheProfilesMachineDoes)
{
    const std::string program = file("hires.ch8", std::string("\x00\xFF\x12\x02", 4));
    EXPECT_EQ(run({"--disassemble", program}), 0) << err.str();
    EXPECT_EQ(TemporaryFolder::read(folder.path + "/hires.8o"),
              "# Octo source written by chip8vm --disassemble for the profile modernSuperchip\n"
              ": main\n\thires\n: label-202\n\tjump label-202\n");
    EXPECT_EQ(run({"--disassemble", program, "--profile", "modernChip8"}), 0) << err.str();
    EXPECT_EQ(TemporaryFolder::read(folder.path + "/hires.8o"),
              "# Octo source written by chip8vm --disassemble for the profile modernChip8\n"
              ": main\n\t0x00 0xFF 0x12 0x02\n");
    EXPECT_EQ(err.str(), "");
}

} // namespace

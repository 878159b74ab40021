/*
 * Runs a project of several files through assembling, a script and a headless run, and checks that
 * the --define names given on the command line reach its :if blocks in each. The cases in
 * defineCases drive these tests: withDefines adds a case's names to the arguments,
 * parseCommandLine turns them into a CommandLine, and the run's exit status, error text and output
 * bytes are compared with the case. The remaining tests check where a fault in an included file is
 * reported and how a path's extension decides its FileKind.
 */
#include "app/AssembleRun.h"
#include "app/CommandLine.h"
#include "app/HeadlessRun.h"
#include "app/ScriptRun.h"
#include "files/FileKind.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

// tests/assembler/project: main.8o includes sprites.8o (its data segment) and table.ch8, and
// sets v2 to 0xDB under :if DEBUG; it ends with :dump-options.
const std::string project = std::string(CHIP8VM_PROJECT_DIR) + "/main.8o";

// The whole program as bytes, loaded at 0x200. A20E points at the sprite bytes 60 F0 at 0x20E and
// A210 at the data 12 34 at 0x210, which F165 loads into V0 and V1. The sixth instruction, 62 with
// v2, sets V2, and 120C then jumps to itself.
std::string programBytes(std::uint8_t v2)
{
    const std::uint8_t bytes[] = {0x00, 0xE0, 0xA2, 0x0E, 0xD0, 0x02, 0xA2, 0x10, 0xF1, 0x65,
                                  0x62, v2,   0x12, 0x0C, 0x60, 0xF0, 0x12, 0x34};
    // Built from the array's two ends because the first byte is 0x00, where a string made from a
    // plain pointer would stop.
    return std::string(std::begin(bytes), std::end(bytes));
}

struct DefineCase {
    std::vector<std::string> defines; // each given as --define NAME
    std::uint8_t v2;                  // what the :if DEBUG block leaves in v2
    std::string options;              // what :dump-options prints
};

// The expected line lists DEBUG before OTHER although the third case gives them the other way
// round, so the order of the arguments must not show in it.
const DefineCase defineCases[] = {
    {{}, 0x00, project + ":22: no options set\n"},
    {{"DEBUG"}, 0xDB, project + ":22: options set: DEBUG=1\n"},
    {{"OTHER", "DEBUG"}, 0xDB, project + ":22: options set: DEBUG=1 OTHER=1\n"},
};

std::vector<std::string> withDefines(std::vector<std::string> arguments, const std::vector<std::string>& defines)
{
    for (const std::string& name : defines) {
        arguments.push_back("--define");
        arguments.push_back(name);
    }
    return arguments;
}

TEST(ProjectRun, AssemblesAProjectOfSeveralFilesWithItsDefines)
{
    TemporaryFolder folder;
    for (const DefineCase& c : defineCases) {
        SCOPED_TRACE(c.options);
        const std::string output = folder.path + "/game.ch8";
        std::ostringstream err;
        const CommandLine commandLine = parseCommandLine(withDefines({"--assemble", project, "--output", output}, c.defines));
        ASSERT_EQ(runAssemble(commandLine, err), 0) << err.str();
        EXPECT_EQ(TemporaryFolder::read(output), programBytes(c.v2));
        EXPECT_EQ(err.str(), c.options);
    }
}

// A cartridge carries one source: the project's files in place and its conditions decided as
// the defines said, so that the cartridge alone gives the same program.
TEST(ProjectRun, ACartridgeOfAProjectHoldsItWholeAsAssembled)
{
    TemporaryFolder folder;
    for (const DefineCase& c : defineCases) {
        SCOPED_TRACE(c.options);
        const std::string cartridge = folder.path + "/game.gif", output = folder.path + "/again.ch8";
        std::ostringstream err;
        ASSERT_EQ(runAssemble(parseCommandLine(withDefines({"--assemble", project, "--output", cartridge}, c.defines)), err), 0)
            << err.str();
        std::ostringstream again;
        // No defines are given this time, so a 0xDB in the second program can come from nowhere
        // but the cartridge.
        ASSERT_EQ(runAssemble(parseCommandLine({"--assemble", cartridge, "--output", output}), again), 0) << again.str();
        EXPECT_EQ(TemporaryFolder::read(output), programBytes(c.v2));
        EXPECT_EQ(again.str(), ""); // its :dump-options was the project's, not the cartridge's
    }
}

TEST(ProjectRun, AScriptRunsTheProjectWithItsDefines)
{
    TemporaryFolder folder;
    const std::string script = folder.path + "/check.c8script";
    for (const DefineCase& c : defineCases) {
        SCOPED_TRACE(c.options);
        // The longest text, with V2 as 219, takes 52 characters and the closing null, well within
        // the 80.
        char expectation[80];
        // Six steps end just after the instruction that sets V2, before the jump to itself. V2 is
        // written in decimal, so 0xDB becomes 219.
        std::snprintf(expectation, sizeof expectation, "step 6\nexpect V0 == 0x12 && V1 == 0x34 && V2 == %d\n", c.v2);
        TemporaryFolder::write(script, expectation);
        std::istringstream in;
        std::ostringstream out, err;
        const CommandLine commandLine = parseCommandLine(withDefines({"--script", script, project}, c.defines));
        // The registers are compared inside the script, so a wrong value shows here as an exit
        // status other than 0.
        EXPECT_EQ(runScriptCommandLine(commandLine, in, out, err), 0) << out.str() << err.str();
        EXPECT_EQ(err.str(), c.options);
    }
}

TEST(ProjectRun, AHeadlessRunPrintsTheOptionsOnce)
{
    for (const DefineCase& c : defineCases) {
        SCOPED_TRACE(c.options);
        std::ostringstream out, err;
        const CommandLine commandLine = parseCommandLine(withDefines({"--headless", "--frames", "1", project}, c.defines));
        EXPECT_EQ(runHeadless(commandLine, out, err), 0) << err.str();
        // Comparing the whole error text, not searching in it, is what catches a line printed
        // twice.
        EXPECT_EQ(err.str(), c.options);
    }
}

// A fault in an included file names that file and its line, as the :include found it.
TEST(ProjectRun, AFaultInAnIncludedFileNamesIt)
{
    TemporaryFolder folder;
    std::filesystem::create_directory(folder.path + "/lib");
    TemporaryFolder::write(folder.path + "/main.8o", ": main\n  :include \"lib/sprites.8o\"\n  loop again\n");
    TemporaryFolder::write(folder.path + "/lib/sprites.8o", "\n  i := nowhere\n");
    TemporaryFolder::write(folder.path + "/self.8o", ":include \"self.8o\"\n");
    // Places are line:column, both counted from 1. In lib/sprites.8o the first line is empty and
    // nowhere starts at column 8 of the second; in self.8o the quoted name starts at column 10,
    // after ":include ".
    const struct {
        const char* source;
        std::string fault;
    } cases[] = {
        {"main.8o", folder.path + "/lib/sprites.8o:2:8: undefined name 'nowhere'\n"},
        {"self.8o", folder.path + "/self.8o:1:10: a file cannot include itself: self.8o includes self.8o\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream err;
        const CommandLine commandLine = parseCommandLine({"--assemble", folder.path + "/" + c.source});
        EXPECT_EQ(runAssemble(commandLine, err), 1);
        EXPECT_EQ(err.str(), c.fault);
    }
    // Neither failed run may leave an output file beside its sources.
    EXPECT_EQ(folder.entries(), (std::set<std::string>{"lib", "main.8o", "self.8o"}));
}

// One place tells what a file holds, by its name in any case.
TEST(FileKinds, FollowFromTheExtension)
{
    // The last extension of the last path component decides: game.8o.bak and folder.8o/game are
    // programs, and so is 8o, which has no dot. Names without a known extension count as programs
    // too.
    const std::pair<const char*, FileKind> cases[] = {
        {"game.8o", FileKind::Source},       {"GAME.8O", FileKind::Source},    {"a.b/game.gif", FileKind::Cartridge},
        {"x.GIF", FileKind::Cartridge},      {"s.c8state", FileKind::State},   {"s.C8State", FileKind::State},
        {"game.ch8", FileKind::Program},     {"game", FileKind::Program},      {"8o", FileKind::Program},
        {"game.8o.bak", FileKind::Program},  {"folder.8o/game", FileKind::Program},
    };
    for (const auto& [path, kind] : cases)
        EXPECT_EQ(fileKindOf(path), kind) << path;
}

} // namespace

#include "app/AssembleRun.h"

#include "app/CommandLine.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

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

// Whatever goes wrong, no output file is written and an old one stays as it was.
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

} // namespace

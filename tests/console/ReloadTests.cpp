#include "console/Console.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

// v0 and v2 tell the versions apart; `spin` moves from 0x202 to 0x204 in the second.
const char* const firstVersion = ": main\n  v0 := 1\n: spin\n  v1 += 1\n  jump spin\n";
const char* const secondVersion = ": main\n  v0 := 2\n  v2 := 7\n: spin\n  v1 += 1\n  jump spin\n";

// A console on a session that loaded game.8o from a folder of its own.
class Reload : public ::testing::Test {
protected:
    void SetUp() override
    {
        TemporaryFolder::write(path, firstVersion);
        ASSERT_EQ(run("load " + path).kind, Console::Outcome::Kind::Done);
    }
    Console::Outcome run(const std::string& line)
    {
        out.str("");
        return console.run(line);
    }
    std::vector<std::string> breakpoints() const
    {
        std::vector<std::string> shown;
        for (const Breakpoint& entry : session.debugger.breakpoints.list())
            shown.push_back(entry.describe() + (entry.enabled ? "" : " off"));
        return shown;
    }

    TemporaryFolder folder;
    const std::string path = folder.path + "/game.8o";
    Session session;
    std::ostringstream out;
    Console console{session, out};
};

TEST_F(Reload, RunsTheNewProgramOnTheSameSetupWithBreakpointsFollowingTheirLabels)
{
    for (const char* line : {"profile chip48", "speed 33", "quirk shift off", "break 0x200", "run 2"})
        ASSERT_EQ(run(line).kind, Console::Outcome::Kind::Done) << line;
    ASSERT_EQ(session.breakAtLabel("spin", "V1 == 3").id, 2);
    EXPECT_EQ(session.breakAtLabel("nowhere").error, "the program's source has no label nowhere");

    TemporaryFolder::write(path, secondVersion);
    const Console::Outcome outcome = run("reload");
    EXPECT_EQ(outcome.kind, Console::Outcome::Kind::Done) << outcome.message;
    EXPECT_EQ(out.str(), "Reloaded " + path + "\n");
    EXPECT_EQ(session.program(), (std::vector<std::uint8_t>{0x60, 0x02, 0x62, 0x07, 0x71, 0x01, 0x12, 0x04}));
    EXPECT_EQ(session.debugInfo()->labels.at("spin"), 0x204);
    EXPECT_EQ(session.machine().profile->id, "chip48");
    EXPECT_EQ(session.machine().instructionsPerFrame, 33u);
    EXPECT_FALSE(session.machine().quirks.has(Chip8::Quirk::shift));
    EXPECT_EQ(breakpoints(), (std::vector<std::string>{"0x200", "0x204 if V1 == 3"}));

    // From the start: the breakpoint by number first, then the label's where the new code put it.
    run("continue");
    EXPECT_EQ(session.machine().pc, 0x200);
    run("continue");
    EXPECT_EQ(session.machine().pc, 0x204);
    for (const char* line : {"expect V0 == 2 && V2 == 7 && V1 == 3", "delete 1", "continue 1"})
        EXPECT_EQ(run(line).kind, Console::Outcome::Kind::Done) << line;

    // A label gone from the source: its breakpoint stays where it was, off, and the user is told.
    TemporaryFolder::write(path, ": main\n  v0 := 3\n: forever\n  jump forever\n");
    EXPECT_EQ(run("reload").kind, Console::Outcome::Kind::Done);
    EXPECT_EQ(out.str(), "Reloaded " + path + "; breakpoint 2 (spin) is off: no such address in the new program\n");
    EXPECT_EQ(breakpoints(), (std::vector<std::string>{"0x204 if V1 == 3 off"}));
}

TEST_F(Reload, AFaultySaveLeavesTheRunningProgramUntouched)
{
    ASSERT_EQ(session.breakAtLabel("spin").id, 1);
    run("run 1");
    const Chip8::MachineState before = session.machine().getState();
    const std::vector<std::uint8_t> program = session.program();

    TemporaryFolder::write(path, ": main\n  v0 := 2\n  jump nowhere\n");
    Console::Outcome outcome = run("reload");
    EXPECT_EQ(outcome.kind, Console::Outcome::Kind::Error);
    EXPECT_EQ(outcome.message.rfind(path + ":3:8: ", 0), 0u) << outcome.message;
    EXPECT_NE(outcome.message.find("nowhere"), std::string::npos) << outcome.message;
    EXPECT_EQ(session.machine().getState(), before);
    EXPECT_EQ(session.program(), program);
    EXPECT_EQ(session.debugInfo()->labels.at("spin"), 0x202);
    EXPECT_EQ(breakpoints(), (std::vector<std::string>{"0x202"}));

    // Nor does a source that assembles to nothing, or a file that is gone.
    TemporaryFolder::write(path, ": main\n");
    outcome = run("reload");
    EXPECT_EQ(outcome.kind, Console::Outcome::Kind::Error);
    EXPECT_NE(outcome.message.find("assembles to no bytes"), std::string::npos) << outcome.message;
    std::filesystem::remove(path);
    outcome = run("reload");
    EXPECT_EQ(outcome.kind, Console::Outcome::Kind::Error);
    EXPECT_EQ(outcome.message.rfind("Cannot load \"" + path + "\"", 0), 0u) << outcome.message;
    EXPECT_EQ(session.machine().getState(), before);
    EXPECT_EQ(session.programPath(), path);

    // The next good save runs.
    TemporaryFolder::write(path, secondVersion);
    EXPECT_EQ(run("reload").kind, Console::Outcome::Kind::Done);
    EXPECT_EQ(breakpoints(), (std::vector<std::string>{"0x204"}));
}

TEST_F(Reload, AProgramFileIsReadAgainAndBytesFromNoFileAreRefused)
{
    const std::string binary = folder.path + "/game.ch8";
    TemporaryFolder::write(binary, std::string("\x60\x01\x12\x02", 4));
    ASSERT_EQ(run("load " + binary).kind, Console::Outcome::Kind::Done);
    TemporaryFolder::write(binary, std::string("\x60\x05\x12\x02", 4));
    EXPECT_EQ(run("reload").kind, Console::Outcome::Kind::Done);
    EXPECT_EQ(session.machine().memory[0x201], 0x05);

    session.loadProgram({0x12, 0x00});
    const Console::Outcome outcome = run("reload");
    EXPECT_EQ(outcome.kind, Console::Outcome::Kind::Error);
    EXPECT_EQ(outcome.message, "Nothing to reload: the program did not come from a file");
    EXPECT_EQ(session.program(), (std::vector<std::uint8_t>{0x12, 0x00}));
}

// In a window the console prints what the window's message line says between commands (a stop
// the window's play ran into, a reload on save and its fault, a machine error), each once: what
// is said during a command is that command's output alone.
TEST_F(Reload, InAWindowWhatIsSaidBetweenCommandsIsTakenOnce)
{
    console.window = true;
    const auto windowPlays = [this] { // the window's passes, until the machine stops
        for (int frame = 0; frame < 10 && session.machine().status == Chip8::Running; ++frame)
            session.runFrame();
    };
    ASSERT_EQ(run("break spin").kind, Console::Outcome::Kind::Done);
    ASSERT_EQ(run("continue").kind, Console::Outcome::Kind::Done);
    EXPECT_EQ(console.takeUnasked(), "");
    windowPlays();
    EXPECT_EQ(console.takeUnasked(), "Breakpoint 1 at spin (0x202)\n");
    EXPECT_EQ(console.takeUnasked(), "");

    EXPECT_EQ(run("continue 5").kind, Console::Outcome::Kind::Done);
    EXPECT_EQ(out.str(), "Breakpoint 1 at spin (0x202)\n");
    EXPECT_EQ(console.takeUnasked(), "") << "said by the command";

    TemporaryFolder::write(path, secondVersion);
    ASSERT_TRUE(session.reload()); // as the window reloads a saved source
    EXPECT_EQ(console.takeUnasked(), "Reloaded " + path + "\n");
    TemporaryFolder::write(path, ": main\n  jump nowhere\n");
    ASSERT_FALSE(session.reload());
    const std::string fault = console.takeUnasked();
    EXPECT_EQ(fault.rfind(path + ":2:8: ", 0), 0u) << fault;
    EXPECT_EQ(std::count(fault.begin(), fault.end(), '\n'), 1) << fault;

    ASSERT_EQ(run("delete 1").kind, Console::Outcome::Kind::Done);
    ASSERT_EQ(run("poke spin 0xF0 0xFF").kind, Console::Outcome::Kind::Done);
    ASSERT_EQ(run("continue").kind, Console::Outcome::Kind::Done);
    windowPlays();
    const std::string error = console.takeUnasked();
    EXPECT_EQ(error.rfind("Instruction F0FF at 204", 0), 0u) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;

    // A console that drives no window (a script) keeps nothing for later.
    console.window = false;
    session.tell("a notice");
    EXPECT_EQ(console.takeUnasked(), "");
}

} // namespace

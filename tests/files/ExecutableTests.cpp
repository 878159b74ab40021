/*
 * Runs the chip8vm executable as a child process and checks what its caller would see: exit
 * status, standard output, standard error and the files it leaves. Each test prepares its programs
 * in a TemporaryFolder and passes a table of command lines through runChip8vm. The expected status
 * is 0 for success, 2 for a command line that is refused and 1 for other failures. Some rows write
 * files that are examined after the loop, so those checks depend on the rows having run.
 */
#include "platform/ExecutableDirectory.h"
#include "tests/platform/TemporaryFolder.h"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace {

struct Outcome {
    // Stays -1 if the child could not be started or was ended by a signal. No row expects -1, so a
    // crash fails the test.
    int exitStatus = -1;
    std::string out;
    std::string err;
};

// Runs the chip8vm executable with `arguments` and no display in its environment.
Outcome runChip8vm(const std::vector<std::string>& arguments, const TemporaryFolder& folder)
{
    const std::string executable = Platform::executableDirectory() + "/chip8vm";
    std::vector<std::string> all{executable};
    all.insert(all.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings owned by `all`, so `all` must not change after this
    // loop and has to outlive the spawn. The loop variable must be a reference, as pointers into a
    // copy would dangle.
    std::vector<char*> argv;
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> environment;
    // rfind from position 0 matches only at the start, so "DISPLAY=:0" is dropped while
    // "WAYLAND_DISPLAY=..." is kept.
    for (char** variable = environ; *variable; ++variable)
        if (std::string(*variable).rfind("DISPLAY=", 0) != 0)
            environment.push_back(*variable);
    environment.push_back(nullptr);

    // Output goes to files, not pipes, so the child can write any amount without blocking on a
    // reader.
    const std::string outPath = folder.path + "/.out", errPath = folder.path + "/.err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    Outcome outcome;
    // posix_spawn returns an error number on failure, and the status then stays at -1. Waiting for
    // the child also makes sure that both files are complete before they are read below.
    if (posix_spawn(&child, executable.c_str(), &actions, nullptr, argv.data(), environment.data()) == 0) {
        int status = 0;
        waitpid(child, &status, 0);
        outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    outcome.out = TemporaryFolder::read(outPath);
    outcome.err = TemporaryFolder::read(errPath);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return outcome;
}

TEST(Executable, ExitStatusAndOutputFollowTheCommandLine)
{
    TemporaryFolder folder;
    const std::string spaced = folder.path + "/my programs";
    mkdir(spaced.c_str(), 0777);
    const std::string good = spaced + "/two pixels.ch8";
    // The explicit length is needed because the first byte is zero, where a plain C string would
    // end. The program clears the screen, draws the one-row sprite 0xC0 at (5, 3) and then jumps
    // to itself. The sprite is the last byte, at 0x200 + 12 = 0x20C, the address that A20C loads.
    TemporaryFolder::write(good, std::string("\x00\xE0\xA2\x0C\x60\x05\x61\x03\xD0\x11\x12\x0A\xC0", 13));
    const std::string bad = spaced + "/bad.ch8";
    TemporaryFolder::write(bad, std::string("\xFF\xFF", 2));
    const std::string large = spaced + "/large.ch8";
    // One byte more than the 65024 that fit between 0x200 and the end of 64 KiB.
    TemporaryFolder::write(large, std::string(65025, '\x12'));
    const std::string picture = spaced + "/shot 1.png";
    const std::string source = spaced + "/two pixels.8o";
    // The same program as `good` in source form; its assembled bytes are compared with that file
    // after the loop.
    TemporaryFolder::write(source, ": main clear i := row v0 := 5 v1 := 3 sprite v0 v1 1 loop again : row 0xC0\n");
    const std::string faulty = spaced + "/faulty.8o";
    // The undefined label is on the second line, which is why the errors are expected to contain
    // ":2:".
    TemporaryFolder::write(faulty, ": main\n  jump nowhere\n");

    struct Case {
        std::vector<std::string> arguments;
        int exitStatus;
        // An empty part matches any output, so such a row makes no claim about standard output.
        std::string outPart;
        std::string errPart; // "" means standard error stays empty
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: chip8vm", ""},
        {{"--version"}, 0, "chip8vm ", ""},
        {{"--bogus"}, 2, "", "unknown option \"--bogus\""},
        {{good}, 1, "", "cannot open the X display"},
        {{"--headless", "--frames", "many", good}, 2, "", "Usage: chip8vm"},
        {{"--headless", "--frames", "3", "--screenshot", picture, good}, 0, "Status: Running", ""},
        {{"--headless", "--frames", "3", bad}, 1, "Status: Stopped", "Instruction FFFF at 200: "},
        {{"--headless", "--frames", "3", large}, 1, "", "65025 bytes"},
        {{""}, 2, "", "the program file name is empty"},
        {{"--headless", "--frames", "3", source}, 0, "Status: Running", ""},
        {{"--headless", "--frames", "3", faulty}, 1, "", faulty + ":2:"},
        {{"--assemble", source, "--output", spaced + "/assembled.ch8"}, 0, "", ""},
        {{"--assemble", faulty}, 1, "", faulty + ":2:"},
        {{"--assemble", source, "--frames", "1"}, 2, "", "--frames does not go with --assemble"},
        {{"--headless", "--frames", "1", "--state", "/dev/null", good}, 1, "Status: Running",
         "Cannot write \"/dev/null\": it is a device"},
        {{"--headless", "--frames", "1", "--screenshot", spaced, good}, 1, "Status: Running",
         "Cannot write \"" + spaced + "\": Is a directory"},
    };
    for (const Case& testCase : cases) {
        // front and back need at least one argument in every row.
        SCOPED_TRACE(testCase.arguments.front() + " ... " + testCase.arguments.back());
        const Outcome outcome = runChip8vm(testCase.arguments, folder);
        EXPECT_EQ(outcome.exitStatus, testCase.exitStatus) << outcome.err;
        EXPECT_NE(outcome.out.find(testCase.outPart), std::string::npos) << outcome.out;
        if (testCase.errPart.empty())
            EXPECT_EQ(outcome.err, "");
        else
            EXPECT_NE(outcome.err.find(testCase.errPart), std::string::npos) << outcome.err;
    }

    // The row that names /dev/null as its state file must leave the device in place. A writer that
    // renamed a finished file over its target would leave a regular file here.
    struct stat null;
    ASSERT_EQ(stat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode));

    EXPECT_EQ(TemporaryFolder::read(spaced + "/assembled.ch8"), TemporaryFolder::read(good)); // the same program
    // A failed assembly must not leave a program file under the name derived from its source.
    EXPECT_FALSE(std::filesystem::exists(spaced + "/faulty.ch8"));

    sf::Image shot;
    ASSERT_TRUE(shot.loadFromFile(picture));
    EXPECT_EQ(shot.getSize(), sf::Vector2u(128, 64));
    // The sprite's left pixel is at (5, 3) on the 64 by 32 screen, and each one covers two by two
    // pixels of the picture, so it starts at (10, 6).
    EXPECT_EQ(shot.getPixel(10, 6), sf::Color(1, 1, 1));
}

TEST(Executable, CommandLineErrorsHaveOneFormInEveryMode)
{
    TemporaryFolder folder;
    const std::string program = folder.path + "/loop.ch8";
    TemporaryFolder::write(program, std::string("\x12\x00", 2));
    const std::string script = folder.path + "/loop.c8script";
    TemporaryFolder::write(script, "load loop.ch8\nrun 1\n");
    // Taken from the program itself, so a change to the help text needs no change here.
    const std::string usage = runChip8vm({"--help"}, folder).out;
    // The parser alone accepts addresses up to 0xFFFF. This refusal depends on the machine's
    // memory, so each mode has to arrive at the same message.
    const std::string outside = "--poke 0x1000 is outside this machine's memory (0x000 to 0xFFE)";

    // The window's case has no display: the command line is judged before one is looked for.
    const struct {
        // The trace reads the second argument, so a row needs at least two.
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"--poke", "0x1000=1", program}, outside},
        {{"--poke", "0x1000=1", "--console", program}, outside},
        {{"--headless", "--frames", "1", "--poke", "0x1000=1", program}, outside},
        {{"--script", script, "--poke", "0x1000=1", program}, outside},
        {{"--check", folder.path, "--poke", "0x1000=1"}, outside},
        {{"--ipf", "0", program}, "--ipf needs a number of instructions a frame from 1 to 166666, not \"0\""},
        {{"--script", folder.path + "/missing.c8script"}, "cannot read the script " + folder.path + "/missing.c8script: No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments.at(1));
        const Outcome outcome = runChip8vm(c.arguments, folder);
        EXPECT_EQ(outcome.exitStatus, 2);
        // Compared in full: the program's name, the message, an empty line and the usage, with
        // nothing before or after.
        EXPECT_EQ(outcome.err, "chip8vm: " + c.message + "\n\n" + usage);
        EXPECT_EQ(outcome.out, "");
    }
}

} // namespace

/*
 * Runs script command lines inside the test process and checks the exit status, the output and the
 * error text they give. Each test writes its scripts, programs and pictures into a folder of its
 * own, hands the arguments to `run`, and compares the Result that comes back. The statuses form
 * the contract under test: 0 for a script that passed, 1 for an expectation, machine or trace that
 * failed, 2 for a script that is itself at fault, or the number given to quit. Script text reaches
 * the run either as a file or through the string that stands in for standard input.
 */
#include "app/CommandLine.h"
#include "app/ScriptRun.h"
#include "tests/console/FixtureProgram.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What one run left behind. The two streams are kept apart because tests check that a message went
// to the right one and that the other stayed empty.
struct Result {
    int status;
    std::string out;
    std::string err;
};

// Parses the arguments as the program would and sends them to the script runner or the folder
// check, with string streams in place of the real ones. Arguments that ask for anything else fail
// the test but do not stop it: the status is then -1, which no test expects. `input` is read only
// by a script named "-"; the folder check is given no input stream.
Result run(const std::vector<std::string>& arguments, const std::string& input = "")
{
    const CommandLine commandLine = parseCommandLine(arguments);
    std::istringstream in(input);
    std::ostringstream out, err;
    int status = -1;
    if (commandLine.action == CommandLine::Action::Script)
        status = runScriptCommandLine(commandLine, in, out, err);
    else if (commandLine.action == CommandLine::Action::Check)
        status = runCheck(commandLine, out, err);
    else
        ADD_FAILURE() << "not a script run: " << commandLine.error;
    return {status, out.str(), err.str()};
}

// Splits a file into lines without their newlines. A newline at the end adds no empty line, and a
// file that cannot be opened gives an empty list, so callers check the size before they take the
// first or last line.
std::vector<std::string> linesOf(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The test framework builds a new object for each test, so the folder and the files in it are
// never shared between tests.
class ScriptRun : public testing::Test {
protected:
    void SetUp() override
    {
        // The string is built from the iterators because the program holds zero bytes: taken as C
        // text it would end after three of its 14 bytes.
        TemporaryFolder::write(folder.path + "/fixture.ch8", std::string(fixtureProgram.begin(), fixtureProgram.end()));
    }
    // Writes a file into the test's folder and returns its full path, ready to be an argument or
    // part of an expected message. Tests reuse a name such as test.c8script and count on the later
    // text replacing the earlier.
    std::string write(const std::string& name, const std::string& text)
    {
        TemporaryFolder::write(folder.path + "/" + name, text);
        return folder.path + "/" + name;
    }
    TemporaryFolder folder;
};

} // namespace

// In the fixture program, four steps set VA to 5, set I, store the digits and make the call, so sp
// is 1 and the addition has not run yet. A whole frame gets past the addition, which is why `run
// 1` leaves VA at 6.
TEST_F(ScriptRun, ExitStatusesTellHowTheScriptEnded)
{
    const struct {
        const char* script;
        int status;
        std::string message; // on standard error after "FILE:"
    } cases[] = {
        {"load fixture.ch8\nstep 4\nexpect VA == 5 && sp == 1\necho fine\n", 0, ""},
        {"load fixture.ch8\nrun 1\n\nexpect VA == 5\n", 1, "4: expected VA == 5, found VA = 0x6\n"},
        {"load fixture.ch8\nrun 1\nbogus 3\nrun 1\n", 2, "3:1: unknown command \"bogus\"\n"},
        {"load fixture.ch8\nexpect [0x300 == 1\n", 2, "2:15: expect: expected ]\n"},
        {"load fixture.ch8\nmem 0x1000\n", 2, "2: 0x1000-0x100F lies outside memory (0x0-0xFFE)\n"},
        {"load missing.ch8\n", 2, ""}, // the file's message, checked below
        {"load fixture.ch8\nquit 3\nexpect 0\n", 3, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const std::string script = write("test.c8script", c.script);
        const Result result = run({"--script", script});
        EXPECT_EQ(result.status, c.status);
        if (c.status == 2 && c.message.empty())
            EXPECT_NE(result.err.find(script + ":1: "), std::string::npos) << result.err;
        else
            EXPECT_EQ(result.err, c.message.empty() ? "" : script + ":" + c.message);
    }
}

TEST_F(ScriptRun, UnsupportedInstructionEndsTheScriptWithOne)
{
    // The program sets V0 and then meets F0FF at 0x202, so the frame stops on its second
    // instruction.
    TemporaryFolder::write(folder.path + "/bad.ch8", std::string("\x60\x01\xF0\xFF", 4));
    const Result result = run({"--script", "-", folder.path + "/bad.ch8"}, "run 10\necho not reached\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    // rfind with position 0 can match only at the start, so this asks whether the text begins so,
    // and leaves the rest of the message open. Other tests here use the same form.
    EXPECT_EQ(result.err.rfind("<stdin>:1: Instruction F0FF at 202", 0), 0u) << result.err;
}

TEST_F(ScriptRun, ScriptFromStandardInputTakesFilesFromTheCurrentFolder)
{
    // The program is an argument with its full path, so the script needs no load line and does not
    // depend on the folder the tests run in.
    const Result result = run({"--script", "-", folder.path + "/fixture.ch8"}, "step\nregs\n");
    EXPECT_EQ(result.status, 0) << result.err;
    // One step carries out the two-byte instruction at 0x200, so the first line shows the one
    // waiting at 0x202.
    EXPECT_EQ(result.out.substr(0, result.out.find('\n')), "> 0x202  A300  loadi 300");
    // A script file that does not exist gives 2, as a faulty script does.
    EXPECT_EQ(run({"--script", folder.path + "/none.c8script"}).status, 2);
}

TEST_F(ScriptRun, TraceHasALinePerInstructionAndSurvivesAFailure)
{
    const std::string trace = folder.path + "/trace.txt";
    // The trace is named without a folder and then read from the script's own folder, which is
    // where such names lead. After six steps VA is 6, so the expectation fails on purpose with the
    // trace still open: its lines must reach the file all the same.
    const std::string script = write("t.c8script", "load fixture.ch8\ntrace on trace.txt\nstep 6\nexpect VA == 0\n");
    EXPECT_EQ(run({"--script", script}).status, 1);
    const std::vector<std::string> lines = linesOf(trace);
    // The fields are frame, address, instruction bytes, instruction text and what changed, with
    // tabs between them. Steps are numbered as frame 0. FA33 changes memory but no register, so
    // its last field is empty while the tab before it stays.
    const std::vector<std::string> expected = {
        "0\t0x200\t6A05\tload VA, 5\tVA=0x5",     "0\t0x202\tA300\tloadi 300\tI=0x300",
        "0\t0x204\tFA33\tstorebcd VA\t",          "0\t0x206\t220A\tcall 20A\tsp=0x1",
        "0\t0x20A\t7A01\tadd VA, 1\tVA=0x6",      "0\t0x20C\t00EE\treturn\tsp=0x0",
    };
    EXPECT_EQ(lines, expected);

    // --trace numbers frames from 1; a frame of native's 1000 instructions a second runs 16 or 17.
    const Result traced = run({"--script", "-", "--trace", trace, folder.path + "/fixture.ch8"}, "run 2\n");
    EXPECT_EQ(traced.status, 0) << traced.err;
    const std::vector<std::string> frames = linesOf(trace);
    // Two frames at 1000 instructions a second and 60 frames a second come to 2000 / 60 = 33.3
    // instructions, hence at least 33 lines. This must be an ASSERT, since front and back need a
    // list that is not empty.
    ASSERT_GE(frames.size(), 33u);
    // The same file held the six lines of frame 0 from the run above. That it now begins with
    // frame 1 shows that a new trace replaces the old one.
    EXPECT_EQ(frames.front().rfind("1\t0x200\t6A05\t", 0), 0u);
    // Six instructions lead to the jump at 0x208, which then repeats for ever, so the second frame
    // must end on it.
    EXPECT_EQ(frames.back().rfind("2\t0x208\t1208\tjump 208\t", 0), 0u);
}

// The same fault has two statuses: 1 when the --trace option names the file, 2 when a script line
// does, as that line is then the script's error.
TEST_F(ScriptRun, TraceFileThatCannotBeWrittenIsAnError)
{
    const Result result = run({"--script", "-", "--trace", folder.path + "/no/trace.txt"}, "run 1\n");
    EXPECT_EQ(result.status, 1);
    // The message names the script but no line, as the option belongs to none. No program was
    // given either, so the exact match also shows that the trace is tried before `run 1` can
    // complain.
    EXPECT_EQ(result.err, "<stdin>: cannot write the trace file " + folder.path +
                              "/no/trace.txt: No such file or directory\n");
    const Result command = run({"--script", "-"}, "trace on " + folder.path + "/\n");
    EXPECT_EQ(command.status, 2);
    EXPECT_NE(command.err.find("cannot write the trace file"), std::string::npos) << command.err;
}

// Input that never ends, or a line or script of no sensible size, ends the run with 2 once
// its bound is reached: nothing is read past it, so memory stays small.
TEST_F(ScriptRun, EndlessOrOversizedScriptsStopAtTheirBound)
{
    // With its # this is exactly at the limit and must pass; the case that adds one more x has
    // 65,537 characters and must not.
    const std::string longest = "#" + std::string(65535, 'x'); // a comment of 65,536 characters
    std::string lines;
    for (int k = 0; k < 17000; ++k)
        lines += std::string(1000, '#') + "\n"; // 16,760 lines fit in 16 MiB
    const std::string large = write("large.c8script", lines);
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string input;
        int status;
        std::string err;
    } cases[] = {
        {"a device that never ends", {"--script", "/dev/zero"}, "", 2,
         "/dev/zero:1:1: line 1 is longer than 65,536 characters\n"},
        {"a long line on standard input", {"--script", "-"}, "step\n" + longest + "x\nstep\n", 2,
         "<stdin>:2:1: line 2 is longer than 65,536 characters\n"},
        {"the longest line", {"--script", "-"}, longest + "\necho done\n", 0, ""},
        {"a script larger than 16 MiB", {"--script", large}, "", 2,
         large + ":16761:1: the script is larger than 16 MiB\n"},
        {"a folder", {"--script", folder.path}, "", 2,
         commandLineErrorText("cannot read the script " + folder.path + ": it is a folder")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result result = run(c.arguments, c.input);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, c.err);
    }
    // The folder check reports the same fault in its own form, on standard output, with the
    // position spelled out as line and column.
    const Result check = run({"--check", folder.path});
    EXPECT_NE(check.out.find("large.c8script: FAIL line 16761: column 1: the script is larger than 16 MiB"),
              std::string::npos)
        << check.out;
}

// A trace is written only to a file (or a device): a pipe with no reader would block the
// run for ever, and the script or program being run would be lost.
TEST_F(ScriptRun, TraceRefusesPipesAndTheFilesBeingRun)
{
    const std::string pipe = folder.path + "/pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The link makes sure that the kind of file is judged by what the link leads to.
    std::filesystem::create_symlink(pipe, folder.path + "/link");
    const std::string program = folder.path + "/fixture.ch8";
    // Kept for the comparison at the end: opening the program for writing could empty it, so the
    // refusal has to come before that.
    const std::string programBytes = TemporaryFolder::read(program);
    // A refused --trace option gives 1 and a refused trace command gives 2. The files a run reads
    // include the program argument, a program loaded by a script line, and the script itself.
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string script;
        int status;
        std::string reason;
    } cases[] = {
        {"--trace to a pipe", {"--script", "-", "--trace", pipe, program}, "run 1\n", 1,
         "it is a pipe, not a regular file"},
        {"--trace to a link to a pipe", {"--script", "-", "--trace", folder.path + "/link", program}, "run 1\n", 1,
         "it is a pipe, not a regular file"},
        {"trace on a pipe", {"--script", "-"}, "trace on " + pipe + "\n", 2, "it is a pipe, not a regular file"},
        {"--trace to the program", {"--script", "-", "--trace", program, program}, "run 1\n", 1,
         "it is " + program + ", which this run reads"},
        {"trace on the program loaded", {"--script", "-"}, "load " + program + "\ntrace on " + program + "\n", 2,
         "which this run reads"},
        {"trace on the script", {"--script", folder.path + "/self.c8script"}, "", 2, "which this run reads"},
    };
    // The table holds only this script's path, so it is enough that the file exists before the
    // loop runs. It names itself as its trace.
    write("self.c8script", "load fixture.ch8\ntrace on self.c8script\nrun 1\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result result = run(c.arguments, c.script);
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.err.find("cannot write the trace file"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
    }
    // A status and a message are not enough: both files must still hold every byte they had.
    EXPECT_EQ(TemporaryFolder::read(program), programBytes);
    EXPECT_EQ(TemporaryFolder::read(folder.path + "/self.c8script"), "load fixture.ch8\ntrace on self.c8script\nrun 1\n");
}

// A trace whose writing fails ends the run with 1, as an expectation that failed.
TEST_F(ScriptRun, TraceThatFailsWhileWrittenEndsWithOne)
{
    // On Linux /dev/full can be opened but refuses every write for lack of space, so the failure
    // comes after the trace was accepted. That is why the command gives 1 here and not the 2 of a
    // trace that was refused.
    const Result command = run({"--script", "-", folder.path + "/fixture.ch8"}, "trace on /dev/full\nrun 2\n");
    EXPECT_EQ(command.status, 1);
    EXPECT_NE(command.err.find("cannot write the trace file /dev/full: No space left on device"), std::string::npos)
        << command.err;
    const Result option = run({"--script", "-", "--trace", "/dev/full", folder.path + "/fixture.ch8"}, "run 2\n");
    EXPECT_EQ(option.status, 1);
    // `trace off` closes the trace, so the failure must be known by then at the latest, and the
    // echo after it must not run.
    const Result closed =
        run({"--script", "-", folder.path + "/fixture.ch8"}, "trace on /dev/full\nrun 2\ntrace off\necho not reached\n");
    EXPECT_EQ(closed.status, 1);
    EXPECT_EQ(closed.out, "");
}

// A trace started while another is open closes that one first: when both fail, neither
// failure is lost.
TEST_F(ScriptRun, RefusedTraceStillTellsWhyTheTraceBeforeItFailed)
{
    const Result result = run({"--script", "-", folder.path + "/fixture.ch8"},
                              "trace on /dev/full\nrun 2\ntrace on " + folder.path + "\n");
    // The write failure alone would give 1 and the refused folder alone 2. Which of them decides
    // is left open here; what matters is that both messages appear.
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.err.find("cannot write the trace file /dev/full: No space left on device"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("cannot write the trace file " + folder.path + ": it is a folder"), std::string::npos)
        << result.err;
}

// The picture's size is read from its header first: one that is not the display's size fails
// without being decoded, whatever its size, and a file that is not a PNG cannot be read.
TEST_F(ScriptRun, ExpectedScreenPictureIsCheckedByItsHeaderFirst)
{
    // The start of a PNG file: 8 bytes of signature, 8 of chunk length and name, then 13 of
    // header, 29 in all. The length is given because the zero bytes would otherwise end the string
    // early. Width and height are both 0x7530, which is 30000; at four bytes a pixel, decoding
    // would need 3.6 billion bytes. The zeros added below are no picture data.
    const std::string header("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\x75\x30\0\0\x75\x30\x08\x06\0\0\0", 29);
    write("huge.png", header + std::string(64, '\0'));
    write("text.png", "not a picture at all");
    const Result huge = run({"--script", "-", folder.path + "/fixture.ch8"}, "expect screen == " + folder.path + "/huge.png\n");
    // A picture of another size is a comparison that failed, so 1; a file that is no picture
    // cannot be compared at all, so the script is at fault with 2.
    EXPECT_EQ(huge.status, 1);
    EXPECT_NE(huge.err.find("(30000 x 30000), found"), std::string::npos) << huge.err;
    const Result text = run({"--script", "-", folder.path + "/fixture.ch8"}, "expect screen == " + folder.path + "/text.png\n");
    EXPECT_EQ(text.status, 2);
    EXPECT_NE(text.err.find("it is not a PNG picture"), std::string::npos) << text.err;
}

// The names begin with a to d so that the expected report, which lists the scripts by name, has a
// fixed order.
TEST_F(ScriptRun, CheckRunsEveryScriptOfTheFolder)
{
    write("a-passes.c8script", "load fixture.ch8\nstep 4\nexpect VA == 5\n");
    write("b-fails.c8script", "load fixture.ch8\nrun 1\nexpect VA == 5\n");
    write("c-no-program.c8script", "run 1\n");
    // The x stands in column 5 of `run x`, the column that the report gives.
    write("d-does-not-parse.c8script", "load fixture.ch8\nrun x\n");
    // Does not end in .c8script, so it must be neither reported nor counted: the total stays at
    // four.
    write("notes.txt", "not a script\n");
    const Result result = run({"--check", folder.path});
    // One failed script is enough for 1, and the scripts after it still run.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "a-passes.c8script: ok\n"
                          "b-fails.c8script: FAIL line 3: expected VA == 5, found VA = 0x6\n"
                          "c-no-program.c8script: FAIL line 1: the script names no program: load PROGRAM\n"
                          "d-does-not-parse.c8script: FAIL line 2: column 5: run: expected a number of frames, "
                          "not \"x\"\n"
                          "1 passed, 3 failed\n");
    // With the three failing scripts gone, the same folder must give 0.
    std::filesystem::remove_all(folder.path + "/b-fails.c8script");
    std::filesystem::remove_all(folder.path + "/c-no-program.c8script");
    std::filesystem::remove_all(folder.path + "/d-does-not-parse.c8script");
    EXPECT_EQ(run({"--check", folder.path}).status, 0);
    // A folder that does not exist is an error, 2, unlike the folder without scripts below, which
    // gives 1.
    EXPECT_EQ(run({"--check", folder.path + "/none"}).status, 2);

    // A folder without scripts is no pass: a wrong folder must not make CI green.
    const std::string empty = folder.path + "/empty";
    std::filesystem::create_directory(empty);
    write("empty/notes.txt", "not a script\n");
    const Result none = run({"--check", empty});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "chip8vm: " + empty + " holds no scripts (*.c8script): nothing was checked\n");
}

// A source loads where a program file does, in --script and --check alike; its fault is the
// script's error, named where it lies in the source.
TEST_F(ScriptRun, ScriptsLoadSourcesAsProgramFiles)
{
    // The two assignments lie at 0x200 and 0x202, so two steps leave V0 at 6 and pc at 0x204,
    // where the loop begins.
    write("count.8o", ": main\n  v0 := 5\n  v0 += 1\n  loop again\n");
    const std::string faulty = write("faulty.8o", ": main\n  jump nowhere\n");
    Result result = run({"--script", write("test.c8script", "load count.8o\nstep 2\nexpect V0 == 6 && pc == 0x204\n")});
    EXPECT_EQ(result.status, 0) << result.err;

    result = run({"--script", write("test.c8script", "load faulty.8o\nstep 2\n")});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err.rfind(folder.path + "/test.c8script:1: " + faulty + ":2:", 0), 0u) << result.err;

    // --check runs all the scripts in the folder, so the one left from above is removed first.
    std::filesystem::remove(folder.path + "/test.c8script");
    write("a.c8script", "load count.8o\nstep 2\nexpect V0 == 6\n");
    write("b.c8script", "load faulty.8o\n");
    result = run({"--check", folder.path});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out.rfind("a.c8script: ok\nb.c8script: FAIL line 1: " + faulty + ":2:", 0), 0u) << result.out;
}

TEST_F(ScriptRun, ScriptsDriveThePublicTestPrograms)
{
    // The build supplies this folder. Without it the test is skipped, not failed, and none of the
    // scripts below are written.
    const std::string roms = CHIP8VM_ROMS_DIR;
    if (!std::filesystem::is_directory(roms))
        GTEST_SKIP() << "no test programs in " << roms;
    // Hashes of the pictures that tests/files/pictures show: every check passed.
    write("corax.c8script", "load " + roms + "/3-corax+.ch8\n"
                            "profile modernChip8\n"
                            "run 120\n"
                            "expect screen-hash == 9a5bb98408b4a31ee6a898813d5148f1b1cd7d52\n");
    write("flags.c8script", "load " + roms + "/4-flags.ch8\n"
                            "profile modernChip8\n"
                            "run 240\n"
                            "expect screen-hash == 95e8d5771d28487008cbe2b61d6f5f1d9079bcaf\n");
    // The quirks program asks for its platform unless 0x1FF holds one.
    write("quirks.c8script", "load " + roms + "/5-quirks.ch8\n"
                             "profile modernChip8\n"
                             "poke 0x1FF 1\n"
                             "run 900\n"
                             "expect [0x1FF] == 1\n");
    // The keypad program's menu: 3 chooses the FX0A test, which then waits for a key.
    write("keypad-getkey.c8script", "load " + roms + "/6-keypad.ch8\n"
                                    "profile modernChip8\n"
                                    "run 30\n"
                                    "press 3\n"
                                    "run 30\n"
                                    "press 5\n"
                                    "run 30\n"
                                    "expect screen-hash == fdfb5ddb916acaf5f89653b30abe3ac331aba08d\n");
    // EX9E with keys 1 and 6 held: their digits light up.
    write("keypad-down.c8script", "load " + roms + "/6-keypad.ch8\n"
                                  "profile modernChip8\n"
                                  "poke 0x1FF 1\n"
                                  "run 30\n"
                                  "key down 1\n"
                                  "key down 6\n"
                                  "run 10\n"
                                  "expect screen-hash == 9d63218f0bf829b0efa4417169c8259bc4571506\n"
                                  "key up 1\n"
                                  "key up 6\n"
                                  "run 10\n"
                                  "expect V0 == V0\n");
    // Each script loads its own program and sets its own profile, so none depends on another
    // having run before it.
    const Result result = run({"--check", folder.path});
    EXPECT_EQ(result.status, 0) << result.out;
    // Takes the last line: the search starts before the final newline and so finds the one that
    // ends the line above. The count must match the five scripts written here.
    EXPECT_EQ(result.out.substr(result.out.rfind('\n', result.out.size() - 2) + 1), "5 passed, 0 failed\n");
}

// A source's names in scripts: breaks at labels, expectations on aliases, the source's own
// :breakpoint and its monitors; a name the program does not have is the script's error (2),
// said when its line runs, as the program's names are known only once it has loaded.
TEST_F(ScriptRun, ScriptsSpeakTheSourcesNames)
{
    const std::string source = CHIP8VM_CONSOLE_SOURCES_DIR "/score-keeper.8o";
    // The figures are native's, whose save leaves I where it was: Octo's defaults move it on.
    Result result = run({"--profile", "native", "--script", write("names.c8script",
                                           "load " + source + "\n"
                                           "continue\n"
                                           "expect pc == 0x20C && score == 3 && bonus == 6\n"
                                           "monitors\n"
                                           "break main-loop+2 if score == 5\n"
                                           "continue\n"
                                           "expect pc == add-bonus-0x0E && [counter+3] == 4\n"
                                           "set score 0x10\n"
                                           "poke counter 9\n"
                                           "expect score == 16 && [counter] == 9\n"
                                           "mem counter 4\n"
                                           "disasm add-bonus 1\n"
                                           "watch bonus\n"
                                           "step 2\n"
                                           "list-breaks\n")});
    // Checked first, with the error text, because a script that stopped early would make the long
    // comparison below hard to read.
    EXPECT_EQ(result.status, 0) << result.err;
    // The names and addresses must agree: main-loop is 0x204, so main-loop+8 is 0x20C, and
    // add-bonus at 0x214 less 0x0E is 0x206, which is main-loop+2. The source's own breakpoint
    // takes number 1, so the script's start at 2. The poke changes one byte of counter, so its
    // fourth is still 4. The two steps go from 0x206 to 0x214 and then carry out the addition,
    // which raises bonus from 8 to 0xA.
    EXPECT_EQ(result.out, "Breakpoint halfway at main-loop+8 (0x20C)\n"
                          "counter: 00 00 00 02\n"
                          "score: score:3 bonus:6\n"
                          "Breakpoint 2: main-loop+2 if score == 5\n"
                          "Breakpoint 2 at main-loop+2 (0x206) if score == 5 (score = 0x5)\n"
                          "counter:\n"
                          "0x218: 09 00 00 04\n"
                          ": add-bonus\n"
                          "  0x214  7402  add V4, 2\n"
                          "Watchpoint 3: bonus\n"
                          "> 0x216  00EE  return\n"
                          "Watchpoint 3: bonus (V4) changed at add-bonus (0x214), 0x8 to 0xA\n"
                          "1 break main-loop+8 :breakpoint halfway hits=1\n"
                          "2 break main-loop+2 if score == 5 hits=1\n"
                          "3 watch bonus hits=1\n");

    // The directive's breakpoint goes with its program: none after a binary loads.
    result = run({"--script", write("binary.c8script", "load " + source + "\nload fixture.ch8\nlist-breaks\n")});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");

    const struct {
        const char* line;
        const char* error;
    } refused[] = {
        {"break nowhere", "break: no label is called \"nowhere\""},
        {"expect lives == 3", "expect: no register, alias or label is called \"lives\""},
        {"set lives 3", "set: no register or alias is called \"lives\""},
        {"mem main-loop-0x300", "mem: an address too large (at most 65535)"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.line);
        result = run({"--script", write("refused.c8script", "load " + source + "\n" + c.line + "\n")});
        EXPECT_EQ(result.status, 2);
        // Position and message are looked for separately, which leaves the column number open.
        EXPECT_NE(result.err.find(std::string("refused.c8script:2: column ")), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
    }
    // A binary has no names: the line is refused as before, naming what it found.
    result = run({"--script", write("refused.c8script", "load fixture.ch8\nbreak main\n")});
    // The status is the same as for an unknown label, but the message asks for an address, as
    // there are no labels to look in.
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("break: expected an address (decimal or 0x hex), not \"main\""), std::string::npos)
        << result.err;
}

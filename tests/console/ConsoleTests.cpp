/*
 * Drives the debugger console as a user would: lines go in, and outcomes, printed output and the
 * machine behind the session are compared with what they should be. Most tests build a
 * ConsoleOnFixture, which loads a small program into a fresh session and collects the output in a
 * string stream. Its run method executes several lines and hands back the last outcome. Kinds of
 * outcome matter as much as messages: Done, Failed for an expectation that does not hold, Error
 * for a command that cannot be done, and Stopped for a machine error. Tests of parsing alone need
 * no session.
 */
#include "console/Console.h"
#include "files/Sha1.h"
#include "tests/console/FixtureProgram.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Owns everything one test needs. The program is loaded before the console is attached to the
// session, so the console meets a machine that is ready to run.
struct ConsoleOnFixture {
    ConsoleOnFixture(const std::vector<std::uint8_t>& program = fixtureProgram) : session(std::make_unique<Session>())
    {
        session->fixSeed(0);
        session->loadProgram(program);
        console = std::make_unique<Console>(*session, out);
    }
    // Runs the lines in order, each expected to succeed but the last, and answers its outcome.
    Console::Outcome run(const std::vector<std::string>& lines)
    {
        Console::Outcome outcome;
        // The last line is left unchecked because some callers want it to fail. An earlier line
        // that fails is reported, but the lines after it still run.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            outcome = console->run(lines[i]);
            if (i + 1 < lines.size()) {
                EXPECT_EQ(outcome.kind, Console::Outcome::Kind::Done) << lines[i] << ": " << outcome.message;
            }
        }
        return outcome;
    }
    // Splits everything printed since the fixture was made, not only the output of the latest run.
    std::vector<std::string> outputLines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // The order of the members matters: the console refers to the session and to the stream, so it
    // is declared last and destroyed first.
    std::unique_ptr<Session> session;
    std::ostringstream out;
    std::unique_ptr<Console> console;
};

// The output is that of all lines together, in order.
struct CommandCase {
    std::vector<std::string> lines;
    std::vector<std::string> output;
};

} // namespace

TEST(Console, CommandsPrintTheirStableFormats)
{
    const CommandCase cases[] = {
        {{"regs"},
         {"pc=0x200 I=0x0 sp=0 dt=0x0 st=0x0",
          "V0=0x0 V1=0x0 V2=0x0 V3=0x0 V4=0x0 V5=0x0 V6=0x0 V7=0x0 V8=0x0 V9=0x0 VA=0x0 VB=0x0 VC=0x0 VD=0x0 "
          "VE=0x0 VF=0x0"}},
        {{"s"}, {"> 0x202  A300  loadi 300"}},
        {{"step 4", "stack"}, {"> 0x20A  7A01  add VA, 1", "0 0x206"}},
        {{"step 3", "next", "regs"},
         {"> 0x206  220A  call 20A", "> 0x208  1208  jump 208", "pc=0x208 I=0x300 sp=0 dt=0x0 st=0x0",
          "V0=0x0 V1=0x0 V2=0x0 V3=0x0 V4=0x0 V5=0x0 V6=0x0 V7=0x0 V8=0x0 V9=0x0 VA=0x6 VB=0x0 VC=0x0 VD=0x0 "
          "VE=0x0 VF=0x0"}},
        {{"step 5", "finish"}, {"> 0x20C  00EE  return", "> 0x208  1208  jump 208"}},
        {{"step 4", "back 2"}, {"> 0x20A  7A01  add VA, 1", "> 0x204  FA33  storebcd VA"}},
        {{"step 5", "finish", "back 1"},
         {"> 0x20C  00EE  return", "> 0x208  1208  jump 208", "> 0x20C  00EE  return"}},
        {{"step 3", "next", "back 2"}, {"> 0x206  220A  call 20A", "> 0x208  1208  jump 208", "> 0x20A  7A01  add VA, 1"}},
        {{"disasm 0x206 3"}, {"  0x206  220A  call 20A", "  0x208  1208  jump 208", "  0x20A  7A01  add VA, 1"}},
        {{"u"}, {"> 0x200  6A05  load VA, 5", "  0x202  A300  loadi 300", "  0x204  FA33  storebcd VA",
                 "  0x206  220A  call 20A", "  0x208  1208  jump 208", "  0x20A  7A01  add VA, 1",
                 "  0x20C  00EE  return", "  0x20E  0000  ", "  0x210  0000  ", "  0x212  0000  "}},
        {{"x 0x1FE 20"}, {"0x1FE: 00 00 6A 05 A3 00 FA 33 22 0A 12 08 7A 01 00 EE", "0x20E: 00 00 00 00"}},
        {{"run 1", "mem 0x300 3"}, {"0x300: 00 00 05"}},
        {{"poke 0x300 1 0xFF", "set V3 0x2A", "set I 0x123", "set pc 0x20A", "mem 0x300 2", "regs"},
         {"0x300: 01 FF", "pc=0x20A I=0x123 sp=0 dt=0x0 st=0x0",
          "V0=0x0 V1=0x0 V2=0x0 V3=0x2A V4=0x0 V5=0x0 V6=0x0 V7=0x0 V8=0x0 V9=0x0 VA=0x0 VB=0x0 VC=0x0 VD=0x0 "
          "VE=0x0 VF=0x0"}},
        {{"b 0x20A if VA == 5", "c"}, {"Breakpoint 1: 0x20A if VA == 5", "Breakpoint 1 at 0x20A if VA == 5 (VA = 0x5)"}},
        {{"break 0x20A if VA == 9", "continue 60"}, {"Breakpoint 1: 0x20A if VA == 9", "No stop within 60 frames"}},
        {{"w VA", "w 0x300-0x302", "watch 0x400 read", "delete 1", "lb"},
         {"Watchpoint 1: VA", "Watchpoint 2: write 0x300-0x302", "Watchpoint 3: read 0x400",
          "2 watch write 0x300-0x302 hits=0", "3 watch read 0x400 hits=0"}},
        {{"watch VA", "continue"}, {"Watchpoint 1: VA", "Watchpoint 1 (VA): VA changed at 0x200, 0x0 to 0x5"}},
        {{"watch 0x300 - 0x302 ACCESS", "b 0x20a IF va == 5"},
         {"Watchpoint 1: access 0x300-0x302", "Breakpoint 2: 0x20A if va == 5"}},
        {{"echo hello,   world # not shown"}, {"hello,   world"}},
        {{"expect VA == 0 && pc == 0x200", "# nothing to say", "", "expect [0x200] == 0x6A"}, {}},
        {{"screen-hash"}, {sha1Hex(std::string(8192, '\0').data(), 8192)}},
        {{"profile chip48"}, {"Profile: chip48 (chosen for this run), 30 instructions a frame"}},
        // XO-CHIP's code may lie beyond native's 4 KiB, its long load taking the next word; with
        // its `shift` switch off, 8XY6 shifts VY into VX.
        {{"profile xochip", "poke 0x1000 0xF0 0 0x12 0x34 0x81 0x26", "disasm 0x1000 2"},
         {"Profile: xochip (chosen for this run), 100 instructions a frame", "  0x1000  F000  loadilong 1234",
          "  0x1004  8126  shiftright V1, V2"}},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.lines.front());
        // A new session for each case, so edits, breakpoints and profiles do not leak into the
        // next one.
        ConsoleOnFixture console;
        const Console::Outcome outcome = console.run(c.lines);
        EXPECT_EQ(outcome.kind, Console::Outcome::Kind::Done) << outcome.message;
        EXPECT_EQ(console.outputLines(), c.output);
    }
}

TEST(Console, ExpectationsReportWhatTheyFound)
{
    // The message repeats the condition and lists the values it read, the register used as an
    // address before the cell it points at. With no register or memory in it, there is only "found
    // it false". After one frame [0x300] holds 0, the hundreds digit of 5. A hash is repeated in
    // lower case however it was typed.
    const struct {
        std::vector<std::string> lines;
        std::string message;
    } cases[] = {
        {{"expect VA == 5"}, "expected VA == 5, found VA = 0x0"},
        {{"run 1", "expect [I] == 9 || V3 > 1"}, "expected [I] == 9 || V3 > 1, found I = 0x300, [0x300] = 0x0, V3 = 0x0"},
        {{"expect 1 == 2"}, "expected 1 == 2, found it false"},
        {{"expect screen-hash == 0123456789abcdef0123456789ABCDEF01234567"},
         "expected screen-hash == 0123456789abcdef0123456789abcdef01234567, found " +
             sha1Hex(std::string(8192, '\0').data(), 8192)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.back());
        ConsoleOnFixture console;
        const Console::Outcome outcome = console.run(c.lines);
        // Failed, not Error: the command itself worked and the answer was no.
        EXPECT_EQ(outcome.kind, Console::Outcome::Kind::Failed);
        EXPECT_EQ(outcome.message, c.message);
    }
}

TEST(Console, CommandsThatCannotBeDoneSayWhyAndChangeNothing)
{
    // A range is checked by its last address: 0xFF0 with 16 bytes ends at 0xFF0 + 15 = 0xFFF, one
    // beyond the limit. The first byte of "poke 0xFFE 1 2" would fit, but nothing may be written
    // unless all of it does. An empty message means that the wording is left open and only the
    // path must appear in it.
    const struct {
        std::string line;
        std::string message;
    } cases[] = {
        {"mem 0xFF0 16", "0xFF0-0xFFF lies outside memory (0x0-0xFFE)"},
        {"poke 0xFFE 1 2", "0xFFE-0xFFF lies outside memory (0x0-0xFFE)"},
        {"break 0x1000", "0x1000 lies outside memory (0x0-0xFFE)"},
        {"watch 0xFF0-0x1000", "0xFF0-0x1000 lies outside memory (0x0-0xFFE)"},
        {"set sp 16", "sp takes values 0 to 0xF, not 0x10"},
        {"set V0 0x100", "V0 takes values 0 to 0xFF, not 0x100"},
        {"delete 7", "no breakpoint or watchpoint 7"},
        {"finish", "Step out: not in a subroutine"},
        {"speed 0", "the speed is 1 to 166666 instructions a frame"},
        {"load /nonexistent/game.ch8", ""}, // the file's own message, checked below
        {"state load /nonexistent/a.c8state", ""},
        {"expect screen == /nonexistent/a.png", "cannot read the picture /nonexistent/a.png"},
        {"trace on /nonexistent/folder/trace.txt", "cannot write the trace file /nonexistent/folder/trace.txt: No such file or directory"},
        {"screenshot /nonexistent/a.png", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ConsoleOnFixture console;
        // A copy taken before the command, so that a write made before the refusal shows up in the
        // comparison below.
        const std::vector<std::uint8_t> memoryBefore(console.session->machine().memory,
                                                     console.session->machine().memory + 0x1000);
        const Console::Outcome outcome = console.console->run(c.line);
        EXPECT_EQ(outcome.kind, Console::Outcome::Kind::Error);
        if (c.message.empty())
            EXPECT_NE(outcome.message.find("/nonexistent/"), std::string::npos) << outcome.message;
        else
            EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(std::vector<std::uint8_t>(console.session->machine().memory, console.session->machine().memory + 0x1000),
                  memoryBefore);
        EXPECT_EQ(console.session->machine().pc, 0x200);
        EXPECT_TRUE(console.out.str().empty()) << console.out.str(); // said once, as the outcome
    }
}

TEST(Console, LinesThatDoNotParseNameTheColumn)
{
    // Columns count from 1 over the line as typed, indent included: in "  run ten" the argument is
    // at 7. When something is missing, the column is the one just after the last word, even if a
    // comment follows, as in "load # only a comment". In "V3 === 1" the first two signs are read
    // as ==, so the third, at 21, is at fault. The short form b is reported as break. In
    // "0x300-zz" the bad part begins 6 characters into the word, hence 7 + 6.
    const struct {
        std::string line;
        std::size_t column;
        std::string error;
    } cases[] = {
        {"frobnicate 3", 1, "unknown command \"frobnicate\""},
        {"run", 4, "run: expected a number of frames"},
        {"  run ten", 7, "run: expected a number of frames, not \"ten\""},
        {"regs now", 6, "regs: unexpected \"now\""},
        {"step 0x1G", 6, "step: expected a number of instructions, not \"0x1G\""},
        {"key sideways 1", 5, "key: expected down or up, not \"sideways\""},
        {"key down 10", 10, "key: expected a keypad key 0 to F, not \"10\""},
        {"break 0x200 when V3 == 1", 13, "break: expected if and a condition, not \"when\""},
        {"break 0x200 if V3 === 1", 21, "break: expected a number or register"},
        {"  b  0x200 if V3 = 1 # a comment", 18, "break: expected == (a single = compares nothing)"},
        {"break 0x200 if", 15, "break: expected a condition after if"},
        {"break 0x10000", 7, "break: an address too large (at most 65535)"},
        {"break", 6, "break: expected an address (decimal or 0x hex)"},
        {"watch 0x300-0x2FF", 7, "watch: the range 0x300-0x2FF ends before it starts"},
        {"watch 0x300-zz", 7 + 6, "watch: expected the range's last address, not \"zz\""},
        {"watch 0x300 often", 13, "watch: expected read, write or access, not \"often\""},
        {"watch 0x300 read now", 18, "watch: unexpected \"now\" after the watchpoint"},
        {"watch W3", 7, "watch: cannot watch \"W3\": registers V0 to VF and I can be watched"},
        {"w dt", 3, "watch: cannot watch \"dt\": registers V0 to VF and I can be watched"},
        {"watch V3 V4", 10, "watch: unexpected \"V4\" after the register"},
        {"poke 0x300 1 256", 14, "poke: a byte value too large (at most 255)"},
        {"mem 0x10000", 5, "mem: an address too large (at most 65535)"},
        {"profile nope", 9, "profile: no profile is called \"nope\" (see --list-profiles)"},
        {"quirk shift maybe", 13, "quirk: expected on or off, not \"maybe\""},
        {"expect screen-hash == 12", 23, "expect: expected a SHA-1 of 40 hex digits"},
        {"expect screen = a.png", 15, "expect: expected ==, not \"=\""},
        {"expect", 7, "expect: expected a condition"},
        {"trace", 6, "trace: expected on or off"},
        {"load # only a comment", 5, "load: expected a file name"},
        {"quit 256", 6, "quit: an exit status too large (at most 255)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const ParsedConsoleLine parsed = Console::parse(c.line);
        // A line that does not parse yields no command at all, so there is nothing that could be
        // run by mistake.
        EXPECT_FALSE(parsed.command);
        EXPECT_EQ(parsed.column, c.column);
        EXPECT_EQ(parsed.error, c.error);
    }
}

TEST(Console, KeysReachTheProgramWhileHeldAndNoLonger)
{
    // 0x200 V0 = 0, V1 = 7; 0x204 skip the next unless key V1 is held; 0x206 V0 = 1; loop to 0x204
    const std::vector<std::uint8_t> program = {0x60, 0x00, 0x61, 0x07, 0xE1, 0xA1, 0x60, 0x01, 0x12, 0x04};
    ConsoleOnFixture console(program);
    // All four calls drive the same session, so keys and registers carry over from one to the
    // next.
    EXPECT_EQ(console.run({"run 2", "expect V0 == 0"}).kind, Console::Outcome::Kind::Done);
    EXPECT_EQ(console.run({"key down 7", "run 2", "expect V0 == 1"}).kind, Console::Outcome::Kind::Done);
    // The program sets V0 to 0 only at its start, so the test must clear it before it can see
    // whether the key still counts.
    EXPECT_EQ(console.run({"set V0 0", "key up 7", "run 2", "expect V0 == 0"}).kind, Console::Outcome::Kind::Done);
    // After press the key is up again without a "key up": V0 was set while it was held and stays 0
    // in the frames that follow.
    EXPECT_EQ(console.run({"press 7 2", "expect V0 == 1", "set V0 0", "run 2", "expect V0 == 0"}).kind,
              Console::Outcome::Kind::Done);
}

TEST(Console, ScreenShowsOneCharacterACell)
{
    // The font's "0" (F0 90 90 90 F0) at 0, 0: in CHIP-8 mode each pixel is 2 x 2 cells.
    const std::vector<std::uint8_t> program = {0x60, 0x00, 0xF0, 0x29, 0xD0, 0x05, 0x12, 0x06};
    ConsoleOnFixture console(program);
    console.run({"run 1", "screen"});
    const std::vector<std::string> lines = console.outputLines();
    ASSERT_EQ(lines.size(), 64u);
    // The glyph is 4 pixels wide, which makes 8 cells, and 120 dots fill the row to 128.
    const std::string rest(120, '.');
    // Each pixel row shows twice: F0 fills rows 0 and 1, and 90, with only its outer pixels set,
    // fills rows 2 and 3.
    const std::string rows[] = {"########", "########", "##....##", "##....##"};
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(lines[y], rows[y] + rest);
    // Five pixel rows take up cell rows 0 to 9, so row 10 is the first one below the glyph.
    EXPECT_EQ(lines[10], std::string(128, '.'));
}

TEST(Console, MachineErrorEndsTheCommandWithTheMachinesMessage)
{
    // 0x200 is a valid load; the word F0FF at 0x202 is one the machine refuses.
    ConsoleOnFixture console({0x60, 0x01, 0xF0, 0xFF});
    const Console::Outcome outcome = console.run({"run 5"});
    EXPECT_EQ(outcome.kind, Console::Outcome::Kind::Stopped);
    EXPECT_NE(outcome.message.find("F0FF"), std::string::npos) << outcome.message;
    // The machine stays on the instruction it could not run instead of moving past it.
    EXPECT_EQ(console.session->machine().pc, 0x202);
}

TEST(Console, GivesTheSessionItsKeypadAndMessagesBack)
{
    Session session;
    std::vector<std::string> seen;
    // Installed before the console exists, so the test can tell whether the handler goes on being
    // called and is put back.
    session.onMessage = [&seen](Session::MessageKind, const std::string& text) { seen.push_back(text); };
    {
        // The inner block bounds the console's life: its destructor has run by the time the checks
        // below it are made.
        std::ostringstream out;
        Console console(session, out);
        EXPECT_NE(session.machine().frontend, nullptr);
        console.run("finish");
    }
    EXPECT_EQ(session.machine().frontend, nullptr);
    EXPECT_EQ(seen, std::vector<std::string>{"Step out: not in a subroutine"}); // passed on while it ran
    // With the console gone, the same refusal must reach the handler directly, as the second
    // message.
    session.stepOut();
    EXPECT_EQ(seen.size(), 2u);
}

TEST(Console, SetAndPokeGoOnFromTheEditWhenSteppingBack)
{
    ConsoleOnFixture console({0x63, 0x05, 0x74, 0x01, 0x12, 0x02}); // V3 = 5, then V4 += 1 forever
    // After "step 3" and "back", two instructions have run and V4 is 1. The edits are made there.
    // One step and one back return to that same point, where the edited values must still stand.
    // "back 5" asks for more than the two instructions left. It still counts as done and ends at
    // the start, before the edits, with V4 and 0x300 at 0.
    EXPECT_EQ(console.run({"step 3", "back", "set V4 0x40", "poke 0x300 7 8", "step", "back", "expect V4 == 0x40",
                           "expect [0x300] == 7 && [0x301] == 8", "back 5", "expect V4 == 0 && [0x300] == 0"})
                  .kind,
              Console::Outcome::Kind::Done);
}

TEST(Console, SetAndPokeChangeAMachineTheWindowRuns)
{
    ConsoleOnFixture console({0x12, 0x00});
    // With this set, continue returns at once and leaves the machine running, so the next two
    // commands edit it without stopping it.
    console.console->window = true;
    EXPECT_EQ(console.run({"continue", "poke 0x300 9", "set V3 4"}).kind, Console::Outcome::Kind::Done);
    EXPECT_EQ(console.session->machine().status, Chip8::Running);
    EXPECT_EQ(console.session->machine().memory[0x300], 9);
    EXPECT_EQ(console.session->machine().V[3], 4);
}

TEST(Console, HelpNamesEveryCommandOnceWithTheShortFormItTakes)
{
    ConsoleOnFixture console;
    ASSERT_EQ(console.run({"help"}).kind, Console::Outcome::Kind::Done);
    const std::vector<std::string> lines = console.outputLines();
    // A floor that guards the loop below, which would pass without checking anything if help
    // printed nothing.
    ASSERT_GT(lines.size(), 30u);
    std::set<std::string> names;
    // A line with no short form starts with a space, so its short name comes out empty.
    for (const std::string& line : lines) {
        // "SHORT NAME ARGUMENTS  what it does", the name in column 5.
        const std::string shortName = line.substr(0, line.find(' '));
        // The name starts at index 4 and runs to the next space.
        const std::string name = line.substr(4, line.find(' ', 4) - 4);
        EXPECT_TRUE(names.insert(name).second) << "twice: " << line;
        const ParsedConsoleLine parsed = Console::parse(name);
        // The bare name may lack arguments it needs, and that fault is accepted. Only a name the
        // parser does not know fails, so the help text and the parser cannot drift apart.
        EXPECT_EQ(parsed.error.rfind("unknown command", 0), std::string::npos) << line;
        if (parsed.command) {
            EXPECT_TRUE(parsed.command->is(name)) << line;
        }
        if (shortName.empty())
            continue;
        // The short form reads as the name does: the same command, or the same fault.
        const ParsedConsoleLine viaShort = Console::parse(shortName);
        // Faults name the command by its long form, so the texts match only if both forms lead to
        // the same command.
        EXPECT_EQ(viaShort.error, parsed.error) << line;
        if (viaShort.command && parsed.command) {
            EXPECT_EQ(viaShort.command->verb, parsed.command->verb) << line;
        }
    }
    // help must list itself too.
    EXPECT_EQ(names.count("help"), 1u);
}

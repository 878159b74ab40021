/*
 * Runs tables of console commands against a recorded machine and checks what going backwards
 * reports and where it lands. A row travels through check, which builds a session and a console
 * for that row alone, feeds it the commands in order and compares the printed lines and the final
 * outcome. Nothing carries over between rows, so breakpoint numbers and the recorded history start
 * afresh. Within a row order matters: the step, run or continue commands must come first, since
 * they make the history that the later commands search. Rows with the source depend on its
 * addresses and line numbers, rows without it on the fixture bytes.
 */
#include "console/Console.h"
#include "tests/console/FixtureProgram.h"
#include "vm/Profile.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

// last-write, goto-last-write, reverse-continue and reverse-finish on the console's fixtures: the
// score keeper's source (score V3 written at main-loop, counter written by `save v3` at
// skip-halt, the breakpoint "halfway" once score is 3) and the fixture bytes (no source).

namespace {

// The macro has to expand to a string literal, because the file name is joined to it by literal
// concatenation. The expected texts quote lines of this source, such as score-keeper.8o:12, so
// moving a line there changes them.
const std::string scoreKeeper = CHIP8VM_CONSOLE_SOURCES_DIR "/score-keeper.8o";

// output holds what all the lines printed together, while lastKind and lastMessage describe the
// last line alone. A refusal arrives in the message and not in the output, and an expect that
// holds prints nothing.
struct TravelCase {
    const char* what;
    bool source; // the score keeper's source, else the fixture bytes
    std::vector<std::string> lines;
    std::vector<std::string> output;
    Console::Outcome::Kind lastKind = Console::Outcome::Kind::Done;
    std::string lastMessage;
};

// Runs the case's lines, each but the last to succeed, and checks the output and the last outcome.
void check(const TravelCase& c)
{
    // A failure inside this helper reports the same place for all rows, so the trace is what tells
    // which row failed.
    SCOPED_TRACE(c.what);
    Session session;
    session.fixSeed(0);
    if (c.source) {
        session.overrides.profile = &Chip8::nativeProfile; // the figures below are native's
        // A failed ASSERT returns from check only; the caller's loop still goes on to the next
        // row.
        ASSERT_TRUE(session.openProgramFile(scoreKeeper));
    }
    else
        session.loadProgram(fixtureProgram);
    std::ostringstream out;
    Console console(session, out);
    // Kept outside the loop so that the last line's outcome is still there to compare afterwards.
    Console::Outcome outcome;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        outcome = console.run(c.lines[i]);
        // Written as i + 1 < size because size - 1 would wrap round on an empty list. Stopping at
        // the first failed line keeps its message from being buried under the mismatches that
        // would follow.
        if (i + 1 < c.lines.size()) {
            ASSERT_EQ(outcome.kind, Console::Outcome::Kind::Done) << c.lines[i] << ": " << outcome.message;
        }
    }
    EXPECT_EQ(outcome.kind, c.lastKind) << outcome.message;
    EXPECT_EQ(outcome.message, c.lastMessage);
    // Compared as separate lines so that a mismatch shows which one differs. Silent commands give
    // an empty vector, which matches an expected {}.
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    EXPECT_EQ(lines, c.output);
}

} // namespace

// The age counts frames begun since the write. In the row with offsets, the two expects show V0
// going from 0 to 1 during frame 2; three more frames bring the machine to frame 5, hence 3 frames
// ago. That row deletes breakpoint 1, the source's own, which would otherwise stop the run once
// score is 3. A place never written is still a successful answer here, printed as output.
TEST(ConsoleTimeTravel, LastWriteNamesTheInstructionItsSourceLineAndHowLongAgo)
{
    const TravelCase cases[] = {
        {"an alias, in the frame that runs", true, {"step 9", "last-write score"},
         {"> 0x212  1204  jump 204", "score (V3) was last written by main-loop (0x204), score-keeper.8o:12, in this frame"}, Console::Outcome::Kind::Done, ""},
        {"a register by its own name", true, {"step 9", "last-write V4"},
         {"> 0x212  1204  jump 204", "V4 was last written by add-bonus (0x214), score-keeper.8o:23, in this frame"}, Console::Outcome::Kind::Done, ""},
        // save v3 stores v0 = 0 over the 0 at counter: a store counts even when the value stays.
        {"a byte save wrote, the value unchanged", true, {"step 9", "last-write counter"},
         {"> 0x212  1204  jump 204", "counter (0x218) was last written by skip-halt (0x210), score-keeper.8o:19, in this frame"}, Console::Outcome::Kind::Done, ""},
        {"a byte by its address", true, {"step 9", "last-write 0x21B"},
         {"> 0x212  1204  jump 204", "0x21B was last written by skip-halt (0x210), score-keeper.8o:19, in this frame"}, Console::Outcome::Kind::Done, ""},
        // V0 is written in the second frame only (score 3): frames 3 to 5 have begun since.
        {"frames ago, by a label and an offset", true,
         {"delete 1", "run 1", "expect V0 == 0", "run 1", "expect V0 == 1", "run 3", "last-write V0"},
         {"V0 was last written by main-loop+10 (0x20E), score-keeper.8o:17, 3 frames ago"}, Console::Outcome::Kind::Done, ""},
        {"without a source", false, {"step 3", "last-write [I]"},
         {"> 0x206  220A  call 20A", "[I] (0x300) was last written by 0x204, in this frame"}, Console::Outcome::Kind::Done, ""},
        {"the instruction just before", false, {"step 5", "last-write VA"},
         {"> 0x20C  00EE  return", "VA was last written by 0x20A, in this frame"}, Console::Outcome::Kind::Done, ""},
        {"never written", false, {"run 2", "last-write VE"}, {"VE was not written in the last 2 frames held"}, Console::Outcome::Kind::Done, ""},
        {"a byte never written", false, {"run 2", "last-write 0x303"}, {"0x303 was not written in the last 2 frames held"}, Console::Outcome::Kind::Done, ""},
    };
    for (const TravelCase& c : cases)
        check(c);
}

// The machine lands with the writing instruction still to run: score is 0 at main-loop, and one
// step makes it 1. For the saved byte, counter is 0x218 and V3 goes three bytes on, to 0x21B, so
// after the step that byte equals score. Unlike last-write, a register never written is an error
// here, because there is nowhere to go, and nothing is printed.
TEST(ConsoleTimeTravel, GotoLastWriteStopsBeforeTheWriteSoThatStepShowsIt)
{
    const TravelCase cases[] = {
        {"a register", true,
         {"step 9", "goto-last-write score", "expect pc == main-loop && score == 0", "step", "expect score == 1"},
         {"> 0x212  1204  jump 204", "score (V3) was last written by main-loop (0x204), score-keeper.8o:12, in this frame",
          "> 0x204  7301  add V3, 1", "> 0x206  2214  call 214"}, Console::Outcome::Kind::Done, ""},
        {"a byte of save", true,
         {"delete 1", "run 2", "goto-last-write counter+3", "expect pc == skip-halt", "step",
          "expect [counter+3] == score"},
         {"counter+3 (0x21B) was last written by skip-halt (0x210), score-keeper.8o:19, in this frame",
          "> 0x210  F355  storemem V3", "> 0x212  1204  jump 204"}, Console::Outcome::Kind::Done, ""},
        {"nothing to go to", false, {"run 2", "goto-last-write VE"}, {}, Console::Outcome::Kind::Error,
         "VE was not written in the last 2 frames held"},
    };
    for (const TravelCase& c : cases)
        check(c);
}

// A breakpoint stops with pc on its own address, before that instruction runs; a watchpoint stops
// after the change, so VA changed at 0x20A leaves pc at 0x20C. A second rc searches on from there
// and finds the write at 0x200, with pc at 0x202. Points set after the run still match what was
// recorded before them. When nothing matches, the machine ends at the start of the history, 0x200,
// and the command still succeeds.
TEST(ConsoleTimeTravel, ReverseContinueStopsWhereAForwardRunWouldHave)
{
    const TravelCase cases[] = {
        {"the source's breakpoint, passed since", true,
         {"continue", "step 30", "rc", "expect pc == 0x20C && score == 3"},
         {"Breakpoint halfway at main-loop+8 (0x20C)", "> 0x214  7402  add V4, 2", "> 0x20C  6000  load V0, 0",
          "Breakpoint halfway at main-loop+8 (0x20C)"}, Console::Outcome::Kind::Done, ""},
        {"a byte watchpoint, numbered as the list numbers it", true,
         {"delete 1", "run 2", "watch counter+3", "rc", "expect pc == 0x212"},
         {"Watchpoint 2: write counter+3", "> 0x212  1204  jump 204",
          "Watchpoint 2 (write 0x21B): counter+3 (0x21B) written at skip-halt (0x210), 0x2 to 0x3"}, Console::Outcome::Kind::Done, ""},
        {"a register watchpoint, twice back", false,
         {"run 1", "watch VA", "rc", "expect pc == 0x20C && VA == 6", "rc", "expect pc == 0x202 && VA == 5"},
         {"Watchpoint 1: VA", "> 0x20C  00EE  return", "Watchpoint 1 (VA): VA changed at 0x20A, 0x5 to 0x6",
          "> 0x202  A300  loadi 300", "Watchpoint 1 (VA): VA changed at 0x200, 0x0 to 0x5"}, Console::Outcome::Kind::Done, ""},
        {"a condition", false,
         {"run 1", "break 0x206 if VA == 5", "break 0x208 if VA == 7", "rc", "expect pc == 0x206"},
         {"Breakpoint 1: 0x206 if VA == 5", "Breakpoint 2: 0x208 if VA == 7", "> 0x206  220A  call 20A",
          "Breakpoint 1 at 0x206 if VA == 5 (VA = 0x5)"}, Console::Outcome::Kind::Done, ""},
        {"nothing set", false, {"run 3", "rc", "expect pc == 0x200"},
         {"> 0x200  6A05  load VA, 5", "Start of the recorded history: no breakpoint or watchpoint is set"}, Console::Outcome::Kind::Done, ""},
        {"nothing hit", false, {"run 3", "break 0x300", "rc", "expect pc == 0x200"},
         {"Breakpoint 1: 0x300", "> 0x200  6A05  load VA, 5",
          "Start of the recorded history: nothing would have stopped the machine"}, Console::Outcome::Kind::Done, ""},
    };
    for (const TravelCase& c : cases)
        check(c);
}

// Five steps run 0x200, 0x202, 0x204, the call at 0x206 and 0x20A, leaving pc at 0x20C inside the
// subroutine. Going back lands on the call itself with sp 0 again, so the call is still to be
// made.
TEST(ConsoleTimeTravel, ReverseFinishGoesBackToTheCall)
{
    const TravelCase cases[] = {
        {"in a subroutine", false, {"step 5", "reverse-finish", "expect pc == 0x206 && sp == 0"},
         {"> 0x20C  00EE  return", "> 0x206  220A  call 20A"}, Console::Outcome::Kind::Done, ""},
        {"at the top level", false, {"step 2", "reverse-finish"}, {"> 0x204  FA33  storebcd VA"},
         Console::Outcome::Kind::Error, "Reverse finish: not in a subroutine"},
    };
    for (const TravelCase& c : cases)
        check(c);
}

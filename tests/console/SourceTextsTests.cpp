#include "app/CommandLine.h"
#include "app/ScriptRun.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

// What the console prints of a program with a source: every address that a label reaches by
// its label, every register with an alias by its alias (the same programs without a source
// print in numbers, as ConsoleTests shows).

namespace {

const std::string source = CHIP8VM_CONSOLE_SOURCES_DIR "/nested-calls.8o";

struct Result {
    int status;
    std::string out;
    std::string err;
};

// The script given on standard input, run with the source as its program.
Result runScript(const std::string& script)
{
    const CommandLine commandLine = parseCommandLine({"--script", "-", source});
    std::istringstream in(script);
    std::ostringstream out, err;
    const int status = runScriptCommandLine(commandLine, in, out, err);
    return {status, out.str(), err.str()};
}

TEST(SourceTexts, EachCommandNamesWhatTheSourceNames)
{
    const struct {
        const char* script;
        const char* printed;
    } cases[] = {
        // Two nested calls: main-loop's into move-ball, move-ball's into draw-ball (the stack
        // keeps each call's own address).
        {"break draw-ball\ncontinue\nstack\n",
         "Breakpoint 1: draw-ball\n"
         "Breakpoint 1 at draw-ball (0x210)\n"
         "0 main-loop (0x204)\n"
         "1 move-ball+2 (0x20A)\n"
         "pc draw-ball (0x210)\n"},
        {"step 5\nregs\n",
         "> 0x210  A216  loadi 216\n"
         "pc=0x210(draw-ball) I=0x0 sp=2 dt=0x0 st=0x0\n"
         "V0=0x0 V1(ball-x)=0x6 V2=0x0 V3=0x0 V4=0x0 V5=0x0 V6=0x0 V7=0x0 V8=0x0 V9=0x0 VA(score)=0x2 VB=0x0 "
         "VC=0x0 VD=0x0 VE=0x0 VF=0x0\n"},
        {"step 6\nstack\n", "> 0x212  D121  draw V1, V2, 1\n0 main-loop (0x204)\n1 move-ball+2 (0x20A)\npc draw-ball+2 (0x212)\n"},
        {"watch score\ncontinue\ncontinue\n",
         "Watchpoint 1: score\n"
         "Watchpoint 1: score (VA) changed at main+2 (0x202), 0x0 to 0x2\n"
         "Watchpoint 1: score (VA) changed at move-ball+4 (0x20C), 0x2 to 0x3\n"},
        {"watch ball read\ncontinue\n",
         "Watchpoint 1: read ball\n"
         "Watchpoint 1 (read ball): ball (0x216) read at draw-ball+2 (0x212), 0x80\n"},
        {"mem ball 1\nmem draw-ball+2 2\nmem 0x216 1\n", "ball:\n0x216: 80\ndraw-ball+2:\n0x212: D1 21\n0x216: 80\n"},
        {"disasm main 4\n",
         ": main\n"
         "> 0x200  6105  load V1, 5\n"
         "  0x202  6A02  load VA, 2\n"
         ": main-loop\n"
         "  0x204  2208  call 208\n"
         "  0x206  1204  jump 204\n"},
        {"break main-loop+2 if score == 3\nwatch score\nwatch main - 0x202\nbreak 0x20E\nlist-breaks\n",
         "Breakpoint 1: main-loop+2 if score == 3\n"
         "Watchpoint 2: score\n"
         "Watchpoint 3: write main - 0x202\n"
         "Breakpoint 4: 0x20E\n"
         "1 break main-loop+2 if score == 3 hits=0\n"
         "2 watch score hits=0\n"
         "3 watch write main - 0x202 hits=0\n"
         "4 break 0x20E hits=0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const Result result = runScript(c.script);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, c.printed);
    }
}

// set's refusal names the register by its alias and the value as it was written.
TEST(SourceTexts, SetSaysTheAliasAndTheValueAsWritten)
{
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"set score 300", "<stdin>:1: score (VA) takes values 0 to 0xFF, not 300\n"},
        {"set VA 0x1FF", "<stdin>:1: score (VA) takes values 0 to 0xFF, not 0x1FF\n"},
        {"set V0 main", "<stdin>:1: V0 takes values 0 to 0xFF, not main\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const Result result = runScript(std::string(c.line) + "\n");
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, c.error);
    }
}

} // namespace

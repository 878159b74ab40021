/*
 * Checks the assembler from source text to bytes, faults and debug information. Tables of cases
 * feed parameterised tests, which compare the assembled bytes, the place and message of a fault,
 * or the use recorded for the bytes; plain tests cover fault text, hostile input, the end of
 * memory and what a debugger reads back. A result is tested as a condition before it is used:
 * program() is read after success and fault() after failure, so a test stops early on the wrong
 * outcome. Offsets in the expected bytes count from address 0x200.
 */
#include "assembler/Assembler.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Gives the bytes of a source that should assemble. On a fault it records a failure with the
// fault's text and returns no bytes, so program() is not read from a failed result. ADD_FAILURE is
// used because the ASSERT macros return without a value and cannot stand in a function that
// returns one.
Bytes assembled(const std::string& source)
{
    const Assembler::Result result = Assembler::assemble(source, "test.8o");
    if (!result) {
        ADD_FAILURE() << result.fault().text();
        return {};
    }
    return result.program().bytes;
}

// One source and the exact bytes it must give. The what text does not take part in the test; it is
// shown when the case fails.
struct BytesCase {
    const char* what;
    const char* source;
    Bytes bytes;
};

// googletest finds this function by the type of its argument, so it must stay in the same
// namespace as BytesCase. It prints the short description in place of a dump of the struct.
void PrintTo(const BytesCase& c, std::ostream* out) { *out << c.what; }

class AssemblerBytes : public ::testing::TestWithParam<BytesCase> {};

// Directives, sugar and control structures whose bytes the manual's examples do not all pin.
TEST_P(AssemblerBytes, GivesTheBytes)
{
    EXPECT_EQ(assembled(GetParam().source), GetParam().bytes);
}

// Code starts at 0x200. When main is not first, a jump to it comes before everything else: in the
// second case 1204 fills 0x200, f's return 00EE is at 0x202, and main at 0x204 calls it with 2202.
// Zero bytes at the end are left off unless :byte wrote them, so a closing jump to 0x200 shows
// only its 0x12. A comparison without an opcode of its own goes through vF: for v1 > 5, vF := 5
// and vF -= v1 leave 0 only when v1 is above 5, and 3F00 then skips the jump to the end.
const BytesCase bytesCases[] = {
    {"main first needs no jump", ": main clear", {0x00, 0xE0}},
    {"main later is jumped to", ": f ; : main f", {0x12, 0x04, 0x00, 0xEE, 0x22, 0x02}},
    {"byte-order mark skipped", "\xEF\xBB\xBF: main clear", {0x00, 0xE0}},
    {"negative and binary bytes", ": main -1 -128 0b101", {0xFF, 0x80, 0x05}},
    {"subtracting a constant adds its complement", ": main v0 -= 3", {0x70, 0xFD}},
    {"if then skips on the opposite", ": main if v0 == 5 then v1 := 1 if v2 != v3 then clear",
     {0x40, 0x05, 0x61, 0x01, 0x52, 0x30, 0x00, 0xE0}},
    {"keys", ": main if v1 key then clear if v2 -key then clear", {0xE1, 0xA1, 0x00, 0xE0, 0xE2, 0x9E, 0x00, 0xE0}},
    {"if begin else end", ": main if v0 == 5 begin v1 := 1 else v1 := 2 end",
     {0x30, 0x05, 0x12, 0x08, 0x61, 0x01, 0x12, 0x0A, 0x61, 0x02}},
    {"key begin", ": main if v3 -key begin clear end", {0xE3, 0xA1, 0x12, 0x06, 0x00, 0xE0}},
    {"pseudo comparison with begin", ": main if v1 > 5 begin clear end",
     {0x6F, 0x05, 0x8F, 0x15, 0x3F, 0x00, 0x12, 0x0A, 0x00, 0xE0}},
    {"loop while again", ": main loop v0 += 1 while v0 != 5 again",
     {0x70, 0x01, 0x40, 0x05, 0x12, 0x08, 0x12}}, // the last zero byte is left off
    {"nested loops exit to their own ends", ": main loop loop while v0 == 1 again while v1 == 2 again",
     {0x30, 0x01, 0x12, 0x06, 0x12, 0x00, 0x31, 0x02, 0x12, 0x0C, 0x12}},
    {":next labels the operand", ": main :next target v0 := 2 i := target", {0x60, 0x02, 0xA2, 0x01}},
    {":unpack ahead of its label", ": main :unpack 0xA target : target", {0x60, 0xA2, 0x61, 0x04}},
    {":unpack long into aliased registers", ":alias unpack-hi v4 :alias unpack-lo v5 : main :unpack long target : target",
     {0x64, 0x02, 0x65, 0x04}},
    {"i := long to a later label", ": main i := long far :org 0x300 : far 0x12",
     [] {
         // Addresses 0x200 to 0x300 inclusive make 0x101 bytes, mostly the zero gap that :org
         // leaves, so a function fills them in instead of a long list.
         Bytes b(0x101, 0);
         // The long form takes four bytes: the word F000 and then the full address 0x0300. The
         // single data byte is at offset 0x100, which is address 0x300.
         b[0] = 0xF0; b[2] = 0x03; b[3] = 0x00; b[0x100] = 0x12;
         return b;
     }()},
    {":pointer and :call with expressions", ": main :pointer later :call { 0x300 + 2 } : later",
     {0x02, 0x04, 0x23, 0x02}},
    {":calc goes right to left", ": main :byte { 2 * 3 + 5 } :byte { ( 2 * 3 ) + 5 } :byte { 1 << 4 | 1 }",
     {0x10, 0x0B, 0x20}},
    {"unary operators take all to their right", ": main :byte { - 3 + 5 } :byte { floor 7 / 2 } :byte { ~ 0 & 0x0F }",
     {0xF8, 0x03, 0xFF}},
    {"functions and comparisons", ": main :byte { 2 pow 3 } :byte { 4 max 9 } :byte { 3 >= 2 } :byte { ! 5 } :byte { strlen \"a\\nb\" }",
     {0x08, 0x09, 0x01, 0x00, 0x03}},
    {"@ reads what is assembled; HERE is the next address", ": data 7 9 : main :byte { @ data + 1 } :byte { HERE - data }",
     {0x12, 0x04, 0x07, 0x09, 0x09, 0x03}},
    {":calc redefines itself", ":calc a { 3 } : main v0 += a :calc a { a + 2 } v0 += a", {0x70, 0x03, 0x70, 0x05}},
    {"constants, aliases and the keypad names", ":const n 9 :alias x { 1 + 2 } : main x := n x := OCTO_KEY_W",
     {0x63, 0x09, 0x63, 0x05}},
    {"a constant alone calls its value", ":const n 0x309 : main n", {0x23, 0x09}},
    {"macro arguments and CALLS", ":macro swap A B { vf := A A := B B := vf :byte CALLS } : main swap v0 v1 swap v2 v1",
     {0x8F, 0x00, 0x80, 0x10, 0x81, 0xF0, 0x00, 0x8F, 0x20, 0x82, 0x10, 0x81, 0xF0, 0x01}},
    {"a macro defined while another expands", ":macro a { :macro b { clear } b v0 := 1 } : main a", {0x00, 0xE0, 0x60, 0x01}},
    {"a string mode clause added while the mode expands",
     ":stringmode s \"a\" { :stringmode s \"b\" { :byte 2 } :byte 1 } : main s \"a\" s \"b\"", {0x01, 0x02}},
    {"macros use macros", ":macro a1 { 0xFF 0xAA } :macro a0 { a1 a1 } : main a0 a0",
     {0xFF, 0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF, 0xAA}},
    {"string mode of the manual", ":stringmode text8 \"ABCDEFGHIJKLMNOPQRSTUVWXYZ !\" { :byte { 8 * VALUE } } : main text8 \"GAME OVER!\"",
     {0x30, 0x00, 0x60, 0x20, 0xD0, 0x70, 0xA8, 0x20, 0x88, 0xD8}},
    {"string mode clauses, CHAR and INDEX", ":stringmode s \"ab\" { :byte CHAR } :stringmode s \"\\n\" { :byte { 100 + INDEX } } : main s \"a\\nb\"",
     {0x61, 0x65, 0x62}},
    {"scratch memory below 0x200 is not written out", ": main :calc back { HERE } :org 0 1 2 :org back :byte { @ 1 }", {0x02}},
    {"trailing zero bytes left off", ": main 1 0 0 :org 0x210 0", {0x01}},
    {"but for those a :byte wrote", ": main 1 :byte 0 :byte { 0 } 0", {0x01, 0x00, 0x00}},
    {"XO-CHIP forms", ": main save v1 - v3 load v2 - v0 plane 3 audio pitch := v4 scroll-up 2 saveflags vF",
     {0x51, 0x32, 0x52, 0x03, 0xF3, 0x01, 0xF0, 0x02, 0xF4, 0x3A, 0x00, 0xD2, 0xFF, 0x75}},
    {"SUPER-CHIP forms", ": main hires lores scroll-down 3 scroll-left scroll-right i := bighex v2 exit loadflags v7",
     {0x00, 0xFF, 0x00, 0xFE, 0x00, 0xC3, 0x00, 0xFC, 0x00, 0xFB, 0xF2, 0x30, 0x00, 0xFD, 0xF7, 0x85}},
    // The language as the reference compiler reads it.
    {":byte of an expression keeps its low 8 bits", ": main :byte { 300 } :byte { -1 } :byte { 0x1234 >> 4 }", {0x2C, 0xFF, 0x23}},
    {"subtracting a constant up to 255", ": main v2 -= 155 v3 -= -128", {0x72, 0x65, 0x73, 0x80}},
    {"again closes its loop inside an open begin", ": main loop if v0 != 0 begin v0 += -1 again end",
     {0x40, 0x00, 0x12, 0x08, 0x70, 0xFF, 0x12}}, // the jump back to 0x200 ends in a zero byte, left off
    {"end closes its begin inside an open loop", ": main if v0 == 1 begin loop v1 += 1 end again",
     {0x30, 0x01, 0x12, 0x06, 0x71, 0x01, 0x12, 0x04}},
    {"an instruction's word as a label", ": main exit : exit jump exit", {0x00, 0xFD, 0x12, 0x02}},
    {"a built-in constant redefined", ":const E 3 : main v0 := E v1 := PI", {0x60, 0x03, 0x61, 0x03}},
    {"any word as a macro's argument", ":macro m E { v0 := E } :macro op V { :byte { 6 V 2 } } : main m 7 op - op /",
     {0x60, 0x07, 0x04, 0x03}},
    {"a comment right after a token", ": main v0 := 0xd ;#0\n:byte 1#2", {0x60, 0x0D, 0x00, 0xEE, 0x01}},
    {"fractions in expressions", ":calc half { 0.5 } : main :byte { floor 0.5 * 64 } :byte { half * 4 } :byte { -.25 * -8 }",
     {0x20, 0x02, 0x02}},
    {"native calls machine code", ": main native 0x123 native later : later", {0x01, 0x23, 0x02, 0x04}},
    {"strings are characters, not bytes",
     ":stringmode s \"a\u03bb\" { :byte { VALUE + 1 } :byte { CHAR - 900 } } : main s \"\u03bba\" :byte { strlen \"\u03bb\u03bb\" }",
     {0x02, 0x37, 0x01, 0xDD, 0x02}},
    {"string modes count CALLS over all their characters",
     ":stringmode s \"a\" { :byte { CALLS + 1 } } :stringmode s \"b\" { :byte { CALLS + 1 } } : main s \"ab\" s \"a\"",
     {0x01, 0x02, 0x03}},
    {"out-of-band directives write nothing", ": main :breakpoint here :monitor main 4 :proto later :assert \"fine\" { 1 } clear",
     {0x00, 0xE0}},
};

// Makes one test of each row, so a row added to the table is run without further code.
INSTANTIATE_TEST_SUITE_P(Cases, AssemblerBytes, ::testing::ValuesIn(bytesCases));

// A faulty source with the place and the exact message expected. Lines and columns count from 1,
// and columns count characters, not bytes: in the row with two Greek letters before v0, the number
// 300 is at column 12, although it begins at the fourteenth byte.
struct FaultCase {
    const char* source;
    int line;
    int column;
    const char* message;
};

// Messages serve as the printed names of these cases, as they already say what is wrong.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.message; }

class AssemblerFaults : public ::testing::TestWithParam<FaultCase> {};

// Each fault names the line and column where it is, in the user's words.
TEST_P(AssemblerFaults, SaysWhereAndWhat)
{
    const Assembler::Result result = Assembler::assemble(GetParam().source, "game.8o");
    // Stops here if the source assembled, because there would be no fault to read below.
    ASSERT_FALSE(result) << "assembled a faulty source";
    EXPECT_EQ(result.fault().file, "game.8o");
    EXPECT_EQ(result.fault().message, GetParam().message);
    EXPECT_EQ(result.fault().line, GetParam().line);
    EXPECT_EQ(result.fault().column, GetParam().column);
}

// The place follows from the kind of fault. An unclosed block is reported at the word that opened
// it. Something missing at the end is reported one column past the last character: ": main v0 :=
// random" has 19 characters, so the column is 20. A label that proves too large for an earlier use
// is reported at its definition, where the address becomes known, and the message names the line
// of the use. A macro that expands itself is reported inside its body, not at the first call.
const FaultCase faultCases[] = {
    {": main\n  show-rule\n  show-rule", 2, 3, "undefined name 'show-rule'"},
    {": main\n  i := long far", 2, 13, "undefined name 'far'"},
    {": main v0 := 300", 1, 14, "300 does not fit in a byte"},
    {": crash_entry\n: main\n: crash_entry", 3, 3, "'crash_entry' is already defined (line 1)"},
    {":const x 1\n:const x 2", 2, 8, "'x' is already defined (line 1)"},
    {":macro draw {\n  v0 := 1", 1, 1, "the macro 'draw' is not closed"},
    {": main\nloop\n  clear", 2, 1, "the 'loop' is not closed by 'again'"},
    {": main if v0 == 1 begin clear", 1, 8, "the 'begin' is not closed by 'end'"},
    {": main again", 1, 8, "'again' needs 'loop' before it"},
    {": main end", 1, 8, "'end' needs 'if ... begin' before it"},
    {": main loop if v0 == 1 begin again", 1, 13, "the 'begin' is not closed by 'end'"},
    {": main while v0 == 1", 1, 8, "'while' is only allowed inside 'loop ... again'"},
    {": main if v0 then clear", 1, 14, "expected a comparison (== != < > <= >= key -key) after 'v0', not 'then'"},
    {": main if v0 == 1 clear", 1, 19, "expected 'then' or 'begin' after the condition, not 'clear'"},
    {": main sprite v0 v1 16", 1, 21, "16 does not fit in 4 bits"},
    {": main jump 0x1000", 1, 13, "0x1000 does not fit in 12 bits"},
    {": main plane 4", 1, 14, "4 is too large for 'plane {X}'"},
    {": main sprite v0 5 5", 1, 18, "expected a register after 'v0', not '5'"},
    {": main v0 := random", 1, 20, "expected a number or name after 'random', not the end of the source"},
    {"v0 := 1", 1, 8, "the program has no label 'main' to start at"},
    {":calc x { y }", 1, 11, "undefined name 'y'"},
    {": main :byte { 1 + }", 1, 20, "expected a value, not '}'"},
    {": main :byte { 1 / 0 }", 1, 14, "the value inf is not a number"},
    {": main :byte { @ 70000 }", 1, 16, "'@' reads 70000, outside memory"},
    {": main \"abc", 1, 8, "the string is not closed"},
    {":macro a { a clear }\n: main a", 1, 12, "macros expand inside one another more than 256 deep; does 'a' expand itself?"},
    {":macro a X { a X }\n: main a 1", 1, 14,
     "macros expand to more than 4000000 tokens; does a macro expand itself without end?"},
    {":macro two A B { A B }\n: main two 1", 2, 13, "the macro 'two' needs 2 arguments; the source ends after 1"},
    {": main :assert \"too big\" { 1 > 2 }", 1, 8, "too big"},
    // The language as the reference compiler reads it.
    {": main :byte 300", 1, 14, "300 does not fit in a byte"},
    {": main v0 -= 256", 1, 14, "256 does not fit in a byte"},
    {":stringmode s \"ab\" { }\n:stringmode s \"c\u03bbb\" { }", 2, 18, "the string mode 's' already has the character 'b'"},
    {": \u03bb\u03bb v0 := 300", 1, 12, "300 does not fit in a byte"},
    {": main if v0 == 1 begin\nelse\n  clear", 2, 1, "the 'else' is not closed by 'end'"},
    {": main :monitor later 2 : later", 1, 17, "undefined name 'later'; ':monitor' cannot look ahead"},
    {": main i := target\n:org 0x2000 : target", 2, 15, "for the use of 'target' on line 1: 0x2000 does not fit in 12 bits"},
    {": main :breakpoint 23", 1, 20, "expected the breakpoint's name, not '23'"},
    // A value that is not a number fails an assertion and never becomes an integer.
    {": main :assert \"nan\" { 0 / 0 }", 1, 8, "nan"},
    {":calc x { 0 / 0 }\n: main :org x", 2, 13, "the value nan is not a number"},
    {":calc x { 1 / 0 }\n: main v0 -= x", 2, 14, "the value inf is not a number"},
    // Names from a hostile source are shown escaped and cut.
    {": main jump \x1b[2J", 1, 13, "undefined name '\\x1b[2J'"},
    {": main jump \u03bb\x07", 1, 13, "undefined name '\u03bb\\x07'"},
    {": main :assert \"\\r\x9b\" { 0 }", 1, 8, "\\x0d\\x9b"},
    {": main :org 0x10000", 1, 13, "0x10000 is outside memory (0x0000 to 0xFFFF)"},
    {": main\n:org 0xFFFF 1 2", 2, 1, "the program passes the end of memory (0xFFFF)"},
    {": main 1\n:org 0x200 2", 2, 1, "this writes over 0x200, already written by line 1"},
    {": v3", 1, 3, "'v3' is a register, not a name"},
    {": loop", 1, 3, "'loop' is a reserved word, not a name"},
    {":stringmode s \"ab\" { :byte VALUE }\n: main s \"abc\"", 2, 10, "the string mode 's' has no character 'c'"},
    {": main :unpack 16 far : far", 1, 16, "16 does not fit in 4 bits"},
    {": main :byte \"x\\q\"", 1, 14, "expected a number or a name, not \"x\\q\""},
    {":stringmode s \"x\\q\" { }", 1, 17, "unknown escape in the string"},
    {": main }", 1, 8, "'}' cannot begin a statement"},
    {": main := 1", 1, 8, "':=' cannot begin a statement"},
};

// The prefix Cases may be used again because the suites have different names.
INSTANTIATE_TEST_SUITE_P(Cases, AssemblerFaults, ::testing::ValuesIn(faultCases));

TEST(AssemblerFault, TextIsFileLineColumnMessage)
{
    // Built by hand, so the layout of the text is tested apart from the assembler that normally
    // fills in the fault.
    const Assembler::Fault fault{"game.8o", 12, 5, "undefined name 'x'"};
    EXPECT_EQ(fault.text(), "game.8o:12:5: undefined name 'x'");
    // A file name that would clear the terminal is shown escaped.
    EXPECT_EQ((Assembler::Fault{"a\x1b[2J.8o", 1, 1, "m"}.text()), "a\\x1b[2J.8o:1:1: m");
}

// A name no one would write still gives a short message that shows every byte it shows.
TEST(AssemblerFault, HostileNamesAreEscapedAndCut)
{
    // The length 15 is given because the name contains a zero byte, at which a plain C string
    // would end: twelve characters up to the name, then a, the zero byte and b.
    const Assembler::Result withNul = Assembler::assemble(std::string(": main jump a\0b", 15), "nul.8o");
    ASSERT_FALSE(withNul);
    EXPECT_EQ(withNul.fault().message, "undefined name 'a\\x00b'");

    // Ten million characters must come out as 60 and three dots, so the message stays short
    // however long the name is.
    const Assembler::Result huge = Assembler::assemble(": main jump " + std::string(10'000'000, 'x'), "huge.8o");
    ASSERT_FALSE(huge);
    EXPECT_EQ(huge.fault().message, "undefined name '" + std::string(60, 'x') + "...'");
}

// Hostile nesting ends in a fault, not in a blown stack.
TEST(AssemblerLimits, DeepExpressionsAreRefused)
{
    // Each round adds a parenthesis and a minus sign that takes everything to its right, and close
    // adds the matching parenthesis. The expression is well formed, so its depth is the only thing
    // left to refuse.
    std::string open, close;
    for (int k = 0; k < 100000; ++k) {
        open += "( - ";
        close += ") ";
    }
    const Assembler::Result result = Assembler::assemble(": main :byte { " + open + "1 " + close + "}", "deep.8o");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.fault().message, "the expression is nested too deeply");
}

// XO-CHIP programs may fill memory up to 0xFFFF: 65,024 bytes from 0x200.
TEST(AssemblerLimits, OutputReachesTheEndOfMemory)
{
    // Byte 1 goes to 0xFFFE and byte 2 to 0xFFFF, the last address. The output runs from 0x200
    // through the gap: 0x10000 - 0x200 = 65024 bytes. One more byte would be the fault in the
    // table above about passing the end of memory.
    const Bytes bytes = assembled(": main :org 0xFFFE 1 2");
    ASSERT_EQ(bytes.size(), 65024u);
    EXPECT_EQ(bytes[bytes.size() - 2], 1);
    EXPECT_EQ(bytes.back(), 2);
}

// Names, breakpoints, monitors and lines a debugger reads back.
TEST(AssemblerDebugInfo, NamesTheSource)
{
    const Assembler::Result result = Assembler::assemble(":alias x v3\n"
                                                         ":const speed 4\n"
                                                         ": sub ;\n"
                                                         ":macro twice { clear\n clear }\n"
                                                         ": main\n"
                                                         "  :breakpoint start x := speed\n"
                                                         "  :monitor sub \"x:%2i\"\n"
                                                         "  :monitor v3 4\n"
                                                         "  twice\n"
                                                         "  :org 0x220\n"
                                                         ": buffer 1 2\n",
                                                         "info.8o");
    ASSERT_TRUE(result) << result.fault().text();
    const Assembler::DebugInfo& debug = result.program().debug;
    // The jump to main takes 0x200 and 0x201, so sub is at 0x202, and main follows its two-byte
    // return at 0x204. buffer is where :org put it.
    EXPECT_EQ(debug.labels, (std::map<std::string, std::uint16_t>{{"sub", 0x202}, {"main", 0x204}, {"buffer", 0x220}}));
    EXPECT_EQ(debug.aliases, (std::map<std::string, std::uint8_t>{{"x", 3}}));
    EXPECT_EQ(debug.constants, (std::map<std::string, double>{{"speed", 4}}));
    // The directive writes no bytes: the name belongs to the next address, where x := speed
    // begins.
    EXPECT_EQ(debug.breakpoints, (std::map<std::uint16_t, std::string>{{0x204, "start"}}));
    // Must stop the test on a wrong count, since the entries are read by index below.
    ASSERT_EQ(debug.monitors.size(), 2u);
    EXPECT_EQ(debug.monitors[0].name, "sub");
    EXPECT_FALSE(debug.monitors[0].isRegister);
    EXPECT_EQ(debug.monitors[0].address, 0x202);
    EXPECT_EQ(debug.monitors[0].format, "x:%2i");
    EXPECT_EQ(debug.monitors[0].line, 8);
    EXPECT_TRUE(debug.monitors[1].isRegister);
    // For a register the address field holds the register's number, so isRegister has to be looked
    // at before the address is used as a place in memory.
    EXPECT_EQ(debug.monitors[1].address, 3);
    EXPECT_EQ(debug.monitors[1].length, 4);
    // jump to main (the line of `: main`), `;`, `x := speed`, the macro's two lines, a gap, `1 2`.
    std::vector<int> lines = {6, 6, 3, 3, 7, 7, 4, 4, 5, 5};
    lines.resize(0x20, 0);
    lines.insert(lines.end(), {12, 12});
    EXPECT_EQ(debug.lines, lines);
    EXPECT_EQ(debug.lines.size(), result.program().bytes.size());
}

// A source and the use expected for each byte of its output, in address order.
struct UsesCase {
    const char* what;
    const char* source;
    std::vector<Assembler::ByteUse> uses;
};

void PrintTo(const UsesCase& c, std::ostream* out) { *out << c.what; }

class AssemblerUses : public ::testing::TestWithParam<UsesCase> {};

// The listing tells code from data by what wrote each byte; gaps stay unwritten.
TEST_P(AssemblerUses, MarksWhatWroteEachByte)
{
    const Assembler::Result result = Assembler::assemble(GetParam().source, "uses.8o");
    ASSERT_TRUE(result) << result.fault().text();
    EXPECT_EQ(result.program().debug.uses, GetParam().uses);
    // The uses and the bytes are read by the same offset, so the two lists must have equal length,
    // with gaps counted too.
    EXPECT_EQ(result.program().debug.uses.size(), result.program().bytes.size());
}

// Single letters keep the table below readable: one letter stands for one output byte.
constexpr Assembler::ByteUse I = Assembler::ByteUse::Instruction;
constexpr Assembler::ByteUse D = Assembler::ByteUse::Data;
constexpr Assembler::ByteUse U = Assembler::ByteUse::Unwritten;

// What counts is the statement that wrote a byte, not its value. The address word of i := long is
// still instruction, while :pointer and plain numbers are data. In the gap case clear fills 0x200
// and 0x201, the next four bytes are unwritten, and the 7 at 0x206 is data.
const UsesCase usesCases[] = {
    {"main first: instructions only", ": main clear i := long 0x345", {I, I, I, I, I, I}},
    {"the jump to main is an instruction", ": data 1 :byte 2 : main ;", {I, I, D, D, I, I}},
    {"pointers and :unpack", ": main :pointer main :unpack 1 main clear", {D, D, I, I, I, I, I, I}},
    {"a gap between code and data", ": main clear :org 0x206 7", {I, I, U, U, U, U, D}},
    {"string modes write what their bodies write",
     ":stringmode s \"ab\" { :byte VALUE } : main s \"ba\" v0 := 1", {D, D, I, I}},
};

INSTANTIATE_TEST_SUITE_P(Cases, AssemblerUses, ::testing::ValuesIn(usesCases));

} // namespace

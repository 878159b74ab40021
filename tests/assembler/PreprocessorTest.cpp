/*
 * Runs the preprocessor, and the assembler behind it, on small projects held in memory as a map
 * from path to text. readerOf stands in for the disk, and flatLines renders the flattened text
 * with the origin of each line, so one comparison covers both what was kept and where it came
 * from. Tables cover the directives and their faults. The later tests go through assembleProject
 * to see that files and lines survive into debug information and fault texts, and that sources
 * from disk without directives assemble as they do alone.
 */
#include "assembler/Project.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using Assembler::LineOrigin;
using Assembler::Preprocessed;

// A project held in memory: file paths and their text.
using Files = std::map<std::string, std::string>;

// The reader keeps a reference to the map, so the map must outlive it. Paths are looked up exactly
// as given: a test passes only if the preprocessor has already resolved "../sprites.8o" from
// game/lib to game/sprites.8o. The failure text reappears at the end of the "cannot include"
// fault.
Assembler::FileReader readerOf(const Files& files)
{
    return [&files](const std::string& path, std::string& bytes) {
        const auto found = files.find(path);
        if (found == files.end())
            return Chip8::Result::failure("No such file or directory.");
        bytes = found->second;
        return Chip8::Result();
    };
}

// The project's lines as "FILE:LINE: text", in the order the assembler reads them.
std::vector<std::string> flatLines(const Preprocessed& flat)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Origins and lines of the text are walked in step, one origin for each line. An origin too
    // many would push start beyond the text and make substr throw.
    for (const LineOrigin& origin : flat.origins) {
        // A last line without a line end gives npos, which min cuts back to the end of the text.
        const std::size_t end = std::min(flat.text.find('\n', start), flat.text.size());
        lines.push_back(flat.files[origin.file].path + ":" + std::to_string(origin.line) + ": " +
                        flat.text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// One project that must flatten without a fault, with the options set from outside and the lines
// that should remain.
struct FlattenCase {
    const char* name;
    Files files;                      // the root is "game/main.8o"
    std::vector<std::string> defines;
    std::vector<std::string> lines;   // as flatLines gives them
};

// What each directive keeps, and where every kept line came from.
TEST(Preprocessor, KeepsEachLineWithItsFileAndLine)
{
    // Kept lines keep the numbers of their own file, so gaps show what was dropped. In the nested
    // case :unless NEVER would hold by itself, yet z goes because the :if around it does not. In
    // the segment case main.8o is in data when it includes more.8o, which still starts in code: c3
    // lands between c1 and c2. Afterwards main.8o is in data again, so d2 follows d3. The 17 bytes
    // of level.bin need an explicit length, since the first is zero and would end a C string; they
    // make one line of sixteen and one of a single number.
    const FlattenCase cases[] = {
        {"includes relative to the including file, nested",
         {{"game/main.8o", ": main\n:include \"lib/util.8o\"\n  loop again\n"},
          {"game/lib/util.8o", ": util\n  :include \"../sprites.8o\"\n  return\n"},
          {"game/sprites.8o", ": ball 0x80\n"}},
         {},
         {"game/main.8o:1: : main", "game/lib/util.8o:1: : util", "game/sprites.8o:1: : ball 0x80",
          "game/lib/util.8o:3:   return", "game/main.8o:3:   loop again"}},
        {"a file included twice comes in twice",
         {{"game/main.8o", ":include \"a.8o\"\n:include \"a.8o\"\n"}, {"game/a.8o", "clear"}},
         {},
         {"game/a.8o:1: clear", "game/a.8o:1: clear"}},
        {"a data file comes in as numbers on its :include's line, sixteen a line",
         {{"game/main.8o", ": table\n  :include \"level.bin\" # the map\n"},
          {"game/level.bin", std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\xFF\x10", 17)}},
         {},
         {"game/main.8o:1: : table",
          "game/main.8o:2: 0x00 0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08 0x09 0x0A 0x0B 0x0C 0x0D 0x0E 0xFF",
          "game/main.8o:2: 0x10"}},
        {":if keeps its lines while a :const before it is not 0, :else the others",
         {{"game/main.8o", ":const DEBUG 1  :const HARD 0x0\n:if DEBUG\na\n:else\nb\n:end\n:if HARD\nc\n:else\nd\n:end\n"}},
         {},
         {"game/main.8o:1: :const DEBUG 1  :const HARD 0x0", "game/main.8o:3: a", "game/main.8o:10: d"}},
        {":unless is the other way; an unknown name is unset; nested blocks",
         {{"game/main.8o", ":unless NEVER\n:if NEVER\nx\n:else\ny\n:end\n:end\n:if NEVER\n:unless NEVER\nz\n:end\n:else\nw\n:end\n"}},
         {},
         {"game/main.8o:5: y", "game/main.8o:13: w"}},
        {"a --define sets an option that a :const cannot unset",
         {{"game/main.8o", ":const HARD 0\n:if HARD\nhard\n:end\n:if EASY\neasy\n:end\n"}},
         {"HARD"},
         {"game/main.8o:1: :const HARD 0", "game/main.8o:3: hard"}},
        {"a :const in lines left out, or after the :if, sets nothing",
         {{"game/main.8o", ":if NEVER\n:const A 1\n:end\n:if A\na\n:end\n:if B\nb\n:end\n:const B 1\n"}},
         {},
         {"game/main.8o:10: :const B 1"}},
        {"lines left out include nothing",
         {{"game/main.8o", ":if NEVER\n:include \"missing.8o\"\n:end\nkept\n"}},
         {},
         {"game/main.8o:4: kept"}},
        {"data segments go after all code in source order; each file starts in code",
         {{"game/main.8o", "c1\n:segment data\nd1\n:include \"more.8o\"\nd2\n:segment code\nc2\n"},
          {"game/more.8o", "c3\n:segment data\nd3\n"}},
         {},
         {"game/main.8o:1: c1", "game/more.8o:1: c3", "game/main.8o:7: c2", "game/main.8o:3: d1",
          "game/more.8o:3: d3", "game/main.8o:5: d2"}},
    };
    for (const FlattenCase& c : cases) {
        SCOPED_TRACE(c.name);
        Preprocessed flat;
        // The root's text is handed over directly; the reader is for the files it includes.
        const std::optional<Assembler::Fault> fault =
            Assembler::preprocess("game/main.8o", c.files.at("game/main.8o"), readerOf(c.files), c.defines, flat);
        // ASSERT ends the whole test at the first fault, so the cases after it do not run.
        ASSERT_FALSE(fault) << fault->text();
        EXPECT_EQ(flatLines(flat), c.lines);
    }
}

// One project that must be refused, with the full text of the fault as FILE:LINE:COLUMN: message.
struct FaultCase {
    const char* name;
    Files files; // the root is "main.8o"
    std::string fault;
};

TEST(Preprocessor, RefusesAWrongProjectAtTheLineAtFault)
{
    // Columns count from 1 and include the indent. A wrong argument is reported where it starts:
    // in ":segment text" that is column 10. A block left open is reported at its opening line, and
    // an :end in the including file does not close it. The chain of a loop starts at the file that
    // repeats, so main.8o is missing from the first one, and "./a.8o" is recognised as a.8o.
    const FaultCase cases[] = {
        {"a file included into itself, through another",
         {{"main.8o", ":include \"a.8o\"\n"}, {"a.8o", "\n:include \"b.8o\"\n"}, {"b.8o", "  :include \"./a.8o\"\n"}},
         "b.8o:1:12: a file cannot include itself: a.8o includes b.8o includes a.8o"},
        {"the root included into itself",
         {{"main.8o", ":include \"main.8o\"\n"}},
         "main.8o:1:10: a file cannot include itself: main.8o includes main.8o"},
        {"a missing file, at its :include",
         {{"main.8o", "clear\n\n  :include \"sprites.8o\"\n"}},
         "main.8o:3:12: cannot include \"sprites.8o\": No such file or directory."},
        {"an :unless left open, in the file it is in",
         {{"main.8o", ":include \"a.8o\"\n:end\n"}, {"a.8o", "\n :unless X\n"}},
         "a.8o:2:2: this :unless has no :end"},
        {"an :else left open", {{"main.8o", ":if X\n:else\n"}}, "main.8o:1:1: this :if has no :end"},
        {"an :else without :if", {{"main.8o", "clear\n:else\n"}}, "main.8o:2:1: :else without :if"},
        {"an :end without :if", {{"main.8o", ":if X\n:end\n  :end\n"}}, "main.8o:3:3: :end without :if"},
        {"a second :else", {{"main.8o", ":if X\n:else\n:else\n:end\n"}},
         "main.8o:3:1: a second :else for the :if of line 1"},
        {"an :if without a name", {{"main.8o", ":if\n:end\n"}}, "main.8o:1:1: :if takes one option name"},
        {"a segment of no known kind", {{"main.8o", ":segment text\n"}},
         "main.8o:1:10: :segment takes code or data, not text"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        Preprocessed flat;
        const std::optional<Assembler::Fault> fault =
            Assembler::preprocess("main.8o", c.files.at("main.8o"), readerOf(c.files), {}, flat);
        // Must stop here when there is no fault, because the next line dereferences it.
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->text(), c.fault);
    }
}

// Files that include each other over and over, never in a loop, would multiply without end;
// each file is read once however often it is included.
TEST(Preprocessor, RefusesIncludesThatMultiplyWithoutEnd)
{
    Files files;
    // Each of f0 to f19 includes the next file twice, so the include lines double at each level: 2
    // + 4 + ... + 2^20, about two million in full. No file ever includes itself, so the check for
    // loops cannot stop this and the limit has to.
    for (int k = 0; k < 20; ++k) {
        const std::string next = ":include \"f" + std::to_string(k + 1) + ".8o\"\n";
        files["f" + std::to_string(k) + ".8o"] = next + next;
    }
    // The chain ends in an empty file, so f19's includes resolve too.
    files["f20.8o"] = "";
    int reads = 0;
    // Wraps the plain reader to count how often a file is really fetched.
    const Assembler::FileReader counted = [&files, &reads](const std::string& path, std::string& bytes) {
        ++reads;
        return readerOf(files)(path, bytes);
    };
    Preprocessed flat;
    const std::optional<Assembler::Fault> fault = Assembler::preprocess("f0.8o", files.at("f0.8o"), counted, {}, flat);
    ASSERT_TRUE(fault);
    EXPECT_NE(fault->message.find("more than 65536 :include lines"), std::string::npos) << fault->text();
    // f1 to f20 once each; f0 came in as text and was never asked for.
    EXPECT_EQ(reads, 20);
}

TEST(Preprocessor, DumpOptionsTellsTheOptionsSetAtItsLine)
{
    // The first dump stands before the :const line, so it knows only the option from outside,
    // whose value is 1. The one in b.8o sees SPEED from the including file, printed in decimal
    // (0x1E is 30), and not OFF, because 0 leaves an option unset. The dump inside :if NEVER
    // prints nothing.
    const Files files{{"main.8o", ":dump-options\n:const SPEED 0x1E :const OFF 0\n:include \"b.8o\"\n"},
                      {"b.8o", ":if NEVER\n:dump-options\n:end\n:dump-options # here\n"}};
    Preprocessed flat;
    ASSERT_FALSE(Assembler::preprocess("main.8o", files.at("main.8o"), readerOf(files), {"DEBUG"}, flat));
    EXPECT_EQ(flat.options, "main.8o:1: options set: DEBUG=1\n"
                            "b.8o:4: options set: DEBUG=1 SPEED=30\n");
    // The same object is used again on purpose: its options must be replaced by this run's, not
    // added to.
    ASSERT_FALSE(Assembler::preprocess("main.8o", ":dump-options\n", readerOf(files), {}, flat));
    EXPECT_EQ(flat.options, "main.8o:1: no options set\n");
}

// The assembler's faults and debug information speak of the files the lines are in.
TEST(Project, FaultsAndLinesNameTheIncludedFiles)
{
    // The include comes before i := ball, so ball's byte takes 0x200 and the load becomes A2 00.
    // The loop at 0x203 jumps to itself, 12 03. The data segment moves the table behind it
    // although its :include stands earlier in the file.
    const Files files{{"game/main.8o", ": main\n  :include \"sprites.8o\"\n  i := ball\n:segment data\n"
                                       ":include \"table.ch8\"\n:segment code\n  loop again\n"},
                      {"game/sprites.8o", "\n# the ball\n: ball\n  0x80\n"},
                      {"game/table.ch8", std::string("\x12\x34", 2)}};
    const Assembler::ProjectAssembly built =
        Assembler::assembleProject("game/main.8o", files.at("game/main.8o"), readerOf(files), {});
    ASSERT_TRUE(built.result) << built.result.fault().text();
    const Assembler::DebugInfo& debug = built.result.program().debug;
    // 0x200 ball's byte, then i := ball, the loop, and the table after all code.
    EXPECT_EQ(built.result.program().bytes,
              (std::vector<std::uint8_t>{0x80, 0xA2, 0x00, 0x12, 0x03, 0x12, 0x34}));
    // The root is file 0 and the others follow in the order they were included.
    ASSERT_EQ(debug.files.size(), 3u);
    EXPECT_EQ(debug.files[1].path, "game/sprites.8o");
    EXPECT_EQ(debug.files[1].lines, (std::vector<std::string>{"", "# the ball", ": ball", "  0x80"}));
    EXPECT_EQ(debug.files[2].path, "game/table.ch8");
    EXPECT_EQ(debug.lines, (std::vector<int>{4, 3, 3, 7, 7, 5, 5}));
    EXPECT_EQ(debug.lineFiles, (std::vector<std::uint16_t>{1, 0, 0, 0, 0, 0, 0}));

    const Files faulty{{"main.8o", ": main\n:include \"sprites.8o\"\n: ball\n"},
                       {"sprites.8o", "\n\n: ball\n  0x80\n"},
                       {"other.8o", ":include \"main.8o\"\n"}};
    // main.8o is once the root and once included by other.8o. The fault must read the same both
    // times, since it names the file a line is in and not the root.
    for (const char* root : {"main.8o", "other.8o"}) {
        const Assembler::ProjectAssembly refused =
            Assembler::assembleProject(root, faulty.at(root), readerOf(faulty), {});
        ASSERT_FALSE(refused.result);
        EXPECT_EQ(refused.result.fault().text(),
                  "main.8o:3:3: 'ball' is already defined (sprites.8o:3)");
    }
    // The fault lies in an included file and is found only when a name cannot be resolved. Column
    // 8 is where nowhere starts, after two spaces, jump and one more space.
    const Files undefined{{"main.8o", ": main\n:include \"a.8o\"\n"}, {"a.8o", "\n  jump nowhere\n"}};
    const Assembler::ProjectAssembly refused =
        Assembler::assembleProject("main.8o", undefined.at("main.8o"), readerOf(undefined), {});
    ASSERT_FALSE(refused.result);
    EXPECT_EQ(refused.result.fault().text(), "a.8o:2:8: undefined name 'nowhere'");
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// Every source of the manual's folder (the examples and the corpus, faulty ones included)
// assembles through the preprocessor exactly as without it.
TEST(Project, ASourceWithoutDirectivesAssemblesAsItself)
{
    const std::filesystem::path folder(CHIP8VM_OCTO_DIR);
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no sources at " << folder;
    // A reader over an empty map refuses any path, so a source that tried to include something
    // would end in a fault and differ from the plain run.
    const Files none;
    int compared = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.path().extension() != ".8o")
            continue;
        SCOPED_TRACE(entry.path().string());
        const std::string text = readFile(entry.path());
        const std::string name = entry.path().filename().string();
        const Assembler::Result alone = Assembler::assemble(text, name);
        const Assembler::ProjectAssembly project = Assembler::assembleProject(name, text, readerOf(none), {});
        ++compared;
        EXPECT_EQ(project.options, "");
        // Both must have ended the same way before either result is opened, since what follows
        // reads the fault or the program of both.
        ASSERT_EQ(project.result.ok(), alone.ok());
        // A source refused by both has no program to compare, only the text of its fault.
        if (!alone) {
            EXPECT_EQ(project.result.fault().text(), alone.fault().text());
            continue;
        }
        const Assembler::Program& got = project.result.program();
        const Assembler::Program& want = alone.program();
        EXPECT_EQ(got.bytes, want.bytes);
        EXPECT_EQ(got.debug.lines, want.debug.lines);
        EXPECT_EQ(got.debug.labels, want.debug.labels);
        EXPECT_EQ(got.debug.monitors.size(), want.debug.monitors.size());
        // The loop stops at the shorter list, because a difference in size has been reported but
        // does not end the test.
        for (std::size_t k = 0; k < std::min(got.debug.monitors.size(), want.debug.monitors.size()); ++k)
            EXPECT_EQ(got.debug.monitors[k].line, want.debug.monitors[k].line);
        // With a single file the debug information must name file 0 for each entry in lines.
        EXPECT_EQ(got.debug.lineFiles, std::vector<std::uint16_t>(want.debug.lines.size(), 0));
        ASSERT_EQ(got.debug.files.size(), 1u);
        EXPECT_EQ(got.debug.files[0].path, name);
    }
    // A lower bound, so that sources may be added freely while a folder that has lost most of its
    // files does not pass unnoticed.
    EXPECT_GE(compared, 100);
}

} // namespace

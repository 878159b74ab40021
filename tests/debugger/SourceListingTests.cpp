#include "debugger/SourceListing.h"

#include "assembler/Project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Assembler::ByteUse;

// The listed text of a row, as the debugger gives it, for the texts below.
struct RowCase {
    std::uint32_t address;
    const char* listed;
    std::uint16_t word;
    const char* text;
};

// What the rows of `listing` from `first` to `end` say: label rows, data rows with `memory`'s bytes,
// and instruction rows with the listed text of `cases` for their address ("?" for others).
std::vector<std::string> rowTexts(const SourceListing& listing, std::uint32_t first, std::uint32_t end,
                                  const std::vector<std::uint8_t>& memory, const std::vector<RowCase>& cases)
{
    std::vector<std::string> texts;
    auto from = static_cast<std::size_t>(listing.rowOf(first));
    while (from > 0 && listing.rows()[from - 1].label) // the labels above it too
        --from;
    for (std::size_t index = from; index < listing.rows().size(); ++index) {
        const SourceListing::Row& row = listing.rows()[index];
        if (row.address >= end)
            break;
        const auto given = std::find_if(cases.begin(), cases.end(), [&](const RowCase& c) { return c.address == row.address; });
        texts.push_back(given == cases.end() || row.label || row.dataBytes
                            ? listing.text(row, "?", 0, memory.data() + row.address)
                            : listing.text(row, given->listed, given->word));
    }
    return texts;
}

TEST(SourceListing, LabelRowsAboveTheirAddressTargetsNamedAndLines)
{
    const Assembler::Result assembled = Assembler::assemble(": main\n"
                                                            "  v0 := 1\n"
                                                            ": main-loop : also\n"
                                                            "  main-loop\n"
                                                            "  jump main\n"
                                                            "  jump 0x300\n",
                                                            "t.8o");
    ASSERT_TRUE(assembled.ok());
    // Without what the assembler says of the bytes and its files: words and line numbers only.
    Assembler::DebugInfo debug = assembled.program().debug;
    debug.uses.clear();
    debug.files.clear();
    debug.lineFiles.clear();
    const SourceListing listing(debug, 0x210, 0);

    // Rows: words 0x0 to 0x1FE, then ": main", 0x200, ": main-loop", ": also" (as the source
    // defines them; the last, "also", names the call), 0x202, ...
    const std::vector<SourceListing::Row>& rows = listing.rows();
    ASSERT_EQ(rows.size(), 0x210u / 2 + 3);
    const std::int32_t first = listing.rowOf(0x200);
    EXPECT_EQ(first, 0x100 + 1);
    EXPECT_EQ(listing.text(rows[first - 1], "", 0), ": main");
    EXPECT_EQ(listing.text(rows[first + 1], "", 0), ": main-loop");
    EXPECT_EQ(listing.text(rows[first + 2], "", 0), ": also");
    EXPECT_EQ(listing.rowOf(0x202), first + 3);
    EXPECT_EQ(listing.rowOf(0x203), first + 3) << "an odd address is the word before it";
    EXPECT_EQ(rows[static_cast<std::size_t>(listing.rowOf(0x202))].address, 0x202u);

    const RowCase cases[] = {
        {0x200, "200 6001 load V0, 1", 0x6001, "200 6001 load V0, 1   line 2"},
        {0x202, "202 2202 call 202", 0x2202, "202 2202 call also   line 4"},
        {0x204, "204 1200 jump 200", 0x1200, "204 1200 jump main   line 5"},
        {0x206, "206 1300 jump 300", 0x1300, "206 1300 jump 300   line 6"}, // no label there
        {0x204, "204 1200  jump 0x200", 0x1200, "204 1200  jump main   line 5"}, // Octo's syntax
        {0x206, "206 1300  jump 0x300", 0x1300, "206 1300  jump 0x300   line 6"},
        {0x208, "208 0000 ", 0x0000, "208 0000 "},                          // no statement wrote it
        {0x100, "100 0000 ", 0x0000, "100 0000 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listed);
        EXPECT_EQ(listing.text(rows[static_cast<std::size_t>(listing.rowOf(c.address))], c.listed, c.word), c.text);
    }
}

// A row written by an included file names that file, as the root's rows name theirs.
TEST(SourceListing, RowsOfAnIncludedFileNameIt)
{
    const Assembler::FileReader read = [](const std::string& path, std::string& bytes) {
        if (path != "game/lib/sprites.8o")
            return Chip8::Result::failure("No such file or directory.");
        bytes = "\n: ball\n  0x60 0xF0\n";
        return Chip8::Result();
    };
    const Assembler::ProjectAssembly assembled =
        Assembler::assembleProject("game/main.8o", ": main\n  v0 := 1\n:include \"lib/sprites.8o\"\n", read, {});
    ASSERT_TRUE(assembled.result.ok()) << assembled.result.fault().text();
    const std::vector<std::uint8_t>& bytes = assembled.result.program().bytes;
    std::vector<std::uint8_t> memory(0x1000);
    std::copy(bytes.begin(), bytes.end(), memory.begin() + 0x200);
    const SourceListing listing(assembled.result.program().debug, memory.size(), 0);
    EXPECT_EQ(rowTexts(listing, 0x200, 0x204, memory, {{0x200, "200 6001 load V0, 1", 0x6001, ""}}),
              (std::vector<std::string>{
                  ": main",
                  "200 6001 load V0, 1   v0 := 1   main.8o:2",
                  ": ball",
                  "202 60 F0   data   sprites.8o:3",
              }));
}

// A program of code, data under two labels, the second at an odd address, and code again from
// an odd address, written in two files:
//   game.8o   1 ": main"  2 "  i := glyph"  3 "\tsprite v0 v0 5  # draw"  4 "  jump main"
//             5 ":include \"sprites.8o\""  6 ": tail 0x81 0x42"  7 ": done"  8 "  return"
//   sprites.8o  1 ": glyph"  2 "  0xC0 0xC0 0x3C 0x3C 0x18"
class WrittenSource : public testing::Test {
protected:
    void SetUp() override
    {
        const struct {
            std::uint32_t from, to; // bytes from 0x200
            ByteUse use;
            int line;
            std::uint16_t file;
        } spans[] = {
            {0x0, 0x2, ByteUse::Instruction, 2, 0}, {0x2, 0x4, ByteUse::Instruction, 3, 0},
            {0x4, 0x6, ByteUse::Instruction, 4, 0}, {0x6, 0xB, ByteUse::Data, 2, 1},
            {0xB, 0xD, ByteUse::Data, 6, 0},        {0xD, 0xF, ByteUse::Instruction, 8, 0},
        };
        for (const auto& span : spans)
            for (std::uint32_t k = span.from; k < span.to; ++k) {
                debug.uses.push_back(span.use);
                debug.lines.push_back(span.line);
                debug.lineFiles.push_back(span.file);
            }
        debug.labels = {{"main", 0x200}, {"glyph", 0x206}, {"tail", 0x20B}, {"done", 0x20D}};
        debug.files.push_back({"/home/someone/game/game.8o",
                               {": main", "  i := glyph", "\tsprite v0 v0 5  # draw", "  jump main",
                                ":include \"sprites.8o\"", ": tail 0x81 0x42", ": done", "  return\r"}});
        debug.files.push_back({"/home/someone/game/sprites.8o", {": glyph", "  0xC0 0xC0 0x3C 0x3C 0x18"}});
        const std::vector<std::uint8_t> bytes = {0xA2, 0x06, 0xD0, 0x05, 0x12, 0x00, 0xC0, 0xC0,
                                                 0x3C, 0x3C, 0x18, 0x81, 0x42, 0x00, 0xEE};
        std::copy(bytes.begin(), bytes.end(), memory.begin() + 0x200);
    }

    Assembler::DebugInfo debug;
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(0x1000);
    const std::vector<RowCase> listed = {
        {0x200, "200 A206 loadi 206", 0xA206, ""},
        {0x202, "202 D005 draw V0, V0, 5", 0xD005, ""},
        {0x204, "204 1200 jump 200", 0x1200, ""},
        {0x20D, "20D 00EE return", 0x00EE, ""},
        {0x20F, "20F 0000 ", 0x0000, ""},
        {0x210, "210 0000 ", 0x0000, ""},
        {0x1FF, "1FF 00A2 ", 0x00A2, ""},
    };
};

// Data as data under its label, in rows of up to four bytes that end at a label, with the
// place that wrote them; a label at an odd address above its own row; code from where the
// source starts it; each row of the source's code with its line's text and place. Past the program, words on pc's side again.
TEST_F(WrittenSource, RowsShowWhatTheSourceWrote)
{
    const SourceListing listing(debug, memory.size(), 0);
    EXPECT_EQ(rowTexts(listing, 0x200, 0x212, memory, listed),
              (std::vector<std::string>{
                  ": main",
                  "200 A206 loadi 206   i := glyph   game.8o:2",
                  "202 D005 draw V0, V0, 5   sprite v0 v0 5  # draw   game.8o:3",
                  "204 1200 jump main   jump main   game.8o:4",
                  ": glyph",
                  "206 C0 C0 3C 3C   data   sprites.8o:2",
                  "20A 18   data   sprites.8o:2",
                  ": tail",
                  "20B 81 42   data   game.8o:6",
                  ": done",
                  "20D 00EE return   return   game.8o:8",
                  "20F 0000 ",
                  "210 0000 ",
              }));

    const struct {
        std::uint32_t address;
        std::uint32_t rowStart;
    } holders[] = {
        {0x200, 0x200}, {0x201, 0x200}, {0x206, 0x206}, {0x209, 0x206}, {0x20A, 0x20A},
        {0x20B, 0x20B}, {0x20C, 0x20B}, {0x20D, 0x20D}, {0x20E, 0x20D}, {0x20F, 0x20F}, {0x211, 0x210},
    };
    for (const auto& h : holders) {
        SCOPED_TRACE(h.address);
        const SourceListing::Row& row = listing.rows()[static_cast<std::size_t>(listing.rowOf(h.address))];
        EXPECT_EQ(row.address, h.rowStart);
        EXPECT_EQ(row.label, nullptr) << "never a label row";
    }
}

// With pc on odd addresses the rows outside the program move to its side; the source's own stay.
TEST_F(WrittenSource, PcsParityMovesOnlyTheRowsTheSourceDidNotWrite)
{
    const SourceListing listing(debug, memory.size(), 1);
    const std::vector<std::string> texts = rowTexts(listing, 0x1FF, 0x212, memory, listed);
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[0], "1FF 00A2 ");
    EXPECT_EQ(texts[1], ": main") << "0x1FF stops where the code starts";
    EXPECT_EQ(texts[2], "200 A206 loadi 206   i := glyph   game.8o:2");
    std::vector<std::uint32_t> after;
    for (auto index = static_cast<std::size_t>(listing.rowOf(0x20D)); index < listing.rows().size(); ++index)
        if (listing.rows()[index].address < 0x215)
            after.push_back(listing.rows()[index].address);
    EXPECT_EQ(after, (std::vector<std::uint32_t>{0x20D, 0x20F, 0x211, 0x213}));
}

// Debug information that lacks a file, a line of it or the bytes' uses still gives rows.
TEST_F(WrittenSource, MissingFilesAndLinesFallBackToTheLineNumber)
{
    const struct {
        const char* name;
        std::function<void(Assembler::DebugInfo&)> change;
        const char* text; // row 0x200
    } cases[] = {
        {"no files", [](Assembler::DebugInfo& d) { d.files.clear(); }, "200 A206 loadi 206   line 2"},
        {"no file of each byte", [](Assembler::DebugInfo& d) { d.lineFiles.clear(); }, "200 A206 loadi 206   line 2"},
        {"a file index past the files", [](Assembler::DebugInfo& d) { d.lineFiles[0] = 7; }, "200 A206 loadi 206   line 2"},
        {"a line past the file's", [](Assembler::DebugInfo& d) { d.lines[0] = 99; }, "200 A206 loadi 206   game.8o:99"},
        {"no uses: words", [](Assembler::DebugInfo& d) { d.uses.clear(); }, "200 A206 loadi 206   i := glyph   game.8o:2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Assembler::DebugInfo changed = debug;
        c.change(changed);
        const SourceListing listing(changed, memory.size(), 0);
        EXPECT_EQ(listing.text(listing.rows()[static_cast<std::size_t>(listing.rowOf(0x200))], listed[0].listed,
                               listed[0].word),
                  c.text);
        EXPECT_EQ(listing.rows()[static_cast<std::size_t>(listing.rowOf(0x20B))].address, 0x20Bu)
            << "the odd label's row";
    }
}

// Needs the assembler to fill DebugInfo::uses, files and lineFiles: until it does, the rows of
// data are words and the rows say only "line N".
TEST(SourceListing, AnAssembledSourceIsListedAsItWasWritten)
{
    const Assembler::Result assembled = Assembler::assemble(": main\n"
                                                            "  i := glyph\n"
                                                            "  sprite v0 v0 5\n"
                                                            "  jump main\n"
                                                            ": glyph\n"
                                                            "  0xC0 0xC0 0x3C 0x3C 0x18\n"
                                                            ": tail\n"
                                                            "  0x81 0x42\n",
                                                            "game.8o");
    ASSERT_TRUE(assembled.ok());
    const std::vector<std::uint8_t>& bytes = assembled.program().bytes;
    std::vector<std::uint8_t> memory(0x1000);
    std::copy(bytes.begin(), bytes.end(), memory.begin() + 0x200);
    const SourceListing listing(assembled.program().debug, memory.size(), 0);
    EXPECT_EQ(rowTexts(listing, 0x200, 0x20D, memory, {{0x202, "202 D005 draw V0, V0, 5", 0xD005, ""}}),
              (std::vector<std::string>{
                  ": main",
                  "?   i := glyph   game.8o:2",
                  "202 D005 draw V0, V0, 5   sprite v0 v0 5   game.8o:3",
                  "?   jump main   game.8o:4",
                  ": glyph",
                  "206 C0 C0 3C 3C   data   game.8o:6",
                  "20A 18   data   game.8o:6",
                  ": tail",
                  "20B 81 42   data   game.8o:8",
              }));
}

// Labels at one address are listed in the order the source defines them, and the last, nearest
// the code, names a jump to them, as every debugger text names that address.
TEST(SourceListing, LabelsAtOneAddressInTheSourcesOrderTheLastNamingJumps)
{
    const Assembler::Result assembled =
        Assembler::assemble(": main\n  jump beta\n: gamma\n: alpha\n: beta\n  jump main\n", "order.8o");
    ASSERT_TRUE(assembled.ok()) << assembled.fault().text();
    const SourceListing listing(assembled.program().debug, 0x210, 0);
    std::vector<std::string> labelRows;
    for (const SourceListing::Row& row : listing.rows())
        if (row.label)
            labelRows.push_back(*row.label);
    EXPECT_EQ(labelRows, (std::vector<std::string>{"main", "gamma", "alpha", "beta"}));
    const SourceListing::Row& jump = listing.rows()[static_cast<std::size_t>(listing.rowOf(0x200))];
    EXPECT_EQ(listing.text(jump, "200 1202 jump 202", 0x1202).substr(0, 18), "200 1202 jump beta");
}

} // namespace

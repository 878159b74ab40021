#include "debugger/SourceListing.h"

#include "assembler/Project.h"

#include <gtest/gtest.h>

namespace {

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
    const Assembler::DebugInfo& debug = assembled.program().debug;
    const SourceListing listing(debug, 0x210, 0);

    // Rows: words 0x0 to 0x1FE, then ": main", 0x200, ": also", ": main-loop", 0x202, ...
    const std::vector<SourceListing::Row>& rows = listing.rows();
    ASSERT_EQ(rows.size(), 0x210u / 2 + 3);
    const std::int32_t first = listing.rowOf(0x200);
    EXPECT_EQ(first, 0x100 + 1);
    EXPECT_EQ(listing.text(rows[first - 1], "", 0), ": main");
    EXPECT_EQ(listing.text(rows[first + 1], "", 0), ": also");
    EXPECT_EQ(listing.text(rows[first + 2], "", 0), ": main-loop");
    EXPECT_EQ(listing.rowOf(0x202), first + 3);
    EXPECT_EQ(listing.rowOf(0x203), first + 3) << "an odd address is the word before it";
    EXPECT_EQ(rows[static_cast<std::size_t>(listing.rowOf(0x202))].address, 0x202u);

    const struct {
        std::uint32_t address;
        const char* listed;
        std::uint16_t word;
        const char* text;
    } cases[] = {
        {0x200, "200 6001 load V0, 1", 0x6001, "200 6001 load V0, 1  # line 2"},
        {0x202, "202 2202 call 202", 0x2202, "202 2202 call also  # line 4"},
        {0x204, "204 1200 jump 200", 0x1200, "204 1200 jump main  # line 5"},
        {0x206, "206 1300 jump 300", 0x1300, "206 1300 jump 300  # line 6"}, // no label there
        {0x204, "204 1200  jump 0x200", 0x1200, "204 1200  jump main  # line 5"}, // Octo's syntax
        {0x206, "206 1300  jump 0x300", 0x1300, "206 1300  jump 0x300  # line 6"},
        {0x208, "208 0000 ", 0x0000, "208 0000 "},                          // no statement wrote it
        {0x100, "100 0000 ", 0x0000, "100 0000 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listed);
        EXPECT_EQ(listing.text(rows[static_cast<std::size_t>(listing.rowOf(c.address))], c.listed, c.word), c.text);
    }
}

// A row written by an included file names that file; the root's rows keep their line alone.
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
    const SourceListing listing(assembled.result.program().debug, 0x210, 0);
    const auto rowText = [&listing](std::uint32_t address, const std::string& listed) {
        return listing.text(listing.rows()[static_cast<std::size_t>(listing.rowOf(address))], listed, 0);
    };
    EXPECT_EQ(rowText(0x200, "200 6001 load V0, 1"), "200 6001 load V0, 1  # line 2");
    EXPECT_EQ(rowText(0x202, "202 60F0 load V0, F0"), "202 60F0 load V0, F0  # sprites.8o:3");
}

} // namespace

#include "debugger/Debugger.h"

#include "tests/debugger/TestFont.h"
#include "vm/VirtualMachine.h"

#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

class DebuggerListing : public ::testing::Test {
protected:
    void SetUp() override
    {
        machine->reset();
        machine->debugger = &debugger;
        debugger.attach(machine.get());
    }

    void put(std::uint16_t address, std::uint16_t word)
    {
        machine->memory[address] = static_cast<std::uint8_t>(word >> 8);
        machine->memory[address + 1] = static_cast<std::uint8_t>(word);
    }

    // Rebuilds the listing around `pc`, the current row showing `opcode`; true unless
    // the machine would stop there.
    bool listAt(std::uint16_t pc, std::uint16_t opcode)
    {
        machine->pc = pc;
        debugger.list(opcode);
        return debugger.onInstruction(opcode);
    }

    static unsigned addressOf(const DisassemblyLine& line)
    {
        return static_cast<unsigned>(std::stoul(line.text.substr(0, line.text.find(' ')), nullptr, 16));
    }

    std::unique_ptr<Chip8::VirtualMachine> machine = std::make_unique<Chip8::VirtualMachine>();
    Debugger debugger;
};

TEST_F(DebuggerListing, LineCountGivesEvenNumberOfLinesWithCurrentInTheMiddle)
{
    struct Case {
        int lineCount;
        std::size_t lines;
        const char* first; // text of line 0, "" when there is none
    };
    const Case cases[] = {
        {0, 0, ""},
        {1, 0, ""},
        {2, 2, "2FE 0 "},
        {50, 50, "2CE 0 "},
        {51, 50, "2CE 0 "},
        {-7, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineCount);
        debugger.lineCount = c.lineCount;
        EXPECT_TRUE(listAt(0x300, 0x6A02));
        ASSERT_EQ(debugger.lines.size(), c.lines);
        if (c.lines == 0)
            continue;
        EXPECT_EQ(debugger.lines.front().text, c.first);
        const std::size_t middle = static_cast<std::size_t>(c.lineCount / 2);
        for (std::size_t i = 0; i < debugger.lines.size(); ++i)
            EXPECT_EQ(debugger.lines[i].current, i == middle) << i;
        EXPECT_EQ(debugger.lines[middle].text, "300 6A02 load VA, 2");
    }
}

TEST_F(DebuggerListing, RowsShowAddressWordAndMnemonicFromMemoryButCurrentWordFromArgument)
{
    put(0x2FE, 0x00E0);
    put(0x300, 0x1234); // the argument wins over memory for the current line
    put(0x302, 0xD12F);
    listAt(0x300, 0x6A02);
    EXPECT_EQ(debugger.lines[24].text, "2FE E0 clearscreen");
    EXPECT_EQ(debugger.lines[25].text, "300 6A02 load VA, 2");
    EXPECT_EQ(debugger.lines[26].text, "302 D12F draw V1, V2, 15");
    EXPECT_EQ(debugger.lines[49].text, "330 0 ");
}

TEST_F(DebuggerListing, RowsFollowChangedMemoryAndShiftFlavour)
{
    put(0x302, 0x8126);
    listAt(0x300, 0x0000);
    EXPECT_EQ(debugger.lines[26].text, "302 8126 shiftright V1");

    machine->shiftFromVy = true;
    listAt(0x300, 0x0000);
    EXPECT_EQ(debugger.lines[26].text, "302 8126 shiftright V1, V2");

    put(0x302, 0x00EE); // a program that rewrites its own code
    listAt(0x300, 0x0000);
    EXPECT_EQ(debugger.lines[26].text, "302 EE return");

    listAt(0x302, 0x00E0); // and the current line's word is the argument, not the cached row
    EXPECT_EQ(debugger.lines[25].text, "302 E0 clearscreen");
    EXPECT_EQ(debugger.disassemble(0x812E), "shiftleft V1, V2");
}

TEST_F(DebuggerListing, RowsOutsideMemoryAreDroppedButTheCurrentRowStays)
{
    struct Case {
        std::uint16_t pc;
        std::size_t lines;
        unsigned first;
        unsigned last;
    };
    const Case cases[] = {
        {0x0000, 25, 0x000, 0x030}, // nothing below address 0
        {0x0010, 33, 0x000, 0x040},
        {0x0011, 33, 0x001, 0x041},
        {0x0FFC, 26, 0xFCA, 0xFFC}, // the last whole word starts at FFD
        {0x0FFE, 26, 0xFCC, 0xFFE},
        {0x0FFF, 26, 0xFCD, 0xFFF},
        {0xFFFF, 1, 0xFFFF, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pc);
        listAt(c.pc, 0x6A02);
        ASSERT_EQ(debugger.lines.size(), c.lines);
        EXPECT_EQ(addressOf(debugger.lines.front()), c.first);
        EXPECT_EQ(addressOf(debugger.lines.back()), c.last);
        for (const DisassemblyLine& line : debugger.lines) {
            const unsigned address = addressOf(line);
            EXPECT_EQ(line.current, address == c.pc) << line.text;
            if (line.current)
                EXPECT_EQ(line.text.substr(line.text.find(' ')), " 6A02 load VA, 2");
            else
                EXPECT_LE(address, 0xFFDu) << line.text;
        }
    }
}

TEST_F(DebuggerListing, BreakpointStopsTheMachineWithTheListingShowingIt)
{
    put(0x200, 0x6005);
    put(0x202, 0x6106);
    debugger.breakpoints = {0x300, 0x202};
    machine->pc = 0x200;
    machine->stepInstruction();
    EXPECT_EQ(machine->pc, 0x202);
    EXPECT_NE(machine->status, Chip8::Stopped);

    machine->stepInstruction();
    EXPECT_EQ(machine->pc, 0x202);
    EXPECT_EQ(machine->V[1], 0);
    EXPECT_EQ(machine->status, Chip8::Stopped);
    EXPECT_EQ(debugger.lines[25].text, "202 6106 load V1, 6");
    EXPECT_TRUE(debugger.lines[25].current);
}

TEST_F(DebuggerListing, RunningWithoutBreakpointsLeavesTheListingToRefresh)
{
    put(0x200, 0x6005);
    put(0x202, 0x6106);
    machine->pc = 0x200;
    debugger.refresh();
    EXPECT_EQ(debugger.lines[25].text, "200 6005 load V0, 5");
    machine->stepInstruction(); // the listing is not rebuilt per instruction
    EXPECT_EQ(debugger.lines[25].text, "200 6005 load V0, 5");
    debugger.refresh(); // the current row's word comes from memory
    EXPECT_EQ(debugger.lines[25].text, "202 6106 load V1, 6");
    EXPECT_TRUE(debugger.lines[25].current);
}

TEST_F(DebuggerListing, XoChipLongLoadIsOneRowOfFourBytes)
{
    const Chip8::Profile& xoChip = *Chip8::findProfile("xochip");
    put(0x302, 0xF000);
    put(0x304, 0x1234);
    put(0x306, 0xF301);
    put(0xFFFC, 0xF000); // its address would lie beyond memory
    listAt(0x300, 0x0000);
    EXPECT_EQ(debugger.lines[26].text, "302 F000 NOT SUPPORTED: F0NN, I = 28bit address"); // native as ever
    EXPECT_EQ(debugger.lines[27].text, "304 1234 jump 234");

    machine->profile = &xoChip;
    debugger.attach(machine.get());
    listAt(0x300, 0x0000);
    EXPECT_EQ(debugger.lines[26].text, "302 F000 loadilong 1234");
    EXPECT_EQ(debugger.lines[27].text, "306 F301 planes 3");
    EXPECT_EQ(debugger.lines.size(), 49u); // one row fewer: the address word has none

    put(0x304, 0xABCD); // the address is rewritten: the cached row follows
    listAt(0x300, 0x0000);
    EXPECT_EQ(debugger.lines[26].text, "302 F000 loadilong ABCD");

    listAt(0x302, 0xF000); // the current row takes its address from memory
    EXPECT_EQ(debugger.lines[25].text, "302 F000 loadilong ABCD");
    EXPECT_EQ(debugger.lines[26].text, "306 F301 planes 3");

    listAt(0x304, 0xABCD); // a jump into the address word shows it as the current row
    EXPECT_EQ(debugger.lines[24].text, "302 F000 loadilong ABCD");
    EXPECT_EQ(debugger.lines[25].text, "304 ABCD loadi BCD");
    EXPECT_TRUE(debugger.lines[25].current);

    listAt(0xFFF0, 0x0000);
    EXPECT_EQ(debugger.lines.back().text, "FFFC F000 loadilong 0");
    EXPECT_EQ(debugger.disassemble(0xF73A), "loadpitch V7");
}

TEST(DebuggerUnattached, ListsNothingAndLetsEveryInstructionRun)
{
    Debugger debugger;
    EXPECT_TRUE(debugger.onInstruction(0x00E0));
    debugger.refresh();
    EXPECT_TRUE(debugger.lines.empty());
    EXPECT_EQ(debugger.disassemble(0x8126), "shiftright V1");
}

class DisassemblyItemsDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display";
        ASSERT_TRUE(loadTestFont());
        lines = {{false, "2FE E0 clearscreen"}, {true, "300 6A02 load VA, 2"}, {false, "302 0 "}};
    }

    // The colour a line's background leaves over black, at the far right where no text is.
    sf::Color backgroundAt(unsigned index)
    {
        sf::RenderTexture target;
        target.create(400, 40);
        target.clear(sf::Color::Black);
        items.drawItem(index, {0, 0}, {400, 40}, target);
        target.display();
        return target.getTexture().copyToImage().getPixel(390, 2);
    }

    std::vector<DisassemblyLine> lines;
    Debugger::DisassemblyItems items{&lines};
};

TEST_F(DisassemblyItemsDrawing, SizesFollowTextLengthAndFontLineSpacing)
{
    EXPECT_EQ(items.getItemCount(), 3);
    const sf::Vector2f size = items.getItemSize(1);
    EXPECT_FLOAT_EQ(size.x, 12.0f * 19);
    EXPECT_FLOAT_EQ(size.y, applicationFont->getLineSpacing(10));
    EXPECT_THROW(items.getItemSize(3), std::out_of_range);
    sf::RenderTexture target;
    target.create(10, 10);
    EXPECT_THROW(items.drawItem(3, {0, 0}, {10, 10}, target), std::out_of_range);
}

TEST_F(DisassemblyItemsDrawing, BackgroundAlternatesAndTheCurrentLineIsRed)
{
    // (80, 80, 80, 200), (255, 100, 100, 200) and (80, 80, 80, 200) blended over black.
    const sf::Color expected[] = {{63, 63, 63}, {200, 78, 78}, {63, 63, 63}};
    for (unsigned index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        const sf::Color seen = backgroundAt(index);
        EXPECT_NEAR(seen.r, expected[index].r, 2);
        EXPECT_NEAR(seen.g, expected[index].g, 2);
        EXPECT_NEAR(seen.b, expected[index].b, 2);
    }

    sf::RenderTexture target;
    target.create(400, 40);
    target.clear(sf::Color::Black);
    items.drawItem(0, {0, 0}, {400, 40}, target);
    target.display();
    EXPECT_EQ(target.getTexture().copyToImage().getPixel(10, 2), sf::Color(110, 110, 110, 255)); // marker box
}

} // namespace

#include "debugger/BreakpointText.h"
#include "debugger/Condition.h"
#include "debugger/HexText.h"

#include "vm/VirtualMachine.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

// Labels and aliases of a loaded source, wherever an address or a register is typed.

namespace {

// A source's names: "level" and "level-1" both exist, so that the longest name wins over an
// offset; "score" is a label and "score-reg" an alias, "player-x" an alias with a dash.
const std::map<std::string, std::uint16_t> labels = {
    {"main", 0x200}, {"main-loop", 0x204}, {"level", 0x300}, {"level-1", 0x310}, {"score", 0x320}, {"_start", 0x202}};
const std::map<std::string, std::uint8_t> aliases = {{"player-x", 3}, {"bonus", 4}, {"score-reg", 5}};
const SourceNames names{&labels, &aliases, false};

TEST(ReadAddress, ReadsNumbersAndLabelsWithOffsets)
{
    using R = TypedAddress::Result;
    const struct {
        const char* text;
        SourceNames names;
        R result;
        std::uint64_t value;
        std::size_t length;
        const char* name;
    } cases[] = {
        {"0x2A4", names, R::read, 0x2A4, 5, ""},
        {"main", names, R::read, 0x200, 4, "main"},
        {"main-loop", names, R::read, 0x204, 9, "main-loop"},
        {"main-loop+2 if", names, R::read, 0x206, 11, "main-loop"},
        {"main-loop-2]", names, R::read, 0x202, 11, "main-loop"},
        {"main-loop+0x10", names, R::read, 0x214, 14, "main-loop"},
        {"level-1", names, R::read, 0x310, 7, "level-1"},   // the label, not level minus 1
        {"level-2", names, R::read, 0x2FE, 7, "level"},     // no such label: level minus 2
        {"level-1-1", names, R::read, 0x30F, 9, "level-1"},
        {"score-score", names, R::read, 0x320, 5, "score"}, // a range's two ends: the reader takes the dash
        {"_start", names, R::read, 0x202, 6, "_start"},
        {"main+", names, R::read, 0x200, 4, "main"},        // no offset without a digit
        {"main-0x201", names, R::tooLarge, 0, 10, "main"},  // below 0
        {"level+0xFD00", names, R::tooLarge, 0, 12, "level"},
        {"mian", names, R::unknownName, 0, 0, "mian"},
        {"main-lop", names, R::read, 0x200, 4, "main"},     // read as far as it names a label; the caller judges the rest
        {"main", SourceNames(), R::unknownName, 0, 0, "main"},
        {"anything-at-all+4", SourceNames{nullptr, nullptr, true}, R::read, 0, 17, "anything-at-all"},
        {"x-2", SourceNames{nullptr, nullptr, true}, R::read, 0, 3, "x"},
        {"", names, R::none, 0, 0, ""},
        {"+4", names, R::none, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TypedAddress address = readAddress(c.text, 0xFFFF, c.names);
        EXPECT_EQ(address.result, c.result);
        EXPECT_EQ(address.name, c.name);
        if (c.result == R::read) {
            EXPECT_EQ(address.value, c.value);
            EXPECT_EQ(address.length, c.length);
        }
    }
}

class SourceCondition : public ::testing::Test {
protected:
    void SetUp() override
    {
        machine->reset();
        machine->pc = 0x204;
        machine->V[3] = 7;
        machine->V[5] = 2;
        machine->memory[0x320] = 3;
        machine->memory[0x322] = 9;
    }
    std::unique_ptr<Chip8::VirtualMachine> machine = std::make_unique<Chip8::VirtualMachine>();
};

TEST_F(SourceCondition, AliasesAreRegistersAndLabelsAddresses)
{
    const struct {
        const char* text;
        bool holds;
    } cases[] = {
        {"pc == main-loop", true},
        {"pc == main-loop+2", false},
        {"pc - 4 == main", true},
        {"[score] == 3", true},
        {"[score+2] == 9 && [score-score] == 3", false}, // score-score is the label, then minus score: [0]
        {"[score + 2] == 9", true},
        {"player-x == 7 && score-reg == 2", true},
        {"player-x-2 == 5", true},   // the alias minus 2
        {"player-x == V3", true},
        {"bonus == 0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ParsedCondition parsed = Condition::parse(c.text, names);
        ASSERT_TRUE(parsed.condition) << parsed.error;
        EXPECT_EQ(parsed.condition->holds(*machine), c.holds);
    }
}

TEST_F(SourceCondition, UnknownNamesAreRefusedByName)
{
    const struct {
        const char* text;
        SourceNames names;
        const char* error;
    } cases[] = {
        {"pc == mian", names, "column 7: no register, alias or label is called \"mian\""},
        {"player-y == 1", names, "column 1: no register, alias or label is called \"player-y\""},
        {"pc == main-0x201", names, "column 7: main: an address out of range"},
        // A program without a source keeps the registers' own message.
        {"score == 1", SourceNames(), "column 1: unknown register \"score\" (pc, I, sp, V0 to VF, dt, st)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ParsedCondition parsed = Condition::parse(c.text, c.names);
        EXPECT_FALSE(parsed.condition);
        EXPECT_EQ(parsed.error, c.error);
    }
}

TEST_F(SourceCondition, ExplainCallsARegisterByTheAliasTyped)
{
    const ParsedCondition parsed = Condition::parse("player-x == 1 || V3 == 1 || [score] == 0", names);
    ASSERT_TRUE(parsed.condition);
    EXPECT_EQ(parsed.condition->explain(*machine), "player-x = 0x7, V3 = 0x7, [0x320] = 0x3");
}

TEST(SourceBreakpointText, LabelsAndAliasesWhereAddressesAndRegistersGo)
{
    const struct {
        const char* text;
        const char* described;
        const char* label;
    } cases[] = {
        {"main-loop", "0x204", "main-loop"},
        {"break main-loop+2 if player-x == 3", "0x206 if player-x == 3", "main-loop+2"},
        {"0x204", "0x204", ""},
        {"watch score", "write 0x320", ""},
        {"watch score-score+3 read", "read 0x320-0x323", ""},
        {"watch level - level-1", "write 0x300-0x310", ""},
        {"watch player-x", "V3", ""},
        {"watch bonus", "V4", ""},
        {"watch V4", "V4", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Breakpoints breakpoints;
        const Breakpoints::Added added = addBreakpointText(breakpoints, c.text, 0x1000, names);
        ASSERT_EQ(added.error, "");
        EXPECT_EQ(breakpoints.list().front().describe(), c.described);
        EXPECT_EQ(breakpoints.list().front().label, c.label);
    }
    const struct {
        const char* text;
        const char* error;
    } refused[] = {
        {"break mian", "column 7: no label is called \"mian\""},
        {"watch mian", "column 7: no label is called \"mian\""},
        {"watch score-mian", "column 13: no label is called \"mian\""},
        {"main-loop if pc == nowhere", "column 20: no register, alias or label is called \"nowhere\""},
        {"main-0x300", "column 1: an address too large (at most 65535)"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text);
        Breakpoints breakpoints;
        EXPECT_EQ(addBreakpointText(breakpoints, c.text, 0x1000, names).error, c.error);
        EXPECT_TRUE(breakpoints.list().empty());
    }
    // With no source, a name is no address, as before.
    Breakpoints breakpoints;
    EXPECT_EQ(addBreakpointText(breakpoints, "main", 0x1000).error,
              "column 1: expected an address (decimal or 0x hex), not \"main\"");
}

// The source's :breakpoints come and go with their program; the user's stay.
TEST(SourceBreakpoints, ReplacedAtEachLoadAndNamedWhenTheyStop)
{
    Breakpoints breakpoints;
    breakpoints.addBreakpoint(0x200);
    breakpoints.setSourceBreakpoints({{0x20C, "halfway"}, {0x210, "end"}});
    ASSERT_EQ(breakpoints.list().size(), 3u);
    EXPECT_EQ(breakpoints.list()[1].describe(), "0x20C :breakpoint halfway");

    auto machine = std::make_unique<Chip8::VirtualMachine>();
    machine->reset();
    machine->pc = 0x20C;
    breakpoints.resume(*machine, Breakpoints::Resume::Continue);
    EXPECT_FALSE(breakpoints.beforeInstruction(*machine, 0x6000));
    const std::optional<DebugStop> stop = breakpoints.takeStop();
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->message, "Breakpoint halfway at 0x20C");

    // Turned off like any other.
    EXPECT_TRUE(breakpoints.setEnabled(breakpoints.list()[1].id, false));
    breakpoints.resume(*machine, Breakpoints::Resume::Step);
    breakpoints.resume(*machine, Breakpoints::Resume::Continue);
    EXPECT_TRUE(breakpoints.beforeInstruction(*machine, 0x6000));

    breakpoints.setSourceBreakpoints({{0x206, "again"}});
    ASSERT_EQ(breakpoints.list().size(), 2u);
    EXPECT_EQ(breakpoints.list()[0].describe(), "0x200");
    EXPECT_EQ(breakpoints.list()[1].describe(), "0x206 :breakpoint again");
    breakpoints.setSourceBreakpoints({});
    EXPECT_EQ(breakpoints.list().size(), 1u);
}

} // namespace

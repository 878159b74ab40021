#include "debugger/BreakpointText.h"
#include "debugger/Condition.h"
#include "debugger/HexText.h"
#include "debugger/SourceNames.h"

#include "assembler/Assembler.h"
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
        const char* label;    // what follows the label when the program is assembled again
        const char* typed;    // what lists show
    } cases[] = {
        {"main-loop", "0x204", "main-loop", "main-loop"},
        {"break main-loop+2 if player-x == 3", "0x206 if player-x == 3", "main-loop+2", "main-loop+2 if player-x == 3"},
        {"0x204", "0x204", "", "0x204"},
        {"watch score", "write 0x320", "score", "write score"},
        {"watch score-score+3 read", "read 0x320-0x323", "score", "read score-score+3"},
        {"watch level - level-1", "write 0x300-0x310", "level", "write level - level-1"},
        {"watch 0x300-level-1", "write 0x300-0x310", "", "write 0x300-level-1"},
        {"watch 0x300-0x301", "write 0x300-0x301", "", "write 0x300-0x301"},
        {"watch player-x", "V3", "", "player-x"},
        {"watch bonus", "V4", "", "bonus"},
        {"watch V4", "V4", "", "V4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Breakpoints breakpoints;
        const Breakpoints::Added added = addBreakpointText(breakpoints, c.text, 0x1000, names);
        ASSERT_EQ(added.error, "");
        EXPECT_EQ(breakpoints.list().front().describe(), c.described);
        EXPECT_EQ(breakpoints.list().front().label, c.label);
        EXPECT_EQ(breakpoints.list().front().typedText(), c.typed);
    }
    // An entry typed by name is the same as one typed in numbers: it is not added twice.
    Breakpoints twice;
    ASSERT_EQ(addBreakpointText(twice, "main-loop", 0x1000, names).id, 1);
    EXPECT_EQ(addBreakpointText(twice, "0x204", 0x1000, names).error, "column 1: the same as breakpoint 1");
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

// One rule names an address and one a register, wherever they are shown.
TEST(NamingBySource, AnAddressByTheNearestLabelAtOrBeforeItAndARegisterByItsAlias)
{
    // Two labels at 0x300 ("level" and "level-start"): the first by name names it.
    const std::map<std::string, std::uint16_t> shared = {
        {"main", 0x200}, {"level-start", 0x300}, {"level", 0x300}, {"tail", 0x301}};
    const std::map<std::string, std::uint8_t> twoNames = {{"x", 3}, {"ball-x", 3}, {"score", 10}};
    const SourceNames source{&shared, &twoNames, false};
    const struct {
        std::uint32_t address;
        SourceNames names;
        const char* label;
        const char* named;
    } cases[] = {
        {0x200, source, "main", "main (0x200)"},
        {0x2FF, source, "main+255", "main+255 (0x2FF)"},
        {0x300, source, "level", "level (0x300)"},
        {0x301, source, "tail", "tail (0x301)"},
        {0x1FF, source, "", "0x1FF"},              // before every label: the font, the interpreter
        {0x50, SourceNames(), "", "0x50"},         // no source
        {0x200, SourceNames{nullptr, &twoNames, false}, "", "0x200"}, // aliases but no labels
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(labelOf(c.address, c.names), c.label);
        EXPECT_EQ(namedAddress(c.address, c.names), c.named);
    }
    EXPECT_EQ(aliasOf(3, source), "ball-x"); // of two names, the first by name
    EXPECT_EQ(aliasOf(10, source), "score");
    EXPECT_EQ(aliasOf(4, source), "");
    EXPECT_EQ(aliasOf(3, SourceNames()), "");
    EXPECT_EQ(namedRegister(static_cast<Register>(10), source), "score (VA)");
    EXPECT_EQ(namedRegister(static_cast<Register>(4), source), "V4");
    EXPECT_EQ(namedRegister(Register::I, source), "I");
    EXPECT_EQ(namedRegister(static_cast<Register>(10), SourceNames()), "VA");
}

// Of labels at one address, the one the source defines last, nearest the code, names it (not the
// first by name).
TEST(NamingBySource, OfLabelsAtOneAddressTheOneDefinedLastNamesIt)
{
    const Assembler::Result assembled =
        Assembler::assemble(": main\n  jump beta\n: gamma\n: alpha\n: beta\n  jump main\n", "order.8o");
    ASSERT_TRUE(assembled.ok()) << assembled.fault().text();
    const Assembler::DebugInfo& debug = assembled.program().debug;
    EXPECT_EQ(labelOf(0x202, SourceNames{&debug.labels, &debug.aliases, false, &debug.labelOrder}), "beta");
    EXPECT_EQ(labelOf(0x204, SourceNames{&debug.labels, &debug.aliases, false, &debug.labelOrder}), "beta+2");
    EXPECT_EQ(labelOf(0x202, SourceNames{&debug.labels, &debug.aliases, false}), "alpha") << "by name without the order";

}

// Stops say where they are by the source's labels and which register by its alias; without a
// source, in numbers as always.
TEST(NamingBySource, StopsSpeakTheSourcesNames)
{
    const struct {
        const char* typed;      // at the Debug tab
        std::uint16_t word;     // the instruction at 0x206, main-loop+2
        bool withNames;
        const char* message;
    } cases[] = {
        {"main-loop+2", 0x6000, true, "Breakpoint 1 at main-loop+2 (0x206)"},
        {"main-loop+2 if player-x == 7", 0x6000, true,
         "Breakpoint 1 at main-loop+2 (0x206) if player-x == 7 (player-x = 0x7)"},
        {"0x206", 0x6000, false, "Breakpoint 1 at 0x206"},
        {"watch player-x", 0x7301, true, "Watchpoint 1: player-x (V3) changed at main-loop+2 (0x206), 0x7 to 0x8"},
        {"watch V6", 0x7601, true, "Watchpoint 1: V6 changed at main-loop+2 (0x206), 0x0 to 0x1"},
        {"watch V3", 0x7301, false, "Watchpoint 1 (V3): V3 changed at 0x206, 0x7 to 0x8"},
        {"watch score+1 read", 0xF165, true,
         "Watchpoint 1 (read score+1): score+1 (0x321) read at main-loop+2 (0x206), 0x0"},
        {"watch 0x321", 0xF155, false, "Watchpoint 1 (write 0x321): 0x321 written at 0x206, 0x0 to 0x8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto machine = std::make_unique<Chip8::VirtualMachine>();
        machine->reset();
        machine->pc = 0x206;
        machine->I = 0x320;
        machine->V[1] = 8;
        machine->V[3] = 7;
        machine->V[5] = 2;
        machine->memory[0x206] = static_cast<std::uint8_t>(c.word >> 8);
        machine->memory[0x207] = static_cast<std::uint8_t>(c.word & 0xFF);
        Breakpoints breakpoints;
        if (c.withNames)
            breakpoints.sourceNames = [] { return names; };
        ASSERT_EQ(addBreakpointText(breakpoints, c.typed, 0x1000, c.withNames ? names : SourceNames()).error, "");
        breakpoints.resume(*machine, Breakpoints::Resume::Continue);
        // A breakpoint stops before the instruction, a watchpoint once it has run.
        if (breakpoints.beforeInstruction(*machine, c.word)) {
            machine->execute(c.word);
            EXPECT_TRUE(breakpoints.afterRun(*machine));
        }
        const std::optional<DebugStop> stop = breakpoints.takeStop();
        ASSERT_TRUE(stop);
        EXPECT_EQ(stop->message, c.message);
    }
}

// A source's :breakpoint is listed at the label of its address.
TEST(NamingBySource, SourceBreakpointsAreListedByTheirLabel)
{
    Breakpoints breakpoints;
    breakpoints.sourceNames = [] { return names; };
    breakpoints.setSourceBreakpoints({{0x208, "halfway"}});
    EXPECT_EQ(breakpoints.list()[0].typedText(), "main-loop+4 :breakpoint halfway");
    EXPECT_EQ(breakpointRowText(breakpoints.list()[0], "ld v0, 1"), "1 main-loop+4 :breakpoint halfway: ld v0, 1; hits 0");
}

} // namespace

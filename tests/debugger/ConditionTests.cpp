/*
 * Checks the conditions that decide whether a breakpoint stops: Condition::parse turns text into
 * either a condition or an error that names a column, and the condition is then evaluated against
 * a machine. The fixture builds a new machine for each of its tests, so one may change memory or
 * the profile without touching the next. Tables pin the accepted grammar and the exact error
 * texts, a seeded run of random texts checks that parsing ends one way or the other, and the last
 * test covers the register names.
 */
#include "debugger/Condition.h"

#include "vm/VirtualMachine.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

namespace {

// One machine state that every case reads: V3 = 5, I = 0x300 holding 12 00, pc 0x202, one
// stack entry, delay timer 7, and a byte just beyond native memory that must read as 0.
class ConditionTest : public ::testing::Test {
protected:
    // reset comes first so that the values set after it stand. The cases also count on what stays
    // 0 here, such as VA, the sound timer and the byte at 0x301.
    void SetUp() override
    {
        machine->reset();
        machine->V[3] = 5;
        machine->V[0xF] = 1;
        machine->I = 0x300;
        machine->memory[0x300] = 0x12;
        machine->pc = 0x202;
        machine->sp = 1;
        machine->delayTimer = 7;
        // Not 0 on purpose: a read that ignored native's limit would give 9 and fail the case for
        // [0xFFF].
        machine->memory[0xFFF] = 9;
    }

    std::unique_ptr<Chip8::VirtualMachine> machine = std::make_unique<Chip8::VirtualMachine>();
};

TEST_F(ConditionTest, EvaluatesRegistersMemoryAndOperators)
{
    struct Case {
        const char* text;
        bool holds;
    };
    // [0x300] holds 0x12, which is 18 in decimal. [I - 0x301] asks for address -1. V3 - 6 is -1,
    // where unsigned arithmetic would give 4294967295 and the comparison with 0 would fail.
    const Case cases[] = {
        {"V3 == 5", true},
        {"v3 == 5", true},
        {"V3 != 5", false},
        {"V3 < 6 && V3 <= 5 && V3 > 4 && V3 >= 5", true},
        {"V3 > 5", false},
        {"vf == 1 && VA == 0", true},
        {"I >= 0x300", true},
        {"i > 0X300", false},
        {"[I] != 0", true},
        {"[I+1] != 0", false},
        {"[0x300] == 18", true},
        {"[I + 2 - 2] == 0x12", true},
        {"[0xFFF] == 0", true},          // beyond native memory: nothing there
        {"[I - 0x301] == 0", true},      // below address 0: nothing either
        {"PC == 0x202 && sp == 1", true},
        {"dt == 7 || st == 1", true},
        {"DT == 0 || St == 1", false},
        {"V3 == 4 || V3 == 5 && I == 0", false}, // && binds tighter than ||
        {"(V3 == 4 || V3 == 5) && [I] == 0x12", true},
        {"V3", true},                    // a bare value holds when it is not 0
        {"VA", false},
        {"  ( ( V3 ) )  ==5", true},
        {"4294967295 == 0xFFFFFFFF", true},
        {"V3 - 6 < 0", true},            // no unsigned wrap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ParsedCondition parsed = Condition::parse(c.text);
        ASSERT_TRUE(parsed.condition) << parsed.error;
        EXPECT_EQ(parsed.condition->holds(*machine), c.holds);
        // The text is kept as typed, with its case and its blanks.
        EXPECT_EQ(parsed.condition->text(), c.text);
    }
}

TEST_F(ConditionTest, MemoryFollowsTheProfilesMemorySize)
{
    const ParsedCondition parsed = Condition::parse("[0xFFF] == 9 && [0xFFFF] == 3");
    ASSERT_TRUE(parsed.condition);
    // Both bytes are in place before the first check, so only the profile can change the answer.
    // The condition is parsed once, which shows that the memory limit is looked up when it is
    // evaluated.
    machine->memory[0xFFFF] = 3;
    EXPECT_FALSE(parsed.condition->holds(*machine));
    machine->profile = Chip8::findProfile("xochip");
    EXPECT_TRUE(parsed.condition->holds(*machine));
}

TEST_F(ConditionTest, RefusesBadTextsNamingTheColumn)
{
    struct Case {
        // Owns its text, because the nesting case is put together at run time and a pointer into
        // that temporary would dangle.
        std::string text;
        const char* error;
    };
    // Columns count from 1 and the end of the text is one past its last character: "V3 == " has
    // six, so the missing operand is at column 7. The 64 open brackets are refused at the 1 that
    // follows them, column 65.
    const Case cases[] = {
        {"", "column 1: expected a number or register"},
        {"V3 == ", "column 7: expected a number or register"},
        {"V3 = 5", "column 4: expected == (a single = compares nothing)"},
        {"VG == 1", "column 1: unknown register \"VG\" (pc, I, sp, V0 to VF, dt, st)"},
        {"V3 == V16", "column 7: unknown register \"V16\" (pc, I, sp, V0 to VF, dt, st)"},
        {"[I", "column 3: expected ]"},
        {"(V3 == 5", "column 9: expected )"},
        {"V3 == 5)", "column 8: unmatched )"},
        {"V3 == 5 V4", "column 9: expected an operator"},
        {"V3 == 5 & V4 == 1", "column 9: expected an operator"},
        {"V3 == 5 @", "column 9: expected an operator"},
        {"0x", "column 3: expected hex digits after 0x"},
        {"0x1G", "column 4: not a hex digit"},
        {"12a", "column 3: not a decimal digit (hex numbers start with 0x)"},
        {"V1 == 4294967296", "column 7: number too large (at most 0xFFFFFFFF)"},
        {"-1 == V0", "column 1: expected a number or register"},
        {std::string(64, '(') + "1" + std::string(64, ')'), "column 65: nested too deeply"},
        {"\xff", "column 1: expected a number or register"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ParsedCondition parsed = Condition::parse(c.text);
        EXPECT_FALSE(parsed.condition);
        EXPECT_EQ(parsed.error, c.error);
    }

    // Builds 257 operands, one too many. The first 256 take 2 + 255 * 3 = 767 characters, the next
    // plus sign is column 768, and the operand refused is at 769.
    std::string longest = "V0";
    for (int k = 1; k < 257; ++k)
        longest += "+V0";
    EXPECT_EQ(Condition::parse(longest).error, "column 769: too long (at most 256 numbers and registers)");
}

TEST_F(ConditionTest, ExplainNamesEachValueItReadsOnce)
{
    const ParsedCondition parsed = Condition::parse("V3 == 5 && [I+1] == 0 || V3 == 4 && dt > 0x10");
    ASSERT_TRUE(parsed.condition);
    EXPECT_EQ(parsed.condition->explain(*machine), "V3 = 0x5, I = 0x300, [0x301] = 0x0, dt = 0x7");
}

TEST_F(ConditionTest, AnyTextParsesOrFailsWithAColumnAndNeverCrashes)
{
    // Every prefix of texts that use every construct, then random texts over their alphabet.
    const std::string whole[] = {"(V3 == 5 || [I+1] != 0x1F) && pc <= 512 - sp", "dt>=st||VA<vb&&[[I]]==0"};
    std::mt19937 random(2026);
    const std::string alphabet = "VvIi0123456789abcdefxX[]()+-=!<>&| pcstd\t";
    std::vector<std::string> texts;
    // k runs up to the size itself, so both the empty text and the whole text are included.
    for (const std::string& text : whole)
        for (std::size_t k = 0; k <= text.size(); ++k)
            texts.push_back(text.substr(0, k));
    for (int k = 0; k < 5000; ++k) {
        std::string text(random() % 24, ' ');
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        texts.push_back(text);
    }
    int parsedCount = 0;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const ParsedCondition parsed = Condition::parse(text);
        ASSERT_EQ(parsed.condition.has_value(), parsed.error.empty());
        if (parsed.condition) {
            ++parsedCount;
            EXPECT_EQ(parsed.condition->holds(*machine), parsed.condition->value(*machine) != 0);
            continue;
        }
        // Searching backwards from position 0 can match only at the start. This must hold before
        // the next line skips those seven characters and reads the number, which ends at the
        // colon.
        ASSERT_EQ(parsed.error.rfind("column ", 0), 0u);
        EXPECT_LE(std::stoul(parsed.error.substr(7)), text.size() + 1);
    }
    EXPECT_GT(parsedCount, 10); // the texts reach the evaluator, not only the errors
}

TEST(RegisterNames, FindAndNameEveryRegister)
{
    for (unsigned v = 0; v < 16; ++v) {
        const Register which = static_cast<Register>(v);
        // The round trip alone would not notice two names that were swapped, so VF is also checked
        // by its literal name below.
        EXPECT_EQ(findRegister(registerName(which)), which);
    }
    EXPECT_EQ(registerName(Register::VF), "VF");
    EXPECT_EQ(findRegister("vf"), Register::VF);
    EXPECT_EQ(findRegister("Pc"), Register::Pc);
    EXPECT_EQ(findRegister("i"), Register::I);
    // The whole name has to match: a missing digit, a digit that is not hex and a trailing letter
    // are all refused.
    EXPECT_EQ(findRegister("V"), std::nullopt);
    EXPECT_EQ(findRegister("Vx"), std::nullopt);
    EXPECT_EQ(findRegister("spx"), std::nullopt);
}

} // namespace

/*
 * Checks hex output and the reading of typed numbers through tables of cases. hexText and
 * appendHex are expected to write bare upper-case digits; readNumber takes decimal or 0x hex up to
 * a limit and reports a result, a value and a length.
 */
#include "debugger/HexText.h"

#include <gtest/gtest.h>

TEST(HexText, UpperCaseWithoutPrefixPaddingOrLeadingZeros)
{
    const struct {
        std::uint32_t value;
        const char* text;
    } cases[] = {
        {0x0, "0"},        {0x9, "9"},       {0xA, "A"},
        {0x2A, "2A"},      {0x200, "200"},   {0x0F0, "F0"},
        {0x10000, "10000"}, {0xDEADBEEF, "DEADBEEF"}, {0xFFFFFFFF, "FFFFFFFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(hexText(c.value), c.text);
    }
}

TEST(HexText, AppendKeepsWhatIsThere)
{
    std::string text = "jump ";
    // Nothing separates the two appends, and zero still writes one digit, so 333 and 0 run
    // together as 3330.
    appendHex(text, 0x333);
    appendHex(text, 0);
    EXPECT_EQ(text, "jump 3330");
}

TEST(HexText, ReadsTypedNumbersUpToTheirLastDigit)
{
    using R = TypedNumber::Result;
    const struct {
        const char* text;
        // Inclusive: with 255, "255" is read and "256" is tooLarge.
        std::uint64_t limit;
        R result;
        std::uint64_t value;
        // Counts the prefix and digits but not what follows, so "0X1a2 " gives 5; tooLarge still
        // spans the digits, and none gives 0.
        std::size_t length;
    } cases[] = {
        {"0", 255, R::read, 0, 1},
        {"255", 255, R::read, 255, 3},
        {"256", 255, R::tooLarge, 0, 3},
        {"0xFf", 255, R::read, 255, 4},
        {"0X1a2 ", 0xFFF, R::read, 0x1A2, 5},
        {"0x100", 255, R::tooLarge, 0, 5},
        {"12ab", 1000, R::read, 12, 2}, // decimal stops at the first letter: the caller judges it
        {"0x2G", 255, R::read, 2, 3},
        {"0x", 255, R::none, 0, 0},
        {"0xg", 255, R::none, 0, 0},
        {"x12", 255, R::none, 0, 0},
        {"", 255, R::none, 0, 0},
        {"5", 3, R::tooLarge, 0, 1}, // a single digit above the limit
        {"18446744073709551615", ~std::uint64_t{0}, R::read, ~std::uint64_t{0}, 20},
        {"18446744073709551616", ~std::uint64_t{0}, R::tooLarge, 0, 20},
        {"0xFFFFFFFFFFFFFFFFF", ~std::uint64_t{0}, R::tooLarge, 0, 19},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TypedNumber number = readNumber(c.text, c.limit);
        EXPECT_EQ(number.result, c.result);
        // For other results the value is not checked; the 0 in their rows is filler.
        if (c.result == R::read) {
            EXPECT_EQ(number.value, c.value);
        }
        EXPECT_EQ(number.length, c.length);
    }
}

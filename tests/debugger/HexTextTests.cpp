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
    appendHex(text, 0x333);
    appendHex(text, 0);
    EXPECT_EQ(text, "jump 3330");
}

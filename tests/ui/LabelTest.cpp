/*
 * Checks how a label turns its text into positioned lines and what it draws. setBounds wraps the
 * text to the width and cuts the lines off by height, and the tests then read the public lines
 * vector, so properties that affect wrapping are set before that call. A label built from a
 * function fetches its text after construction, which makes the order of reading and wrapping
 * matter. The last test sends extreme sizes down the same path.
 */
#include "Support.h"

#include "ui/Label.h"

#include <random>
#include <string>
#include <vector>

namespace
{
class LabelTest : public ::testing::Test
{
protected:
    void SetUp() override { UiTest::useApplicationFont(); }

    // Gives the wrapped lines, which can differ from label.text when some were cut off or the text
    // has changed since the last rebuild.
    static std::vector<std::string> strings(const UI::Label& label)
    {
        std::vector<std::string> out;
        for (const sf::Text& line : label.lines)
            out.push_back(line.getString().toAnsiString());
        return out;
    }
};

TEST_F(LabelTest, MinimumSizeFitsTheFirstLineOnce)
{
    struct Case
    {
        const char* text;
        sf::Vector2f minimum;
    };
    // The width is 12 per character of the first line: "abc" gives 3 x 12 = 36 and "ab" 2 x 12 =
    // 24, although "cdef" below it is longer. The height is that of one line, 12 x 1.72 = 20.64.
    const Case cases[] = {
        {"abc", {36, 20.64f}},
        {"ab\ncdef", {24, 20.64f}},
        {"", {0, 20.64f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        UI::Label label(c.text);
        EXPECT_EQ(label.minimumSize, c.minimum);
        EXPECT_EQ(label.text, c.text);
        EXPECT_EQ(label.characterSize, 12u);
        EXPECT_EQ(label.borderWidth, 1);
        EXPECT_EQ(label.backgroundColor, sf::Color(0, 0, 0, 90));
    }
    UI::Label sourced([] { return std::string("a long text from a source"); });
    // Construction leaves the text empty instead of calling the function, so the label asks for no
    // width yet.
    EXPECT_EQ(sourced.minimumSize, sf::Vector2f(0, 20.64f));
    EXPECT_TRUE(sourced.text.empty());
}

TEST_F(LabelTest, LinesStartInsideTheBorderOneLineSpacingApart)
{
    UI::Label label("aaaa bbbb cccc dddd eeee");
    label.borderWidth = 3;
    label.setBounds({10, 20}, {80, 100});

    ASSERT_EQ(strings(label), (std::vector<std::string>{"aaaa bbbb", "cccc dddd", "eeee"}));
    const float spacing = applicationFont->getLineSpacing(12);
    for (std::size_t k = 0; k < label.lines.size(); ++k)
    {
        SCOPED_TRACE(k);
        const float y = 23.f + static_cast<float>(static_cast<int>(static_cast<float>(k) * spacing));
        EXPECT_EQ(label.lines[k].getPosition(), sf::Vector2f(13, y));
        EXPECT_EQ(label.lines[k].getCharacterSize(), 12u);
        EXPECT_EQ(label.lines[k].getFont(), applicationFont);
    }
}

TEST_F(LabelTest, HeightLimitsTheLinesToOneMoreThanFit)
{
    UI::Label label("aaaa bbbb cccc dddd eeee ffff gggg");
    label.setBounds({0, 0}, {80, 30});
    // At two words per line, as width 80 gave in the test above, seven words need four lines; a
    // height of 30 keeps three.
    EXPECT_EQ(label.lines.size(), 3u);
}

// Without the switch a break stays inside a wrapped line, where the drawn text would start a
// line of its own that the next one overlaps; with it every break starts a line.
TEST_F(LabelTest, LineBreaksStartLinesWhenHonoured)
{
    const struct {
        const char* name;
        const char* text;
        float height;
        std::vector<std::string> expected;
    } cases[] = {
        {"each paragraph wrapped", "Mode: Chip8\nStatus: Running and on\nSpeed", 100,
         {"Mode:", "Chip8", "Status:", "Running", "and on", "Speed"}},
        {"an empty paragraph keeps its line", "one\n\ntwo", 100, {"one", "", "two"}},
        {"a break at the end", "one\n", 100, {"one", ""}},
        {"the height still limits the lines", "a\nb\nc\nd\ne", 30, {"a", "b", "c"}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        UI::Label label(testCase.text);
        // Has to come before setBounds, which does the wrapping.
        label.honourLineBreaks = true;
        label.setBounds({0, 0}, {60, testCase.height});
        EXPECT_EQ(strings(label), testCase.expected);
        // Strictly increasing positions show that an empty line takes up height too.
        for (std::size_t k = 1; k < label.lines.size(); ++k)
            EXPECT_GT(label.lines[k].getPosition().y, label.lines[k - 1].getPosition().y);
    }
}

TEST_F(LabelTest, EmptyTextKeepsThePreviousLines)
{
    UI::Label label("shown");
    label.setBounds({0, 0}, {200, 30});
    ASSERT_EQ(strings(label), std::vector<std::string>{"shown"});
    label.text.clear();
    // Rebuilding with empty text leaves the lines alone, so clearing the text does not blank the
    // label.
    label.rebuildLines();
    EXPECT_EQ(strings(label), std::vector<std::string>{"shown"});
}

TEST_F(LabelTest, TextSourceIsReadOnBoundsAndWrappedOnDraw)
{
    // Numbers the texts by call; declared before the label because the function keeps a reference
    // to it.
    int reads = 0;
    UI::Label label([&reads] { return "read " + std::to_string(++reads); });
    label.setBounds({0, 0}, {200, 30});
    // Bounds wrap the old (empty) text, then fetch the new one for the next draw.
    EXPECT_TRUE(label.lines.empty());
    EXPECT_EQ(label.text, "read 1");

    UiTest::render(label, 200, 30);
    EXPECT_EQ(strings(label), std::vector<std::string>{"read 2"});
}

TEST_F(LabelTest, BackgroundBoxOnlyWhenAskedFor)
{
    UI::Label label("");
    label.backgroundColor = sf::Color(0, 0, 255);
    label.borderColor = sf::Color(255, 0, 0);
    label.borderWidth = 2;
    label.setBounds({4, 4}, {20, 20});

    const sf::Image plain = UiTest::render(label, 32, 32);
    EXPECT_EQ(plain.getPixel(10, 10), sf::Color::Black);

    // Until this is set, (10, 10) stays black in spite of the colours above. The box then starts
    // at x = 4 and its outline takes x = 2 and 3, which leaves x = 1 black.
    label.drawBackground = 1;
    const sf::Image boxed = UiTest::render(label, 32, 32);
    EXPECT_EQ(boxed.getPixel(10, 10), sf::Color(0, 0, 255));
    EXPECT_EQ(boxed.getPixel(3, 10), sf::Color(255, 0, 0));  // the outline lies outside the box
    EXPECT_EQ(boxed.getPixel(1, 10), sf::Color::Black);
}

// Whatever the size and character size, rebuilding ends with lines inside the text's length.
TEST_F(LabelTest, AnySizeAndCharacterSizeIsSafe)
{
    // The seed is fixed so that a failing round can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> extent(-1e6f, 1e6f);
    const float edges[] = {0.f, -0.f, 1.f, 1e38f, -1e38f};
    for (int round = 0; round < 500; ++round)
    {
        UI::Label label("Mode: Chip8\nStatus: Running\nSpeed: 1000 Hz");
        // Every fifth round uses character size 0; the others stay below 4000, as round 31 gives
        // 4061 % 4000 = 61.
        label.characterSize = static_cast<unsigned>(round % 5 == 0 ? 0 : round * 131 % 4000);
        sf::Vector2f size(extent(random), extent(random));
        // The first 25 rounds pair all edge values as width and height: round 7 takes edges[2] = 1
        // by edges[1] = -0.
        if (round < 25)
            size = {edges[round % 5], edges[round / 5]};
        label.setBounds({0, 0}, size);
        ASSERT_LE(label.lines.size(), label.text.size());
    }
}
}  // namespace

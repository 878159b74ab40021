/*
 * Checks how a box size and a character size become wrapping limits, and how text is broken into
 * lines under such limits. Tables pin down exact results, including degenerate sizes and the less
 * obvious break rules. A randomised test then feeds the computed limits straight into the wrapping
 * and checks properties that must hold for whatever text comes out, rather than exact lines.
 */
#include "ui/TextWrap.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
// The largest value stands for "no limit". A real text is shorter than this, so it comes back as a
// single line.
constexpr std::size_t unlimited = std::numeric_limits<std::size_t>::max();

struct LimitsCase
{
    sf::Vector2f size;
    unsigned characterSize;
    std::size_t charactersPerLine;
    std::size_t maximumLines;
};

TEST(WrapLimits, FollowTheBoxSize)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The line count is the number of whole rows plus one: 100 / 12 gives eight rows, so nine
    // lines, and 11 / 12 gives none, so one line. A quotient too large to count, or infinite, must
    // become unlimited, and one that is not a number gives any width but a single line.
    const std::vector<LimitsCase> cases = {
        {{80, 30}, 12, 10, 3},                  // 10 columns, two whole rows and one more line
        {{290, 100}, 12, 36, 9},
        {{7, 11}, 12, 0, 1},                    // nothing fits, still one line may be made
        {{-10, -10}, 12, unlimited, 1},         // negative width counts as any width
        {{0, 0}, 0, unlimited, 1},              // 0 / 0
        {{100, 100}, 0, unlimited, unlimited},  // size-0 characters
        {{inf, inf}, 12, unlimited, unlimited},
        {{nan, nan}, 12, unlimited, 1},
        {{1e30f, 1e30f}, 1, unlimited, unlimited},
    };
    for (const LimitsCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.size.x) + " x " + std::to_string(c.size.y) + " at " +
                     std::to_string(c.characterSize));
        const UI::WrapLimits limits = UI::wrapLimits(c.size, c.characterSize);
        EXPECT_EQ(limits.charactersPerLine, c.charactersPerLine);
        EXPECT_EQ(limits.maximumLines, c.maximumLines);
    }
}

struct WrapCase
{
    const char* name;
    std::string text;
    std::size_t charactersPerLine;
    std::size_t maximumLines;
    std::vector<std::string> lines;
};

TEST(WrapText, BreaksAsTheLabelShowsIt)
{
    // A line breaks at the last space up to and including index M, the characters per line, and
    // that space is dropped. With M = 10, "aaaa bbbb cccc" breaks at index 9, leaving "aaaa bbbb".
    // A line can exceed M: after the first, one without a space in reach runs on to the next line
    // feed, as the 16 letters from k to z do.
    const std::vector<WrapCase> cases = {
        {"shorter than a line: one line as it is", "ab\ncd", 10, 9, {"ab\ncd"}},
        {"shorter than any line", "  x\n\ny", unlimited, 1, {"  x\n\ny"}},
        {"first word longer than a line: nothing", "abcdefghijklm", 10, 9, {}},
        {"break at index M itself", "abcdefghij klm", 10, 9, {"abcdefghij", "klm"}},
        {"five words", "aaaa bbbb cccc dddd eeee", 10, 9, {"aaaa bbbb", "cccc dddd", "eeee"}},
        {"line limit", "aaaa bbbb cccc dddd eeee", 10, 2, {"aaaa bbbb", "cccc dddd"}},
        {"first line ends at the first line feed", "ab\ncd ef gh ij", 10, 9, {"ab", "cd ef gh", "ij"}},
        {"later lines keep their line feeds", "aaaa bbbb cc\ndd ee ff", 10, 9, {"aaaa bbbb", "cc\ndd ee", "ff"}},
        {"no space: a later line runs to the next line feed", "abcdefghij\nklmnopqrstuvwxyz\nzz", 10, 9,
         {"abcdefghij", "klmnopqrstuvwxyz", "\nzz"}},
        {"no space and no line feed: hard break", "abcdefghij\nklmnopqrstuvwxyz", 10, 9,
         {"abcdefghij", "klmnopqrst", "uvwxyz"}},
        {"nothing fits on a line", "a b", 0, 9, {}},
        {"empty text", "", 10, 9, {}},
        // A break that would make an empty line is replaced by a hard break at the limit.
        {"leading line feed", "\nabc def ghi", 5, 9, {"\nabc ", "def", "ghi"}},
        {"leading space", " abcdefghijkl", 5, 9, {"abcd", "efghi", "jkl"}},
        {"long word after a later break", "aaaa bbbb cccccccccccc", 5, 9, {"aaaa", "bbbb", "cccc", "ccccc", "ccc"}},
        {"run of spaces makes no line", "ab" + std::string(12, ' ') + "cd", 5, 9, {"ab   ", "cd"}},
    };
    for (const WrapCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UI::wrapText(c.text, {c.charactersPerLine, c.maximumLines}), c.lines);
    }
}

// Breaking may drop the space or line feed it breaks at, so texts are compared without either.
std::string printable(const std::string& text)
{
    std::string out;
    for (char ch : text)
        if (ch != ' ' && ch != '\n')
            out += ch;
    return out;
}

// Any text at any size: the procedure ends, makes no empty line, keeps the words in order and,
// unless the line limit stops it or the first word is too long, loses no visible character.
TEST(WrapText, RandomTextsAndSizesKeepEveryVisibleCharacter)
{
    // The fixed seed makes each run with the same standard library draw the same texts and sizes,
    // so a failure can be repeated.
    std::mt19937 random(20240611);
    // The space is listed twice so that it is drawn two times in five. The range of `pick` must
    // match the number of entries here.
    const char alphabet[] = {'a', 'b', ' ', ' ', '\n'};
    std::uniform_int_distribution<int> pick(0, 4);
    std::uniform_int_distribution<int> length(0, 80);
    std::uniform_real_distribution<float> extent(-50.f, 400.f);
    std::uniform_int_distribution<unsigned> character(0, 40);

    for (int round = 0; round < 20000; ++round)
    {
        std::string text(static_cast<std::size_t>(length(random)), ' ');
        for (char& ch : text)
            ch = alphabet[pick(random)];
        // Mostly ordinary sizes, sometimes degenerate ones.
        sf::Vector2f size(extent(random), extent(random));
        // Every seventh round gets a width of -1, 0 or 1 and a height whose row count is far
        // beyond any integer type, unless it is divided by zero.
        if (round % 7 == 0)
            size = {static_cast<float>(round % 3) - 1.f, 1e38f};
        const UI::WrapLimits limits = UI::wrapLimits(size, character(random));
        const std::vector<std::string> lines = UI::wrapText(text, limits);

        SCOPED_TRACE("text \"" + text + "\" per line " + std::to_string(limits.charactersPerLine));
        // A text shorter than the line comes back untouched, even when it is all spaces, which the
        // checks below would reject; hence the early continue. Empty text is left out of this
        // branch because it gives no lines at all.
        if (!text.empty() && text.size() < limits.charactersPerLine)
        {
            ASSERT_EQ(lines, std::vector<std::string>{text});
            continue;
        }
        ASSERT_LE(lines.size(), limits.maximumLines);
        // With no empty lines and no added characters, there can't be more lines than characters.
        // This still bounds the result when the line limit is unlimited.
        ASSERT_LE(lines.size(), text.size());
        std::string shown;
        for (const std::string& line : lines)
        {
            ASSERT_FALSE(line.empty());
            // Only spaces are ruled out here; a line holding just a line feed would pass.
            ASSERT_NE(line.find_first_not_of(' '), std::string::npos);
            shown += printable(line);
        }
        const std::string all = printable(text);
        // What is shown must be a prefix of the visible text, since the line limit may cut off the
        // rest. If more were shown than the text holds, the comparison would fail too.
        ASSERT_EQ(all.compare(0, shown.size(), shown), 0) << "lines are not the text in order";
        // Two outcomes may lose characters: no lines, when the first word is too long, and a full
        // set of lines, when the limit stopped the wrapping. Otherwise everything must be there.
        if (!lines.empty() && lines.size() < limits.maximumLines)
        {
            ASSERT_EQ(shown, all);
        }
    }
}
}  // namespace

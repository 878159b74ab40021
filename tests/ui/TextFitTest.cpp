/*
 * Checks three ways of shortening text so that it fits a room counted in characters: cutting out
 * the middle, cutting off the end, and shortening just the over-long words of a message. Tables of
 * cases run through one shared helper, which takes the shortening function as a pointer and
 * compares its result with the expected text and the limit. A separate sweep over wide characters
 * looks at the byte positions of the cuts.
 */
#include "ui/TextFit.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Characters, not bytes: a UTF-8 sequence counts once.
std::size_t characters(const std::string& text)
{
    std::size_t count = 0;
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

// A row of a shortening table: the text, the room in characters, the text expected.
struct Case
{
    const char* what;
    std::string text;
    std::size_t limit;
    std::string expected;
};

// Every case shortened by `shorten`: the text expected, and never more characters than the room.
template <std::size_t N>
void expectShortened(const Case (&cases)[N], std::string (*shorten)(const std::string&, std::size_t))
{
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string shortened = shorten(c.text, c.limit);
        EXPECT_EQ(shortened, c.expected);
        // Still checked when the comparison above fails, as neither stops the test, so a report
        // tells a wrong cut from an overrun.
        EXPECT_LE(characters(shortened), c.limit);
    }
}

TEST(ShortenMiddle, KeepsWholeNamesWhereASeparatorAllows)
{
    // The dots use up three characters of the room. Ten leaves seven, four for the head and three
    // for the tail: abcd...xyz. Where separators allow, both parts shrink to whole names, so the
    // result may be shorter than the room: "one two... seven" takes 16 of 20.
    const Case cases[] = {
        {"fits", "/home/ann/game.ch8", 18, "/home/ann/game.ch8"},
        {"empty", "", 5, ""},
        {"long path: cut at separators", "/home/ann/projects/chip8/roms/deep/game.ch8", 30,
         "/home/ann/projects.../game.ch8"},
        {"the file name keeps the end", "/srv/a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/pong.ch8", 24, "/srv/a/b/c/d.../pong.ch8"},
        {"no separator: cut in the middle", "abcdefghijklmnopqrstuvwxyz", 10, "abcd...xyz"},
        {"a name longer than the tail's share", "/tmp/a-very-long-program-name.ch8", 20, "/tmp/a-ve...name.ch8"},
        {"sentence words stay whole", "one two three four five six seven", 20, "one two... seven"},
        {"no room but the dots", "abcdef", 3, "..."},
        {"less than the dots", "abcdef", 2, ".."},
        {"two-byte characters count once", "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", 6, "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"},
    };
    expectShortened(cases, UI::shortenMiddle);
}

TEST(ShortenMiddle, NeverCutsInsideACharacter)
{
    // Two-, three- and four-byte characters where both cuts fall.
    for (const std::string wide : {"\u00e9", "\u20ac", "\U0001F600"})
    {
        std::string text;
        for (int index = 0; index < 40; ++index)
            text += wide;
        // The text has 40 characters, so each limit below that forces a cut, and 4 is the smallest
        // that leaves a character beside the dots.
        for (std::size_t limit = 4; limit < 40; ++limit)
        {
            const std::string shortened = UI::shortenMiddle(text, limit);
            SCOPED_TRACE(shortened);
            EXPECT_EQ(characters(shortened), limit);
            const std::size_t dots = shortened.find("...");
            ASSERT_NE(dots, std::string::npos);
            // The bytes before the dots must be a multiple of one character's size; a cut inside a
            // character would leave a remainder. The next check does the same for the bytes after
            // the dots.
            EXPECT_EQ(dots % wide.size(), 0u);
            EXPECT_EQ((shortened.size() - dots - 3) % wide.size(), 0u);
        }
    }
}

TEST(ShortenEnd, KeepsTheStartAndNeverCutsInsideACharacter)
{
    const Case cases[] = {
        {"fits", "25C E5E0 skipifkey VE", 21, "25C E5E0 skipifkey VE"},
        {"empty", "", 4, ""},
        {"one too many", "25C E5E0 NOT SUPPORTED: invalid keypress", 39, "25C E5E0 NOT SUPPORTED: invalid keyp..."},
        {"no room but the dots", "abcdef", 3, "..."},
        {"less than the dots", "abcdef", 2, ".."},
        {"two-byte characters count once", "\u00e9\u00e9\u00e9\u00e9\u00e9", 5, "\u00e9\u00e9\u00e9\u00e9\u00e9"},
        {"cut after a whole four-byte character", "if V0 == 1 \U0001F600\U0001F600\U0001F600\U0001F600\U0001F600", 15,
         "if V0 == 1 \U0001F600..."},
    };
    expectShortened(cases, UI::shortenEnd);
}

TEST(ShortenLongWords, ShortensOnlyWordsLongerThanALine)
{
    const std::string path = "/home/ann/projects/chip8/roms/deep/game.ch8";
    // The colon belongs to the word. Keeping "/home/ann/projects" would make 18 + 3 + 10 = 31
    // characters, one too many, so the head falls back to "/home/ann".
    EXPECT_EQ(UI::shortenLongWords("Could not read " + path + ": no such file\nTry again", 30),
              "Could not read /home/ann.../game.ch8: no such file\nTry again");
    // "short" has exactly five letters, and a word as long as the line stays whole.
    EXPECT_EQ(UI::shortenLongWords("short words only", 5), "short words only");
    EXPECT_EQ(UI::shortenLongWords("", 5), "");
    EXPECT_EQ(UI::shortenLongWords("  two  spaces ", 6), "  two  spaces ");
}
}  // namespace

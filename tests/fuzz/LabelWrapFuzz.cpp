#include "tests/fuzz/FuzzFinding.h"
#include "tests/fuzz/FuzzInput.h"
#include "tests/fuzz/FuzzTargets.h"
#include "ui/TextWrap.h"

#include <string>
#include <vector>

namespace {

bool blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// What wrapping may drop: spaces at line starts and the one break character the first
// line removes. Returns false at any other character.
class Droppable {
public:
    bool take(char c)
    {
        if (c == ' ')
            return true;
        if (c == '\n' && !feedDropped) {
            feedDropped = true;
            return true;
        }
        return false;
    }

private:
    bool feedDropped = false;
};

// Lines must read, in order, as the text with only droppable characters between them,
// and all of it unless the line limit was reached.
void checkNothingLost(const std::string& text, const UI::WrapLimits& limits, const std::vector<std::string>& lines)
{
    Droppable droppable;
    std::size_t cursor = 0;
    for (const std::string& line : lines) {
        while (text.compare(cursor, line.size(), line) != 0) {
            expect(cursor < text.size(), "a line is not part of the text");
            expect(droppable.take(text[cursor]), "a character was lost between lines");
            ++cursor;
        }
        cursor += line.size();
    }
    if (lines.size() < limits.maximumLines)
        for (; cursor < text.size(); ++cursor)
            expect(droppable.take(text[cursor]), "the end of the text was lost below the last line");
}

} // namespace

void fuzzLabelWrap(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const float width = input.floatBits();
    const float height = input.floatBits();
    const unsigned characterSize = input.byte();
    const std::vector<std::uint8_t> bytes = input.rest();
    const std::string text(bytes.begin(), bytes.end());

    const UI::WrapLimits limits = UI::wrapLimits({width, height}, characterSize);
    expect(limits.maximumLines >= 1, "a box holds no line at all");
    const std::vector<std::string> lines = UI::wrapText(text, limits);

    expect(lines.size() <= limits.maximumLines, "more lines than the box holds");
    if (text.empty()) {
        expect(lines.empty(), "an empty text made lines");
        return;
    }
    if (text.size() < limits.charactersPerLine) {
        expect(lines.size() == 1 && lines[0] == text, "a text shorter than a line is not one line as it is");
        return;
    }
    for (const std::string& line : lines) {
        expect(!blank(line), "an empty line");
        expect(line[0] != ' ', "a line begins with a space");
    }
    if (lines.empty()) {
        // Only a line too short for any character, a first word longer than a line, or a
        // text of spaces gives no lines.
        expect(limits.charactersPerLine == 0 || blank(text) ||
                   text.find_first_of(" \n") > limits.charactersPerLine,
               "a text that can be broken gave no lines");
        return;
    }
    checkNothingLost(text, limits, lines);
}

#pragma once

#include <cstddef>
#include <istream>
#include <string>

// Commands are short: a line longer than this is not a command, and reading stops at it
// rather than hold input that may never end (a device, a file without line ends).
constexpr std::size_t maxLineLength = 65536;

// How reading a line ended.
enum class LineRead {
    Line,    // a whole line was read
    TooLong, // the line went past maxLineLength; what was read of it is dropped
    End,     // the input had ended (or failed) before any character
};

// Reads the next line of `in` into `line`, without its line end, holding at most
// maxLineLength characters.
LineRead readBoundedLine(std::istream& in, std::string& line);

// "line N is longer than 65,536 characters"
std::string lineTooLongMessage(int number);

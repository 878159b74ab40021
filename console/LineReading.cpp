/*
 * Takes characters straight from the stream's buffer and checks the length before storing each
 * one, and words the message for a line that goes past the limit.
 */
#include "console/LineReading.h"

LineRead readBoundedLine(std::istream& in, std::string& line)
{
    line.clear();
    std::streambuf* const buffer = in.rdbuf();
    const std::istream::sentry ready(in, true);
    if (!ready || buffer == nullptr)
        return LineRead::End;
    using Traits = std::istream::traits_type;
    for (;;) {
        const Traits::int_type next = buffer->sbumpc();
        if (Traits::eq_int_type(next, Traits::eof())) {
            in.setstate(std::ios::eofbit);
            return line.empty() ? LineRead::End : LineRead::Line;
        }
        const char c = Traits::to_char_type(next);
        if (c == '\n')
            return LineRead::Line;
        // Tested after the line break, so that a line of exactly 65,536 characters is still read
        // whole.
        if (line.size() == maxLineLength) {
            line.clear();
            return LineRead::TooLong;
        }
        line += c;
    }
}

std::string lineTooLongMessage(int number)
{
    static_assert(maxLineLength == 65536, "the message says the length");
    return "line " + std::to_string(number) + " is longer than 65,536 characters";
}

#include "debugger/HexText.h"

void appendHex(std::string& out, std::uint32_t value)
{
    // Digits are produced backwards into a small stack buffer so the listing,
    // rebuilt before every instruction, never allocates for a number.
    char digits[8];
    char* first = digits + sizeof digits;
    do {
        *--first = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    out.append(first, digits + sizeof digits);
}

std::string hexText(std::uint32_t value)
{
    std::string text;
    appendHex(text, value);
    return text;
}

TypedNumber readNumber(std::string_view text, std::uint64_t limit)
{
    TypedNumber number;
    number.hex = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const unsigned base = number.hex ? 16 : 10;
    std::size_t at = number.hex ? 2 : 0;
    const std::size_t first = at;
    bool tooLarge = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        unsigned digit = base;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        if (digit >= base)
            break;
        // Once past the limit the digits are still read, so the number ends where it should.
        tooLarge = tooLarge || digit > limit || number.value > (limit - digit) / base;
        if (!tooLarge)
            number.value = number.value * base + digit;
    }
    number.length = at;
    if (at == first) {
        number.length = 0;
        number.result = TypedNumber::Result::none;
    } else {
        number.result = tooLarge ? TypedNumber::Result::tooLarge : TypedNumber::Result::read;
    }
    return number;
}

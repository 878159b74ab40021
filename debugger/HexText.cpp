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

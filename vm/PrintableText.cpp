/*
 * Decodes UTF-8 one character at a time and uses that to make arbitrary bytes printable.
 * printableText walks the text with a shared offset that nextCodePoint moves on by one to four
 * bytes, then copies or escapes exactly the bytes passed over. Since the offset grows on every
 * call, the walk ends on any input.
 */
#include "vm/PrintableText.h"

#include <cstdio>

namespace Chip8 {

// The caller must pass an offset below text.size(), because the lead byte is read before any
// length test.
char32_t nextCodePoint(std::string_view text, std::size_t& offset)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(offset);
    // Length 0 marks bytes that cannot lead: continuation bytes, C0 and C1 (overlong only), and F5
    // upwards (past U+10FFFF).
    const int length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length <= 1 || offset + static_cast<std::size_t>(length) > text.size()) {
        ++offset;
        return lead;
    }
    // Keeps the lead's payload bits: for C3 A9 the mask is 0x1F, leaving 3, and the loop makes 3
    // << 6 | 0x29 = 0xE9.
    char32_t code = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        const unsigned char continuation = byte(offset + static_cast<std::size_t>(k));
        if ((continuation & 0xC0) != 0x80) {
            ++offset;
            return lead;
        }
        code = code << 6 | (continuation & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not characters.
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
        ++offset;
        return lead;
    }
    offset += static_cast<std::size_t>(length);
    return code;
}

std::string printableText(std::string_view text, std::size_t limit)
{
    std::string printable;
    std::size_t offset = 0;
    for (std::size_t characters = 0; offset < text.size(); ++characters) {
        // Reached only while text remains, so a text of exactly `limit` characters gets no "...".
        if (characters == limit)
            return printable + "...";
        const std::size_t start = offset;
        const char32_t code = nextCodePoint(text, offset);
        // A byte taken alone (offset moved by one) that is not ASCII is not UTF-8; C1 controls
        // (U+0080 to U+009F) drive terminals as the ASCII ones do.
        const bool escaped = code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F) || (code >= 0x80 && offset == start + 1);
        if (!escaped) {
            printable.append(text, start, offset - start);
            continue;
        }
        // Escapes every byte of the character: U+0085 comes out as \xc2\x85.
        for (std::size_t k = start; k < offset; ++k) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(text[k]));
            printable += hex;
        }
    }
    return printable;
}

} // namespace Chip8

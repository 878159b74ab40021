/*
 * Turns instruction words into Octo source text, appending to a string the caller owns. The form
 * filler copies a template through, replaces each braced field with bits cut from the word, and
 * hands wider values to the hex writer.
 */
#include "assembler/OctoText.h"

namespace Assembler {

// `digits` is a minimum, up to the buffer's 8: 10 with 2 digits gives "0x0A", while a larger value
// keeps its extra digits.
void appendOctoHex(std::string& out, unsigned value, int digits)
{
    // Backwards into a small buffer: the listing writes a row before every instruction.
    char text[8];
    char* first = text + sizeof text;
    do {
        *--first = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
        --digits;
    } while ((value != 0 || digits > 0) && first != text);
    out += "0x";
    out.append(first, text + sizeof text);
}

// Every '{' in `form` needs its '}', since the scan resumes from there. A field name not tested
// for is filled in as NNN.
void appendOctoForm(std::string& out, std::string_view form, std::uint16_t word, std::uint16_t nextWord,
                    const std::map<std::uint32_t, std::string>* labels)
{
    static const char digits[] = "0123456789abcdef";
    for (std::size_t at = 0; at < form.size(); ++at) {
        if (form[at] != '{') {
            out += form[at];
            continue;
        }
        const std::size_t close = form.find('}', at);
        const std::string_view field = form.substr(at + 1, close - at - 1);
        at = close;
        if (field == "X") {
            out += digits[word >> 8 & 0xF];
        } else if (field == "Y") {
            out += digits[word >> 4 & 0xF];
        } else if (field == "N") {
            const unsigned n = word & 0xF; // in decimal, without allocating
            if (n >= 10)
                out += '1';
            out += static_cast<char>('0' + n % 10);
        } else if (field == "NN") {
            appendOctoHex(out, word & 0xFF, 2);
        } else if (field == "NNNN") {
            appendOctoHex(out, nextWord, 4);
        } else {
            // The empty iterator only stands in when there are no labels; it must not be compared.
            const auto named = labels ? labels->find(word & 0xFFF) : std::map<std::uint32_t, std::string>::const_iterator();
            if (labels && named != labels->end())
                out += named->second;
            else
                appendOctoHex(out, word & 0xFFF, 3);
        }
    }
}

} // namespace Assembler

/*
 * Writes numbers as hex and reads back what a user types: a number, a register alias, or a label
 * with an offset. The append functions add to a string the caller owns. The readers look only at
 * the start of the text and report how many characters they took, leaving the rest for the caller
 * to judge. Aliases and labels share one longest-match search, which differs only in the test
 * passed to it, and readAddress falls back on readNumber for plain numbers and for offsets.
 */
#include "debugger/HexText.h"

#include <cctype>

void appendHex(std::string& out, std::uint32_t value)
{
    // Digits are produced backwards into a small stack buffer so the listing,
    // rebuilt before every instruction, never allocates for a number.
    char digits[8];
    char* first = digits + sizeof digits;
    // The body runs at least once, so 0 gives "0" rather than nothing. Eight digits are enough for
    // 32 bits, so the buffer cannot be overrun.
    do {
        *--first = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    out.append(first, digits + sizeof digits);
}

void appendWord(std::string& out, std::uint16_t word)
{
    static const char digits[] = "0123456789ABCDEF";
    // The shifts 12, 8, 4 and 0 take the highest digit first and keep leading zeros: 0x2A gives
    // "002A".
    for (int shift = 12; shift >= 0; shift -= 4)
        out += digits[(word >> shift) & 15];
}

void appendByte(std::string& out, std::uint8_t byte)
{
    out += "0123456789ABCDEF"[byte >> 4];
    out += "0123456789ABCDEF"[byte & 15];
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
        // Starting at base makes any character that is no digit end the number, as does a letter
        // in a decimal one, since 'a' is 10.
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
        // The test above runs before the multiplication, so value never passes limit or overflows.
        // With limit 4095, "4096" reaches 409 and then digit 6: 409 is more than (4095 - 6) / 10 =
        // 408, so it is too large, and stays so for the digits that follow.
        if (!tooLarge)
            number.value = number.value * base + digit;
    }
    number.length = at;
    if (at == first) {
        // A bare "0x" lands here too: its prefix is given back, though hex stays true.
        number.length = 0;
        number.result = TypedNumber::Result::none;
    } else {
        number.result = tooLarge ? TypedNumber::Result::tooLarge : TypedNumber::Result::read;
    }
    return number;
}

namespace {

// The cast matters because isalpha is undefined for a negative char, which a non-ASCII byte may
// be.
bool startsName(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool inName(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }

} // namespace

std::size_t knownNameLength(std::string_view text, const std::function<bool(std::string_view)>& known)
{
    if (text.empty() || !startsName(text[0]))
        return 0;
    std::size_t end = 1;
    while (end < text.size() && inName(text[end]))
        ++end;
    while (!known(text.substr(0, end))) {
        // Searching from end - 1 skips the dash the last cut was made at, so each round shortens
        // the name. "main-loop-2" is tried at length 11, then as "main-loop" at 9, then as "main"
        // at 4.
        const std::size_t dash = text.rfind('-', end - 1);
        if (dash == std::string_view::npos || dash == 0)
            return 0;
        end = dash;
    }
    return end;
}

std::size_t aliasLength(std::string_view text, const SourceNames& names)
{
    return knownNameLength(text, [&names](std::string_view name) {
        return names.aliases && names.aliases->count(std::string(name)) != 0;
    });
}

TypedAddress readAddress(std::string_view text, std::uint64_t limit, const SourceNames& names)
{
    TypedAddress address;
    // The first character decides: no name starts with a digit, so numbers and labels cannot be
    // confused.
    if (text.empty() || !startsName(text[0])) {
        const TypedNumber number = readNumber(text, limit);
        address.result = number.result == TypedNumber::Result::read       ? TypedAddress::Result::read
                         : number.result == TypedNumber::Result::tooLarge ? TypedAddress::Result::tooLarge
                                                                          : TypedAddress::Result::none;
        address.value = number.value;
        address.length = number.length;
        address.hex = number.hex;
        return address;
    }
    const auto isLabel = [&names](std::string_view name) {
        return names.labels && names.labels->count(std::string(name)) != 0;
    };
    // Any name, while the program is unknown: up to a - before a digit, which starts an offset.
    const auto anyName = [](std::string_view name) {
        for (std::size_t at = 0; at + 1 < name.size(); ++at)
            if (name[at] == '-' && std::isdigit(static_cast<unsigned char>(name[at + 1])))
                return false;
        return true;
    };
    // Labels of the program win; any name is accepted only when none matches.
    std::size_t length = knownNameLength(text, isLabel);
    if (length == 0 && names.anyName)
        length = knownNameLength(text, anyName);
    if (length == 0) {
        // For the refusal the whole run of name characters is kept, dashes included, while length
        // stays 0.
        std::size_t end = 1;
        while (end < text.size() && inName(text[end]))
            ++end;
        address.result = TypedAddress::Result::unknownName;
        address.name = std::string(text.substr(0, end));
        return address;
    }
    address.name = std::string(text.substr(0, length));
    // The sum is signed so that an offset reaching below 0 shows: a label at 512 with "-600" gives
    // -88, which ends as tooLarge with value 0.
    std::int64_t value = isLabel(address.name) ? names.labels->at(address.name) : 0;
    // An offset follows only as a sign and a number, with no space: "main-loop+2".
    if (length + 1 < text.size() && (text[length] == '+' || text[length] == '-') &&
        std::isdigit(static_cast<unsigned char>(text[length + 1]))) {
        const TypedNumber offset = readNumber(text.substr(length + 1), limit);
        if (offset.result == TypedNumber::Result::read) {
            value += text[length] == '+' ? static_cast<std::int64_t>(offset.value) : -static_cast<std::int64_t>(offset.value);
            length += 1 + offset.length;
        } else {
            value = -1; // too large an offset
            length += 1 + offset.length;
        }
    }
    address.length = length;
    if (!isLabel(address.name))
        value = 0; // any name: only its shape counts until the program is known
    address.value = value < 0 ? 0 : static_cast<std::uint64_t>(value);
    // The sign is tested first, because the cast would turn a negative sum into a huge number. A
    // sum above the limit is still left in value.
    address.result = value < 0 || static_cast<std::uint64_t>(value) > limit ? TypedAddress::Result::tooLarge
                                                                            : TypedAddress::Result::read;
    return address;
}

std::string unknownLabelMessage(std::string_view name, const SourceNames& names)
{
    return "no label is called \"" + std::string(name) + "\"" +
           (names.labels && !names.labels->empty() ? "" : " (the program has no labels)");
}

#include "debugger/BreakpointText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <string>

namespace {

// Reads words and numbers from left to right, knowing the column of each.
class Reader {
public:
    explicit Reader(std::string_view line) : text(line) {}

    void skipSpaces()
    {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
    }
    bool atEnd()
    {
        skipSpaces();
        return at == text.size();
    }
    std::size_t column() const { return at + 1; }
    // The next run of letters, digits and underscores, lower-cased; the position moves past it
    // only when `take` is set.
    std::string word(bool take = true)
    {
        skipSpaces();
        std::size_t end = at;
        while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
            ++end;
        std::string found(text.substr(at, end - at));
        for (char& c : found)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (take)
            at = end;
        return found;
    }
    // A decimal or 0x hex number below 2^32, or none with the position unmoved.
    std::optional<std::uint32_t> number()
    {
        skipSpaces();
        std::string_view rest = text.substr(at);
        int base = 10;
        std::size_t prefix = 0;
        if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
            base = 16;
            prefix = 2;
        }
        std::uint32_t value = 0;
        const char* first = rest.data() + prefix;
        const auto [end, problem] = std::from_chars(first, rest.data() + rest.size(), value, base);
        if (problem != std::errc() || end == first)
            return std::nullopt;
        // A number runs up to a space, a dash or the end: "0x2G" is no number.
        const std::size_t length = static_cast<std::size_t>(end - rest.data());
        if (length < rest.size() && std::isalnum(static_cast<unsigned char>(rest[length])))
            return std::nullopt;
        at += length;
        return value;
    }
    bool take(char c)
    {
        skipSpaces();
        if (at < text.size() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    }
    std::string_view rest() const { return text.substr(at); }

private:
    std::string_view text;
    std::size_t at = 0;
};

Breakpoints::Added refuse(std::size_t column, const std::string& why)
{
    return {0, "column " + std::to_string(column) + ": " + why};
}

// Breakpoints' own refusals name no column: they concern the value at `column`.
Breakpoints::Added located(Breakpoints::Added added, std::size_t column)
{
    return added.id ? added : refuse(column, added.error);
}

Breakpoints::Added addWatch(Breakpoints& breakpoints, Reader& reader)
{
    const std::size_t start = (reader.skipSpaces(), reader.column());
    const std::optional<std::uint32_t> first = reader.number();
    if (!first) {
        const std::string name = reader.word();
        if (name.empty())
            return refuse(start, "expected an address or a register to watch");
        if (!reader.atEnd())
            return refuse(reader.column(), "unexpected text after the register");
        return located(breakpoints.addRegisterWatch(name), start);
    }
    std::uint32_t last = *first;
    if (reader.take('-')) {
        const std::size_t lastColumn = (reader.skipSpaces(), reader.column());
        const std::optional<std::uint32_t> end = reader.number();
        if (!end)
            return refuse(lastColumn, "expected the range's last address");
        last = *end;
    }
    bool onRead = false, onWrite = true;
    if (!reader.atEnd()) {
        const std::size_t modeColumn = reader.column();
        const std::string mode = reader.word();
        if (mode == "read" || mode == "access")
            onRead = true;
        if (mode == "read")
            onWrite = false;
        if (mode != "read" && mode != "write" && mode != "access")
            return refuse(modeColumn, "expected read, write or access");
        if (!reader.atEnd())
            return refuse(reader.column(), "unexpected text after the watchpoint");
    }
    return located(breakpoints.addMemoryWatch(*first, last, onRead, onWrite), start);
}

} // namespace

Breakpoints::Added addBreakpointText(Breakpoints& breakpoints, std::string_view text)
{
    Reader reader(text);
    if (reader.atEnd())
        return refuse(reader.column(), "expected an address, or watch");
    const std::string command = reader.word(false);
    if (command == "watch") {
        reader.word();
        return addWatch(breakpoints, reader);
    }
    if (command == "break")
        reader.word();
    const std::size_t addressColumn = (reader.skipSpaces(), reader.column());
    const std::optional<std::uint32_t> address = reader.number();
    if (!address)
        return refuse(addressColumn, "expected an address (decimal or 0x hex)");
    if (reader.atEnd())
        return located(breakpoints.addBreakpoint(*address), addressColumn);
    const std::size_t ifColumn = reader.column();
    if (reader.word() != "if")
        return refuse(ifColumn, "expected if and a condition");
    if (reader.atEnd())
        return refuse(reader.column(), "expected a condition after if");
    const std::size_t conditionStart = reader.column() - 1;
    const ParsedCondition parsed = Condition::parse(reader.rest());
    if (!parsed.condition) {
        // "column 3: why", counted in the condition: counted in the whole text instead.
        const std::string& error = parsed.error;
        const std::string_view prefix = "column ";
        std::size_t column = 0;
        const char* digits = error.data() + std::min(prefix.size(), error.size());
        const auto [end, problem] = std::from_chars(digits, error.data() + error.size(), column);
        if (error.compare(0, prefix.size(), prefix) != 0 || problem != std::errc() || error.substr(end - error.data(), 2) != ": ")
            return refuse(conditionStart + 1, error);
        return refuse(column + conditionStart, error.substr(static_cast<std::size_t>(end - error.data()) + 2));
    }
    return located(breakpoints.addBreakpoint(*address, reader.rest()), addressColumn);
}

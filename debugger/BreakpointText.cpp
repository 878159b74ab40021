#include "debugger/BreakpointText.h"

#include "debugger/HexText.h"

#include <cctype>

namespace {

constexpr std::uint32_t largestAddress = 0xFFFF;

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool isWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string lowerCase(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

std::string hex(std::uint64_t value) { return "0x" + hexText(static_cast<std::uint32_t>(value)); }

// "expected WHAT, not "TEXT"", or without the "not" when nothing was written there.
std::string expected(const std::string& what, std::string_view found)
{
    return "expected " + what + (found.empty() ? "" : ", not \"" + std::string(found) + "\"");
}

// Reads words and numbers from left to right, knowing the column of each.
class Reader {
public:
    explicit Reader(std::string_view line) : text(line) {}

    void skipSpaces()
    {
        while (at < text.size() && isSpace(text[at]))
            ++at;
    }
    bool atEnd()
    {
        skipSpaces();
        return at == text.size();
    }
    // The 1-based column of the next character, spaces skipped.
    std::size_t column()
    {
        skipSpaces();
        return at + 1;
    }
    char peek() { return atEnd() ? '\0' : text[at]; }
    // The next run of letters, digits and underscores, as written; the position moves past it
    // only when `take` is set.
    std::string_view word(bool take = true)
    {
        skipSpaces();
        std::size_t end = at;
        while (end < text.size() && isWordCharacter(text[end]))
            ++end;
        const std::string_view found = text.substr(at, end - at);
        if (take)
            at = end;
        return found;
    }
    // The text up to the next space, as an error quotes what it found.
    std::string_view token()
    {
        skipSpaces();
        std::size_t end = at;
        while (end < text.size() && !isSpace(text[end]))
            ++end;
        return text.substr(at, end - at);
    }
    enum class Number { Read, None, TooLarge };
    // A decimal or 0x hex number up to largestAddress; the position moves past it only when Read.
    Number number(std::uint32_t& value)
    {
        skipSpaces();
        const std::string_view rest = text.substr(at);
        const TypedNumber typed = readNumber(rest, largestAddress);
        // A number runs up to a space, a dash or the end: "0x2G" is no number.
        if (typed.result == TypedNumber::Result::none ||
            (typed.length < rest.size() && isWordCharacter(rest[typed.length])))
            return Number::None;
        if (typed.result == TypedNumber::Result::tooLarge)
            return Number::TooLarge;
        value = static_cast<std::uint32_t>(typed.value);
        at += typed.length;
        return Number::Read;
    }
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++at;
        return true;
    }
    std::string_view rest() const { return text.substr(at); }

private:
    std::string_view text;
    std::size_t at = 0;
};

class Parser {
public:
    explicit Parser(std::string_view text) : reader(text) {}

    ParsedBreakpoint run(BreakpointSyntax syntax)
    {
        if (syntax == BreakpointSyntax::Typed) {
            if (reader.atEnd())
                return refuse(reader.column(), "expected an address, or watch");
            const std::string command = lowerCase(reader.word(false));
            if (command == "watch" || command == "break")
                reader.word();
            syntax = command == "watch" ? BreakpointSyntax::Watch : BreakpointSyntax::Break;
        }
        return syntax == BreakpointSyntax::Watch ? watch() : breakpoint();
    }

private:
    ParsedBreakpoint refuse(std::size_t column, std::string why) { return {std::nullopt, column, std::move(why)}; }
    ParsedBreakpoint accept(Breakpoint entry, std::size_t column) { return {std::move(entry), column, ""}; }

    // An address into `value`, or the refusal `refused`.
    bool address(const std::string& what, std::uint32_t& value, ParsedBreakpoint& refused)
    {
        const std::size_t column = reader.column();
        switch (reader.number(value)) {
        case Reader::Number::Read:
            return true;
        case Reader::Number::TooLarge:
            refused = refuse(column, "an address too large (at most " + std::to_string(largestAddress) + ")");
            return false;
        case Reader::Number::None:
            break;
        }
        refused = refuse(column, expected(what, reader.token()));
        return false;
    }

    ParsedBreakpoint breakpoint()
    {
        Breakpoint entry;
        const std::size_t addressColumn = reader.column();
        ParsedBreakpoint refused;
        if (!address("an address (decimal or 0x hex)", entry.address, refused))
            return refused;
        if (reader.atEnd())
            return accept(std::move(entry), addressColumn);
        const std::size_t ifColumn = reader.column();
        const std::string_view found = reader.token();
        if (lowerCase(reader.word()) != "if")
            return refuse(ifColumn, expected("if and a condition", found));
        if (reader.atEnd())
            return refuse(reader.column(), "expected a condition after if");
        const std::size_t conditionColumn = reader.column();
        ParsedCondition parsed = Condition::parse(reader.rest());
        if (!parsed.condition)
            return refuse(conditionColumn + parsed.column - 1, parsed.reason);
        entry.condition = std::move(parsed.condition);
        return accept(std::move(entry), addressColumn);
    }

    ParsedBreakpoint watch()
    {
        Breakpoint entry;
        const std::size_t start = reader.column();
        if (!std::isdigit(static_cast<unsigned char>(reader.peek()))) {
            const std::string_view name = reader.word();
            if (name.empty())
                return refuse(start, expected("an address or a register to watch", reader.token()));
            const std::string refusal = Breakpoints::registerRefusal(name);
            if (!refusal.empty())
                return refuse(start, refusal);
            if (!reader.atEnd())
                return refuse(reader.column(), "unexpected \"" + std::string(reader.token()) + "\" after the register");
            entry.kind = Breakpoint::Kind::Register;
            entry.which = *findRegister(name);
            return accept(std::move(entry), start);
        }
        entry.kind = Breakpoint::Kind::Memory;
        ParsedBreakpoint refused;
        if (!address("an address (decimal or 0x hex)", entry.address, refused))
            return refused;
        entry.last = entry.address;
        if (reader.take('-') && !address("the range's last address", entry.last, refused))
            return refused;
        const std::string refusal = Breakpoints::rangeRefusal(entry.address, entry.last);
        if (!refusal.empty())
            return refuse(start, refusal);
        entry.onWrite = true;
        if (!reader.atEnd()) {
            const std::size_t modeColumn = reader.column();
            const std::string_view found = reader.token();
            const std::string mode = lowerCase(reader.word());
            if (mode != "read" && mode != "write" && mode != "access")
                return refuse(modeColumn, expected("read, write or access", found));
            entry.onRead = mode != "write";
            entry.onWrite = mode != "read";
            if (!reader.atEnd())
                return refuse(reader.column(), "unexpected \"" + std::string(reader.token()) + "\" after the watchpoint");
        }
        return accept(std::move(entry), start);
    }

    Reader reader;
};

} // namespace

ParsedBreakpoint parseBreakpointText(std::string_view text, BreakpointSyntax syntax)
{
    return Parser(text).run(syntax);
}

std::string outsideMemory(std::uint64_t first, std::uint64_t last, std::size_t memorySize)
{
    if (last < memorySize)
        return "";
    return hex(first) + (last != first ? "-" + hex(last) : "") + " lies outside memory (0x0-" + hex(memorySize - 1) +
           ")";
}

Breakpoints::Added addParsedBreakpoint(Breakpoints& breakpoints, const Breakpoint& entry, std::size_t memorySize)
{
    switch (entry.kind) {
    case Breakpoint::Kind::Code: {
        std::string outside = outsideMemory(entry.address, entry.address, memorySize);
        if (!outside.empty())
            return {0, std::move(outside)};
        return breakpoints.addBreakpoint(entry.address, entry.condition ? entry.condition->text() : std::string());
    }
    case Breakpoint::Kind::Memory: {
        std::string outside = outsideMemory(entry.address, entry.last, memorySize);
        if (!outside.empty())
            return {0, std::move(outside)};
        return breakpoints.addMemoryWatch(entry.address, entry.last, entry.onRead, entry.onWrite);
    }
    case Breakpoint::Kind::Register:
        break;
    }
    return breakpoints.addRegisterWatch(registerName(entry.which));
}

Breakpoints::Added addBreakpointText(Breakpoints& breakpoints, std::string_view text, std::size_t memorySize)
{
    const ParsedBreakpoint parsed = parseBreakpointText(text);
    Breakpoints::Added added =
        parsed.entry ? addParsedBreakpoint(breakpoints, *parsed.entry, memorySize) : Breakpoints::Added{0, parsed.error};
    if (!added.id)
        added.error = "column " + std::to_string(parsed.column) + ": " + added.error;
    return added;
}

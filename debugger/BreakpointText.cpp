/*
 * Turns typed text into a breakpoint or watchpoint, and a stored one back into a row of text.
 * Parser reads the text through Reader, which moves from left to right and knows the column, so
 * that a refusal can say where the trouble lies. Parsing knows only the largest address the syntax
 * allows; the check against the memory's real size comes afterwards, in addParsedBreakpoint,
 * before the entry goes to Breakpoints. addBreakpointText does both steps and puts the column
 * before the reason.
 */
#include "debugger/BreakpointText.h"

#include "debugger/HexText.h"

#include <cctype>

namespace {

constexpr std::uint32_t largestAddress = 0xFFFF;

// The character functions take no negative values other than EOF, and char may be signed: the cast
// keeps bytes above 0x7F in range.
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
    // Moves past spaces before it looks, and so changes the position, as column and peek do. In "
    // 0x200" the column is therefore 3, that of the first character that counts.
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
    // '\0' stands for the end, so take and the digit test in watch need no check of their own.
    char peek() { return atEnd() ? '\0' : text[at]; }
    // The next run of letters, digits and underscores, as written; the position moves past it
    // only when `take` is set.
    std::string_view word(bool take = true)
    {
        skipSpaces();
        std::size_t end = at;
        while (end < text.size() && isWordCharacter(text[end]))
            ++end;
        // A view into the typed line, not a copy: it stays good when the position moves, as long
        // as the line itself exists.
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
        // The position stays before the token, so that a caller can keep it for a message and then
        // read the word.
        return text.substr(at, end - at);
    }
    enum class Number { Read, None, TooLarge, Unknown };
    // A decimal or 0x hex number, or a label of `names`, up to largestAddress; the position
    // moves past it only when Read. `name` is the label read, or the unknown name.
    Number number(std::uint32_t& value, const SourceNames& names, std::string& name)
    {
        skipSpaces();
        const std::string_view rest = text.substr(at);
        const TypedAddress typed = readAddress(rest, largestAddress, names);
        name = typed.name;
        if (typed.result == TypedAddress::Result::unknownName)
            return Number::Unknown;
        // A number runs up to a space, a dash or the end: "0x2G" is no number.
        if (typed.result == TypedAddress::Result::none ||
            (typed.length < rest.size() && isWordCharacter(rest[typed.length])))
            return Number::None;
        if (typed.result == TypedAddress::Result::tooLarge)
            return Number::TooLarge;
        value = static_cast<std::uint32_t>(typed.value);
        // The length is counted from behind the skipped spaces, where at already stands.
        at += typed.length;
        return Number::Read;
    }
    // Must not go past the end of the text: watch passes the length of a name or alias it has just
    // found at this position.
    void skip(std::size_t characters) { at += characters; }
    bool take(char c)
    {
        // Spaces before the character are skipped, so "0x200 - 0x210" is a range just as
        // "0x200-0x210" is.
        if (peek() != c)
            return false;
        ++at;
        return true;
    }
    std::string_view rest()
    {
        skipSpaces();
        return text.substr(at);
    }
    // What was typed from the 1-based `column` up to here.
    std::string_view typedSince(std::size_t column) const { return text.substr(column - 1, at - (column - 1)); }

private:
    std::string_view text;
    // Counted from 0, while the columns given to callers count from 1.
    std::size_t at = 0;
};

class Parser {
public:
    Parser(std::string_view text, const SourceNames& sourceNames) : reader(text), names(sourceNames) {}

    ParsedBreakpoint run(BreakpointSyntax syntax)
    {
        if (syntax == BreakpointSyntax::Typed) {
            if (reader.atEnd())
                return refuse(reader.column(), "expected an address, or watch");
            // The word is only looked at, in lower case: "WATCH" and "break" are then taken, but
            // any other word belongs to the address and must still be there for breakpoint to
            // read.
            const std::string command = lowerCase(reader.word(false));
            if (command == "watch" || command == "break")
                reader.word();
            syntax = command == "watch" ? BreakpointSyntax::Watch : BreakpointSyntax::Break;
        }
        return syntax == BreakpointSyntax::Watch ? watch() : breakpoint();
    }

private:
    // A refusal is told from an accepted entry by having no entry, not by its text.
    ParsedBreakpoint refuse(std::size_t column, std::string why) { return {std::nullopt, column, std::move(why)}; }
    ParsedBreakpoint accept(Breakpoint entry, std::size_t column) { return {std::move(entry), column, ""}; }

    // An address into `value`, or the refusal `refused`; `label` is the label it names, if any.
    bool address(const std::string& what, std::uint32_t& value, ParsedBreakpoint& refused, std::string* label = nullptr)
    {
        const std::size_t column = reader.column();
        std::string name;
        switch (reader.number(value, names, name)) {
        case Reader::Number::Read:
            if (label)
                *label = name;
            return true;
        case Reader::Number::TooLarge:
            refused = refuse(column, "an address too large (at most " + std::to_string(largestAddress) + ")");
            return false;
        case Reader::Number::Unknown:
            // When there are no names to look in, the general message below is given instead of
            // one about an unknown label.
            if (names.any()) {
                refused = refuse(column, unknownLabelMessage(name, names));
                return false;
            }
            break;
        case Reader::Number::None:
            break;
        }
        refused = refuse(column, expected(what, reader.token()));
        return false;
    }

    // Reads an address, alone or followed by if and a condition. An accepted entry carries the
    // address's column, so that a later refusal, such as one for an address outside memory, points
    // at the address.
    ParsedBreakpoint breakpoint()
    {
        Breakpoint entry;
        const std::size_t addressColumn = reader.column();
        ParsedBreakpoint refused;
        if (!address("an address (decimal or 0x hex)", entry.address, refused, &entry.label))
            return refused;
        // An address given by name keeps all the text typed for it, not just the name that number
        // reported.
        if (!entry.label.empty())
            entry.label = entry.typed = std::string(reader.typedSince(addressColumn));
        if (reader.atEnd())
            return accept(std::move(entry), addressColumn);
        const std::size_t ifColumn = reader.column();
        // Kept before word moves on, because the two end differently: for "0x200 when,x" the word
        // is "when", but the message quotes "when,x".
        const std::string_view found = reader.token();
        if (lowerCase(reader.word()) != "if")
            return refuse(ifColumn, expected("if and a condition", found));
        if (reader.atEnd())
            return refuse(reader.column(), "expected a condition after if");
        const std::size_t conditionColumn = reader.column();
        ParsedCondition parsed = Condition::parse(reader.rest(), names);
        // Condition::parse sees only the rest of the line and counts from 1 there. In "0x200 if
        // ..." the condition starts at column 10, so trouble at its column 3 is reported at 10 + 3
        // - 1 = 12.
        if (!parsed.condition)
            return refuse(conditionColumn + parsed.column - 1, parsed.reason);
        entry.condition = std::move(parsed.condition);
        return accept(std::move(entry), addressColumn);
    }

    // Reads a register, by name or alias, or an address or range with an optional mode. Text that
    // starts with a digit goes straight to the address; other text is tried as a register first
    // and falls through to a label when it is none.
    ParsedBreakpoint watch()
    {
        Breakpoint entry;
        const std::size_t start = reader.column();
        if (!std::isdigit(static_cast<unsigned char>(reader.peek()))) {
            // A register, an alias of one, or else a label to read as an address below.
            const std::string_view rest = reader.rest();
            const std::size_t alias = aliasLength(rest, names);
            const std::string_view name = reader.word(false);
            // The longer match wins, and a register wins a tie: a register name of 2 characters
            // gives way to an alias of 4 that starts with it.
            const bool builtIn = findRegister(name).has_value() && name.size() >= alias;
            std::optional<Register> which;
            if (builtIn || alias > 0) {
                reader.skip(builtIn ? name.size() : alias);
                // at throws for a missing key, so this relies on aliasLength having measured a
                // name that is in the map. The mask keeps the register number within 0 to 15.
                which = builtIn ? findRegister(name) : static_cast<Register>(names.aliases->at(std::string(rest.substr(0, alias))) & 0xF);
            } else if (name.empty()) {
                return refuse(start, expected("an address or a register to watch", reader.token()));
            } else if (!names.any()) {
                return refuse(start, Breakpoints::registerRefusal(name));
            }
            if (which) {
                // A register that exists may still be one that cannot be watched. An alias stands
                // for one of 16 numbered registers and needs no such test.
                const std::string refusal = builtIn ? Breakpoints::registerRefusal(name) : "";
                if (!refusal.empty())
                    return refuse(start, refusal);
                if (!reader.atEnd())
                    return refuse(reader.column(), "unexpected \"" + std::string(reader.token()) + "\" after the register");
                entry.kind = Breakpoint::Kind::Register;
                entry.which = *which;
                if (!builtIn)
                    entry.typed = std::string(rest.substr(0, alias));
                return accept(std::move(entry), start);
            }
        }
        entry.kind = Breakpoint::Kind::Memory;
        ParsedBreakpoint refused;
        const std::size_t firstColumn = reader.column();
        std::string firstLabel, lastLabel;
        if (!address("an address (decimal or 0x hex)", entry.address, refused, &firstLabel))
            return refused;
        // The range follows its first address's label when the program is assembled again.
        std::string typed(reader.typedSince(firstColumn));
        if (!firstLabel.empty())
            entry.label = typed;
        // Without a dash the range is the one byte at the address.
        entry.last = entry.address;
        if (reader.take('-')) {
            if (!address("the range's last address", entry.last, refused, &lastLabel))
                return refused;
            typed = std::string(reader.typedSince(firstColumn));
        }
        // One named end is enough to keep the text: for "main - 0x210" label is "main" and typed
        // the whole range, while for "0x200 - end" only typed is set.
        if (!firstLabel.empty() || !lastLabel.empty())
            entry.typed = typed;
        const std::string refusal = Breakpoints::rangeRefusal(entry.address, entry.last);
        if (!refusal.empty())
            return refuse(start, refusal);
        // The mode when none is typed: a watch on writes.
        entry.onWrite = true;
        if (!reader.atEnd()) {
            const std::size_t modeColumn = reader.column();
            const std::string_view found = reader.token();
            const std::string mode = lowerCase(reader.word());
            if (mode != "read" && mode != "write" && mode != "access")
                return refuse(modeColumn, expected("read, write or access", found));
            // Each flag is cleared only by the opposite word, so "access" leaves both set.
            entry.onRead = mode != "write";
            entry.onWrite = mode != "read";
            if (!reader.atEnd())
                return refuse(reader.column(), "unexpected \"" + std::string(reader.token()) + "\" after the watchpoint");
        }
        return accept(std::move(entry), start);
    }

    Reader reader;
    // A reference, so the names must outlive the parser, which lasts for a single call of
    // parseBreakpointText.
    const SourceNames& names;
};

} // namespace

ParsedBreakpoint parseBreakpointText(std::string_view text, BreakpointSyntax syntax, const SourceNames& names)
{
    return Parser(text, names).run(syntax);
}

std::string outsideMemory(std::uint64_t first, std::uint64_t last, std::size_t memorySize)
{
    // Only last is compared, so first must not be greater. With 4096 bytes of memory 0xFFF passes,
    // while 0x1000 is refused with the range 0x0-0xFFF in the message.
    if (last < memorySize)
        return "";
    return hex(first) + (last != first ? "-" + hex(last) : "") + " lies outside memory (0x0-" + hex(memorySize - 1) +
           ")";
}

Breakpoints::Added addParsedBreakpoint(Breakpoints& breakpoints, const Breakpoint& entry, std::size_t memorySize)
{
    // A register watch has no address to check. A code breakpoint is checked by its address alone,
    // since the parser sets last only for a memory watch.
    if (entry.kind != Breakpoint::Kind::Register) {
        std::string outside =
            outsideMemory(entry.address, entry.kind == Breakpoint::Kind::Memory ? entry.last : entry.address, memorySize);
        if (!outside.empty())
            return {0, std::move(outside)};
    }
    return entry.kind == Breakpoint::Kind::Code ? breakpoints.addBreakpoint(entry) : breakpoints.addWatch(entry);
}

Breakpoints::Added addBreakpointText(Breakpoints& breakpoints, std::string_view text, std::size_t memorySize,
                                     const SourceNames& names)
{
    const ParsedBreakpoint parsed = parseBreakpointText(text, BreakpointSyntax::Typed, names);
    Breakpoints::Added added =
        parsed.entry ? addParsedBreakpoint(breakpoints, *parsed.entry, memorySize) : Breakpoints::Added{0, parsed.error};
    // An id of 0 marks a failure in either step, parsing or adding, so both get their column here:
    // "0x200 when" gives "column 7: expected if and a condition, not "when"".
    if (!added.id)
        added.error = "column " + std::to_string(parsed.column) + ": " + added.error;
    return added;
}

std::string breakpointRowText(const Breakpoint& entry, const std::string& instruction)
{
    // The instruction is shown only for a code breakpoint; for a watch the argument is ignored.
    return std::to_string(entry.id) + " " + entry.typedText() +
           (entry.kind == Breakpoint::Kind::Code ? ": " + instruction : "") + "; hits " + std::to_string(entry.hits);
}

/*
 * Reads console command lines and carries them out on a Session. A line is split into words, its
 * first word picks an entry of ConsoleVerb::table, and that entry's reader fills a ConsoleCommand,
 * which its action later turns into an Outcome. Parsing needs no session, so a command can be read
 * before its program is loaded; one that may name labels then keeps its line and is read again
 * when it runs. While a command runs, the listener collects what the session says, and finish
 * merges that into the outcome. Keys held by commands reach the machine through a key source
 * registered on the session.
 */
#include "console/Console.h"
#include "console/ConsoleTimeTravel.h"

#include "console/MachineTexts.h"
#include "debugger/CallStack.h"
#include "debugger/Disassembler.h"
#include "debugger/HexText.h"
#include "debugger/MachineDisassembly.h"
#include "debugger/MonitorText.h"
#include "files/DisplayPicture.h"
#include "files/PictureFile.h"
#include "files/Sha1.h"
#include "files/StateFile.h"
#include "session/MachineSetup.h"
#include "session/Registers.h"
#include "vm/Profile.h"

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>

namespace {

// The value is cut to 32 bits, which is wide enough for the addresses and register values typed
// here.
std::string hex(std::uint64_t value)
{
    return "0x" + hexText(static_cast<std::uint32_t>(value));
}

// A word of the line and the column it starts at.
struct Word {
    // A view into the parsed line, valid while the caller's text is.
    std::string_view text;
    std::size_t column; // 0-based
};

// Reads a line word by word; the first fault is kept with its column.
class LineParser {
public:
    // Splits the whole line at once, so the readers can look ahead and know where the last word
    // ends. For "run 60 # one second" the words are "run" at 0 and "60" at 4, and end is 6. A '#'
    // inside a word, as in "a#b", stays part of it. The line and the names are not copied and must
    // outlive the parser.
    LineParser(std::string_view lineText, const SourceNames& sourceNames) : names(sourceNames), line(lineText)
    {
        std::size_t i = 0;
        while (true) {
            // The cast is needed because isspace is undefined for the negative values a plain char
            // can have.
            while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
                ++i;
            if (i >= line.size() || line[i] == '#') // '#' beginning a word starts a comment
                break;
            const std::size_t start = i;
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
                ++i;
            words.push_back({line.substr(start, i - start), start});
        }
        // Just past the last word, so rest() leaves off trailing spaces and the comment.
        end = words.empty() ? 0 : words.back().column + words.back().text.size();
    }

    bool empty() const { return words.empty(); }
    bool more() const { return next < words.size(); }
    // With no word left this is the end of the text, so the fault for a missing argument points
    // just past what was typed.
    std::size_t column() const { return next < words.size() ? words[next].column : end; }
    std::string_view peek() const { return more() ? words[next].text : std::string_view(); }
    // Gives an empty view once the words are used up; callers test for that to tell a missing word
    // from a wrong one.
    std::string_view take() { return more() ? words[next++].text : std::string_view(); }
    // The rest of the line from the next word, comment taken off, or "".
    std::string_view rest()
    {
        // Read before next moves on, since column() depends on it. When no word is left it equals
        // end, and the result is empty.
        const std::size_t start = column();
        next = words.size();
        return start < end ? line.substr(start, end - start) : std::string_view();
    }

    // Returns false whatever happens, so a reader can end with "return p.fail(...)". A later fault
    // does not replace the first. The column is 0-based here; parse adds 1 for the user.
    bool fail(std::size_t at, std::string why)
    {
        if (error.empty()) {
            error = std::move(why);
            errorColumn = at;
        }
        return false;
    }
    // A number, decimal or 0x hex, at most `limit`; with `labels`, a label of the source too.
    bool number(const char* what, std::uint64_t limit, std::uint64_t& value, bool labels = false)
    {
        // Taken before the word is, so that a fault points at the word and not at the one after
        // it.
        const std::size_t at = column();
        if (!more())
            return fail(at, std::string("expected ") + what);
        const std::string_view text = take();
        // Where labels are not allowed, empty names are passed, so a count such as the one of
        // "run" cannot be given as a label of the program.
        const TypedAddress typed = readAddress(text, limit, labels ? names : SourceNames());
        if (typed.result == TypedAddress::Result::unknownName && labels && names.any())
            return fail(at, unknownLabelMessage(typed.name, names));
        if (typed.result == TypedAddress::Result::tooLarge)
            return fail(at, std::string(what) + " too large (at most " + std::to_string(limit) + ")");
        // The length read must be that of the whole word: a number with other characters stuck to
        // its end is refused and not cut short.
        if (typed.result != TypedAddress::Result::read || typed.length != text.size())
            return fail(at, std::string("expected ") + what + ", not \"" + std::string(text) + "\"");
        value = typed.value;
        return true;
    }
    // An optional number: none when the line ends here.
    bool optionalNumber(const char* what, std::uint64_t limit, std::uint64_t fallback, ConsoleCommand& command,
                        bool labels = false)
    {
        // The fallback is pushed as well, so the numbers keep their positions in command.numbers;
        // given tells the two cases apart. "step" and "step 1" both push 1, but just the second
        // sets given.
        std::uint64_t value = fallback;
        if (more()) {
            if (!number(what, limit, value, labels))
                return false;
            command.given = true;
        }
        command.numbers.push_back(value);
        return true;
    }
    bool required(const char* what, std::uint64_t limit, ConsoleCommand& command, bool labels = false)
    {
        // Pushed after a successful read, so command.numbers holds the values in the order they
        // were typed.
        std::uint64_t value = 0;
        if (!number(what, limit, value, labels))
            return false;
        command.numbers.push_back(value);
        return true;
    }
    // One of `choices`, answered by its index.
    bool oneOf(std::initializer_list<std::string_view> choices, int& chosen)
    {
        // On a match the index becomes the command's form: for {"on", "off"}, "on" is 0 and "off"
        // is 1. The order of the choices is therefore part of what the actions rely on. Without a
        // match chosen is left alone.
        const std::size_t at = column();
        const std::string_view word = take();
        int index = 0;
        std::string listed;
        for (std::string_view choice : choices) {
            if (word == choice) {
                chosen = index;
                return true;
            }
            // Builds the list for the fault, such as "on or off". The index is still 0 at the
            // first choice, so no " or " goes before it.
            listed += (index++ ? " or " : "") + std::string(choice);
        }
        return fail(at, "expected " + listed + (word.empty() ? "" : ", not \"" + std::string(word) + "\""));
    }
    // A file name: the rest of the line, which must not be empty.
    bool file(std::string& name)
    {
        // The name may hold spaces, as it is everything up to the end of the text. A word in it
        // that begins with '#' would start a comment and cut it there.
        const std::size_t at = column();
        name = std::string(rest());
        return !name.empty() || fail(at, "expected a file name");
    }
    // A condition in the rest of the line; its own faults are placed in the line.
    bool condition(ConsoleCommand& command)
    {
        const std::size_t at = column();
        const std::string_view text = rest();
        if (text.empty())
            return fail(at, "expected a condition");
        ParsedCondition parsed = Condition::parse(text, names);
        // The parser's column is 1-based within the condition and at is 0-based within the line,
        // hence the -1. In "expect V0 = 1" the condition starts at 7, so a fault at its column 4
        // is kept as 10 and shown as column 11.
        if (!parsed.condition)
            return fail(at + parsed.column - 1, parsed.reason);
        command.condition = std::move(parsed.condition);
        return true;
    }
    // A breakpoint or watchpoint in the rest of the line; its faults are placed in the line.
    bool breakpoint(BreakpointSyntax syntax, ConsoleCommand& command)
    {
        // Empty text is not checked here, unlike in condition(): the fault for it is left to
        // parseBreakpointText. Columns are converted as in condition().
        const std::size_t at = column();
        ParsedBreakpoint parsed = parseBreakpointText(rest(), syntax, names);
        if (!parsed.entry)
            return fail(at + parsed.column - 1, parsed.error);
        command.breakpoint = std::move(*parsed.entry);
        return true;
    }
    // Called by parse after the reader, so a reader takes just its own arguments and need not look
    // for words left over.
    bool done()
    {
        return !more() || fail(column(), "unexpected \"" + std::string(peek()) + "\"");
    }

    // Empty means no fault so far; fail() relies on this to keep the first one.
    std::string error;
    // 0-based, and meaningful once error is set.
    std::size_t errorColumn = 0;
    const SourceNames& names;

private:
    std::string_view line;
    std::vector<Word> words;
    // Index of the first word not yet taken; equal to words.size() when all are used.
    std::size_t next = 0;
    std::size_t end = 0;
};

// The highest address that can be typed. The machine's memory may be smaller, so the actions check
// again against its real size.
constexpr std::uint64_t address16 = 0xFFFF;
// Limit for counts and breakpoint numbers: what 32 bits hold.
constexpr std::uint64_t manyCount = 0xFFFFFFFF;

// A keypad key: one hex digit.
bool keypadKey(LineParser& p, ConsoleCommand& command)
{
    const std::size_t at = p.column();
    const std::string_view word = p.take();
    if (word.size() != 1 || !std::isxdigit(static_cast<unsigned char>(word[0])))
        return p.fail(at, "expected a keypad key 0 to F" + (word.empty() ? "" : ", not \"" + std::string(word) + "\""));
    // The prefix makes the digit read as hex: 'A' becomes "0xA" and gives 10. The array has no
    // terminating zero, so its length is passed along.
    const char digit[] = {'0', 'x', word[0]};
    command.numbers.push_back(readNumber(std::string_view(digit, sizeof digit), 0xF).value);
    return true;
}

// A register that `set` names, or an alias of one: kept as the register's own name.
bool registerName(LineParser& p, ConsoleCommand& command)
{
    const std::size_t at = p.column();
    const std::string_view word = p.take();
    const std::map<std::string, std::uint8_t>* aliases = p.names.aliases;
    // The empty iterator stands in when there are no aliases. It is not compared then, because the
    // test below checks aliases first.
    const auto alias = aliases ? aliases->find(std::string(word)) : decltype(aliases->end())();
    // Tried before the aliases, so a real register name wins over an alias spelled the same.
    if (findRegister(word))
        command.text = std::string(word);
    else if (aliases && alias != aliases->end())
        command.text = registerName(static_cast<Register>(alias->second & 0xF));
    else if (p.names.anyName && !word.empty())
        command.text = "V0"; // read again once the program is known
    else
        return p.fail(at, word.empty()        ? "expected a register"
                          : p.names.any() ? "no register or alias is called \"" + std::string(word) + "\""
                                          : "no register is called \"" + std::string(word) + "\"");
    return true;
}

// What last-write looks for, kept as typed: [I] and the names are read as it runs.
bool writeTarget(LineParser& p, ConsoleCommand& command)
{
    const std::size_t at = p.column();
    command.text = std::string(p.take());
    const std::string error = ConsoleTimeTravel::targetError(command.text, p.names);
    // An empty error text means the target can be read. The command keeps the typed text, so the
    // action works it out afresh.
    return error.empty() || p.fail(at, error);
}

bool expectation(LineParser& p, ConsoleCommand& command)
{
    // Looked at without being taken, because for a condition this word is already the first part
    // of it.
    const std::string_view subject = p.peek();
    if (subject == "screen" || subject == "screen-hash") {
        const bool hash = subject == "screen-hash";
        p.take();
        int ignored = 0;
        // A single choice makes this a demand for "==". Other comparisons make no sense for a
        // whole screen.
        if (!p.oneOf({"=="}, ignored))
            return false;
        const std::size_t valueAt = p.column();
        // Tells the action what text holds: 1 is a picture file, 2 a hash. Other values mean a
        // condition.
        command.form = hash ? 2 : 1;
        if (hash) {
            command.text = std::string(p.take());
            // Lowered first, so a hash typed in capitals passes the check below and can be
            // compared as plain text.
            for (char& c : command.text)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // A SHA-1 has 160 bits, which is 40 hex digits. A missing word has size 0 and is
            // refused here too.
            if (command.text.size() != 40 || command.text.find_first_not_of("0123456789abcdef") != std::string::npos)
                return p.fail(valueAt, "expected a SHA-1 of 40 hex digits");
            return true;
        }
        // Just the name is kept; the picture is looked for when the command runs, so a file
        // written by an earlier command can be used.
        return p.file(command.text);
    }
    return p.condition(command);
}

// The address is within the machine's memory.
bool inMemory(const Chip8::VirtualMachine& machine, std::uint64_t address)
{
    return address < machine.memorySize();
}

} // namespace

// One command of the console: what it is called, how its arguments read, what it does and
// the line `help` shows for it. A new command is one entry of ConsoleVerb::table.
struct ConsoleVerb {
    using Reader = bool (*)(LineParser& p, ConsoleCommand& command);
    using Action = Console::Outcome (*)(Console& console, const ConsoleCommand& command);

    std::string_view name;
    std::string_view shortName; // "" for none
    Reader read;                // reads the arguments into the command; false on a fault
    Action carryOut;            // does it; its outcome goes through Console::finish
    std::string_view help;      // its forms, two spaces, and what it does, as `help` lists them
    bool readsNames = false;    // may name the program's labels or aliases: read again as it runs

    static const ConsoleVerb table[];

private:
    // break and watch: adds the parsed breakpoint or watchpoint and says so.
    static Console::Outcome addPoint(Console& console, const ConsoleCommand& command);
    // help: the help line of every command, after its short form.
    static Console::Outcome listCommands(Console& console, const ConsoleCommand& command);
};

namespace {

using Outcome = Console::Outcome;

// An empty message asks finish to put the session's last notice in its place, for calls that
// report their reason through the listener.
Outcome failure(std::string message)
{
    return {Outcome::Kind::Error, std::move(message), 0};
}

// Extra words after such a command are not accepted: parse refuses them through done().
bool noArguments(LineParser&, ConsoleCommand&)
{
    return true;
}

} // namespace

Console::Outcome ConsoleVerb::addPoint(Console& console, const ConsoleCommand& command)
{
    // The memory size is known now and may not have been when the line was read, so addresses are
    // checked against it here.
    Breakpoints& breakpoints = console.session.debugger.breakpoints;
    const Breakpoints::Added added =
        addParsedBreakpoint(breakpoints, command.breakpoint, console.session.machine().memorySize());
    // The id 0 marks a refusal, with the reason in error.
    if (added.id == 0)
        return failure(added.error);
    console.out << (command.breakpoint.kind == Breakpoint::Kind::Code ? "Breakpoint " : "Watchpoint ") << added.id
                << ": " << breakpoints.find(added.id)->typedText() << '\n';
    return {};
}

// help lists the entries in this order. parse goes through all of them and keeps the last match,
// so a name or short name must not be used twice. The readers and actions are plain function
// pointers: whatever an action needs from its arguments has to travel in the ConsoleCommand.
const ConsoleVerb ConsoleVerb::table[] = {
    {"run", "r",
     [](LineParser& p, ConsoleCommand& c) { return p.required("a number of frames", manyCount, c); },
     [](Console& console, const ConsoleCommand& c) { return console.runFrames(c.numbers[0], false); },
     "run FRAMES  play FRAMES frames, then pause"},
    {"continue", "c",
     [](LineParser& p, ConsoleCommand& c) { return p.optionalNumber("a number of frames", manyCount, 0, c); },
     [](Console& console, const ConsoleCommand& c) {
         // A count typed by the user still runs the frames here, before the command returns, even
         // with a window.
         if (console.window && !c.given) {
             console.session.play(); // the window runs it from here; its stop is said unasked
             return Outcome{};
         }
         // given separates a typed 0 from no count: "continue 0" plays nothing and says there was
         // no stop within 0 frames, while "continue" uses the console's own limit.
         return console.runFrames(c.given ? c.numbers[0] : console.continueFrames, true);
     },
     "continue [FRAMES]  play until a breakpoint, a watchpoint or an error"},
    {"step", "s",
     [](LineParser& p, ConsoleCommand& c) { return p.optionalNumber("a number of instructions", manyCount, 1, c); },
     [](Console& console, const ConsoleCommand& c) {
         // The loop ends at the first result other than Done, so a refused step is not tried
         // again. "step 0" runs nothing and just shows the instruction at pc.
         Session::StepEnd end = Session::StepEnd::Done;
         for (std::uint64_t i = 0; i < c.numbers[0] && end == Session::StepEnd::Done; ++i)
             end = console.session.stepInto();
         return console.stepped(end);
     },
     "step [N]  run N instructions (default 1)"},
    {"next", "n", noArguments,
     [](Console& console, const ConsoleCommand&) { return console.stepped(console.session.stepOver()); },
     "next  one instruction, a call until it has returned"},
    {"finish", "f", noArguments,
     [](Console& console, const ConsoleCommand&) { return console.stepped(console.session.stepOut()); },
     "finish  run until the current subroutine has returned"},
    {"back", "",
     [](LineParser& p, ConsoleCommand& c) { return p.optionalNumber("a number of instructions", manyCount, 1, c); },
     [](Console& console, const ConsoleCommand& c) {
         console.session.stepBack(c.numbers[0]);
         return console.moved();
     },
     "back [N]  go back N instructions (default 1)"},
    {"back-frames", "",
     [](LineParser& p, ConsoleCommand& c) { return p.required("a number of frames", manyCount, c); },
     [](Console& console, const ConsoleCommand& c) {
         console.session.rewindFrames(c.numbers[0]);
         return console.moved();
     },
     "back-frames N  go back N frames"},
    {"last-write", "", writeTarget,
     [](Console& console, const ConsoleCommand& c) { return ConsoleTimeTravel::lastWrite(console, c, false); },
     "last-write TARGET  the instruction that last wrote a register, alias, byte or [I]", true},
    {"goto-last-write", "", writeTarget,
     [](Console& console, const ConsoleCommand& c) { return ConsoleTimeTravel::lastWrite(console, c, true); },
     "goto-last-write TARGET  go back to before that instruction", true},
    {"reverse-continue", "rc", noArguments, ConsoleTimeTravel::reverseContinue,
     "reverse-continue  go back to where a breakpoint or watchpoint would have stopped"},
    {"reverse-finish", "", noArguments, ConsoleTimeTravel::reverseFinish,
     "reverse-finish  go back to the call of the current subroutine"},
    {"reset", "", noArguments,
     [](Console& console, const ConsoleCommand&) {
         console.session.stop();
         return Outcome{};
     },
     "reset  reload the program, paused"},
    {"break", "b", [](LineParser& p, ConsoleCommand& c) { return p.breakpoint(BreakpointSyntax::Break, c); },
     addPoint,
     "break ADDR [if COND]  a breakpoint, stopping only while COND holds", true},
    {"watch", "w", [](LineParser& p, ConsoleCommand& c) { return p.breakpoint(BreakpointSyntax::Watch, c); },
     addPoint,
     "watch ADDR[-END] [read|write|access], watch REG  a watchpoint on bytes or a register", true},
    {"delete", "d",
     [](LineParser& p, ConsoleCommand& c) { return p.required("a breakpoint number", manyCount, c); },
     [](Console& console, const ConsoleCommand& c) {
         // Counts go up to 0xFFFFFFFF, which an int cannot hold, so larger numbers are brought
         // down to the highest int. The message uses the number as typed.
         const int id = static_cast<int>(std::min<std::uint64_t>(c.numbers[0], 0x7FFFFFFF));
         if (!console.session.debugger.breakpoints.remove(id))
             return failure("no breakpoint or watchpoint " + std::to_string(c.numbers[0]));
         return Outcome{};
     },
     "delete ID  remove a breakpoint or watchpoint"},
    {"list-breaks", "lb", noArguments,
     [](Console& console, const ConsoleCommand&) {
         for (const Breakpoint& entry : console.session.debugger.breakpoints.list())
             console.out << entry.id << ' ' << (entry.kind == Breakpoint::Kind::Code ? "break " : "watch ")
                         << entry.typedText() << " hits=" << entry.hits << (entry.enabled ? "" : " disabled") << '\n';
         return Outcome{};
     },
     "list-breaks  the breakpoints and watchpoints"},
    {"key", "k", [](LineParser& p, ConsoleCommand& c) { return p.oneOf({"down", "up"}, c.form) && keypadKey(p, c); },
     [](Console& console, const ConsoleCommand& c) {
         // Form 0 is "down", the first of the reader's choices. The key stays held through later
         // commands until "key up" or a "press" of the same key lets it go.
         console.keys.held[c.numbers[0]] = c.form == 0;
         return Outcome{};
     },
     "key down K, key up K  hold or let go keypad key K (0 to F)"},
    {"press", "p",
     [](LineParser& p, ConsoleCommand& c) {
         // The key is numbers[0] and the frame count numbers[1]. The 0 pushed for a missing count
         // is not used; the action takes pressFrames instead.
         return keypadKey(p, c) && p.optionalNumber("a number of frames", manyCount, 0, c);
     },
     [](Console& console, const ConsoleCommand& c) {
         console.keys.held[c.numbers[0]] = true;
         const Outcome outcome = console.runFrames(c.given ? c.numbers[1] : console.pressFrames, false);
         // Let go also when the run ended early, and even if "key down" was holding the key
         // before.
         console.keys.held[c.numbers[0]] = false;
         return outcome;
     },
     "press K [FRAMES]  hold K while FRAMES frames play (default 5)"},
    {"regs", "rg", noArguments,
     [](Console& console, const ConsoleCommand&) {
         console.out << registersText(console.session.machine(), console.session.sourceNames());
         return Outcome{};
     },
     "regs  the registers"},
    {"mem", "x",
     [](LineParser& p, ConsoleCommand& c) {
         // A word that starts with a letter and reads as an address names a label: the dump is headed by it.
         const std::string_view address = p.peek();
         // The view was taken before this call uses up the word. Once it succeeds the word cannot
         // be empty, so its first character can be read below.
         if (!p.required("an address", address16, c, true))
             return false;
         if (std::isalpha(static_cast<unsigned char>(address[0])) || address[0] == '_')
             c.written = std::string(address);
         // One more than the highest address, so the whole 16-bit range of 65,536 bytes can be
         // asked for from address 0.
         return p.optionalNumber("a length", address16 + 1, 16, c);
     },
     [](Console& console, const ConsoleCommand& c) {
         const std::uint64_t first = c.numbers[0], length = c.numbers[1];
         // A length of 0 is checked as 1 byte, so the address itself must be in memory even when
         // nothing is to be shown.
         const std::string outside = console.checkRange(first, length);
         if (!outside.empty())
             return failure(outside);
         console.out << memoryText(console.session.machine(), static_cast<std::uint32_t>(first),
                                   static_cast<std::uint32_t>(length), c.written);
         return Outcome{};
     },
     "mem ADDR [LEN]  LEN bytes of memory (default 16)", true},
    {"disasm", "u",
     [](LineParser& p, ConsoleCommand& c) {
         // The first number is read as the address: "disasm 10" starts at address 10 and does not
         // mean ten lines. The line count is read with number(), which leaves given alone, so
         // given speaks for the address.
         if (!p.optionalNumber("an address", address16, 0, c, true))
             return false;
         std::uint64_t lines = 10;
         if (p.more() && !p.number("a number of lines", address16, lines))
             return false;
         c.numbers.push_back(lines);
         return true;
     },
     [](Console& console, const ConsoleCommand& c) {
         const Chip8::VirtualMachine& machine = console.session.machine();
         // pc is read as the command runs, since it moves between reading and running.
         std::uint64_t address = c.given ? c.numbers[0] : machine.pc;
         // pc is checked like a typed address, as it may point past the end of memory.
         if (!inMemory(machine, address))
             return failure(console.checkRange(address, 1));
         const Chip8::InstructionSets sets = Chip8::instructionSets(*machine.profile);
         const SourceNames names = console.session.sourceNames();
         for (std::uint64_t line = 0; line < c.numbers[1] && inMemory(machine, address); ++line) {
             // The step depends on the instruction sets of the profile: XO-CHIP has an instruction
             // of four bytes, whose second half must not be listed as one of its own. If pc lies
             // inside a listed instruction, no row is marked as current.
             const std::uint64_t next = address + instructionSize(memoryWord(machine, static_cast<long long>(address)), sets);
             // The labels inside an instruction too (:next), above it as the listing shows them.
             console.out << labelRows(static_cast<std::uint32_t>(address), static_cast<std::uint32_t>(next), names);
             console.printInstruction(static_cast<std::uint32_t>(address), address == machine.pc);
             address = next;
         }
         return Outcome{};
     },
     "disasm [ADDR] [N]  N instructions (default 10) from ADDR (default pc)", true},
    {"screen", "", noArguments,
     [](Console& console, const ConsoleCommand&) {
         const Chip8::DisplayView& view = console.session.display();
         static const char cells[] = ".#+*";
         std::string row(view.width, '.');
         for (unsigned y = 0; y < view.height; ++y) {
             for (unsigned x = 0; x < view.width; ++x) {
                 const std::uint8_t cell = view.pixels[y * view.width + x];
                 // Cells 0 to 3 have a character each; the test also keeps the index off the
                 // string's terminating zero.
                 row[x] = cell < 4 ? cells[cell] : '?';
             }
             console.out << row << '\n';
         }
         return Outcome{};
     },
     "screen  the display, one character a cell"},
    {"screen-hash", "", noArguments,
     [](Console& console, const ConsoleCommand&) {
         console.out << Console::screenHash(console.session.display()) << '\n';
         return Outcome{};
     },
     "screen-hash  the SHA-1 of the display cells"},
    {"stack", "bt", noArguments,
     [](Console& console, const ConsoleCommand&) {
         for (const std::string& line : callStackLines(console.session.machine(), console.session.sourceNames()))
             console.out << line << '\n';
         return Outcome{};
     },
     "stack  the return addresses, outermost first"},
    {"set", "",
     [](LineParser& p, ConsoleCommand& c) {
         if (!registerName(p, c))
             return false;
         // Kept before required() takes the word, so that a refusal can quote the label or number
         // as it was typed.
         c.written = std::string(p.peek());
         return p.required("a value", address16, c, true);
     },
     [](Console& console, const ConsoleCommand& c) {
         // The reader stored a name that findRegister knows, so there is a result to take here.
         const Register which = *findRegister(c.text);
         const int reg = Registers::numberOf(which);
         // The limit depends on the register and on the machine, so it is looked up as the command
         // runs and not while reading.
         const std::uint64_t limit = Registers::maximum(console.session.machine(), reg);
         // Said in the console's own words (the session would refuse it too); with the source's
         // names, the register by its alias and the value as it was written.
         const SourceNames names = console.session.sourceNames();
         if (c.numbers[0] > limit)
             return failure(namedRegister(which, names) + " takes values 0 to " + hex(limit) + ", not " +
                            (names.any() ? c.written : hex(c.numbers[0])));
         console.session.setRegister(reg, static_cast<std::uint32_t>(c.numbers[0]));
         return Outcome{};
     },
     "set REG VALUE  set pc, I, sp, V0 to VF, dt or st", true},
    {"poke", "",
     [](LineParser& p, ConsoleCommand& c) {
         // numbers[0] is the address and the rest are the bytes; at least one byte is demanded
         // here, and the loop takes further ones.
         if (!p.required("an address", address16, c, true) || !p.required("a byte value", 0xFF, c))
             return false;
         while (p.more())
             if (!p.required("a byte value", 0xFF, c))
                 return false;
         return true;
     },
     [](Console& console, const ConsoleCommand& c) {
         // The whole range is checked first, so a poke that runs past the end of memory writes
         // none of its bytes. "poke 0x300 1 2" holds three numbers, so the count is 2 and the
         // range 0x300 to 0x301.
         const std::string outside = console.checkRange(c.numbers[0], c.numbers.size() - 1);
         if (!outside.empty())
             return failure(outside);
         // Written whatever the status, as a cheat in a running game would be.
         console.session.pokeBytes(static_cast<std::uint32_t>(c.numbers[0]),
                                   std::vector<std::uint8_t>(c.numbers.begin() + 1, c.numbers.end()));
         return Outcome{};
     },
     "poke ADDR VALUE...  write the bytes from ADDR", true},
    {"profile", "",
     [](LineParser& p, ConsoleCommand& c) {
         const std::size_t at = p.column();
         c.text = std::string(p.take());
         // Checked while reading, so a wrong name is reported with its column. The action looks
         // the same text up again.
         return Chip8::findProfile(c.text) ||
                p.fail(at, c.text.empty() ? "expected a profile"
                                          : "no profile is called \"" + c.text + "\" (see --list-profiles)");
     },
     [](Console& console, const ConsoleCommand& c) {
         console.session.chooseProfile(*Chip8::findProfile(c.text), Session::Keep::ThisRun);
         console.out << "Profile: " << describeSetup(console.session.setup()) << '\n';
         return Outcome{};
     },
     "profile ID  run the program again on that profile, for this run"},
    {"quirk", "",
     [](LineParser& p, ConsoleCommand& c) {
         const std::size_t at = p.column();
         c.text = std::string(p.take());
         // As with profiles, an unknown name is a fault of the line, so the action can use the
         // lookup's result directly.
         if (!Chip8::findQuirk(c.text))
             return p.fail(at, c.text.empty() ? "expected a switch"
                                              : "no switch is called \"" + c.text + "\" (see --list-profiles)");
         return p.oneOf({"on", "off"}, c.form);
     },
     [](Console& console, const ConsoleCommand& c) {
         console.session.setQuirk(Chip8::findQuirk(c.text)->quirk, c.form == 0, Session::Keep::ThisRun);
         return Outcome{};
     },
     "quirk NAME on|off  turn a switch on or off, for this run"},
    {"speed", "",
     [](LineParser& p, ConsoleCommand& c) {
         return p.required("a number of instructions a frame", Chip8::maxInstructionsPerFrame, c);
     },
     [](Console& console, const ConsoleCommand& c) {
         // The reader sets just the upper limit, so 0 is caught here. A speed the session refuses
         // gets the same message.
         if (c.numbers[0] == 0 || !console.session.setSpeed(static_cast<std::uint32_t>(c.numbers[0]), Session::Keep::ThisRun))
             return failure("the speed is 1 to " + std::to_string(Chip8::maxInstructionsPerFrame) +
                            " instructions a frame");
         return Outcome{};
     },
     "speed IPF  instructions a frame, for this run"},
    {"load", "", [](LineParser& p, ConsoleCommand& c) { return p.file(c.text); },
     [](Console& console, const ConsoleCommand& c) {
         // The session tells the listener why it failed, and the empty message lets finish show
         // that.
         if (!console.session.openProgramFile(console.pathOf(c.text)))
             return failure("");
         // Remembered once the load has succeeded, and handed to the tracer together with the path
         // when a trace is opened.
         console.filesInUse.push_back(console.pathOf(c.text));
         return Outcome{};
     },
     "load PROGRAM  load a program, an Octo source or cartridge, or a state"},
    {"state", "", [](LineParser& p, ConsoleCommand& c) { return p.oneOf({"save", "load"}, c.form) && p.file(c.text); },
     [](Console& console, const ConsoleCommand& c) {
         const std::string path = console.pathOf(c.text);
         // Form 1 is "load", whose reason for failing comes from the session. Writing returns its
         // own reason, so that one is passed on.
         if (c.form == 1)
             return console.session.openStateFile(path) ? Outcome{} : failure("");
         const Chip8::Result written = writeStateFile(console.session.machine(), path);
         return written ? Outcome{} : failure(written.message());
     },
     "state save FILE, state load FILE  write or load the machine's state"},
    {"screenshot", "", [](LineParser& p, ConsoleCommand& c) { return p.file(c.text); },
     [](Console& console, const ConsoleCommand& c) {
         const Chip8::Result written = writePictureFile(
             displayPicture(console.session.display(), console.session.palette()), console.pathOf(c.text));
         return written ? Outcome{} : failure(written.message());
     },
     "screenshot FILE.png  write the display as a picture"},
    {"expect", "e", expectation,
     [](Console& console, const ConsoleCommand& c) {
         const Chip8::VirtualMachine& machine = console.session.machine();
         if (c.form == 1)
             return console.expectScreen(c.text);
         // A difference gives Failed, not Error: the command was carried out and its expectation
         // did not hold.
         if (c.form == 2) {
             const std::string found = Console::screenHash(console.session.display());
             if (found == c.text)
                 return Outcome{};
             return Outcome{Outcome::Kind::Failed, "expected screen-hash == " + c.text + ", found " + found, 0};
         }
         // The reader sets the condition whenever the form is neither 1 nor 2, so it is present
         // here.
         if (c.condition->holds(machine))
             return Outcome{};
         // Can be empty when there are no values to show; the message then says "found it false".
         const std::string found = c.condition->explain(machine);
         return Outcome{Outcome::Kind::Failed,
                        "expected " + c.condition->text() + ", found " + (found.empty() ? "it false" : found), 0};
     },
     "expect COND | screen == FILE.png | screen-hash == HEX  fail unless it holds", true},
    {"trace", "",
     [](LineParser& p, ConsoleCommand& c) {
         if (!p.oneOf({"on", "off"}, c.form))
             return false;
         // "off" is complete without a file name; a word after it is refused by done().
         return c.form == 1 || p.file(c.text);
     },
     [](Console& console, const ConsoleCommand& c) {
         if (c.form == 0) {
             const Chip8::Result opened = console.tracer.open(console.pathOf(c.text), console.filesInUse);
             return opened ? Outcome{} : failure(opened.message());
         }
         // A trace that could not be written ends a script as a failed expectation would (1).
         const Chip8::Result closed = console.tracer.close();
         return closed ? Outcome{} : Outcome{Outcome::Kind::Failed, closed.message(), 0};
     },
     "trace on FILE, trace off  start or end the trace of every instruction"},
    {"echo", "",
     [](LineParser& p, ConsoleCommand& c) {
         // Taken straight from the line, so several spaces between words are kept, while a comment
         // is left out. It also marks all words as taken, which done() needs.
         c.text = std::string(p.rest());
         return true;
     },
     [](Console& console, const ConsoleCommand& c) {
         console.out << c.text << '\n';
         return Outcome{};
     },
     "echo TEXT  print TEXT"},
    {"quit", "q", [](LineParser& p, ConsoleCommand& c) { return p.optionalNumber("an exit status", 255, 0, c); },
     [](Console&, const ConsoleCommand& c) { return Outcome{Outcome::Kind::Quit, "", static_cast<int>(c.numbers[0])}; },
     "quit [STATUS]  end the script (or the window) with STATUS"},
    {"monitors", "", noArguments,
     [](Console& console, const ConsoleCommand&) {
         // A program without debug information prints nothing, and that is not an error.
         if (const Assembler::DebugInfo* debug = console.session.debugInfo())
             for (const Assembler::Monitor& monitor : debug->monitors)
                 console.out << monitor.name << ": " << monitorText(monitor, console.session.machine()) << '\n';
         return Outcome{};
     },
     "monitors  each :monitor of the program's source"},
    {"reload", "", noArguments,
     [](Console& console, const ConsoleCommand&) { return console.session.reload() ? Outcome{} : failure(""); },
     "reload  read the program's file again and run it from its start"},
    {"help", "", noArguments, listCommands,
     "help  list the commands"},
};

Console::Outcome ConsoleVerb::listCommands(Console& console, const ConsoleCommand&)
{
    constexpr std::size_t formsWidth = 22; // most forms fit: their descriptions line up
    for (const ConsoleVerb& entry : table) {
        const std::string shortName(entry.shortName);
        // The first double space parts the forms from the description, so every help text needs
        // one, and the forms must not contain one themselves.
        const std::size_t split = entry.help.find("  ");
        const std::string_view forms = entry.help.substr(0, split);
        // The short name fills a column of 4, so it must not be longer than that, or the
        // subtraction would wrap round. "run FRAMES" has 10 characters and gets 12 spaces to reach
        // 22; forms too long for the column are followed by two.
        console.out << shortName << std::string(4 - shortName.size(), ' ') << forms
                    << std::string(std::max<std::size_t>(forms.size() + 2, formsWidth) - forms.size(), ' ')
                    << entry.help.substr(split + 2) << '\n';
    }
    return {};
}

ParsedConsoleLine Console::parse(std::string_view line, const SourceNames& names)
{
    LineParser p(line, names);
    ParsedConsoleLine parsed;
    ConsoleCommand command;
    // A blank line or a lone comment is valid: it gives a command without a verb, which runCommand
    // accepts and does nothing for.
    if (p.empty()) {
        parsed.command = command;
        return parsed;
    }
    const std::size_t at = p.column();
    const std::string_view name = p.take();
    const ConsoleVerb* found = nullptr;
    // Both names must match in full and in case; beginnings of names are not accepted.
    for (const ConsoleVerb& entry : ConsoleVerb::table)
        if (name == entry.name || (!entry.shortName.empty() && name == entry.shortName))
            found = &entry;
    if (!found) {
        parsed.column = at + 1;
        parsed.error = "unknown command \"" + std::string(name) + "\"";
        return parsed;
    }
    command.verb = found;
    // The order matters: done() looks at the words the reader left. Whichever of the two fails has
    // set p.error and its column.
    if (!found->read(p, command) || !p.done()) {
        parsed.column = p.errorColumn + 1;
        parsed.error = std::string(found->name) + ": " + p.error;
        return parsed;
    }
    // Kept when the names are not known yet and any name was let through. Reading again with the
    // real names leaves this empty, which is what ends the second pass in runCommand.
    if (names.anyName && found->readsNames)
        command.line = std::string(line);
    parsed.command = std::move(command);
    return parsed;
}

bool Console::Keys::isKeyHeld(std::uint8_t gridPosition) const
{
    // held is indexed by the key's hex digit, as the commands type it, while the caller asks by
    // place on the grid, so the place is translated first. The mask keeps the index within 0 to
    // 15.
    return held[Chip8::keypadGridToKey[gridPosition & 15]];
}

// The session is given the address of keys and a callback that holds this, so the console must
// stay where it is, and the session must outlive it.
Console::Console(Session& owner, std::ostream& output) : tracer(owner), session(owner), out(output)
{
    session.addKeySource(&keys);
    listener = session.addListener([this](Session::MessageKind kind, const std::string& text) { hear(kind, text); });
}

Console::~Console()
{
    // The run that opened a trace closes it and reports; this only ends one left open.
    static_cast<void>(tracer.close());
    // The key source and the listener both point into this object, so they are taken back before
    // it is gone.
    session.removeKeySource(&keys);
    session.removeListener(listener);
}

void Console::hear(Session::MessageKind kind, const std::string& text)
{
    // Done ahead of the filters below, so the tracer hears of a machine error even if its text is
    // empty or no command is running.
    if (kind == Session::MessageKind::MachineError)
        tracer.dropPending();
    if (kind == Session::MessageKind::Clear || text.empty())
        return;
    // Outside a command the text belongs to no outcome. With a window it is kept for takeUnasked;
    // without one it is dropped.
    if (!busy) {
        if (window)
            unasked.push_back(text);
    } else if (kind == Session::MessageKind::MachineError) {
        // Held apart from the notices because finish lets it replace the command's own outcome.
        machineError = text;
    } else {
        notices.push_back(text);
    }
}

std::string Console::pathOf(const std::string& file) const
{
    const std::filesystem::path path(file);
    // A relative name is taken from folder when one is set: with "games", "a.ch8" becomes
    // "games/a.ch8", while "/tmp/a.ch8" stays as it is.
    return folder.empty() || path.is_absolute() ? file : (std::filesystem::path(folder) / path).string();
}

std::string Console::checkRange(std::uint64_t first, std::uint64_t count) const
{
    // outsideMemory takes the last address, not the one after it: 16 bytes from 0x200 end at
    // 0x20F. A count of 0 is raised to 1, as the last address would otherwise come before the
    // first. An empty result means the range fits.
    return outsideMemory(first, first + std::max<std::uint64_t>(count, 1) - 1, session.machine().memorySize());
}

void Console::printInstruction(std::uint32_t address, bool current)
{
    const Chip8::VirtualMachine& machine = session.machine();
    const std::uint16_t word = memoryWord(machine, address);
    std::string line = current ? "> " : "  ";
    line += hex(address);
    line += "  ";
    appendWord(line, word);
    line += "  ";
    // The following word is passed too, for instructions whose operand takes up the next two
    // bytes. The 2LL makes the sum 64 bits wide, so it cannot wrap round.
    appendDisassembly(line, machine, word, memoryWord(machine, address + 2LL), session.debugger.octoSyntax);
    out << line << '\n';
}

Console::Outcome Console::finish(Outcome outcome)
{
    // A machine error outranks what the action returned, even a success, except for quit, whose
    // status must get through.
    if (!machineError.empty() && outcome.kind != Outcome::Kind::Quit) {
        outcome.kind = Outcome::Kind::Stopped;
        outcome.message = machineError;
    } else if (outcome.kind == Outcome::Kind::Error && outcome.message.empty() && !notices.empty()) {
        // Moved into the message and removed from the notices, so it is not shown twice.
        outcome.message = notices.back(); // the session said why
        notices.pop_back();
    }
    for (const std::string& notice : notices)
        out << notice << '\n';
    // Emptied here so that nothing said during this command is shown with the next one.
    notices.clear();
    machineError.clear();
    return outcome;
}

std::string Console::takeUnasked()
{
    std::string said;
    for (const std::string& text : unasked)
        said += text + '\n';
    // Cleared as it is handed over, so a text is given out once.
    unasked.clear();
    return said;
}

Console::Outcome Console::runFrames(std::uint64_t frames, bool untilStopped)
{
    session.play();
    // A run that ends early returns without pausing or a message of its own. If a machine error
    // was the cause, the listener has stored it, and finish turns this plain outcome into Stopped.
    for (std::uint64_t frame = 0; frame < frames; ++frame)
        if (!session.runFrame() || session.machine().status == Chip8::Stopped)
            return {};
    // Reached when all the frames were played. It is information, not a failure: the outcome stays
    // the default one.
    if (untilStopped)
        out << "No stop within " << frames << " frames\n";
    session.pause();
    return {};
}

Console::Outcome Console::stepped(Session::StepEnd end)
{
    // The message is left empty for finish to fill with the session's reason. Any other end has a
    // place to show, so it goes on to moved().
    if (end == Session::StepEnd::Refused)
        return {Outcome::Kind::Error, "", 0};
    return moved();
}

Console::Outcome Console::moved()
{
    // Shows the instruction at pc, the one that will run next. It is written at once, so it comes
    // before the notices that finish prints.
    printInstruction(session.machine().pc, true);
    return {};
}

std::string Console::screenHash(const Chip8::DisplayView& view)
{
    // Hashes the cell values row by row, not the colours, so the palette does not change the
    // result. A display of 64 x 32 gives 2,048 bytes. The width and height are not part of the
    // hash.
    return sha1Hex(view.pixels, static_cast<std::size_t>(view.width) * view.height);
}

namespace {

// The width and height in the header of the PNG file at `path`, read before the picture so
// that one of any size is refused without being decoded; nothing when it is not a PNG.
std::optional<sf::Vector2u> pngSize(const std::string& path)
{
    // A PNG begins with 8 signature bytes, then the length 13 and the name of its IHDR chunk: 16
    // bytes that are the same in every such file. The width follows at 16 and the height at 20,
    // which is why 24 bytes are read.
    static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    unsigned char header[24];
    std::ifstream stream(path, std::ios::binary);
    // A file shorter than 24 bytes fails the read and counts as no PNG.
    if (!stream.read(reinterpret_cast<char*>(header), sizeof header) ||
        !std::equal(std::begin(signature), std::end(signature), header))
        return std::nullopt;
    const auto bigEndian = [&header](std::size_t at) {
        // The bytes are widened to unsigned first, as shifting a high byte by 24 could overflow an
        // int. The bytes 0, 0, 0, 128 give 128.
        return static_cast<unsigned>(header[at]) << 24 | static_cast<unsigned>(header[at + 1]) << 16 |
               static_cast<unsigned>(header[at + 2]) << 8 | header[at + 3];
    };
    return sf::Vector2u(bigEndian(16), bigEndian(20));
}

} // namespace

Console::Outcome Console::expectScreen(const std::string& file)
{
    std::error_code ignored; // a missing file is said once, without the picture loader's own message
    if (!std::filesystem::is_regular_file(pathOf(file), ignored))
        return {Outcome::Kind::Error, "cannot read the picture " + file, 0};
    const std::optional<sf::Vector2u> expectedSize = pngSize(pathOf(file));
    if (!expectedSize)
        return {Outcome::Kind::Error, "cannot read the picture " + file + ": it is not a PNG picture", 0};
    const sf::Image found = displayPicture(session.display(), session.palette());
    const sf::Vector2u size = found.getSize();
    // The picture is readable but of another size, so the expectation failed; a picture that
    // cannot be read is an Error instead.
    if (*expectedSize != size)
        return {Outcome::Kind::Failed,
                "expected the screen of " + file + " (" + std::to_string(expectedSize->x) + " x " +
                    std::to_string(expectedSize->y) + "), found " + std::to_string(size.x) + " x " +
                    std::to_string(size.y),
                0};
    sf::Image expected;
    // The size is compared again after decoding, because getPixel below does not check its
    // coordinates.
    if (!expected.loadFromFile(pathOf(file)) || expected.getSize() != size)
        return {Outcome::Kind::Error, "cannot read the picture " + file, 0};
    std::uint64_t differing = 0;
    unsigned firstX = 0, firstY = 0;
    // Goes row by row, so the difference reported is the leftmost one of the topmost differing
    // row. The counter goes up on differing pixels alone, and is still 0 just at the first of
    // them.
    for (unsigned y = 0; y < size.y; ++y)
        for (unsigned x = 0; x < size.x; ++x)
            if (expected.getPixel(x, y) != found.getPixel(x, y) && differing++ == 0) {
                firstX = x;
                firstY = y;
            }
    if (differing == 0)
        return {};
    return {Outcome::Kind::Failed,
            "expected the screen of " + file + ", found " + std::to_string(differing) + " cells different, the first at " +
                std::to_string(firstX) + ", " + std::to_string(firstY),
            0};
}

Console::Outcome Console::run(std::string_view line)
{
    notices.clear();
    machineError.clear();
    const ParsedConsoleLine parsed = parse(line, session.sourceNames());
    // Nothing has run yet, so this returns without finish; the fault carries its column in the
    // line.
    if (!parsed.command)
        return {Outcome::Kind::Error, "column " + std::to_string(parsed.column) + ": " + parsed.error, 0};
    return execute(*parsed.command);
}

Console::Outcome Console::execute(const ConsoleCommand& command)
{
    // What the session says from here on is the command's, and shown with its outcome.
    busy = true;
    // finish runs inside this call, so the notices are already merged into the outcome when busy
    // is cleared.
    const Outcome outcome = runCommand(command);
    busy = false;
    return outcome;
}

Console::Outcome Console::runCommand(const ConsoleCommand& command)
{
    if (!command.line.empty()) {
        // Read before the program was known: its labels and aliases are known now.
        const ParsedConsoleLine parsed = parse(command.line, session.sourceNames());
        // Goes through finish like a failed action, so what the session said is printed and
        // cleared here as well.
        if (!parsed.command)
            return finish(failure("column " + std::to_string(parsed.column) + ": " + parsed.error));
        // Goes one level deep: the command just read has an empty line and takes the path below.
        return runCommand(*parsed.command);
    }
    // Without a verb the line was blank, and the default outcome is returned.
    return command.verb ? finish(command.verb->carryOut(*this, command)) : Outcome{};
}

bool ConsoleCommand::is(std::string_view name) const
{
    // Compares the full name, which also fits a command typed by its short form: "r" has the verb
    // "run". A blank command matches no name.
    return verb && verb->name == name;
}

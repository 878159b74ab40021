#include "console/Console.h"

#include "debugger/Disassembler.h"
#include "debugger/HexText.h"
#include "debugger/MachineDisassembly.h"
#include "debugger/MonitorText.h"
#include "files/DisplayPicture.h"
#include "files/PictureFile.h"
#include "files/Sha1.h"
#include "files/StateFile.h"
#include "session/MachineSetup.h"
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

using Verb = ConsoleCommand::Verb;

std::string hex(std::uint64_t value)
{
    return "0x" + hexText(static_cast<std::uint32_t>(value));
}

// A word of the line and the column it starts at.
struct Word {
    std::string_view text;
    std::size_t column; // 0-based
};

// Reads a line word by word; the first fault is kept with its column.
class LineParser {
public:
    LineParser(std::string_view lineText, const SourceNames& sourceNames) : names(sourceNames), line(lineText)
    {
        std::size_t i = 0;
        while (true) {
            while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
                ++i;
            if (i >= line.size() || line[i] == '#') // '#' beginning a word starts a comment
                break;
            const std::size_t start = i;
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
                ++i;
            words.push_back({line.substr(start, i - start), start});
        }
        end = words.empty() ? 0 : words.back().column + words.back().text.size();
    }

    bool empty() const { return words.empty(); }
    bool more() const { return next < words.size(); }
    std::size_t column() const { return next < words.size() ? words[next].column : end; }
    std::string_view peek() const { return more() ? words[next].text : std::string_view(); }
    std::string_view take() { return more() ? words[next++].text : std::string_view(); }
    // The rest of the line from the next word, comment taken off, or "".
    std::string_view rest()
    {
        const std::size_t start = column();
        next = words.size();
        return start < end ? line.substr(start, end - start) : std::string_view();
    }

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
        const std::size_t at = column();
        if (!more())
            return fail(at, std::string("expected ") + what);
        const std::string_view text = take();
        const TypedAddress typed = readAddress(text, limit, labels ? names : SourceNames());
        if (typed.result == TypedAddress::Result::unknownName && labels && names.any())
            return fail(at, unknownLabelMessage(typed.name, names));
        if (typed.result == TypedAddress::Result::tooLarge)
            return fail(at, std::string(what) + " too large (at most " + std::to_string(limit) + ")");
        if (typed.result != TypedAddress::Result::read || typed.length != text.size())
            return fail(at, std::string("expected ") + what + ", not \"" + std::string(text) + "\"");
        value = typed.value;
        return true;
    }
    // An optional number: none when the line ends here.
    bool optionalNumber(const char* what, std::uint64_t limit, std::uint64_t fallback, ConsoleCommand& command,
                        bool labels = false)
    {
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
        std::uint64_t value = 0;
        if (!number(what, limit, value, labels))
            return false;
        command.numbers.push_back(value);
        return true;
    }
    // One of `choices`, answered by its index.
    bool oneOf(std::initializer_list<std::string_view> choices, int& chosen)
    {
        const std::size_t at = column();
        const std::string_view word = take();
        int index = 0;
        std::string listed;
        for (std::string_view choice : choices) {
            if (word == choice) {
                chosen = index;
                return true;
            }
            listed += (index++ ? " or " : "") + std::string(choice);
        }
        return fail(at, "expected " + listed + (word.empty() ? "" : ", not \"" + std::string(word) + "\""));
    }
    // A file name: the rest of the line, which must not be empty.
    bool file(std::string& name)
    {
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
        if (!parsed.condition)
            return fail(at + parsed.column - 1, parsed.reason);
        command.condition = std::move(parsed.condition);
        return true;
    }
    // A breakpoint or watchpoint in the rest of the line; its faults are placed in the line.
    bool breakpoint(BreakpointSyntax syntax, ConsoleCommand& command)
    {
        const std::size_t at = column();
        ParsedBreakpoint parsed = parseBreakpointText(rest(), syntax, names);
        if (!parsed.entry)
            return fail(at + parsed.column - 1, parsed.error);
        command.breakpoint = std::move(*parsed.entry);
        return true;
    }
    bool done()
    {
        return !more() || fail(column(), "unexpected \"" + std::string(peek()) + "\"");
    }

    std::string error;
    std::size_t errorColumn = 0;
    const SourceNames& names;

private:
    std::string_view line;
    std::vector<Word> words;
    std::size_t next = 0;
    std::size_t end = 0;
};

// The command names and their short forms.
struct Name {
    std::string_view name;
    std::string_view shortName;
    Verb verb;
};
const Name commandNames[] = {
    {"run", "r", Verb::Run},           {"continue", "c", Verb::Continue}, {"step", "s", Verb::Step},
    {"next", "n", Verb::Next},         {"finish", "f", Verb::Finish},     {"back", "", Verb::Back},
    {"back-frames", "", Verb::BackFrames}, {"reset", "", Verb::Reset},    {"break", "b", Verb::Break},
    {"watch", "w", Verb::Watch}, {"delete", "d", Verb::Delete},     {"list-breaks", "lb", Verb::ListBreaks},
    {"key", "k", Verb::KeyDown},       {"press", "p", Verb::Press},       {"regs", "rg", Verb::Regs},
    {"mem", "x", Verb::Mem},           {"disasm", "u", Verb::Disasm},     {"screen", "", Verb::Screen},
    {"screen-hash", "", Verb::ScreenHash}, {"stack", "bt", Verb::Stack},  {"set", "", Verb::Set},
    {"poke", "", Verb::Poke},          {"profile", "", Verb::Profile},    {"quirk", "", Verb::Quirk},
    {"speed", "", Verb::Speed},        {"load", "", Verb::Load},          {"state", "", Verb::StateSave},
    {"screenshot", "", Verb::Screenshot}, {"expect", "e", Verb::Expect},  {"trace", "", Verb::TraceOn},
    {"echo", "", Verb::Echo},          {"quit", "q", Verb::Quit},         {"monitors", "", Verb::Monitors},
    {"reload", "", Verb::Reload},
};

constexpr std::uint64_t address16 = 0xFFFF;
constexpr std::uint64_t manyCount = 0xFFFFFFFF;

// A keypad key: one hex digit.
bool keypadKey(LineParser& p, ConsoleCommand& command)
{
    const std::size_t at = p.column();
    const std::string_view word = p.take();
    if (word.size() != 1 || !std::isxdigit(static_cast<unsigned char>(word[0])))
        return p.fail(at, "expected a keypad key 0 to F" + (word.empty() ? "" : ", not \"" + std::string(word) + "\""));
    command.numbers.push_back(static_cast<std::uint64_t>(std::stoi(std::string(word), nullptr, 16)));
    return true;
}

// A register that `set` names, or an alias of one: kept as the register's own name.
bool registerName(LineParser& p, ConsoleCommand& command)
{
    const std::size_t at = p.column();
    const std::string_view word = p.take();
    const std::map<std::string, std::uint8_t>* aliases = p.names.aliases;
    const auto alias = aliases ? aliases->find(std::string(word)) : decltype(aliases->end())();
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

bool expectation(LineParser& p, ConsoleCommand& command)
{
    const std::string_view subject = p.peek();
    if (subject == "screen" || subject == "screen-hash") {
        const bool hash = subject == "screen-hash";
        p.take();
        int ignored = 0;
        if (!p.oneOf({"=="}, ignored))
            return false;
        const std::size_t valueAt = p.column();
        if (hash) {
            command.verb = Verb::ExpectHash;
            command.text = std::string(p.take());
            for (char& c : command.text)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (command.text.size() != 40 || command.text.find_first_not_of("0123456789abcdef") != std::string::npos)
                return p.fail(valueAt, "expected a SHA-1 of 40 hex digits");
            return true;
        }
        command.verb = Verb::ExpectScreen;
        return p.file(command.text);
    }
    return p.condition(command);
}

// Reads the arguments of `command.verb`.
bool arguments(LineParser& p, ConsoleCommand& command)
{
    int choice = 0;
    switch (command.verb) {
    case Verb::Run:
    case Verb::BackFrames:
        return p.required("a number of frames", manyCount, command);
    case Verb::Continue:
        return p.optionalNumber("a number of frames", manyCount, 0, command);
    case Verb::Step:
    case Verb::Back:
        return p.optionalNumber("a number of instructions", manyCount, 1, command);
    case Verb::Break:
        return p.breakpoint(BreakpointSyntax::Break, command);
    case Verb::Watch:
        return p.breakpoint(BreakpointSyntax::Watch, command);
    case Verb::Delete:
        return p.required("a breakpoint number", manyCount, command);
    case Verb::KeyDown:
        if (!p.oneOf({"down", "up"}, choice))
            return false;
        command.verb = choice == 0 ? Verb::KeyDown : Verb::KeyUp;
        return keypadKey(p, command);
    case Verb::Press:
        return keypadKey(p, command) && p.optionalNumber("a number of frames", manyCount, 0, command);
    case Verb::Mem:
        return p.required("an address", address16, command, true) &&
               p.optionalNumber("a length", address16 + 1, 16, command);
    case Verb::Disasm:
    {
        if (!p.optionalNumber("an address", address16, 0, command, true))
            return false;
        std::uint64_t lines = 10;
        if (p.more() && !p.number("a number of lines", address16, lines))
            return false;
        command.numbers.push_back(lines);
        return true;
    }
    case Verb::Set:
        return registerName(p, command) && p.required("a value", address16, command, true);
    case Verb::Poke:
        if (!p.required("an address", address16, command, true) || !p.required("a byte value", 0xFF, command))
            return false;
        while (p.more())
            if (!p.required("a byte value", 0xFF, command))
                return false;
        return true;
    case Verb::Profile: {
        const std::size_t at = p.column();
        command.text = std::string(p.take());
        return Chip8::findProfile(command.text) ||
               p.fail(at, command.text.empty() ? "expected a profile"
                                               : "no profile is called \"" + command.text + "\" (see --list-profiles)");
    }
    case Verb::Quirk: {
        const std::size_t at = p.column();
        command.text = std::string(p.take());
        if (!Chip8::findQuirk(command.text))
            return p.fail(at, command.text.empty() ? "expected a switch"
                                                   : "no switch is called \"" + command.text + "\" (see --list-profiles)");
        if (!p.oneOf({"on", "off"}, choice))
            return false;
        command.on = choice == 0;
        return true;
    }
    case Verb::Speed:
        return p.required("a number of instructions a frame", Chip8::maxInstructionsPerFrame, command);
    case Verb::Load:
    case Verb::Screenshot:
        return p.file(command.text);
    case Verb::StateSave:
        if (!p.oneOf({"save", "load"}, choice))
            return false;
        command.verb = choice == 0 ? Verb::StateSave : Verb::StateLoad;
        return p.file(command.text);
    case Verb::TraceOn:
        if (!p.oneOf({"on", "off"}, choice))
            return false;
        if (choice == 1) {
            command.verb = Verb::TraceOff;
            return true;
        }
        return p.file(command.text);
    case Verb::Expect:
        return expectation(p, command);
    case Verb::Echo:
        command.text = std::string(p.rest());
        return true;
    case Verb::Quit:
        return p.optionalNumber("an exit status", 255, 0, command);
    default:
        return true; // no arguments
    }
}

// The address is within the machine's memory.
bool inMemory(const Chip8::VirtualMachine& machine, std::uint64_t address)
{
    return address < machine.memorySize();
}

} // namespace

ParsedConsoleLine Console::parse(std::string_view line, const SourceNames& names)
{
    LineParser p(line, names);
    ParsedConsoleLine parsed;
    ConsoleCommand command;
    if (p.empty()) {
        parsed.command = command;
        return parsed;
    }
    const std::size_t at = p.column();
    const std::string_view name = p.take();
    const Name* found = nullptr;
    for (const Name& entry : commandNames)
        if (name == entry.name || (!entry.shortName.empty() && name == entry.shortName))
            found = &entry;
    if (!found) {
        parsed.column = at + 1;
        parsed.error = "unknown command \"" + std::string(name) + "\"";
        return parsed;
    }
    command.verb = found->verb;
    if (!arguments(p, command) || !p.done()) {
        parsed.column = p.errorColumn + 1;
        parsed.error = std::string(found->name) + ": " + p.error;
        return parsed;
    }
    static const Verb namingVerbs[] = {Verb::Break, Verb::Watch, Verb::Mem, Verb::Disasm, Verb::Set, Verb::Poke, Verb::Expect};
    if (names.anyName && std::find(std::begin(namingVerbs), std::end(namingVerbs), command.verb) != std::end(namingVerbs))
        command.line = std::string(line);
    parsed.command = std::move(command);
    return parsed;
}

bool Console::Keypad::isKeyPressed(std::uint8_t gridPosition)
{
    return held[Chip8::keypadGridToKey[gridPosition & 15]] || (inner && inner->isKeyPressed(gridPosition));
}

void Console::Keypad::log(const char*, ...) {}

void Console::Keypad::clearLog()
{
    if (inner)
        inner->clearLog();
}

Console::Console(Session& owner, std::ostream& output) : tracer(owner), session(owner), out(output)
{
    keypad.inner = session.machine.frontend;
    session.machine.frontend = &keypad;
    passedMessages = session.onMessage;
    session.onMessage = [this](Session::MessageKind kind, const std::string& text) {
        if (kind == Session::MessageKind::MachineError) {
            machineError = text;
            tracer.dropPending();
        } else if (kind == Session::MessageKind::Notice || kind == Session::MessageKind::DebugStop) {
            notices.push_back(text);
            if (kind == Session::MessageKind::DebugStop)
                debugStop = text;
        }
        if (passedMessages)
            passedMessages(kind, text);
    };
}

Console::~Console()
{
    // The run that opened a trace closes it and reports; this only ends one left open.
    static_cast<void>(tracer.close());
    session.machine.frontend = keypad.inner;
    session.onMessage = passedMessages;
}

std::string Console::pathOf(const std::string& file) const
{
    const std::filesystem::path path(file);
    return folder.empty() || path.is_absolute() ? file : (std::filesystem::path(folder) / path).string();
}

std::string Console::checkRange(std::uint64_t first, std::uint64_t count) const
{
    return outsideMemory(first, first + std::max<std::uint64_t>(count, 1) - 1, session.machine.memorySize());
}

void Console::printInstruction(std::uint32_t address, bool current)
{
    const Chip8::VirtualMachine& machine = session.machine;
    const std::uint16_t word = memoryWord(machine, address);
    std::string line = current ? "> " : "  ";
    line += hex(address);
    line += "  ";
    appendWord(line, word);
    line += "  ";
    appendDisassembly(line, machine, word, memoryWord(machine, address + 2LL), session.debugger.octoSyntax);
    out << line << '\n';
}

Console::Outcome Console::finish(Outcome outcome)
{
    if (!machineError.empty() && outcome.kind != Outcome::Kind::Quit) {
        outcome.kind = Outcome::Kind::Stopped;
        outcome.message = machineError;
    } else if (outcome.kind == Outcome::Kind::Error && outcome.message.empty() && !notices.empty()) {
        outcome.message = notices.back(); // the session said why
        notices.pop_back();
    }
    for (const std::string& notice : notices)
        out << notice << '\n';
    notices.clear();
    machineError.clear();
    return outcome;
}

std::string Console::stopReport()
{
    if (!letPlay || session.machine.status == Chip8::Running)
        return {};
    letPlay = false;
    // Said between commands: run() has not cleared it yet.
    std::string said = machineError.empty() ? debugStop : machineError;
    machineError.clear();
    debugStop.clear();
    notices.clear();
    return said;
}

Console::Outcome Console::runFrames(std::uint64_t frames, bool untilStopped)
{
    session.play();
    for (std::uint64_t frame = 0; frame < frames; ++frame)
        if (!session.runFrame() || session.machine.status == Chip8::Stopped)
            return {};
    if (untilStopped)
        out << "No stop within " << frames << " frames\n";
    session.pause();
    return {};
}

Console::Outcome Console::stepped(Session::StepEnd end)
{
    if (end == Session::StepEnd::Refused)
        return {Outcome::Kind::Error, "", 0};
    return moved();
}

Console::Outcome Console::moved()
{
    printInstruction(session.machine.pc, true);
    return {};
}

std::string Console::screenHash(Chip8::VirtualMachine& machine)
{
    const Chip8::DisplayView& view = machine.getDisplay();
    return sha1Hex(view.pixels, static_cast<std::size_t>(view.width) * view.height);
}

namespace {

// The width and height in the header of the PNG file at `path`, read before the picture so
// that one of any size is refused without being decoded; nothing when it is not a PNG.
std::optional<sf::Vector2u> pngSize(const std::string& path)
{
    static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    unsigned char header[24];
    std::ifstream stream(path, std::ios::binary);
    if (!stream.read(reinterpret_cast<char*>(header), sizeof header) ||
        !std::equal(std::begin(signature), std::end(signature), header))
        return std::nullopt;
    const auto bigEndian = [&header](std::size_t at) {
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
    const sf::Image found = displayPicture(session.machine, session.palette());
    const sf::Vector2u size = found.getSize();
    if (*expectedSize != size)
        return {Outcome::Kind::Failed,
                "expected the screen of " + file + " (" + std::to_string(expectedSize->x) + " x " +
                    std::to_string(expectedSize->y) + "), found " + std::to_string(size.x) + " x " +
                    std::to_string(size.y),
                0};
    sf::Image expected;
    if (!expected.loadFromFile(pathOf(file)) || expected.getSize() != size)
        return {Outcome::Kind::Error, "cannot read the picture " + file, 0};
    std::uint64_t differing = 0;
    unsigned firstX = 0, firstY = 0;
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
    notices.clear(); // what the session said between commands was shown where it runs
    machineError.clear();
    const ParsedConsoleLine parsed = parse(line, session.sourceNames());
    if (!parsed.command)
        return {Outcome::Kind::Error, "column " + std::to_string(parsed.column) + ": " + parsed.error, 0};
    return execute(*parsed.command);
}

Console::Outcome Console::execute(const ConsoleCommand& command)
{
    Chip8::VirtualMachine& machine = session.machine;
    Breakpoints& breakpoints = session.debugger.breakpoints;
    const std::vector<std::uint64_t>& n = command.numbers;
    const auto error = [](std::string message) { return Outcome{Outcome::Kind::Error, std::move(message), 0}; };
    if (!command.line.empty()) {
        // Read before the program was known: its labels and aliases are known now.
        const ParsedConsoleLine parsed = parse(command.line, session.sourceNames());
        if (!parsed.command)
            return finish(error("column " + std::to_string(parsed.column) + ": " + parsed.error));
        return execute(*parsed.command);
    }
    switch (command.verb) {
    case Verb::Nothing:
        return {};
    case Verb::Run:
        return finish(runFrames(n[0], false));
    case Verb::Continue:
        if (window && !command.given) {
            session.play(); // the window runs it from here
            letPlay = true;
            debugStop.clear();
            return finish({});
        }
        return finish(runFrames(command.given ? n[0] : continueFrames, true));
    case Verb::Step: {
        Session::StepEnd end = Session::StepEnd::Done;
        for (std::uint64_t i = 0; i < n[0] && end == Session::StepEnd::Done; ++i)
            end = session.stepInto();
        return finish(stepped(end));
    }
    case Verb::Next:
        return finish(stepped(session.stepOver()));
    case Verb::Finish:
        return finish(stepped(session.stepOut()));
    case Verb::Back:
        session.stepBack(n[0]);
        return finish(moved());
    case Verb::BackFrames:
        session.rewindFrames(n[0]);
        return finish(moved());
    case Verb::Reset:
        session.stop();
        return finish({});
    case Verb::Break:
    case Verb::Watch: {
        const Breakpoints::Added added = addParsedBreakpoint(breakpoints, command.breakpoint, machine.memorySize());
        if (added.id == 0)
            return finish(error(added.error));
        out << (command.verb == Verb::Break ? "Breakpoint " : "Watchpoint ") << added.id << ": "
            << breakpoints.find(added.id)->describe() << '\n';
        return finish({});
    }
    case Verb::Delete:
        if (!breakpoints.remove(static_cast<int>(std::min<std::uint64_t>(n[0], 0x7FFFFFFF))))
            return finish(error("no breakpoint or watchpoint " + std::to_string(n[0])));
        return finish({});
    case Verb::ListBreaks:
        for (const Breakpoint& entry : breakpoints.list())
            out << entry.id << ' ' << (entry.kind == Breakpoint::Kind::Code ? "break " : "watch ") << entry.describe()
                << " hits=" << entry.hits << (entry.enabled ? "" : " disabled") << '\n';
        return finish({});
    case Verb::KeyDown:
    case Verb::KeyUp:
        keypad.held[n[0]] = command.verb == Verb::KeyDown;
        return finish({});
    case Verb::Press: {
        keypad.held[n[0]] = true;
        Outcome outcome = runFrames(command.given ? n[1] : pressFrames, false);
        keypad.held[n[0]] = false;
        return finish(outcome);
    }
    case Verb::Regs: {
        out << "pc=" << hex(machine.pc) << " I=" << hex(machine.I) << " sp=" << int(machine.sp)
            << " dt=" << hex(machine.delayTimer) << " st=" << hex(machine.soundTimer) << '\n';
        for (int x = 0; x < 16; ++x)
            out << (x ? " V" : "V") << hexText(static_cast<std::uint32_t>(x)) << '=' << hex(machine.V[x]);
        out << '\n';
        return finish({});
    }
    case Verb::Mem: {
        const std::string outside = checkRange(n[0], n[1]);
        if (!outside.empty())
            return finish(error(outside));
        static const char digits[] = "0123456789ABCDEF";
        for (std::uint64_t row = 0; row < n[1]; row += 16) {
            std::string line = hex(n[0] + row) + ":";
            for (std::uint64_t i = row; i < n[1] && i < row + 16; ++i) {
                const std::uint8_t byte = machine.memory[n[0] + i];
                line += ' ';
                line += digits[byte >> 4];
                line += digits[byte & 15];
            }
            out << line << '\n';
        }
        return finish({});
    }
    case Verb::Disasm: {
        std::uint64_t address = command.given ? n[0] : machine.pc;
        if (!inMemory(machine, address))
            return finish(error(checkRange(address, 1)));
        const bool xoChip = Chip8::runsXoChip(*machine.profile);
        for (std::uint64_t line = 0; line < n[1] && inMemory(machine, address); ++line) {
            printInstruction(static_cast<std::uint32_t>(address), address == machine.pc);
            address += instructionSize(memoryWord(machine, static_cast<long long>(address)), xoChip);
        }
        return finish({});
    }
    case Verb::Screen: {
        const Chip8::DisplayView& view = machine.getDisplay();
        static const char cells[] = ".#+*";
        std::string row(view.width, '.');
        for (unsigned y = 0; y < view.height; ++y) {
            for (unsigned x = 0; x < view.width; ++x) {
                const std::uint8_t cell = view.pixels[y * view.width + x];
                row[x] = cell < 4 ? cells[cell] : '?';
            }
            out << row << '\n';
        }
        return finish({});
    }
    case Verb::ScreenHash:
        out << screenHash(machine) << '\n';
        return finish({});
    case Verb::Stack:
        for (int level = 0; level < machine.sp && level < 15; ++level)
            out << level << ' ' << hex(machine.stack[level]) << '\n';
        return finish({});
    case Verb::Set: {
        const Register which = *findRegister(command.text);
        const std::uint64_t limit = which == Register::Pc   ? machine.memorySize() - 1
                                    : which == Register::I  ? 0xFFFF
                                    : which == Register::Sp ? 15
                                                            : 0xFF;
        if (n[0] > limit)
            return finish(error(registerName(which) + " takes values 0 to " + hex(limit) + ", not " + hex(n[0])));
        const auto value = static_cast<std::uint16_t>(n[0]);
        switch (which) {
        case Register::Pc: machine.pc = value; break;
        case Register::I: machine.I = value; break;
        case Register::Sp: machine.sp = static_cast<std::uint8_t>(value); break;
        case Register::Dt: machine.delayTimer = value; break;
        case Register::St: machine.soundTimer = value; break;
        default: machine.V[static_cast<int>(which)] = static_cast<std::uint8_t>(value); break;
        }
        session.history.changed(machine);
        return finish({});
    }
    case Verb::Poke: {
        const std::string outside = checkRange(n[0], n.size() - 1);
        if (!outside.empty())
            return finish(error(outside));
        for (std::size_t i = 1; i < n.size(); ++i)
            machine.memory[n[0] + i - 1] = static_cast<std::uint8_t>(n[i]);
        session.history.changed(machine);
        return finish({});
    }
    case Verb::Profile:
        session.chooseProfile(*Chip8::findProfile(command.text), Session::Keep::ThisRun);
        out << "Profile: " << describeSetup(session.setup()) << '\n';
        return finish({});
    case Verb::Quirk:
        session.setQuirk(Chip8::findQuirk(command.text)->quirk, command.on, Session::Keep::ThisRun);
        return finish({});
    case Verb::Speed:
        if (n[0] == 0 || !session.setSpeed(static_cast<std::uint32_t>(n[0]), Session::Keep::ThisRun))
            return finish(error("the speed is 1 to " + std::to_string(Chip8::maxInstructionsPerFrame) +
                                " instructions a frame"));
        return finish({});
    case Verb::Load:
        if (!session.openProgramFile(pathOf(command.text)))
            return finish(error(""));
        filesInUse.push_back(pathOf(command.text));
        return finish({});
    case Verb::Reload:
        return finish(session.reload() ? Outcome{} : error(""));
    case Verb::StateLoad:
        return finish(session.openStateFile(pathOf(command.text)) ? Outcome{} : error(""));
    case Verb::StateSave:
    case Verb::Screenshot: {
        const std::string path = pathOf(command.text);
        const Chip8::Result written = command.verb == Verb::StateSave
                                          ? writeStateFile(machine, path)
                                          : writePictureFile(displayPicture(machine, session.palette()), path);
        return finish(written ? Outcome{} : error(written.message()));
    }
    case Verb::Expect:
        if (command.condition->holds(machine))
            return finish({});
    {
        const std::string found = command.condition->explain(machine);
        return finish({Outcome::Kind::Failed,
                       "expected " + command.condition->text() + ", found " + (found.empty() ? "it false" : found), 0});
    }
    case Verb::ExpectHash: {
        const std::string found = screenHash(machine);
        if (found == command.text)
            return finish({});
        return finish({Outcome::Kind::Failed, "expected screen-hash == " + command.text + ", found " + found, 0});
    }
    case Verb::ExpectScreen:
        return finish(expectScreen(command.text));
    case Verb::TraceOn: {
        const Chip8::Result opened = tracer.open(pathOf(command.text), filesInUse);
        return finish(opened ? Outcome{} : error(opened.message()));
    }
    case Verb::TraceOff: {
        // A trace that could not be written ends a script as a failed expectation would (1).
        const Chip8::Result closed = tracer.close();
        return finish(closed ? Outcome{} : Outcome{Outcome::Kind::Failed, closed.message(), 0});
    }
    case Verb::Echo:
        out << command.text << '\n';
        return finish({});
    case Verb::Quit:
        return finish({Outcome::Kind::Quit, "", static_cast<int>(n[0])});
    case Verb::Monitors:
        if (const Assembler::DebugInfo* debug = session.debugInfo())
            for (const Assembler::Monitor& monitor : debug->monitors)
                out << monitor.name << ": " << monitorText(monitor, machine) << '\n';
        return finish({});
    }
    return {};
}

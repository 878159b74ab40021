/*
 * Turns the program's arguments into a CommandLine value, or into one whose action is Invalid and
 * whose error tells the user what is wrong. parseCommandLine goes through the arguments once,
 * passes machine options on to parseMachineOption, and checks which options may stand together
 * only after the loop, since they can come in different orders. The small parsers report failure
 * to their caller instead of printing. setupOverrides then puts the parsed machine options into
 * the form that choosing a machine takes, and the texts for help, errors and the profile list are
 * built here too.
 */
#include "app/CommandLine.h"

#include "debugger/HexText.h"
#include "vm/Profile.h"
#include "vm/Result.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <limits>

// The limits in this text are typed by hand, while parseMachineOption checks --ipf against
// Chip8::maxInstructionsPerFrame: a change to that constant has to be repeated here.
const char* const usageText =
    "Usage: chip8vm [MACHINE OPTIONS] [PROGRAM]\n"
    "       chip8vm --headless --frames N [--screenshot FILE.png] [--state FILE] [MACHINE OPTIONS] [PROGRAM]\n"
    "       chip8vm --script FILE|- [MACHINE OPTIONS] [PROGRAM]\n"
    "       chip8vm --check DIR [MACHINE OPTIONS]\n"
    "       chip8vm --console [MACHINE OPTIONS] [PROGRAM]\n"
    "       chip8vm --assemble SOURCE.8o [--output OUT.ch8] [--define NAME]...\n"
    "       chip8vm --disassemble PROGRAM [--output OUT.8o] [--profile ID]\n"
    "       chip8vm --list-profiles | --help | --version\n"
    "\n"
    "Runs a CHIP-8, SUPER-CHIP or XO-CHIP program file (at most 3583 bytes, 65,024 on\n"
    "xochip), or an Octo assembly source (.8o) or cartridge (.gif) assembled as it\n"
    "loads; without PROGRAM, the built-in program.\n"
    "\n"
    "  --headless         run with no window and no display, then exit\n"
    "  --frames N         run N machine frames (60 a second of machine time); no key is held\n"
    "  --screenshot FILE  then write the display as a PNG, one pixel per cell\n"
    "  --state FILE       then write the machine state, as a save-state slot holds it\n"
    "  --script FILE      run the console commands of FILE (- for standard input) with no\n"
    "                     window, then exit: 0 all held, 1 an expectation failed or the\n"
    "                     machine stopped on an error, 2 a script error (see docs/console.md)\n"
    "  --check DIR        run every *.c8script in DIR, one line each, then a summary;\n"
    "                     exit 1 when any failed\n"
    "  --console          open the window and also take console commands from standard input\n"
    "  --verbose          show the start-up self-check's verdicts even when all pass\n"
    "  --trace FILE       write every instruction run to FILE (window, headless and scripts)\n"
    "  --assemble SOURCE  assemble the Octo source (or cartridge) into a program file, then\n"
    "                     exit: 0 done, 1 a fault in the source (FILE:LINE:COLUMN: message)\n"
    "                     and nothing written\n"
    "  --disassemble PROGRAM  write the program as Octo source that assembles back to the\n"
    "                     same bytes (code where control flow from 0x200 goes, data\n"
    "                     elsewhere), read as --profile's machine reads it, then exit:\n"
    "                     0 done, 1 nothing written\n"
    "  --output FILE      where --assemble or --disassemble writes; default SOURCE or\n"
    "                     PROGRAM with .ch8 or .8o for its ending\n"
    "  --define NAME      set the option NAME for every source assembled, as its\n"
    "                     :if NAME and :unless NAME read it, reloads included (repeatable)\n"
    "\n"
    "Machine options:\n"
    "  --profile ID       the machine to run on (see --list-profiles); default auto: the\n"
    "                     program database's choice for a known program, else guessed\n"
    "                     from its code (native when it needs nothing more)\n"
    "  --quirks LIST      turn single switches on or off, e.g. shift=on,wrap=off\n"
    "  --ipf N            speed in instructions a frame (60 frames a second), 1 to 166666;\n"
    "                     in native, 60 N instructions a second\n"
    "  --poke ADDR=VALUE  write a byte to memory after loading, before the first frame\n"
    "                     (repeatable; numbers decimal or 0x hexadecimal)\n"
    "  --seed N           seed the random numbers (0 to 4294967295) for a run that repeats\n"
    "                     exactly; native gives the C library's rand() after srand(N)\n"
    "  --list-profiles    list each profile with its switches and speed\n"
    "  --help             show this text\n"
    "  --version          show the version\n"
    "\n"
    "A headless run prints the machine's status. Exit status: 0 on success; 1 when the\n"
    "program file is refused, a file cannot be written or the machine stops on an\n"
    "instruction it cannot run; 2 for a wrong command line.\n";

// CHIP8VM_VERSION must be a string literal, because it is joined to the text before it at compile
// time.
const char* const versionText = "chip8vm " CHIP8VM_VERSION;

// Puts the whole usage text after the message, so the result is long and already ends in a
// newline. writeTranslation uses it as well, when the output is the input itself.
std::string commandLineErrorText(const std::string& message)
{
    return "chip8vm: " + message + "\n\n" + usageText;
}

namespace {

// Starts from a fresh CommandLine, so options parsed before the error are dropped and cannot be
// acted on by mistake.
CommandLine invalid(const std::string& error)
{
    CommandLine result;
    result.action = CommandLine::Action::Invalid;
    result.error = error;
    return result;
}

// Plain decimal digits only: no sign, no spaces, no overflow.
bool parseCount(const std::string& text, std::uint64_t& count)
{
    // Without this test an empty text would pass through the loop untouched and count as 0.
    if (text.empty())
        return false;
    std::uint64_t value = 0;
    for (char digit : text) {
        // The cast matters: isdigit is undefined for a negative char, which a byte of a non-ASCII
        // argument can be.
        if (!std::isdigit(static_cast<unsigned char>(digit)))
            return false;
        const auto add = static_cast<std::uint64_t>(digit - '0');
        // Tested before multiplying, since unsigned overflow would wrap silently. With value
        // 1844674407370955161 a next digit 5 just fits, giving 18446744073709551615; with a 6 the
        // bound drops to 1844674407370955160 and the text is refused.
        if (value > (std::numeric_limits<std::uint64_t>::max() - add) / 10)
            return false;
        value = value * 10 + add;
    }
    // Written only on success, so a failed parse leaves the caller's number as it was.
    count = value;
    return true;
}

// A number in decimal or with a 0x prefix in hexadecimal, at most `limit`.
bool parseNumber(const std::string& text, std::uint64_t limit, std::uint64_t& number)
{
    const TypedNumber typed = readNumber(text, limit);
    // The number must take up the whole text: one that ends before the text does is refused rather
    // than cut short.
    if (typed.result != TypedNumber::Result::read || typed.length != text.size())
        return false;
    number = typed.value;
    return true;
}

// "shift=on,wrap=off": every item names a switch and on or off.
Chip8::Result parseQuirks(const std::string& list, std::vector<CommandLine::QuirkChoice>& quirks)
{
    std::size_t start = 0;
    // The <= lets an empty last item be seen: "shift=on," has a comma at 8, so start becomes 9,
    // the length of the list, and the empty item is refused below. An empty list fails the same
    // way. Without a trailing comma, start ends one past the length and the loop stops.
    while (start <= list.size()) {
        // With no further comma, find gives npos; the minimum turns that into the end of the list.
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string item = list.substr(start, comma - start);
        const std::size_t equals = item.find('=');
        const std::string value = equals == std::string::npos ? "" : item.substr(equals + 1);
        // An item without "=" has an empty value and fails here, and so does "=on", which has no
        // name. Past this line equals is a real position, so the name can be cut out with it.
        if (equals == 0 || (value != "on" && value != "off"))
            return Chip8::Result::failure("--quirks needs NAME=on or NAME=off, not \"" + item + "\"");
        if (!Chip8::findQuirk(item.substr(0, equals)))
            return Chip8::Result::failure("--quirks: no switch is called \"" + item.substr(0, equals) +
                                          "\" (see --list-profiles)");
        // A switch named twice is kept twice, in order; setupOverrides applies them one after
        // another, so the last one wins.
        quirks.push_back({item.substr(0, equals), value == "on"});
        start = comma + 1;
    }
    return {};
}

// --profile, --quirks, --ipf, --seed and --poke, which the window and the headless run share.
Chip8::Result parseMachineOption(const std::string& name, const std::string& value, CommandLine& result)
{
    std::uint64_t number = 0;
    if (name == "--profile") {
        // The word auto is stored as it is, without a lookup; setupOverrides is where it becomes
        // "no profile chosen".
        if (value != "auto" && !Chip8::findProfile(value))
            return Chip8::Result::failure("--profile: no profile is called \"" + value +
                                          "\" (see --list-profiles)");
        result.profile = value;
    } else if (name == "--quirks") {
        return parseQuirks(value, result.quirks);
    } else if (name == "--ipf") {
        // The range is checked on the 64-bit number, before it is narrowed to 32 bits, so a huge
        // value cannot wrap into the allowed range.
        if (!parseCount(value, number) || number == 0 || number > Chip8::maxInstructionsPerFrame)
            return Chip8::Result::failure("--ipf needs a number of instructions a frame from 1 to " +
                                          std::to_string(Chip8::maxInstructionsPerFrame) + ", not \"" + value + "\"");
        result.instructionsPerFrame = static_cast<std::uint32_t>(number);
    } else if (name == "--seed") {
        if (!parseNumber(value, 0xFFFFFFFF, number))
            return Chip8::Result::failure("--seed needs a number from 0 to 4294967295, not \"" + value + "\"");
        result.seed = static_cast<std::uint32_t>(number);
    } else {
        // What is left is --poke, so a new machine option needs its own branch above this one.
        // "0x300=255" is split at its first "=" into address 768 and value 255. The address is
        // checked only against 0xFFFF, as the profile may still follow on the command line.
        const std::size_t equals = value.find('=');
        std::uint64_t address = 0;
        if (equals == std::string::npos || !parseNumber(value.substr(0, equals), 0xFFFF, address) ||
            !parseNumber(value.substr(equals + 1), 0xFF, number))
            return Chip8::Result::failure(
                "--poke needs ADDR=VALUE with an address up to 0xFFFF and a byte value up to 255, not \"" + value + "\"");
        result.pokes.push_back({static_cast<std::uint32_t>(address), static_cast<std::uint8_t>(number)});
    }
    return {};
}

} // namespace

// Shared by the ways of running a program and by programMachine, which picks the machine for
// assembling and disassembling.
SetupOverrides setupOverrides(const CommandLine& commandLine)
{
    SetupOverrides overrides;
    // A null profile stands for auto: the choice is then left to the program's facts or to a guess
    // from its code.
    overrides.profile = commandLine.profile == "auto" ? nullptr : Chip8::findProfile(commandLine.profile);
    for (const CommandLine::QuirkChoice& quirk : commandLine.quirks)
        overrides.quirks[quirk.id] = quirk.on;
    overrides.instructionsPerFrame = commandLine.instructionsPerFrame;
    overrides.pokes = commandLine.pokes;
    return overrides;
}

std::string profileListText()
{
    std::string text = "Profiles (speed in instructions a frame; switches that are on):\n";
    for (const Chip8::Profile& profile : Chip8::profileTable) {
        text += "  " + std::string(profile.id) + ": " + std::string(profile.name) + ", ";
        // A native profile is not described by a speed in instructions a frame or by switches, so
        // its line ends here.
        if (Chip8::isNative(profile)) {
            text += "1000 instructions a second, its own rules\n";
            continue;
        }
        text += std::to_string(profile.instructionsPerFrame) + " a frame;";
        for (const Chip8::QuirkInfo& quirk : Chip8::quirkTable)
            if (profile.quirks.has(quirk.quirk))
                text += " " + std::string(quirk.id);
        text += "\n";
    }
    text += "Switches:\n";
    for (const Chip8::QuirkInfo& quirk : Chip8::quirkTable)
        text += "  " + std::string(quirk.id) + ": " + std::string(quirk.meaning) + "\n";
    return text;
}

// Stops at the first problem it meets. --help, --version and --list-profiles return at once, so
// "--help --bogus" shows the help while "--bogus --help" is an error.
CommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine result;
    bool headless = false;
    bool framesGiven = false;
    bool programGiven = false;
    bool optionsEnded = false;
    std::string headlessOnly; // the first option that needs --headless
    std::string machineOnly;  // the first option that is about running a program
    std::string runOnly;      // the same, but for --profile, which also says how to read a program
    bool disassemble = false;

    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        // A lone "-" is shorter than two characters and counts as a program name. After "--"
        // everything does, which is how a file whose name starts with a dash is given.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            if (argument.empty())
                return invalid("the program file name is empty");
            if (programGiven)
                return invalid("only one program can be given, not also \"" + argument + "\"");
            result.program = argument;
            programGiven = true;
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            result.action = CommandLine::Action::Help;
            return result;
        }
        if (argument == "--version") {
            result.action = CommandLine::Action::Version;
            return result;
        }
        if (argument == "--headless") {
            headless = true;
            continue;
        }
        if (argument == "--console") {
            result.console = true;
            continue;
        }
        if (argument == "--verbose") {
            result.verbose = true;
            continue;
        }
        if (argument == "--list-profiles") {
            result.action = CommandLine::Action::ListProfiles;
            return result;
        }

        // Options with a value: "--name VALUE" or "--name=VALUE".
        const std::size_t equals = argument.find('=');
        // Only the first "=" splits the argument, so "--poke=0x300=1" keeps "0x300=1" as its
        // value. With no "=", equals is npos and the name is the whole argument.
        const std::string name = argument.substr(0, equals);
        // These names must match the branches of parseMachineOption, whose last branch takes any
        // other name for --poke.
        const bool machineOption = name == "--profile" || name == "--quirks" || name == "--ipf" || name == "--poke" ||
                                   name == "--seed";
        // Tested before a value is fetched, so that an unknown option at the end is reported as
        // unknown and not as lacking a value.
        if (!machineOption && name != "--frames" && name != "--screenshot" && name != "--state" &&
            name != "--script" && name != "--check" && name != "--trace" && name != "--assemble" &&
            name != "--disassemble" && name != "--output" && name != "--define")
            return invalid("unknown option \"" + argument + "\"");
        std::string value;
        // The next argument is taken whatever it looks like: in "--frames --headless" the value is
        // "--headless", which then fails as a number. Advancing index keeps the loop from reading
        // it again.
        if (equals != std::string::npos)
            value = argument.substr(equals + 1);
        else if (index + 1 < arguments.size())
            value = arguments[++index];
        else
            return invalid(name + " needs a value");
        if (name == "--define") {
            // A name is one word of the source: no spaces, and not a comment or a string.
            if (value.empty() || value[0] == '#' || value[0] == '"' ||
                std::any_of(value.begin(), value.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }))
                return invalid("--define needs an option name, one word, not \"" + value + "\"");
            // Leaves the loop body before machineOnly is set, so --define goes with assembling as
            // well as with running.
            result.defines.push_back(value);
            continue;
        }
        if (name == "--assemble" || name == "--disassemble" || name == "--output") {
            if (value.empty())
                return invalid(name + " needs a file name");
            // A second source is refused, even by the same option; a repeated --output simply
            // replaces the earlier one.
            if (name != "--output" && !result.sourcePath.empty())
                return invalid("--assemble and --disassemble take one file, and cannot be combined");
            (name == "--output" ? result.outputPath : result.sourcePath) = value;
            // Kept once set, so that an --output following --disassemble does not clear it.
            disassemble = disassemble || name == "--disassemble";
            continue;
        }
        // --script and --check are left out because the count of modes below reports them with a
        // clearer message.
        if (machineOnly.empty() && name != "--script" && name != "--check")
            machineOnly = name;
        if (runOnly.empty() && name != "--script" && name != "--check" && name != "--profile")
            runOnly = name;
        if (machineOption) {
            if (const Chip8::Result parsed = parseMachineOption(name, value, result); !parsed)
                return invalid(parsed.message());
            continue;
        }
        if (name == "--script" || name == "--check" || name == "--trace") {
            if (value.empty())
                return invalid(name + " needs a " + (name == "--check" ? "folder" : "file name"));
            (name == "--script" ? result.scriptPath : name == "--check" ? result.checkFolder : result.tracePath) = value;
            continue;
        }
        // Only --frames, --screenshot and --state get this far. The name is just noted, since
        // --headless may still follow.
        if (headlessOnly.empty())
            headlessOnly = name;

        if (name == "--frames") {
            if (!parseCount(value, result.frames))
                return invalid("--frames needs a whole number of frames, not \"" + value + "\"");
            // A flag of its own, because --frames 0 is accepted and the count alone could not tell
            // it from a missing option.
            framesGiven = true;
        } else if (value.empty()) {
            return invalid(name + " needs a file name");
        } else {
            (name == "--screenshot" ? result.screenshotPath : result.statePath) = value;
        }
    }

    // An empty file name was refused in the loop, so a non-empty path is enough to show that the
    // option was given.
    const bool assemble = !result.sourcePath.empty();
    const std::string translation = disassemble ? "--disassemble" : "--assemble";
    const int modes = int(headless) + int(!result.scriptPath.empty()) + int(!result.checkFolder.empty()) +
                      int(result.console) + int(assemble);
    if (modes > 1)
        return invalid("--headless, --script, --check, --console, --assemble and --disassemble cannot be combined");
    if (!assemble && !result.outputPath.empty())
        return invalid("--output works only with --assemble or --disassemble");
    if (assemble) {
        if (programGiven)
            return invalid(translation + " takes one file, not also \"" + result.program + "\"");
        // A disassembly reads the program as a machine does: --profile names that machine.
        const std::string& unwanted = disassemble ? runOnly : machineOnly;
        if (!unwanted.empty())
            return invalid(unwanted + " does not go with " + translation + ": it runs no program");
        // "game.8o" becomes "game.ch8" beside the source. If the ending is already the new one,
        // both paths are equal and writeTranslation refuses to write.
        if (result.outputPath.empty())
            result.outputPath =
                std::filesystem::path(result.sourcePath).replace_extension(disassemble ? ".8o" : ".ch8").string();
        result.action = disassemble ? CommandLine::Action::Disassemble : CommandLine::Action::Assemble;
        return result;
    }
    if (!result.checkFolder.empty() && (programGiven || !result.tracePath.empty()))
        return invalid(std::string("--check takes no ") + (programGiven ? "program: each script loads its own"
                                                                         : "--trace: a script can use trace on FILE"));
    // Comes after the count of modes and the assembling branch, so those conflicts get their own
    // messages first.
    if (!headless && !headlessOnly.empty())
        return invalid(headlessOnly + " works only with --headless");
    if (!result.scriptPath.empty() || !result.checkFolder.empty()) {
        // The count of modes has ruled out both being set, so an empty scriptPath here means
        // --check.
        result.action = result.scriptPath.empty() ? CommandLine::Action::Check : CommandLine::Action::Script;
        return result;
    }
    // The action keeps its initial value for a run in the window; --console only adds its flag to
    // that.
    if (!headless)
        return result;
    if (!framesGiven)
        return invalid("--headless needs --frames N");
    result.action = CommandLine::Action::Headless;
    return result;
}

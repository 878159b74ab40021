#include "app/CommandLine.h"

#include <cctype>
#include <limits>

const char* const usageText =
    "Usage: chip8vm [PROGRAM]\n"
    "       chip8vm --headless --frames N [--screenshot FILE.png] [--state FILE] [PROGRAM]\n"
    "       chip8vm --help | --version\n"
    "\n"
    "Runs a CHIP-8 or SuperChip program file (at most 3583 bytes); without PROGRAM,\n"
    "the built-in program.\n"
    "\n"
    "  --headless         run with no window and no display, then exit\n"
    "  --frames N         run N machine frames (60 a second of machine time); no key is held\n"
    "  --screenshot FILE  then write the display as a PNG, one pixel per cell\n"
    "  --state FILE       then write the machine state (53336 bytes, as a save-state slot holds it)\n"
    "  --help             show this text\n"
    "  --version          show the version\n"
    "\n"
    "A headless run prints the machine's status. Exit status: 0 on success; 1 when the\n"
    "program file is refused, a file cannot be written or the machine stops on an\n"
    "instruction it cannot run; 2 for a wrong command line.\n";

const char* const versionText = "chip8vm " CHIP8VM_VERSION;

namespace {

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
    if (text.empty())
        return false;
    std::uint64_t value = 0;
    for (char digit : text) {
        if (!std::isdigit(static_cast<unsigned char>(digit)))
            return false;
        const auto add = static_cast<std::uint64_t>(digit - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - add) / 10)
            return false;
        value = value * 10 + add;
    }
    count = value;
    return true;
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine result;
    bool headless = false;
    bool framesGiven = false;
    bool programGiven = false;
    bool optionsEnded = false;
    std::string headlessOnly; // the first option that needs --headless

    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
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

        // Options with a value: "--name VALUE" or "--name=VALUE".
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        if (name != "--frames" && name != "--screenshot" && name != "--state")
            return invalid("unknown option \"" + argument + "\"");
        std::string value;
        if (equals != std::string::npos)
            value = argument.substr(equals + 1);
        else if (index + 1 < arguments.size())
            value = arguments[++index];
        else
            return invalid(name + " needs a value");
        if (headlessOnly.empty())
            headlessOnly = name;

        if (name == "--frames") {
            if (!parseCount(value, result.frames))
                return invalid("--frames needs a whole number of frames, not \"" + value + "\"");
            framesGiven = true;
        } else if (value.empty()) {
            return invalid(name + " needs a file name");
        } else {
            (name == "--screenshot" ? result.screenshotPath : result.statePath) = value;
        }
    }

    if (!headless) {
        if (!headlessOnly.empty())
            return invalid(headlessOnly + " works only with --headless");
        return result;
    }
    if (!framesGiven)
        return invalid("--headless needs --frames N");
    result.action = CommandLine::Action::Headless;
    return result;
}

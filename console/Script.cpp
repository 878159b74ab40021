#include "console/Script.h"

#include <istream>

bool Script::loadsProgram() const
{
    for (const Line& line : lines)
        if (line.command.verb == ConsoleCommand::Verb::Load)
            return true;
    return false;
}

Script parseScript(std::istream& in)
{
    Script script;
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        if (!text.empty() && text.back() == '\r')
            text.pop_back(); // a script written on Windows
        ParsedConsoleLine parsed = Console::parse(text);
        if (!parsed.command) {
            script.errorLine = number;
            script.errorColumn = parsed.column;
            script.error = std::move(parsed.error);
            return script;
        }
        if (parsed.command->verb != ConsoleCommand::Verb::Nothing)
            script.lines.push_back({number, std::move(*parsed.command)});
    }
    return script;
}

ScriptEnd runScript(Console& console, const Script& script)
{
    for (const Script::Line& line : script.lines) {
        const Console::Outcome outcome = console.execute(line.command);
        switch (outcome.kind) {
        case Console::Outcome::Kind::Done:
            continue;
        case Console::Outcome::Kind::Quit:
            return {outcome.status, line.number, ""};
        case Console::Outcome::Kind::Error:
            return {2, line.number, outcome.message};
        case Console::Outcome::Kind::Failed:
        case Console::Outcome::Kind::Stopped:
            return {1, line.number, outcome.message};
        }
    }
    return {};
}

/*
 * Parses a stream into a list of commands and carries such a list out on a console. Parsing stops
 * at the first bad line and leaves the commands before it in lines, so a caller must look at
 * errorLine before running the script. Running stops at the first outcome other than Done and
 * turns it into a status.
 */
#include "console/Script.h"

#include "console/LineReading.h"

#include <istream>

bool Script::loadsProgram() const
{
    for (const Line& line : lines)
        if (line.command.is("load"))
            return true;
    return false;
}

Script parseScript(std::istream& in)
{
    Script script;
    std::string text;
    std::size_t size = 0;
    for (int number = 1;; ++number) {
        const LineRead read = readBoundedLine(in, text);
        if (read == LineRead::End)
            break;
        // The added 1 stands for the line break, so that a file of nothing but empty lines reaches
        // the limit too.
        size += text.size() + 1;
        if (read == LineRead::TooLong || size > maxScriptSize) {
            script.errorLine = number;
            script.errorColumn = 1;
            script.error = read == LineRead::TooLong ? lineTooLongMessage(number) : scriptTooLargeMessage();
            return script;
        }
        if (!text.empty() && text.back() == '\r')
            text.pop_back(); // a script written on Windows
        // The program's names are known only once it loads: lines are read again as they run.
        ParsedConsoleLine parsed = Console::parse(text, SourceNames{nullptr, nullptr, true});
        if (!parsed.command) {
            script.errorLine = number;
            script.errorColumn = parsed.column;
            script.error = std::move(parsed.error);
            return script;
        }
        // A line without a verb is left out but still counted, so that later messages name the
        // line as the file has it.
        if (parsed.command->verb)
            script.lines.push_back({number, std::move(*parsed.command)});
    }
    return script;
}

std::string scriptTooLargeMessage()
{
    return "the script is larger than " + std::to_string(maxScriptSize >> 20) + " MiB";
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

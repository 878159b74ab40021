#include "console/Console.h"
#include "tests/fuzz/FuzzFinding.h"
#include "tests/fuzz/FuzzTargets.h"

#include <map>
#include <string>
#include <string_view>

void fuzzConsoleLine(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // As typed at the console, as a script reads it before its program is known, and with a
    // source's names, whose look-ups take other paths.
    static const std::map<std::string, std::uint16_t> labels = {{"main", 0x200}, {"main-loop", 0x204}, {"x", 0xFFFF}};
    static const std::map<std::string, std::uint8_t> aliases = {{"score", 3}, {"lives", 0x1F}};
    const SourceNames readings[] = {{}, {nullptr, nullptr, true}, {&labels, &aliases, false}};
    for (const SourceNames& names : readings) {
        const ParsedConsoleLine parsed = Console::parse(text, names);
        expect(parsed.command.has_value() == parsed.error.empty(), "a parse gave both or neither a command and an error");
        if (!parsed.command) {
            expect(parsed.column >= 1 && parsed.column <= text.size() + 1, "a fault's column lies outside the line");
            continue;
        }
        expect(parsed.command->line.empty() || (names.anyName && parsed.command->line == text),
               "only a line read before its program keeps its text");
    }
}

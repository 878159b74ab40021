#pragma once

#include "console/Console.h"

#include <string>
#include <string_view>

// The console's commands that look back through the recorded history: last-write,
// goto-last-write, reverse-continue and reverse-finish (see docs/console.md).
struct ConsoleTimeTravel {
    // Why `text` names no register, alias, address, label or [I] that last-write can look for; "" when it names one.
    static std::string targetError(std::string_view text, const SourceNames& names);
    // last-write TARGET, and with `move` goto-last-write TARGET.
    static Console::Outcome lastWrite(Console& console, const ConsoleCommand& command, bool move);
    // reverse-continue.
    static Console::Outcome reverseContinue(Console& console, const ConsoleCommand& command);
    // reverse-finish.
    static Console::Outcome reverseFinish(Console& console, const ConsoleCommand& command);
};

#pragma once

#include "console/Console.h"

#include <iosfwd>
#include <string>
#include <vector>

// A script: console commands, one a line, read whole before any runs, so that a line that
// does not parse stops it before it changes anything.
struct Script {
    struct Line {
        int number = 0; // 1-based line in the file
        ConsoleCommand command;
    };
    std::vector<Line> lines;  // the commands, empty lines and comments left out
    int errorLine = 0;        // the first line that does not parse; 0 when all did
    std::size_t errorColumn = 0;
    std::string error;        // why it does not parse; empty when it did

    // True when a load command names the program it runs.
    bool loadsProgram() const;
};

// A script is a file of commands a person writes: far smaller than this.
constexpr std::size_t maxScriptSize = 16u << 20;

// Reads every line of `in`, up to the first that does not parse. A line longer than
// maxLineLength, or one that takes the script past maxScriptSize, does not parse either,
// and nothing after it is read.
Script parseScript(std::istream& in);

// "the script is larger than 16 MiB"
std::string scriptTooLargeMessage();

// How a script's run ended.
struct ScriptEnd {
    int status = 0;      // 0 all held; 1 an expectation failed or the machine stopped on an error;
                         // 2 a command could not be done; quit's own status
    int line = 0;        // the line of the command that ended it; 0 when it ran to its end
    std::string message; // why it ended early; empty for 0 and quit
};

// Runs the script's commands on `console` in order, up to the first that fails or quits.
ScriptEnd runScript(Console& console, const Script& script);

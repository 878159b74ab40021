#pragma once

#include <iosfwd>

struct CommandLine;

// Runs the console script of `--script FILE [PROGRAM]` (FILE "-": `in`) without any window,
// output on `out`, problems on `err` as "FILE:LINE: message" ("FILE:LINE:COLUMN: message" for
// a line that does not parse). Returns 0 when every expectation held, 1 when one failed or
// the machine stopped on an error (or PROGRAM was refused), 2 for a script that does not
// parse or a command that could not be done, or the status quit asks for.
int runScriptCommandLine(const CommandLine& commandLine, std::istream& in, std::ostream& out, std::ostream& err);

// Runs every *.c8script of `--check DIR` in name order, each on a new session and loading its
// own program; prints "NAME: ok" or "NAME: FAIL line N: message" for each, then
// "N passed, M failed". Returns 0, or 1 when any failed or DIR holds no script (said on `err`),
// 2 when DIR cannot be read or a --poke lies outside the built-in program's machine.
int runCheck(const CommandLine& commandLine, std::ostream& out, std::ostream& err);

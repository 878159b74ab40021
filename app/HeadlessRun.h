#pragma once

#include <iosfwd>

struct CommandLine;

// Runs a headless command line without any window, display or graphics context:
// loads the program (the built-in one when none is given), runs the frames with
// no key held, writes the screenshot and the state when asked, and prints the
// status on `out`, problems on `err`. Returns the exit status: 0, or 1 when the
// program file is refused, a file cannot be written or the machine stopped on an
// instruction it cannot run.
int runHeadless(const CommandLine& commandLine, std::ostream& out, std::ostream& err);


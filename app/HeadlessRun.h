#pragma once

#include <iosfwd>
#include <memory>
#include <string>

struct CommandLine;
class ProgramDatabase;
class Session;
struct Settings;

// Runs a headless command line without any window, display or graphics context:
// loads the program (the built-in one when none is given), runs the frames with
// no key held, writes the screenshot and the state when asked, and prints the
// status on `out`, problems on `err`. Returns the exit status: 0, or 1 when the
// program file is refused, a file cannot be written or the machine stopped on an
// instruction it cannot run.
int runHeadless(const CommandLine& commandLine, std::ostream& out, std::ostream& err);

// A session for a run without a window: its messages go to `err`; the database decides the
// profile as in the window, but the user's remembered choices do not count, so that the run
// gives the same result on every machine; the command line's overrides and seed apply.
std::unique_ptr<Session> windowlessSession(const CommandLine& commandLine, const ProgramDatabase& database,
                                           std::ostream& err);

// Loads `program` into the session, the built-in program when it is "". Returns 0, 1 when
// the file is refused (reported through the session) or 2 when a --poke lies outside the
// machine's memory, which `err` is told as a wrong command line.
int loadWindowlessProgram(Session& session, const std::string& program, const CommandLine& commandLine,
                          std::ostream& err);

// Loads `program` on a scratch session as the run will (with the user's remembered choices
// when `settings` is given) to find a --poke outside the machine's memory before the run
// starts. Returns 0, or 2 after telling `err` as a wrong command line.
int checkCommandLinePokes(const CommandLine& commandLine, const std::string& program, const Settings* settings,
                          std::ostream& err);

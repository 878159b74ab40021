#pragma once

#include "console/Tracer.h"
#include "debugger/BreakpointText.h"
#include "debugger/Condition.h"
#include "session/Session.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ConsoleVerb; // one entry of the console's command table

// One console command, checked and with its arguments read (see docs/console.md).
struct ConsoleCommand {
    const ConsoleVerb* verb = nullptr;   // the command; null for an empty line or a comment
    int form = 0;                        // its form, by the keyword: key down|up, state save|load,
                                         // trace on|off, quirk on|off, expect COND|screen|screen-hash
    std::vector<std::uint64_t> numbers;  // addresses, counts, values, in the order written
    bool given = false;                  // an optional number was written
    std::string text;                    // a file, a register, a switch, a profile, a digest, echo's text
    std::string written;                 // mem: the address as written when it names a label; set: the value as written
    std::optional<Condition> condition;  // expect COND
    Breakpoint breakpoint;               // break and watch: what to add
    std::string line;                    // read before the program was known: the line, read again with its names to run

    // True when it is the command called `name` (its full name).
    bool is(std::string_view name) const;
};

// What parsing one line gives: a command, or where and why it does not parse.
struct ParsedConsoleLine {
    std::optional<ConsoleCommand> command;
    std::size_t column = 0; // 1-based column of the fault
    std::string error;      // empty when it parsed
};

// Drives a session with text commands, from a script or a terminal: runs, steps, sets
// breakpoints, presses keys, shows and changes the machine, and checks expectations.
// Output goes to `out`, one result a line, in the formats docs/console.md gives.
class Console {
public:
    // How a command ended.
    struct Outcome {
        enum class Kind {
            Done,    // it did what it was asked
            Failed,  // an expectation did not hold (message: what was expected and found), or a trace's writing failed
            Error,   // it could not be done: a bad address, a file that cannot be read, ...
            Stopped, // the machine stopped on an instruction it cannot run
            Quit     // quit: `status` is the exit status asked for
        };
        Kind kind = Kind::Done;
        std::string message;
        int status = 0;
    };

    // Listens to the session's messages and holds keys on its keypad.
    Console(Session& session, std::ostream& out);
    // Stops listening, lets go of its keys and closes any trace.
    ~Console();

    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Reads one line with the source's labels and aliases in `names`; never throws, whatever the
    // text. With names.anyName, a line that may name them keeps its text, to be read again as it runs.
    static ParsedConsoleLine parse(std::string_view line, const SourceNames& names = {});
    // Carries out a parsed command.
    Outcome execute(const ConsoleCommand& command);
    // Parses and carries out one line; a line that does not parse is an Error naming the column.
    Outcome run(std::string_view line);
    // The SHA-1 of the display cells as `screen-hash` prints it: 40 lower-case hex digits of the
    // view's cells row by row from the top left, one byte each (0 dark, 1 to 3 lit planes).
    static std::string screenHash(const Chip8::DisplayView& view);
    // In a window: what the session said since the last call outside the console's commands
    // (the window's message line: a stop at a breakpoint or watchpoint, a machine error,
    // "Reloaded FILE" or why a reload failed), a line each; "" for nothing. What it says during
    // a command is shown with the command's outcome instead, so that each is said once.
    std::string takeUnasked();

    std::string folder;                  // relative file names start here; "" for the current folder
    bool window = false;                 // a window runs the machine: continue only lets it play
    std::uint32_t continueFrames = 3600; // what continue runs at most without a limit given
    std::uint32_t pressFrames = 5;       // what press holds a key for without a count given
    Tracer tracer;                       // trace on / trace off, or --trace
    std::vector<std::string> filesInUse; // the running script and program files: no trace may replace them

private:
    friend struct ConsoleVerb; // the commands are the console's own
    friend struct ConsoleTimeTravel; // so are those that go back in time

    // The keys held by key down and press, together with the window's.
    class Keys : public Session::KeySource {
    public:
        bool isKeyHeld(std::uint8_t gridPosition) const override;
        bool held[16] = {}; // by keypad key value
    };
    // Keeps what the session says: during a command for finish, else for takeUnasked.
    void hear(Session::MessageKind kind, const std::string& text);
    // execute's work, while the console is marked busy.
    Outcome runCommand(const ConsoleCommand& command);

    Outcome runFrames(std::uint64_t frames, bool untilStopped);
    Outcome stepped(Session::StepEnd end);
    Outcome moved();
    Outcome finish(Outcome outcome);
    Outcome expectScreen(const std::string& file);
    void printInstruction(std::uint32_t address, bool current);
    std::string pathOf(const std::string& file) const;
    // "" when the `count` bytes from `first` lie in memory, else the message saying they do not.
    std::string checkRange(std::uint64_t first, std::uint64_t count) const;

    Session& session;
    std::ostream& out;
    Keys keys;
    Session::ListenerId listener;           // this console's, among the session's listeners
    std::vector<std::string> notices;       // the session's notices during the command
    std::string machineError;               // the machine's error during the command
    std::vector<std::string> unasked;       // what the session said outside commands, in a window
    bool busy = false;                      // a command is being carried out
};

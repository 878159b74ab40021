#include "app/ScriptRun.h"

#include "app/CommandLine.h"
#include "app/HeadlessRun.h"
#include "console/Script.h"
#include "files/ProgramDatabase.h"
#include "session/Session.h"
#include "vm/Result.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

// Opens the script at `path` into `file`. On failure the message is why it cannot be read, as
// ": reason". A folder would open as a file that reads nothing, so it is refused.
Chip8::Result openScript(const std::string& path, std::ifstream& file)
{
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored))
        return Chip8::Result::failure(": it is a folder");
    file.open(path);
    if (!file)
        return Chip8::Result::failure(": " + std::string(std::strerror(errno)));
    return {};
}

// The same script gives the same result on every run unless --seed asks for another seed.
CommandLine withFixedSeed(CommandLine commandLine)
{
    if (!commandLine.seed)
        commandLine.seed = 0;
    return commandLine;
}

// Runs `script` (read from `scriptPath`, "" for standard input) on a new session with
// `program` loaded (the built-in one when ""), relative file names taken from `folder`; the session's messages before the first command go to `err`.
ScriptEnd runOnNewSession(const CommandLine& commandLine, const Script& script, const std::string& scriptPath,
                          const std::string& program, const std::string& folder, std::ostream& out, std::ostream& err)
{
    const ProgramDatabase database(programDatabasePath());
    const std::unique_ptr<Session> session = windowlessSession(withFixedSeed(commandLine), database, err);
    if (const int status = loadWindowlessProgram(*session, program, commandLine, err))
        return {status, 0, status == 1 ? "the program file was refused" : ""}; // a wrong command line is told
    err << session->sourceOptions(); // what the source's :dump-options lines print
    session->onMessage = nullptr; // from here the console reports what the session says
    Console console(*session, out);
    console.folder = folder;
    console.filesInUse = {scriptPath, program};
    if (!commandLine.tracePath.empty()) {
        const Chip8::Result opened = console.tracer.open(commandLine.tracePath, console.filesInUse);
        if (!opened)
            return {1, 0, opened.message()};
    }
    ScriptEnd end = runScript(console, script);
    const Chip8::Result closed = console.tracer.close();
    if (!closed && end.status == 0)
        end = {1, 0, closed.message()};
    return end;
}

} // namespace

int runScriptCommandLine(const CommandLine& commandLine, std::istream& in, std::ostream& out, std::ostream& err)
{
    const bool standardInput = commandLine.scriptPath == "-";
    std::ifstream file;
    if (!standardInput) {
        if (const Chip8::Result opened = openScript(commandLine.scriptPath, file); !opened) {
            err << commandLineErrorText("cannot read the script " + commandLine.scriptPath + opened.message());
            return 2;
        }
    }
    const std::string name = standardInput ? "<stdin>" : commandLine.scriptPath;
    const Script script = parseScript(standardInput ? in : file);
    if (!script.error.empty()) {
        err << name << ':' << script.errorLine << ':' << script.errorColumn << ": " << script.error << '\n';
        return 2;
    }
    const std::string folder =
        standardInput ? "" : std::filesystem::path(commandLine.scriptPath).parent_path().string();
    const ScriptEnd end =
        runOnNewSession(commandLine, script, standardInput ? "" : commandLine.scriptPath, commandLine.program, folder, out, err);
    if (!end.message.empty())
        err << name << (end.line ? ":" + std::to_string(end.line) : "") << ": " << end.message << '\n';
    out.flush();
    return end.status;
}

int runCheck(const CommandLine& commandLine, std::ostream& out, std::ostream& err)
{
    std::vector<std::filesystem::path> scripts;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(commandLine.checkFolder, error), end; !error && entry != end;
         entry.increment(error))
        if (entry->path().extension() == ".c8script")
            scripts.push_back(entry->path());
    if (error) {
        err << commandLineErrorText("cannot read the folder " + commandLine.checkFolder + ": " + error.message());
        return 2;
    }
    // A wrong folder must not pass for a checked one.
    if (scripts.empty()) {
        err << "chip8vm: " << commandLine.checkFolder << " holds no scripts (*.c8script): nothing was checked\n";
        return 1;
    }
    // Every script starts on the built-in program: a byte that cannot land there fails them all alike.
    if (checkCommandLinePokes(commandLine, "", nullptr, err))
        return 2;
    std::sort(scripts.begin(), scripts.end());
    int passed = 0;
    int failed = 0;
    for (const std::filesystem::path& path : scripts) {
        std::ifstream file;
        const Chip8::Result opened = openScript(path.string(), file);
        const Script script = opened ? parseScript(file) : Script{};
        ScriptEnd end;
        if (!opened)
            end = {2, 0, "cannot read the script" + opened.message()};
        else if (!script.error.empty())
            end = {2, script.errorLine, "column " + std::to_string(script.errorColumn) + ": " + script.error};
        else if (!script.loadsProgram())
            end = {2, 1, "the script names no program: load PROGRAM"};
        else {
            std::ostringstream output; // only the verdicts are shown
            end = runOnNewSession(commandLine, script, path.string(), "", path.parent_path().string(), output, output);
        }
        const bool ok = end.status == 0;
        (ok ? passed : failed)++;
        out << path.filename().string() << ": "
            << (ok ? "ok" : "FAIL line " + std::to_string(end.line) + ": " + end.message) << '\n';
    }
    out << passed << " passed, " << failed << " failed\n";
    return failed ? 1 : 0;
}

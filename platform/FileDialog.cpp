#include "platform/FileDialog.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace Platform {

namespace {

const char* const dialogTitle = "Choose program";
// CHIP-8, SUPER-CHIP and XO-CHIP programs' file name patterns, with Octo assembly sources and cartridges.
const char* const programPatterns = "*.ch8 *.c8 *.sc *.sc8 *.xo8 *.8o *.gif";

std::string findProgram(const std::string& name, const std::string& searchPath)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = searchPath.find(':', start);
        std::string folder = searchPath.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (folder.empty())
            folder = ".";
        const std::string candidate = folder + "/" + name;
        struct stat info;
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos)
            return "";
        start = end + 1;
    }
}

// No --attach here: zenity 3.44 accepts it but does not mark its dialog as
// belonging to the window, so it would only suggest a tie that is not there.
// Its patterns match case-sensitively, so the upper-case endings are listed too.
std::vector<std::string> zenityArguments(const std::string& startFolder)
{
    std::string upperCase = programPatterns;
    for (char& c : upperCase)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::vector<std::string> arguments{"zenity", "--file-selection", std::string("--title=") + dialogTitle,
                                       "--file-filter=All Chip8 programs | " + std::string(programPatterns) + " " +
                                           upperCase,
                                       "--file-filter=All files | *", "--file-filter=Saved states | *.c8state *.C8STATE"};
    if (!startFolder.empty())
        arguments.push_back("--filename=" + startFolder + "/");
    return arguments;
}

std::vector<std::string> kdialogArguments(sf::WindowHandle owner, const std::string& startFolder)
{
    std::vector<std::string> arguments{"kdialog", "--getopenfilename", startFolder.empty() ? "." : startFolder,
                                       std::string(programPatterns) + "|All Chip8 programs\n*|All files", "--title",
                                       dialogTitle};
    if (owner != 0) {
        arguments.push_back("--attach");
        arguments.push_back(std::to_string(owner));
    }
    return arguments;
}

// Runs `program` with exactly `arguments` (no shell, so every character of a
// folder name passes literally) and collects its standard output.
// Returns false when the program could not be started.
bool runAndCapture(const std::string& program, const std::vector<std::string>& arguments, int& exitStatus,
                   std::string& output)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return false;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    // The dialog has no business with our window system connection or files.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    pid_t child = 0;
    const int spawnError = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawnError != 0) {
        close(pipeEnds[0]);
        return false;
    }

    char buffer[4096];
    for (;;) {
        const ssize_t received = read(pipeEnds[0], buffer, sizeof buffer);
        if (received > 0)
            output.append(buffer, static_cast<std::size_t>(received));
        else if (received == 0 || errno != EINTR)
            break;
    }
    close(pipeEnds[0]);

    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

} // namespace

DialogResult chooseProgramFile(sf::WindowHandle owner, const std::string& startFolder, std::string& path)
{
    const char* searchPath = std::getenv("PATH");
    return chooseProgramFile(owner, startFolder, path, searchPath != nullptr ? searchPath : "/usr/bin:/bin");
}

DialogResult chooseProgramFile(sf::WindowHandle owner, const std::string& startFolder, std::string& path,
                               const std::string& searchPath)
{
    std::string program = findProgram("zenity", searchPath);
    std::vector<std::string> arguments;
    if (!program.empty()) {
        arguments = zenityArguments(startFolder);
    } else {
        program = findProgram("kdialog", searchPath);
        if (program.empty())
            return DialogResult::Unavailable;
        arguments = kdialogArguments(owner, startFolder);
    }

    int exitStatus = 0;
    std::string output;
    if (!runAndCapture(program, arguments, exitStatus, output))
        return DialogResult::Unavailable;
    if (!output.empty() && output.back() == '\n')
        output.pop_back();
    // Anything but a clean exit with a name is a dialog that chose nothing.
    if (exitStatus != 0 || output.empty())
        return DialogResult::Cancelled;
    path += output;
    return DialogResult::Chosen;
}

} // namespace Platform

#include "app/AssembleRun.h"

#include "app/CommandLine.h"
#include "files/ProgramFile.h"
#include "platform/AtomicFile.h"

#include <filesystem>
#include <ostream>

int runAssemble(const CommandLine& commandLine, std::ostream& err)
{
    // `--assemble game.ch8` would otherwise replace the program it was given with nothing useful.
    std::error_code error;
    if (std::filesystem::equivalent(commandLine.sourcePath, commandLine.outputPath, error)) {
        err << "chip8vm: the output \"" << commandLine.outputPath << "\" is the source itself; name another with --output\n\n"
            << usageText;
        return 2;
    }
    FileProgram program;
    std::string problem = assembleFile(commandLine.sourcePath, program);
    if (problem.empty())
        problem = Platform::writeFileAtomically(commandLine.outputPath, program.bytes.data(), program.bytes.size());
    if (problem.empty())
        return 0;
    err << problem << '\n';
    return 1;
}

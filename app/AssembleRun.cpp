#include "app/AssembleRun.h"

#include "app/CommandLine.h"
#include "assembler/Disassembly.h"
#include "files/ProgramDatabase.h"
#include "files/ProgramFile.h"
#include "files/Sha1.h"
#include "platform/AtomicFile.h"
#include "session/MachineSetup.h"

#include <filesystem>
#include <functional>
#include <ostream>

namespace {

// Writes what `translate` makes of the input file into the output file, atomically.
// `translate` fills its argument and answers "" or the message for the user.
int writeTranslation(const CommandLine& commandLine, const char* input, std::ostream& err,
                     const std::function<std::string(std::string&)>& translate)
{
    // `--assemble game.ch8` would otherwise replace the file it was given with nothing useful.
    std::error_code error;
    if (std::filesystem::equivalent(commandLine.sourcePath, commandLine.outputPath, error)) {
        err << commandLineErrorText("the output \"" + commandLine.outputPath + "\" is the " + input +
                                    " itself; name another with --output");
        return 2;
    }
    std::string output;
    std::string problem = translate(output);
    if (problem.empty())
        problem = Platform::writeFileAtomically(commandLine.outputPath, output.data(), output.size());
    if (problem.empty())
        return 0;
    err << problem << '\n';
    return 1;
}

} // namespace

int runAssemble(const CommandLine& commandLine, std::ostream& err)
{
    return writeTranslation(commandLine, "source", err, [&commandLine](std::string& output) {
        FileProgram program;
        const std::string problem = assembleFile(commandLine.sourcePath, program);
        output.assign(program.bytes.begin(), program.bytes.end());
        return problem;
    });
}

int runDisassemble(const CommandLine& commandLine, std::ostream& err)
{
    return writeTranslation(commandLine, "program", err, [&commandLine](std::string& output) {
        FileProgram program;
        const std::string problem = readProgram(commandLine.sourcePath, largestProgramSize, program);
        if (!problem.empty())
            return problem;
        // The machine a program loaded from this file would run on, unless --profile names one.
        const ProgramDatabase database(programDatabasePath());
        const ProgramFacts* facts = program.cartridge
                                        ? &*program.cartridge
                                        : database.find(sha1Hex(program.bytes.data(), program.bytes.size()));
        const MachineSetup setup = resolveMachineSetup(facts, nullptr, setupOverrides(commandLine), &program.bytes);
        output = Assembler::disassemble(program.bytes, *setup.profile);
        return std::string();
    });
}

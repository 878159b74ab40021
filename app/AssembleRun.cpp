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
// `translate` fills its argument, or fails with the message for the user.
int writeTranslation(const CommandLine& commandLine, const char* input, std::ostream& err,
                     const std::function<Chip8::Result(std::string&)>& translate)
{
    // `--assemble game.ch8` would otherwise replace the file it was given with nothing useful.
    std::error_code error;
    if (std::filesystem::equivalent(commandLine.sourcePath, commandLine.outputPath, error)) {
        err << commandLineErrorText("the output \"" + commandLine.outputPath + "\" is the " + input +
                                    " itself; name another with --output");
        return 2;
    }
    std::string output;
    Chip8::Result done = translate(output);
    if (done)
        done = Platform::writeFileAtomically(commandLine.outputPath, output.data(), output.size());
    if (done)
        return 0;
    err << done.message() << '\n';
    return 1;
}

} // namespace

int runAssemble(const CommandLine& commandLine, std::ostream& err)
{
    return writeTranslation(commandLine, "source", err, [&commandLine](std::string& output) {
        FileProgram program;
        Chip8::Result assembled = assembleFile(commandLine.sourcePath, program);
        output.assign(program.bytes.begin(), program.bytes.end());
        return assembled;
    });
}

int runDisassemble(const CommandLine& commandLine, std::ostream& err)
{
    return writeTranslation(commandLine, "program", err, [&commandLine](std::string& output) {
        FileProgram program;
        if (Chip8::Result read = readProgram(commandLine.sourcePath, largestProgramSize, program); !read)
            return read;
        // The machine a program loaded from this file would run on, unless --profile names one.
        const ProgramDatabase database(programDatabasePath());
        const ProgramFacts* facts = program.cartridge
                                        ? &*program.cartridge
                                        : database.find(sha1Hex(program.bytes.data(), program.bytes.size()));
        const MachineSetup setup = resolveMachineSetup(facts, nullptr, setupOverrides(commandLine), &program.bytes,
                                                       program.debug ? ProgramForm::Source : ProgramForm::Binary);
        output = Assembler::disassemble(program.bytes, *setup.profile);
        return Chip8::Result();
    });
}

#include "app/AssembleRun.h"

#include "app/CommandLine.h"
#include "assembler/Disassembly.h"
#include "files/Cartridge.h"
#include "files/CartridgeWriter.h"
#include "files/DisplayPicture.h"
#include "files/FileKind.h"
#include "files/ProgramDatabase.h"
#include "files/ProgramFile.h"
#include "files/Sha1.h"
#include "platform/AtomicFile.h"
#include "session/MachineSetup.h"
#include "session/Session.h"

#include <SFML/Graphics/Image.hpp>

#include <filesystem>
#include <functional>
#include <memory>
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

// The machine a program loaded from its file would run on (see resolveMachineSetup), and the
// facts that chose it: its cartridge's options, else the database's.
struct ProgramMachine {
    const ProgramFacts* facts;
    MachineSetup setup;
};

ProgramMachine programMachine(const FileProgram& program, const ProgramDatabase& database,
                              const CommandLine& commandLine)
{
    const ProgramFacts* facts =
        program.cartridge ? &*program.cartridge : database.find(sha1Hex(program.bytes.data(), program.bytes.size()));
    return {facts, resolveMachineSetup(facts, nullptr, setupOverrides(commandLine), &program.bytes,
                                      program.debug ? ProgramForm::Source : ProgramForm::Binary)};
}

Chip8::Result refusal(const std::string& source, const std::string& reason)
{
    return Chip8::Result::failure("Cannot assemble \"" + source + "\": " + reason + "; nothing is written.");
}

// Frames the machine runs before its screen is taken for a cartridge's label: a second,
// enough for most programs to draw their title.
constexpr int labelFrames = 60;

// The screen of the program after labelFrames on `setup`'s machine, in `palette`.
sf::Image firstScreen(const std::vector<std::uint8_t>& bytes, const MachineSetup& setup, const Palette& palette)
{
    // The machine is large: the session lives on the heap.
    const auto session = std::make_unique<Session>();
    session->fixSeed(0); // the same label every time
    session->overrides.profile = setup.profile;
    for (const Chip8::QuirkInfo& quirk : Chip8::quirkTable)
        session->overrides.quirks[std::string(quirk.id)] = setup.quirks.has(quirk.quirk);
    session->overrides.instructionsPerFrame = setup.instructionsPerFrame;
    session->loadProgram(bytes);
    for (int frame = 0; frame < labelFrames && session->runFrame(); ++frame) {
    }
    return displayPicture(session->display(), palette);
}

// A cartridge of the source at `path`, whose program is `program`, with the options of `machine`.
Chip8::Result makeCartridge(const std::string& path, const FileProgram& program, const ProgramMachine& machine,
                            std::string& gif)
{
    // A cartridge carries one source: a project of several files goes in as the one text the
    // assembler read, which Octo reads too. A cartridge's own options keep what the machine has
    // no say in; a source starts from Octo's defaults.
    Cartridge source;
    if (fileKindOf(path) == FileKind::Cartridge)
        if (Chip8::Result read = readCartridge(path, source); !read)
            return read;
    source.source = program.source;
    const MachineSetup& setup = machine.setup;
    const Palette palette = programPalette(*setup.profile, machine.facts);
    const OctoOptions options = octoOptionsFor(source.octo, setup.quirks, setup.instructionsPerFrame, palette,
                                               static_cast<std::uint32_t>(programSizeLimit(*setup.profile)));
    const Chip8::Result encoded = encodeCartridge(cartridgePayload(source.source, options),
                                                  firstScreen(program.bytes, setup, palette), gif);
    return encoded ? encoded : refusal(path, encoded.message());
}

} // namespace

int runAssemble(const CommandLine& commandLine, std::ostream& err)
{
    return writeTranslation(commandLine, "source", err, [&commandLine, &err](std::string& output) {
        const std::string& path = commandLine.sourcePath;
        FileProgram program;
        Chip8::Result assembled = assembleFile(path, program, commandLine.defines);
        err << program.options; // what the source's :dump-options lines print
        if (!assembled)
            return assembled;
        // Every loader refuses these: writing them would only make a file that cannot run.
        if (program.bytes.empty())
            return refusal(path, "it assembles to no bytes, and a program needs at least one instruction");
        const bool cartridge = fileKindOf(commandLine.outputPath) == FileKind::Cartridge;
        // Every machine holds a program this small: the database is read only when the answer may differ.
        if (!cartridge && program.bytes.size() <= maxProgramSize) {
            output.assign(program.bytes.begin(), program.bytes.end());
            return Chip8::Result();
        }
        const ProgramDatabase database(programDatabasePath());
        const ProgramMachine machine = programMachine(program, database, commandLine);
        const std::uint64_t limit = programSizeLimit(*machine.setup.profile);
        if (program.bytes.size() > limit)
            return refusal(path, "it assembles to " + std::to_string(program.bytes.size()) + " bytes, more than the " +
                                     std::to_string(limit) + " that fit on its machine, " + describeSetup(machine.setup));
        if (cartridge)
            return makeCartridge(path, program, machine, output);
        output.assign(program.bytes.begin(), program.bytes.end());
        return Chip8::Result();
    });
}

int runDisassemble(const CommandLine& commandLine, std::ostream& err)
{
    return writeTranslation(commandLine, "program", err, [&commandLine](std::string& output) {
        FileProgram program;
        if (Chip8::Result read = readProgram(commandLine.sourcePath, largestProgramSize, program, commandLine.defines);
            !read)
            return read;
        // The machine a program loaded from this file would run on, unless --profile names one.
        const ProgramDatabase database(programDatabasePath());
        output = Assembler::disassemble(program.bytes, *programMachine(program, database, commandLine).setup.profile);
        return Chip8::Result();
    });
}

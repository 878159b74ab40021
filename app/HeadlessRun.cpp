#include "app/HeadlessRun.h"

#include "app/BootImage.h"
#include "app/CommandLine.h"
#include "files/DisplayPicture.h"
#include "files/MachineErrorText.h"
#include "files/PictureFile.h"
#include "files/ProgramFile.h"
#include "files/StateFile.h"
#include "vm/VirtualMachine.h"

#include <SFML/Graphics/Image.hpp>

#include <ostream>
#include <vector>

int runHeadless(const CommandLine& commandLine, std::ostream& out, std::ostream& err)
{
    Chip8::VirtualMachine machine;
    std::vector<std::uint8_t> image(bootImage.begin(), bootImage.end());
    if (commandLine.program.empty()) {
        machine.loadProgram(image);
    } else {
        const std::string refused = loadProgramFile(commandLine.program, image, machine);
        if (!refused.empty()) {
            err << refused << '\n';
            return 1;
        }
    }

    int exitStatus = 0;
    for (std::uint64_t frame = 0; frame < commandLine.frames; ++frame) {
        try {
            machine.runFrame();
        } catch (const Chip8::MachineError& error) {
            // Stopped on the word, as the window does; the results show where.
            machine.status = Chip8::Stopped;
            err << machineErrorText(machine, error) << '\n';
            exitStatus = 1;
            break;
        }
    }

    const std::string problems[] = {
        commandLine.screenshotPath.empty() ? "" : writePictureFile(displayPicture(machine), commandLine.screenshotPath),
        commandLine.statePath.empty() ? "" : writeStateFile(machine, commandLine.statePath)};
    for (const std::string& problem : problems)
        if (!problem.empty()) {
            err << problem << '\n';
            exitStatus = 1;
        }
    out << "Status: " << Chip8::statusName(machine.status) << '\n';
    return exitStatus;
}

#include "app/HeadlessRun.h"

#include "app/BootImage.h"
#include "app/CommandLine.h"
#include "mainwindow/MachineErrorText.h"
#include "mainwindow/PictureFile.h"
#include "mainwindow/ProgramFile.h"
#include "mainwindow/StateFile.h"
#include "vm/VirtualMachine.h"

#include <SFML/Graphics/Image.hpp>

#include <ostream>
#include <vector>

sf::Image displayPicture(Chip8::VirtualMachine& machine)
{
    const Chip8::DisplayView& view = machine.getDisplay();
    sf::Image picture;
    picture.create(view.width, view.height, sf::Color(0, 200, 0));
    for (unsigned y = 0; y < view.height; ++y)
        for (unsigned x = 0; x < view.width; ++x) {
            const std::uint8_t cell = view.pixels[y * view.width + x];
            if (cell != 0)
                picture.setPixel(x, y, sf::Color(cell, cell, cell));
        }
    return picture;
}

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

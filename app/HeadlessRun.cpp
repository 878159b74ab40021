#include "app/HeadlessRun.h"

#include "app/BootImage.h"
#include "app/CommandLine.h"
#include "files/DisplayPicture.h"
#include "files/PictureFile.h"
#include "files/StateFile.h"
#include "session/Session.h"

#include <SFML/Graphics/Image.hpp>

#include <memory>
#include <ostream>
#include <vector>

int runHeadless(const CommandLine& commandLine, std::ostream& out, std::ostream& err)
{
    // The machine is large: the session lives on the heap.
    auto session = std::make_unique<Session>();
    session->onMessage = [&err](Session::MessageKind kind, const std::string& text) {
        if (kind != Session::MessageKind::Clear)
            err << text << '\n';
    };
    if (commandLine.program.empty())
        session->loadProgram(std::vector<std::uint8_t>(bootImage.begin(), bootImage.end()));
    else if (!session->openProgramFile(commandLine.program))
        return 1;

    int exitStatus = 0;
    for (std::uint64_t frame = 0; frame < commandLine.frames; ++frame)
        if (!session->runFrame()) { // stopped on the word, as the window does; the results show where
            exitStatus = 1;
            break;
        }

    Chip8::VirtualMachine& machine = session->machine;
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

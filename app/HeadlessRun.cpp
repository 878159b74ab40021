#include "app/HeadlessRun.h"

#include "app/BootImage.h"
#include "app/CommandLine.h"
#include "console/Tracer.h"
#include "files/DisplayPicture.h"
#include "files/ProgramDatabase.h"
#include "files/PictureFile.h"
#include "files/StateFile.h"
#include "session/Session.h"

#include <SFML/Graphics/Image.hpp>

#include <ostream>
#include <vector>

std::unique_ptr<Session> windowlessSession(const CommandLine& commandLine, const ProgramDatabase& database,
                                           std::ostream& err)
{
    // The machine is large: the session lives on the heap.
    auto session = std::make_unique<Session>();
    session->onMessage = [&err](Session::MessageKind kind, const std::string& text) {
        if (kind != Session::MessageKind::Clear)
            err << text << '\n';
    };
    session->database = &database;
    session->overrides = setupOverrides(commandLine);
    if (commandLine.seed)
        session->fixSeed(*commandLine.seed);
    return session;
}

int loadWindowlessProgram(Session& session, const std::string& program, const CommandLine& commandLine)
{
    if (program.empty())
        session.loadBuiltInProgram(std::vector<std::uint8_t>(bootImage.begin(), bootImage.end()));
    else if (!session.openProgramFile(program))
        return 1;
    // A byte that cannot land is a wrong command line, found only once the profile is known.
    return checkPokes(commandLine.pokes, session.machine.memorySize()).empty() ? 0 : 2;
}

int runHeadless(const CommandLine& commandLine, std::ostream& out, std::ostream& err)
{
    const ProgramDatabase database(programDatabasePath());
    if (!database.message().empty())
        err << database.message() << '\n';
    const std::unique_ptr<Session> session = windowlessSession(commandLine, database, err);
    if (const int status = loadWindowlessProgram(*session, commandLine.program, commandLine))
        return status;
    Tracer tracer(*session);
    if (!commandLine.tracePath.empty()) {
        const std::string problem = tracer.open(commandLine.tracePath, {commandLine.program});
        if (!problem.empty()) {
            err << problem << '\n';
            return 1;
        }
    }

    int exitStatus = 0;
    for (std::uint64_t frame = 0; frame < commandLine.frames; ++frame)
        if (!session->runFrame()) { // stopped on the word, as the window does; the results show where
            exitStatus = 1;
            break;
        }

    Chip8::VirtualMachine& machine = session->machine;
    const std::string problems[] = {
        commandLine.screenshotPath.empty()
            ? ""
            : writePictureFile(displayPicture(machine, session->palette()), commandLine.screenshotPath),
        commandLine.statePath.empty() ? "" : writeStateFile(machine, commandLine.statePath), tracer.close()};
    for (const std::string& problem : problems)
        if (!problem.empty()) {
            err << problem << '\n';
            exitStatus = 1;
        }
    out << "Profile: " << describeSetup(session->setup()) << '\n';
    out << "Status: " << Chip8::statusName(machine.status) << '\n';
    return exitStatus;
}

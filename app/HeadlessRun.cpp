#include "app/HeadlessRun.h"

#include "app/BootImage.h"
#include "app/CommandLine.h"
#include "console/Tracer.h"
#include "files/DisplayPicture.h"
#include "files/ProgramDatabase.h"
#include "files/PictureFile.h"
#include "files/Settings.h"
#include "files/StateFile.h"
#include "session/Session.h"

#include <SFML/Graphics/Image.hpp>

#include <ostream>
#include <sstream>
#include <utility>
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
    session->defines = commandLine.defines;
    if (commandLine.seed)
        session->fixSeed(*commandLine.seed);
    return session;
}

int loadWindowlessProgram(Session& session, const std::string& program, const CommandLine& commandLine,
                          std::ostream& err)
{
    // What the load says is held back: a byte that cannot land is a wrong command line, found
    // only once the profile is known, and told as one rather than as the session's notice.
    std::vector<std::pair<Session::MessageKind, std::string>> told;
    Session::MessageHandler handler = std::move(session.onMessage);
    session.onMessage = [&told](Session::MessageKind kind, const std::string& text) { told.push_back({kind, text}); };
    bool loaded = true;
    if (program.empty())
        session.loadBuiltInProgram(std::vector<std::uint8_t>(bootImage.begin(), bootImage.end()));
    else
        loaded = session.openProgramFile(program);
    session.onMessage = std::move(handler);
    const Chip8::Result pokes = loaded ? checkPokes(commandLine.pokes, session.machine().memorySize()) : Chip8::Result();
    if (!pokes) {
        err << commandLineErrorText(pokes.message());
        return 2;
    }
    if (session.onMessage)
        for (const auto& [kind, text] : told)
            session.onMessage(kind, text);
    return loaded ? 0 : 1;
}

int checkCommandLinePokes(const CommandLine& commandLine, const std::string& program, const Settings* settings,
                          std::ostream& err)
{
    if (commandLine.pokes.empty())
        return 0;
    const ProgramDatabase database(programDatabasePath());
    std::ostringstream ignored; // a refused program is the run's to tell
    const std::unique_ptr<Session> session = windowlessSession(commandLine, database, ignored);
    Settings scratch; // the load puts the program in the recent list, which must stay as it is
    if (settings) {
        scratch = *settings;
        session->settings = &scratch;
    }
    return loadWindowlessProgram(*session, program, commandLine, err) == 2 ? 2 : 0;
}

int runHeadless(const CommandLine& commandLine, std::ostream& out, std::ostream& err)
{
    const ProgramDatabase database(programDatabasePath());
    if (!database.message().empty())
        err << database.message() << '\n';
    const std::unique_ptr<Session> session = windowlessSession(commandLine, database, err);
    if (const int status = loadWindowlessProgram(*session, commandLine.program, commandLine, err))
        return status;
    err << session->sourceOptions(); // what the source's :dump-options lines print
    Tracer tracer(*session);
    if (!commandLine.tracePath.empty()) {
        const Chip8::Result opened = tracer.open(commandLine.tracePath, {commandLine.program});
        if (!opened) {
            err << opened.message() << '\n';
            return 1;
        }
    }

    int exitStatus = 0;
    for (std::uint64_t frame = 0; frame < commandLine.frames; ++frame)
        if (!session->runFrame()) { // stopped on the word, as the window does; the results show where
            exitStatus = 1;
            break;
        }

    const Chip8::VirtualMachine& machine = session->machine();
    const Chip8::Result results[] = {
        commandLine.screenshotPath.empty()
            ? Chip8::Result()
            : writePictureFile(displayPicture(session->display(), session->palette()), commandLine.screenshotPath),
        commandLine.statePath.empty() ? Chip8::Result() : writeStateFile(machine, commandLine.statePath),
        tracer.close()};
    for (const Chip8::Result& result : results)
        if (!result) {
            err << result.message() << '\n';
            exitStatus = 1;
        }
    out << "Profile: " << describeSetup(session->setup()) << '\n';
    out << "Status: " << Chip8::statusName(machine.status) << '\n';
    return exitStatus;
}

#include "app/Application.h"
#include "app/AssembleRun.h"
#include "app/CommandLine.h"
#include "app/HeadlessRun.h"
#include "app/ScriptRun.h"
#include "app/StartupCheck.h"
#include "console/Console.h"
#include "console/LineQueue.h"
#include "platform/DebugOutput.h"
#include "platform/Display.h"
#include "selfcheck/SelfCheck.h"

#include <iostream>
#include <optional>

#include <unistd.h>
#include <memory>

int main(int argc, char* argv[])
{
    const CommandLine commandLine = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (commandLine.action) {
    case CommandLine::Action::Help:
        std::cout << usageText;
        return 0;
    case CommandLine::Action::Version:
        std::cout << versionText << '\n';
        return 0;
    case CommandLine::Action::ListProfiles:
        std::cout << profileListText();
        return 0;
    case CommandLine::Action::Invalid:
        std::cerr << commandLineErrorText(commandLine.error);
        return 2;
    case CommandLine::Action::Headless:
        return runHeadless(commandLine, std::cout, std::cerr);
    case CommandLine::Action::Script:
        return runScriptCommandLine(commandLine, std::cin, std::cout, std::cerr);
    case CommandLine::Action::Check:
        return runCheck(commandLine, std::cout, std::cerr);
    case CommandLine::Action::Assemble:
        return runAssemble(commandLine, std::cerr);
    case CommandLine::Action::Disassemble:
        return runDisassemble(commandLine, std::cerr);
    case CommandLine::Action::Window:
        break;
    }

    // A --poke is checked against the machine the program will run on, before anything opens.
    SettingsLoad settingsLoad = loadSettings(settingsFilePath());
    if (const int status = checkCommandLinePokes(commandLine, commandLine.program, &settingsLoad.settings, std::cerr))
        return status;

    // The checks run on a scratch machine of their own, before any window exists.
    const std::string verdicts =
        selfCheckReport([](const std::function<void(const char*)>& output) { runSelfCheck(output); }, commandLine.verbose);
    if (!verdicts.empty())
        Platform::debugOutput(verdicts.c_str());

    const Platform::DisplayConnection display;
    if (!display.isOpen()) {
        std::cerr << "chip8vm: cannot open the X display; the window needs one "
                     "(--headless runs a program without a window)\n";
        return 1;
    }

    Platform::preferOneSoftwareRenderThread();
    auto application = std::make_unique<Application>(std::move(settingsLoad));
    application->session.overrides = setupOverrides(commandLine);
    application->session.defines = commandLine.defines;
    if (commandLine.seed)
        application->session.fixSeed(*commandLine.seed);
    // A refused file is named in the window and the built-in program runs on.
    if (!commandLine.program.empty())
        application->mainWindow.openProgramFile(commandLine.program);
    // With --console the console's own trace serves --trace too: the session has one observer.
    Tracer windowTracer(application->session);
    std::unique_ptr<Console> console;
    if (commandLine.console) {
        console = std::make_unique<Console>(application->session, std::cout);
        console->window = true;
        console->filesInUse = {commandLine.program};
    }
    Tracer& tracer = console ? console->tracer : windowTracer;
    if (!commandLine.tracePath.empty()) {
        const Chip8::Result opened = tracer.open(commandLine.tracePath, {commandLine.program});
        if (!opened) {
            std::cerr << "chip8vm: " << opened.message() << '\n';
            return 1;
        }
    }
    std::unique_ptr<LineQueue> lines;
    int quitStatus = 0; // quit N ends the window with N
    if (console) {
        // A terminal gets line editing, history and a prompt; anything else is just read.
        if (isatty(0))
            lines = std::make_unique<LineQueue>(stdin, stdout, "(chip8vm) ");
        else
            lines = std::make_unique<LineQueue>(std::cin, std::cout);
        // Commands act on the session between passes; the window shows what they did.
        // The window's machine errors are the console's to print, once, with the rest it says.
        application->mainWindow.printMachineErrors = false;
        application->beforePass = [&] {
            // What the window's message line said since the last pass: a stop, a fault, a reload.
            const std::string said = console->takeUnasked();
            if (!said.empty())
                lines->announce(said);
            bool took = false;
            while (const std::optional<std::string> line = lines->take()) {
                took = true;
                const Console::Outcome outcome = console->run(*line);
                if (outcome.kind == Console::Outcome::Kind::Quit) {
                    quitStatus = outcome.status;
                    return true;
                }
                if (!outcome.message.empty())
                    std::cout << "error: " << outcome.message << '\n';
            }
            if (const std::string problem = lines->takeProblem(); !problem.empty()) {
                std::cout << "error: " << problem << '\n';
                took = true;
            }
            if (took) {
                std::cout << std::flush;
                lines->carriedOut();
            }
            return false;
        };
    }
    application->run();
    const Chip8::Result closed = tracer.close();
    if (!closed) {
        std::cerr << "chip8vm: " << closed.message() << '\n';
        return 1;
    }
    // Ended by a signal: the status a shell gives a process the signal ended.
    if (const int signal = application->endSignals.received())
        return 128 + signal;
    return quitStatus;
}

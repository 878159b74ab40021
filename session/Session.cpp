#include "session/Session.h"

#include "files/MachineErrorText.h"
#include "files/ProgramFile.h"
#include "files/SlotFiles.h"

Session::Session()
    : debugger(50)
{
    machine.frontend = nullptr;
    machine.debugger = nullptr;
    machine.reset();
    debugger.attach(&machine);
}

void Session::loadProgram(const std::vector<std::uint8_t>& newImage)
{
    image = newImage;
    machine.loadProgram(image);
    applySettings();
}

bool Session::openProgramFile(const std::string& path)
{
    const std::string problem = loadProgramFile(path, image, machine);
    if (!problem.empty()) {
        report(MessageKind::Notice, problem);
        return false;
    }
    applySettings();
    report(MessageKind::Clear, "");
    return true;
}

void Session::stop()
{
    // The same reload as loading the program, but the machine waits for Play.
    if (machine.program) {
        machine.loadProgram(image);
        applySettings();
    } else {
        machine.reset();
        machine.pc = 0x200;
    }
    machine.status = Chip8::Stopped;
    report(MessageKind::Clear, "");
}

void Session::pause()
{
    machine.status = Chip8::Stopped;
}

void Session::play()
{
    machine.status = Chip8::Running;
}

bool Session::step()
{
    wireDebugger();
    try {
        machine.singleStep(Chip8::frameMicroseconds);
    } catch (const Chip8::MachineError& error) {
        stopOnError(error);
        return false;
    }
    return true;
}

bool Session::runFrame()
{
    wireDebugger();
    try {
        machine.runFrame();
    } catch (const Chip8::MachineError& error) {
        stopOnError(error);
        return false;
    }
    return true;
}

bool Session::saveSlot(const std::string& folder, int slot, const sf::Image& picture)
{
    const std::string problem = saveSlotFiles(folder, slot, machine, picture);
    report(problem.empty() ? MessageKind::Clear : MessageKind::Notice, problem);
    return problem.empty();
}

bool Session::loadSlot(const std::string& folder, int slot)
{
    const std::string problem = loadSlotFiles(folder, slot, machine);
    report(problem.empty() ? MessageKind::Clear : MessageKind::Notice, problem);
    return problem.empty();
}

void Session::applySettings()
{
    machine.instructionsPerSecond = settings.instructionsPerSecond;
}

void Session::wireDebugger()
{
    machine.debugger = debugger.breakpoints.empty() ? nullptr : &debugger;
}

void Session::stopOnError(const Chip8::MachineError& error)
{
    // The machine is as the word found it, pc on the word: the user can look, load or Stop.
    machine.status = Chip8::Stopped;
    report(MessageKind::MachineError, machineErrorText(machine, error));
}

void Session::report(MessageKind kind, const std::string& text)
{
    if (onMessage)
        onMessage(kind, text);
}

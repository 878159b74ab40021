#include "session/Session.h"

#include "vm/Profile.h"
#include "files/MachineErrorText.h"
#include "files/ProgramFile.h"
#include "files/SlotFiles.h"
#include "files/StateFile.h"
#include "files/Sha1.h"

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
    builtIn = false;
    image = newImage;
    machine.loadProgram(image);
    setUp();
}

void Session::loadBuiltInProgram(const std::vector<std::uint8_t>& newImage)
{
    builtIn = true;
    image = newImage;
    machine.loadProgram(image);
    setUp();
}

bool Session::openProgramFile(const std::string& path)
{
    if (isStateFilePath(path))
        return takeLoadedState(loadStateFile(path, machine));
    // The profile, and with it the size limit, follows from the program's SHA-1.
    const std::string problem =
        loadProgramFile(path, image, machine, [this](const std::vector<std::uint8_t>& bytes) {
            const std::string bytesSha1 = sha1Hex(bytes.data(), bytes.size());
            const ProgramChoices remembered = rememberedChoices(bytesSha1);
            const ProgramFacts* known = database ? database->find(bytesSha1) : nullptr;
            return programSizeLimit(*resolveMachineSetup(known, &remembered, overrides).profile);
        });
    if (!problem.empty()) {
        report(MessageKind::Notice, problem);
        return false;
    }
    builtIn = false;
    report(MessageKind::Clear, "");
    setUp();
    return true;
}

void Session::stop()
{
    // The same reload as loading the program, but the machine waits for Play.
    if (machine.program) {
        machine.loadProgram(image);
        applySetup();
        pokeMemory();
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
    return takeLoadedState(loadSlotFiles(folder, slot, machine));
}

bool Session::takeLoadedState(const std::string& problem)
{
    if (problem.empty()) {
        // The state brings its own profile, switches and speed.
        current.profile = machine.profile;
        current.quirks = machine.quirks;
        current.instructionsPerFrame = machine.instructionsPerFrame;
        current.origin = SetupOrigin::SavedState;
    }
    report(problem.empty() ? MessageKind::Clear : MessageKind::Notice, problem);
    return problem.empty();
}

void Session::setUp()
{
    sha1 = sha1Hex(image.data(), image.size());
    choices = builtIn ? ProgramChoices() : rememberedChoices(sha1);
    resolveSetup();
    pokeMemory();
}

ProgramChoices Session::rememberedChoices(const std::string& programSha1) const
{
    if (!settings)
        return ProgramChoices();
    const auto found = settings->programs.find(programSha1);
    return found != settings->programs.end() ? found->second : ProgramChoices();
}

void Session::pokeMemory()
{
    const std::string problem = checkPokes(overrides.pokes, machine.memorySize());
    if (!problem.empty()) {
        report(MessageKind::Notice, problem);
        return;
    }
    for (const MemoryPoke& poke : overrides.pokes)
        machine.memory[poke.address] = poke.value;
}

void Session::resolveSetup()
{
    current = resolveMachineSetup(facts(), &choices, overrides);
    if (machine.profile != current.profile)
        machine.setProfile(*current.profile); // runs the program again on its new rules
    applySetup();
}

void Session::applySetup()
{
    machine.setQuirks(current.quirks);
    machine.setInstructionsPerFrame(current.instructionsPerFrame);
}

void Session::remember(const std::function<void(ProgramChoices&)>& change)
{
    // From now on the user's choices count, not what the command line asked.
    overrides = SetupOverrides();
    change(choices);
    if (settings && !builtIn) {
        if (choices == ProgramChoices())
            settings->forgetProgram(sha1);
        else
            settings->programs[sha1] = choices;
        if (onSettingsChanged)
            onSettingsChanged();
    }
    resolveSetup();
}

void Session::chooseProfile(const Chip8::Profile& profile)
{
    remember([&profile](ProgramChoices& chosen) {
        chosen.profile = std::string(profile.id);
        chosen.quirks.clear(); // changes to the profile left behind
    });
}

void Session::setQuirk(Chip8::Quirk quirk, bool on)
{
    const std::string id(Chip8::quirkTable[static_cast<std::size_t>(quirk)].id);
    remember([&id, on](ProgramChoices& chosen) { chosen.quirks[id] = on; });
}

bool Session::setSpeed(std::uint32_t instructionsPerFrame)
{
    if (instructionsPerFrame == 0 || instructionsPerFrame > Chip8::maxInstructionsPerFrame)
        return false;
    remember([instructionsPerFrame](ProgramChoices& chosen) { chosen.instructionsPerFrame = instructionsPerFrame; });
    return true;
}

void Session::restoreDefaults()
{
    remember([](ProgramChoices& chosen) { chosen = ProgramChoices(); });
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

Palette Session::palette() const
{
    if (settings && settings->palette)
        return paletteFromRgb({settings->palette->begin(), settings->palette->end()}, classicPalette);
    if (!Chip8::runsXoChip(*machine.profile))
        return classicPalette;
    const ProgramFacts* known = facts();
    return known ? paletteFromRgb(known->pixelColours, xoChipPalette) : xoChipPalette;
}

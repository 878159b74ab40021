#include "session/Session.h"

#include "debugger/HexText.h"
#include "session/Registers.h"

#include "vm/Profile.h"
#include "files/MachineErrorText.h"
#include "files/ProgramFile.h"
#include "files/SlotFiles.h"
#include "files/StateFile.h"
#include "files/Sha1.h"

#include <filesystem>

Session::Session()
{
    machine.frontend = nullptr;
    machine.debugger = nullptr;
    machine.reset();
    debugger.attach(&machine);
    history.start(machine);
}

void Session::loadProgram(const std::vector<std::uint8_t>& newImage)
{
    builtIn = false;
    filePath.clear();
    file = FileProgram();
    image = newImage;
    machine.loadProgram(image);
    setUp();
}

void Session::loadBuiltInProgram(const std::vector<std::uint8_t>& newImage)
{
    builtIn = true;
    filePath.clear();
    file = FileProgram();
    image = newImage;
    machine.loadProgram(image);
    setUp();
}

bool Session::openProgramFile(const std::string& path)
{
    if (isStateFilePath(path))
        return openStateFile(path);
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    const std::string fullPath = error ? path : absolute.lexically_normal().string();
    // The profile, and with it the size limit, follows from the program's SHA-1.
    const Chip8::Result loadedFile = loadProgramFile(
        path, image, machine,
        [this](const FileProgram& program) {
            const std::string bytesSha1 = sha1Hex(program.bytes.data(), program.bytes.size());
            const ProgramChoices remembered = rememberedChoices(bytesSha1);
            const ProgramFacts* known = program.cartridge ? &*program.cartridge
                                        : database        ? database->find(bytesSha1)
                                                          : nullptr;
            return programSizeLimit(*resolveMachineSetup(known, &remembered, overrides, &program.bytes).profile);
        },
        &file);
    if (!loadedFile) {
        // A recent program that is gone would only fail again.
        const bool forgotten = settings && !std::filesystem::exists(fullPath, error) &&
                               settings->forgetRecentProgram(fullPath);
        report(MessageKind::Notice,
               loadedFile.message() + (forgotten ? " It is taken off the recent programs." : ""));
        if (forgotten)
            settingsChanged();
        return false;
    }
    builtIn = false;
    filePath = fullPath;
    report(MessageKind::Clear, "");
    setUp();
    if (settings) {
        settings->rememberRecentProgram(fullPath);
        settingsChanged();
    }
    return true;
}

bool Session::reload()
{
    if (filePath.empty()) {
        report(MessageKind::Notice, "Nothing to reload: the program did not come from a file");
        return false;
    }
    // The setup stays as it is, so the size limit is its profile's.
    const std::uint64_t limit = programSizeLimit(*current.profile);
    FileProgram loaded;
    const Chip8::Result loadedFile =
        loadProgramFile(filePath, image, machine, [limit](const FileProgram&) { return limit; }, &loaded);
    if (!loadedFile) {
        report(MessageKind::Notice, loadedFile.message());
        return false;
    }
    static const std::map<std::string, std::uint16_t> noLabels;
    const std::vector<int> disabled = debugger.breakpoints.followLabels(loaded.debug ? loaded.debug->labels : noLabels);
    file = std::move(loaded);
    debugger.breakpoints.setSourceBreakpoints(debugInfo() ? debugInfo()->breakpoints : std::map<std::uint16_t, std::string>());
    sha1 = sha1Hex(image.data(), image.size());
    applySetup();
    pokeMemory();
    debugger.breakpoints.forget();
    history.start(machine);
    std::string said = "Reloaded " + filePath;
    for (int id : disabled) {
        const Breakpoint& entry = *debugger.breakpoints.find(id);
        said += "; " + std::string(entry.kind == Breakpoint::Kind::Code ? "breakpoint " : "watchpoint ") +
                std::to_string(id) + " (" + entry.label + ") is off: no such address in the new program";
    }
    report(MessageKind::Notice, said);
    return true;
}

Breakpoints::Added Session::breakAtLabel(const std::string& label, std::string_view condition)
{
    if (const Assembler::DebugInfo* debug = debugInfo()) {
        const auto found = debug->labels.find(label);
        if (found != debug->labels.end())
            return debugger.breakpoints.addBreakpoint(found->second, condition, label);
    }
    return {0, "the program's source has no label " + label};
}

bool Session::openStateFile(const std::string& path)
{
    return takeLoadedState(loadStateFile(path, machine));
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
    debugger.breakpoints.forget();
    history.start(machine);
    report(MessageKind::Clear, "");
}

void Session::pause()
{
    machine.status = Chip8::Stopped;
    history.changed(machine);
}

void Session::play()
{
    debugger.breakpoints.resume(machine, Breakpoints::Resume::Continue);
    machine.status = Chip8::Running;
    history.changed(machine);
}

bool Session::setRegister(int reg, std::uint32_t value)
{
    if (reg < 0 || reg >= Registers::count)
        return false;
    const std::uint32_t maximum = Registers::maximum(machine, reg);
    if (value > maximum) {
        report(MessageKind::Notice, Registers::name(reg) + " takes 0 to " + hexText(maximum) + ": " + hexText(value) +
                                        " is out of range; the value stays " +
                                        hexText(Registers::value(machine, reg)) + ".");
        return false;
    }
    Registers::set(machine, reg, value);
    history.changed(machine);
    return true;
}

bool Session::step()
{
    if (history.stepForward(machine, 1) > 0)
        return true;
    // A step runs the instruction at pc even where a breakpoint stopped the machine.
    debugger.breakpoints.resume(machine, Breakpoints::Resume::Step);
    wireDebugger();
    try {
        history.step(machine, Chip8::frameMicroseconds);
    } catch (const Chip8::MachineError& error) {
        stopOnError(error);
        return false;
    }
    takeDebugStop();
    return true;
}

bool Session::runFrame()
{
    const bool checked = wireDebugger();
    try {
        ++framesRun;
        if (history.runFrame(machine) > 0 && !checked)
            debugger.breakpoints.noteRun();
    } catch (const Chip8::MachineError& error) {
        stopOnError(error);
        return false;
    }
    takeDebugStop();
    return true;
}

std::optional<DebugStop> Session::takeDebugStop()
{
    if (machine.debugger == &debugger || (observer && machine.debugger == observer && observer->next))
        debugger.breakpoints.afterRun(machine);
    std::optional<DebugStop> stop = debugger.breakpoints.takeStop();
    if (stop) {
        machine.status = Chip8::Stopped;
        history.changed(machine);
        if (!stop->message.empty())
            report(MessageKind::DebugStop, stop->message);
    }
    return stop;
}

std::uint64_t Session::stepBack(std::uint64_t instructions)
{
    return reportStart(history.stepBack(machine, instructions), instructions);
}

std::uint64_t Session::rewindFrames(std::uint64_t frames)
{
    return reportStart(history.rewindFrames(machine, frames), frames);
}

bool Session::writeMemory(std::uint32_t address, std::uint8_t value)
{
    if (machine.status == Chip8::Running) {
        report(MessageKind::Notice, "Pause the machine to change its memory");
        return false;
    }
    if (address >= machine.memorySize()) {
        report(MessageKind::Notice, "0x" + hexText(address) + " lies beyond memory");
        return false;
    }
    machine.memory[address] = value;
    history.changed(machine);
    return true;
}

std::uint64_t Session::reportStart(std::uint64_t moved, std::uint64_t asked)
{
    if (moved < asked)
        report(MessageKind::Notice, "Start of the recorded history");
    return moved;
}

void Session::fixSeed(std::uint32_t seed)
{
    machine.random.fixedSeed = seed;
    machine.random.restart();
    history.start(machine);
}

std::string Session::programTitle() const
{
    return current.title.empty() ? std::filesystem::path(filePath).filename().string() : current.title;
}

std::string Session::titleOfFile(const std::string& path) const
{
    FileProgram program;
    if (!readProgram(path, largestProgramSize, program))
        return "";
    if (program.cartridge)
        return program.cartridge->title;
    const ProgramFacts* known = database ? database->find(sha1Hex(program.bytes.data(), program.bytes.size())) : nullptr;
    return known ? known->title : "";
}

bool Session::saveSlot(const std::string& folder, int slot, const sf::Image& picture)
{
    const Chip8::Result saved = saveSlotFiles(folder, slot, machine, picture);
    // A machine with no program has none to restart: the slot keeps no record of one that matches.
    const Chip8::Result programSaved =
        saved && machine.program
            ? saveSlotProgram(folder, slot, machine, SlotProgram{image, filePath, programTitle(), builtIn})
            : Chip8::Result();
    const Chip8::Result& told = saved ? programSaved : saved;
    report(told ? MessageKind::Clear : MessageKind::Notice, told.message());
    return static_cast<bool>(saved);
}

bool Session::loadSlot(const std::string& folder, int slot)
{
    const Chip8::Result state = loadSlotFiles(folder, slot, machine);
    std::string recordProblem;
    const std::optional<SlotProgram> program = state ? loadSlotProgram(folder, slot, recordProblem) : std::nullopt;
    if (program)
        takeSlotProgram(*program);
    const bool loaded = takeLoadedState(state);
    if (program) // the state's setup, under the slot program's title
        current.title = facts() ? facts()->title : "";
    if (!recordProblem.empty())
        report(MessageKind::Notice,
               slotName(slot) + " is loaded, but " + recordProblem + ": Stop restarts the program loaded before.");
    return loaded;
}

void Session::takeSlotProgram(const SlotProgram& program)
{
    image = program.bytes; // the same vector: machine.program stays on it
    builtIn = program.builtIn;
    filePath = program.path;
    // The file's cartridge options and debug information still hold when it gives the same bytes.
    file = FileProgram();
    FileProgram again;
    if (!filePath.empty() && readProgram(filePath, largestProgramSize, again) && again.bytes == image) {
        again.bytes.clear();
        file = std::move(again);
    }
    sha1 = sha1Hex(image.data(), image.size());
    choices = kept = builtIn ? ProgramChoices() : rememberedChoices(sha1);
}

bool Session::takeLoadedState(const Chip8::Result& loaded)
{
    if (loaded) {
        // The state brings its own profile, switches and speed.
        current.profile = machine.profile;
        current.quirks = machine.quirks;
        current.instructionsPerFrame = machine.instructionsPerFrame;
        current.origin = SetupOrigin::SavedState;
        debugger.breakpoints.forget();
        history.start(machine);
    }
    report(loaded ? MessageKind::Clear : MessageKind::Notice, loaded.message());
    return static_cast<bool>(loaded);
}

void Session::setUp()
{
    sha1 = sha1Hex(image.data(), image.size());
    choices = kept = builtIn ? ProgramChoices() : rememberedChoices(sha1);
    resolveSetup();
    pokeMemory();
    debugger.breakpoints.forget();
    debugger.breakpoints.setSourceBreakpoints(debugInfo() ? debugInfo()->breakpoints : std::map<std::uint16_t, std::string>());
    history.start(machine);
}

SourceNames Session::sourceNames() const
{
    const Assembler::DebugInfo* debug = debugInfo();
    return debug ? SourceNames{&debug->labels, &debug->aliases, false} : SourceNames();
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
    if (const Chip8::Result inside = checkPokes(overrides.pokes, machine.memorySize()); !inside) {
        report(MessageKind::Notice, inside.message());
        return;
    }
    for (const MemoryPoke& poke : overrides.pokes)
        machine.memory[poke.address] = poke.value;
}

void Session::resolveSetup()
{
    current = resolveMachineSetup(facts(), &choices, overrides, builtIn ? nullptr : &image);
    if (current.origin == SetupOrigin::UserChoice && choices.profile != kept.profile)
        current.origin = SetupOrigin::ThisRun;
    const bool again = machine.profile != current.profile;
    if (again) {
        machine.setProfile(*current.profile); // runs the program again on its new rules
        debugger.breakpoints.forget();
    }
    applySetup();
    if (again)
        history.start(machine);
    else
        history.changed(machine);
}

void Session::applySetup()
{
    machine.setQuirks(current.quirks);
    machine.setInstructionsPerFrame(current.instructionsPerFrame);
}

void Session::remember(const std::function<void(ProgramChoices&)>& change, Keep keep)
{
    // From now on the user's choices count, not what the command line asked.
    overrides = SetupOverrides();
    change(choices);
    if (keep == Keep::Remembered) {
        change(kept);
        if (settings && !builtIn) {
            if (kept == ProgramChoices())
                settings->forgetProgram(sha1);
            else
                settings->programs[sha1] = kept;
            settingsChanged();
        }
    }
    resolveSetup();
}

void Session::settingsChanged()
{
    if (onSettingsChanged)
        onSettingsChanged();
}

void Session::chooseProfile(const Chip8::Profile& profile, Keep keep)
{
    remember(
        [&profile](ProgramChoices& chosen) {
            chosen.profile = std::string(profile.id);
            chosen.quirks.clear(); // changes to the profile left behind
        },
        keep);
}

void Session::setQuirk(Chip8::Quirk quirk, bool on, Keep keep)
{
    const std::string id(Chip8::quirkTable[static_cast<std::size_t>(quirk)].id);
    remember([&id, on](ProgramChoices& chosen) { chosen.quirks[id] = on; }, keep);
}

bool Session::setSpeed(std::uint32_t instructionsPerFrame, Keep keep)
{
    if (instructionsPerFrame == 0 || instructionsPerFrame > Chip8::maxInstructionsPerFrame)
        return false;
    remember([instructionsPerFrame](ProgramChoices& chosen) { chosen.instructionsPerFrame = instructionsPerFrame; },
             keep);
    return true;
}

void Session::restoreDefaults()
{
    remember([](ProgramChoices& chosen) { chosen = ProgramChoices(); }, Keep::Remembered);
}

bool Session::wireDebugger()
{
    Chip8::IDebugger* checker = debugger.breakpoints.active() ? &debugger : nullptr;
    if (observer)
        observer->next = checker;
    machine.debugger = observer ? observer : checker;
    return checker != nullptr;
}

void Session::stopOnError(const Chip8::MachineError& error)
{
    // The machine is as the word found it, pc on the word: the user can look, load or Stop.
    machine.status = Chip8::Stopped;
    debugger.breakpoints.forget();
    history.changed(machine);
    report(MessageKind::MachineError, machineErrorText(machine, error));
}

void Session::tell(const std::string& text)
{
    report(text.empty() ? MessageKind::Clear : MessageKind::Notice, text);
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
    // A cartridge's colours are the program's own, on any machine; the database's are for XO-CHIP.
    const bool xoChip = Chip8::runsXoChip(*machine.profile);
    if (!xoChip && !file.cartridge)
        return classicPalette;
    const Palette& fallback = xoChip ? xoChipPalette : classicPalette;
    const ProgramFacts* known = facts();
    return known ? paletteFromRgb(known->pixelColours, fallback) : fallback;
}

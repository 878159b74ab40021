/*
 * Ties one virtual machine to its program, its breakpoints, the user's settings and the recorded
 * past. A load puts the bytes into the machine first, then settles the setup, writes the pokes and
 * starts the history last, so that the history begins from the finished state. Live frames and
 * steps run through `past`; a direct change to the machine must be followed by past.changed() or
 * past.start(), or a replay would lead to other states. Machine errors are caught here, stop the
 * machine and become messages, which report() hands to onMessage and the listeners.
 */
#include "session/Session.h"

#include "debugger/HexText.h"
#include "session/Registers.h"

#include "vm/Profile.h"
#include "files/FileKind.h"
#include "files/MachineErrorText.h"
#include "files/ProgramFile.h"
#include "files/SlotFiles.h"
#include "files/StateFile.h"
#include "files/Sha1.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>

Session::Session()
{
    vm.frontend = nullptr;
    vm.debugger = nullptr;
    vm.reset();
    debugger.attach(&vm);
    // Asks for the names at each call, so a newly loaded program's labels are seen without wiring
    // again. It captures `this`, so the session must stay at its address.
    debugger.breakpoints.sourceNames = [this] { return sourceNames(); };
    past.start(vm);
}

// Bytes handed over directly have no file: clearing filePath makes reload() refuse, and the fresh
// FileProgram drops the debug information of the program before.
void Session::loadProgram(const std::vector<std::uint8_t>& newImage)
{
    builtIn = false;
    filePath.clear();
    file = FileProgram();
    image = newImage;
    vm.loadProgram(image);
    setUp();
}

// As loadProgram(), but `builtIn` keeps the user's remembered choices out, both reading and
// writing, and keeps resolveSetup() from guessing a profile from the bytes.
void Session::loadBuiltInProgram(const std::vector<std::uint8_t>& newImage)
{
    builtIn = true;
    filePath.clear();
    file = FileProgram();
    image = newImage;
    vm.loadProgram(image);
    setUp();
}

bool Session::openProgramFile(const std::string& path)
{
    if (fileKindOf(path) == FileKind::State)
        return openStateFile(path);
    // The error_code overload does not throw on a path that cannot be resolved; the path is then
    // used as it was given.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    const std::string fullPath = error ? path : absolute.lexically_normal().string();
    // The profile, and with it the size limit, follows from the program's SHA-1.
    const Chip8::Result loadedFile = loadProgramFile(
        path, image, vm,
        [this](const FileProgram& program) {
            const std::string bytesSha1 = sha1Hex(program.bytes.data(), program.bytes.size());
            const ProgramChoices remembered = rememberedChoices(bytesSha1);
            // A cartridge's own options come before the database; with neither, the setup falls to
            // the source defaults or the guess.
            const ProgramFacts* known = program.cartridge ? &*program.cartridge
                                        : database        ? database->find(bytesSha1)
                                                          : nullptr;
            const ProgramForm form = program.debug ? ProgramForm::Source : ProgramForm::Binary;
            return programSizeLimit(*resolveMachineSetup(known, &remembered, overrides, &program.bytes, form).profile);
        },
        &file, defines);
    // builtIn and filePath are set only after a successful load, so a failure leaves them
    // describing the program before.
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
    // Cleared before setUp(), not after: setUp() may report a poke outside memory, and that notice
    // has to stay.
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
    // Loaded into a separate object, so that `file` keeps its debug information when the load
    // fails.
    FileProgram loaded;
    const Chip8::Result loadedFile =
        loadProgramFile(filePath, image, vm, [limit](const FileProgram&) { return limit; }, &loaded, defines);
    if (!loadedFile) {
        report(MessageKind::Notice, loadedFile.message());
        return false;
    }
    static const std::map<std::string, std::uint16_t> noLabels;
    // Has to read the labels before `loaded` is moved into `file`. A program without debug
    // information counts as one with no labels, and the ids that come back are named in the
    // message below.
    const std::vector<int> disabled = debugger.breakpoints.followLabels(loaded.debug ? loaded.debug->labels : noLabels);
    file = std::move(loaded);
    debugger.breakpoints.setSourceBreakpoints(debugInfo() ? debugInfo()->breakpoints : std::map<std::uint16_t, std::string>());
    sha1 = sha1Hex(image.data(), image.size());
    applySetup();
    // The load has written memory again, so the pokes are repeated, and before past.start(), which
    // takes the machine as it finds it.
    pokeMemory();
    debugger.breakpoints.forget();
    past.start(vm);
    std::string said = "Reloaded " + filePath;
    for (int id : disabled) {
        const Breakpoint& entry = *debugger.breakpoints.find(id);
        said += "; " + std::string(entry.kind == Breakpoint::Kind::Code ? "breakpoint " : "watchpoint ") +
                std::to_string(id) + " (" + entry.label + ") is off: no such address in the new program";
    }
    report(MessageKind::Notice, said);
    return true;
}

// The label is stored with the breakpoint, so that reload() can look for its new address. Id 0
// with a message means that none was added.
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
    return takeLoadedState(loadStateFile(path, vm));
}

void Session::stop()
{
    // The same reload as loading the program, but the machine waits for Play.
    if (vm.program) {
        vm.loadProgram(image);
        applySetup();
        pokeMemory();
    } else {
        vm.reset();
        vm.pc = 0x200;
    }
    // Set after both branches, so that whatever status the load or the reset leaves does not
    // count.
    vm.status = Chip8::Stopped;
    debugger.breakpoints.forget();
    past.start(vm);
    report(MessageKind::Clear, "");
}

// The status is part of the recorded image, so the history must hear of it. This also drops
// whatever was recorded ahead of the current point.
void Session::pause()
{
    vm.status = Chip8::Stopped;
    past.changed(vm);
}

void Session::play()
{
    // The breakpoints are told before the machine runs that the user goes on from here; Continue
    // and Step are told apart.
    debugger.breakpoints.resume(vm, Breakpoints::Resume::Continue);
    vm.status = Chip8::Running;
    past.changed(vm);
}

// Refuses a value above the register's maximum instead of letting Registers::set() cut it down: sp
// takes at most 15, so 16 is reported and the old value stays. The number is checked first because
// the functions in Registers do not check it.
bool Session::setRegister(int reg, std::uint32_t value)
{
    if (reg < 0 || reg >= Registers::count)
        return false;
    const std::uint32_t maximum = Registers::maximum(vm, reg);
    if (value > maximum) {
        report(MessageKind::Notice, Registers::name(reg) + " takes 0 to " + hexText(maximum) + ": " + hexText(value) +
                                        " is out of range; the value stays " +
                                        hexText(Registers::value(vm, reg)) + ".");
        return false;
    }
    Registers::set(vm, reg, value);
    past.changed(vm);
    return true;
}

bool Session::step()
{
    // After going back, a step first follows the recorded path. Running live here would drop the
    // recorded future, so that happens only once nothing is left ahead.
    if (past.stepForward(vm, 1) > 0)
        return true;
    // A step runs the instruction at pc even where a breakpoint stopped the machine.
    debugger.breakpoints.resume(vm, Breakpoints::Resume::Step);
    wireDebugger();
    try {
        // Each live step counts as a whole frame of elapsed time. An error is recorded by the
        // history before it arrives here.
        past.step(vm, Chip8::frameMicroseconds);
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
        // Counted before the run, so a frame that ends in an error counts too.
        ++framesRun;
        // With no breakpoint checker attached, the breakpoints saw none of these instructions and
        // have to be told that the machine moved on. A frame that ran no instruction changes
        // nothing for them.
        if (past.runFrame(vm) > 0 && !checked)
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
    // The breakpoints took part in the run only if they were attached directly or behind the
    // observer; otherwise there is nothing for them to finish.
    if (vm.debugger == &debugger || (watcher && vm.debugger == watcher && watcher->next))
        debugger.breakpoints.afterRun(vm);
    std::optional<DebugStop> stop = debugger.breakpoints.takeStop();
    if (stop) {
        // The stop is written into the machine after the frame was recorded, so the history is
        // told of the new status. A stop without a message halts the machine silently.
        vm.status = Chip8::Stopped;
        past.changed(vm);
        if (!stop->message.empty())
            report(MessageKind::DebugStop, stop->message);
    }
    return stop;
}

std::uint64_t Session::stepBack(std::uint64_t instructions)
{
    return reportStart(past.stepBack(vm, instructions), instructions);
}

std::uint64_t Session::rewindFrames(std::uint64_t frames)
{
    return reportStart(past.rewindFrames(vm, frames), frames);
}

// Only this entry refuses while the machine runs; pokeBytes() itself does not look at the status.
bool Session::writeMemory(std::uint32_t address, std::uint8_t value)
{
    if (vm.status == Chip8::Running) {
        report(MessageKind::Notice, "Pause the machine to change its memory");
        return false;
    }
    return pokeBytes(address, {value});
}

bool Session::pokeBytes(std::uint32_t address, const std::vector<std::uint8_t>& bytes)
{
    // Added in 64 bits, so an address near the top of 32 bits cannot wrap round to a small end. An
    // empty write counts as one byte, so its address must still lie in memory.
    const std::uint64_t end = std::uint64_t{address} + std::max<std::size_t>(bytes.size(), 1);
    if (end > vm.memorySize()) {
        // Names the first address outside: with 4096 bytes of memory, three bytes at 0xFFE end at
        // 0x1001, and 0x1000 is reported. Nothing is written then, not even the bytes that would
        // fit.
        const std::uint64_t beyond = std::max<std::uint64_t>(address, vm.memorySize());
        report(MessageKind::Notice, "0x" + hexText(static_cast<std::uint32_t>(beyond)) + " lies beyond memory");
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), vm.memory + address);
    past.changed(vm);
    return true;
}

// Going back stops at the oldest point held: 100 asked with 40 recorded moves 40, gives the notice
// and returns 40.
std::uint64_t Session::reportStart(std::uint64_t moved, std::uint64_t asked)
{
    if (moved < asked)
        report(MessageKind::Notice, "Start of the recorded history");
    return moved;
}

void Session::fixSeed(std::uint32_t seed)
{
    vm.random.fixedSeed = seed;
    vm.random.restart();
    // Starts over instead of calling changed(), so that no point recorded under the earlier seed
    // can be reached.
    past.start(vm);
}

std::vector<std::string> Session::sourceFiles() const
{
    if (filePath.empty())
        return {};
    if (!file.debug || file.debug->files.empty())
        return {filePath};
    // The root is named as it was opened; the files it includes are found from it.
    std::vector<std::string> paths{filePath};
    // Entry 0 is the root, already in the list under filePath. A path that cannot be made absolute
    // is kept as written.
    for (std::size_t k = 1; k < file.debug->files.size(); ++k) {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(file.debug->files[k].path, error);
        paths.push_back(error ? file.debug->files[k].path : absolute.lexically_normal().string());
    }
    return paths;
}

// Falls back to the file's name, which is empty for a program that came from no file.
std::string Session::programTitle() const
{
    return current.title.empty() ? std::filesystem::path(filePath).filename().string() : current.title;
}

// The result speaks for the saved state alone: when only the program record fails, the user gets a
// notice but the answer is still true. When the state fails, the record is not tried.
bool Session::saveSlot(const std::string& folder, int slot, const sf::Image& picture)
{
    const Chip8::Result saved = saveSlotFiles(folder, slot, vm, picture);
    // A machine with no program has none to restart: the slot keeps no record of one that matches.
    const Chip8::Result programSaved =
        saved && vm.program
            ? saveSlotProgram(folder, slot, vm, SlotProgram{image, filePath, programTitle(), builtIn})
            : Chip8::Result();
    const Chip8::Result& told = saved ? programSaved : saved;
    report(told ? MessageKind::Clear : MessageKind::Notice, told.message());
    return static_cast<bool>(saved);
}

bool Session::loadSlot(const std::string& folder, int slot)
{
    const Chip8::Result state = loadSlotFiles(folder, slot, vm);
    std::string recordProblem;
    const std::optional<SlotProgram> program = state ? loadSlotProgram(folder, slot, recordProblem) : std::nullopt;
    // Taken before takeLoadedState(), and only when the state loaded, so a failed slot leaves
    // image, path and choices alone.
    if (program)
        takeSlotProgram(*program);
    const bool loaded = takeLoadedState(state);
    if (program) // the state's setup, under the slot program's title
        current.title = facts() ? facts()->title : "";
    // Reported last, because takeLoadedState() has just cleared the message on success.
    if (!recordProblem.empty())
        report(MessageKind::Notice,
               slotName(slot) + " is loaded, but " + recordProblem + ": Stop restarts the program loaded before.");
    return loaded;
}

void Session::takeSlotProgram(const SlotProgram& program)
{
    image = program.bytes; // the same vector: vm.program stays on it
    builtIn = program.builtIn;
    filePath = program.path;
    // The file's cartridge options and debug information still hold when it gives the same bytes.
    file = FileProgram();
    FileProgram again;
    // The file may have changed since the slot was saved, so its information is used only when the
    // bytes are equal. The path is kept either way, and reload() reads whatever the file then
    // holds.
    if (!filePath.empty() && readProgram(filePath, largestProgramSize, again, defines) && again.bytes == image) {
        // `image` already holds these bytes; a second copy is not kept.
        again.bytes.clear();
        file = std::move(again);
    }
    sha1 = sha1Hex(image.data(), image.size());
    // `choices` is what applies now and `kept` what the settings store; they start equal and part
    // when a choice is made for this run only.
    choices = kept = builtIn ? ProgramChoices() : rememberedChoices(sha1);
}

// On failure only the message changes. On success the setup is read back from the machine, not
// resolved, and the history starts afresh because the recorded past does not lead to this state.
bool Session::takeLoadedState(const Chip8::Result& loaded)
{
    if (loaded) {
        // The state brings its own profile, switches and speed.
        current.profile = vm.profile;
        current.quirks = vm.quirks;
        current.instructionsPerFrame = vm.instructionsPerFrame;
        current.origin = SetupOrigin::SavedState;
        debugger.breakpoints.forget();
        past.start(vm);
    }
    report(loaded ? MessageKind::Clear : MessageKind::Notice, loaded.message());
    return static_cast<bool>(loaded);
}

// The order matters: the hash is the key to the remembered choices, resolveSetup() needs those
// choices and may run the program again on another profile, and the pokes must come after that to
// survive. The history starts last, with the pokes in place.
void Session::setUp()
{
    sha1 = sha1Hex(image.data(), image.size());
    choices = kept = builtIn ? ProgramChoices() : rememberedChoices(sha1);
    resolveSetup();
    pokeMemory();
    debugger.breakpoints.forget();
    debugger.breakpoints.setSourceBreakpoints(debugInfo() ? debugInfo()->breakpoints : std::map<std::uint16_t, std::string>());
    past.start(vm);
}

// The result points into the current debug information, so it must not be kept once another
// program replaces `file`.
SourceNames Session::sourceNames() const
{
    const Assembler::DebugInfo* debug = debugInfo();
    return debug ? SourceNames{&debug->labels, &debug->aliases, false, &debug->labelOrder} : SourceNames();
}

ProgramChoices Session::rememberedChoices(const std::string& programSha1) const
{
    if (!settings)
        return ProgramChoices();
    const auto found = settings->programs.find(programSha1);
    return found != settings->programs.end() ? found->second : ProgramChoices();
}

// All or nothing: one poke outside memory and none is written. The history is not told here; the
// callers start it anew afterwards.
void Session::pokeMemory()
{
    if (const Chip8::Result inside = checkPokes(overrides.pokes, vm.memorySize()); !inside) {
        report(MessageKind::Notice, inside.message());
        return;
    }
    for (const MemoryPoke& poke : overrides.pokes)
        vm.memory[poke.address] = poke.value;
}

void Session::resolveSetup()
{
    current = resolveMachineSetup(facts(), &choices, overrides, builtIn ? nullptr : &image,
                                  debugInfo() ? ProgramForm::Source : ProgramForm::Binary);
    // A profile that differs from the stored one was chosen for this run: with nothing kept and
    // xochip chosen, the origin becomes ThisRun.
    if (current.origin == SetupOrigin::UserChoice && choices.profile != kept.profile)
        current.origin = SetupOrigin::ThisRun;
    const bool again = vm.profile != current.profile;
    if (again) {
        vm.setProfile(*current.profile); // runs the program again on its new rules
        debugger.breakpoints.forget();
    }
    applySetup();
    // A program run again has a new past; new switches or speed alone keep the past and drop only
    // what was recorded ahead.
    if (again)
        past.start(vm);
    else
        past.changed(vm);
}

void Session::applySetup()
{
    vm.setQuirks(current.quirks);
    vm.setInstructionsPerFrame(current.instructionsPerFrame);
}

// `change` runs on `choices` and, when remembered, a second time on `kept`, so it must give a
// sensible result on both. This way a switch set for this run does not slip into the settings when
// a speed is remembered later.
void Session::remember(const std::function<void(ProgramChoices&)>& change, Keep keep)
{
    // From now on the user's choices count, not what the command line asked.
    overrides = SetupOverrides();
    change(choices);
    if (keep == Keep::Remembered) {
        change(kept);
        if (settings && !builtIn) {
            // Choices back at their defaults remove the program's entry instead of storing an
            // empty one.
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

// The chosen speed is not cleared with the switches, so it carries over to the new profile.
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
    // The enumerator's value is the index into quirkTable; the choices hold the text id, which
    // resolveMachineSetup() looks up again.
    const std::string id(Chip8::quirkTable[static_cast<std::size_t>(quirk)].id);
    remember([&id, on](ProgramChoices& chosen) { chosen.quirks[id] = on; }, keep);
}

bool Session::setSpeed(std::uint32_t instructionsPerFrame, Keep keep)
{
    // 0 is refused because in a setup it stands for native's own rate, not for a speed the user
    // can choose.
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

// Builds the chain from the machine to the observer to the breakpoints, leaving out what is
// absent. It is repeated before live runs because breakpoints may have come or gone. The answer
// tells whether breakpoints are checked: with only an observer it is false, though the machine has
// a debugger.
bool Session::wireDebugger()
{
    Chip8::IDebugger* checker = debugger.breakpoints.active() ? &debugger : nullptr;
    if (watcher)
        watcher->next = checker;
    vm.debugger = watcher ? watcher : checker;
    return checker != nullptr;
}

void Session::stopOnError(const Chip8::MachineError& error)
{
    // The machine is as the word found it, pc on the word: the user can look, load or Stop.
    vm.status = Chip8::Stopped;
    debugger.breakpoints.forget();
    past.changed(vm);
    report(MessageKind::MachineError, machineErrorText(vm, error));
}

void Session::setFrontend(Chip8::VirtualMachine::IApplicationFrontend* frontend)
{
    keypad.frontend = frontend;
    wireKeypad();
}

// The pointer is not owned: a source must be removed before it is destroyed.
void Session::addKeySource(const KeySource* source)
{
    keypad.sources.push_back(source);
    wireKeypad();
}

void Session::removeKeySource(const KeySource* source)
{
    // Takes out every entry for the source, so one added twice is gone after a single call.
    keypad.sources.erase(std::remove(keypad.sources.begin(), keypad.sources.end(), source), keypad.sources.end());
    wireKeypad();
}

void Session::wireKeypad()
{
    // Without extra key sources the machine talks to the frontend directly; with them, the keypad
    // stands between and merges their keys with the frontend's.
    vm.frontend = keypad.sources.empty() ? keypad.frontend : &keypad;
}

bool Session::Keypad::isKeyPressed(std::uint8_t gridPosition)
{
    if (frontend && frontend->isKeyPressed(gridPosition))
        return true;
    return std::any_of(sources.begin(), sources.end(),
                       [gridPosition](const KeySource* source) { return source->isKeyHeld(gridPosition); });
}

void Session::Keypad::log(const char* format, ...)
{
    if (!frontend)
        return;
    char line[300]; // the machine's log lines are short: its mode and status
    va_list arguments;
    va_start(arguments, format);
    // Cuts a longer line to 299 characters and the closing zero.
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    // The finished text goes through "%s", so a percent sign in it is not read as a format again.
    frontend->log("%s", line);
}

void Session::Keypad::clearLog()
{
    if (frontend)
        frontend->clearLog();
}

Session::ListenerId Session::addListener(MessageHandler listener)
{
    // The number only counts up, so the id of a removed listener is not given out again.
    listeners.emplace_back(++lastListener, std::move(listener));
    return lastListener;
}

void Session::removeListener(ListenerId id)
{
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                   [id](const auto& entry) { return entry.first == id; }),
                    listeners.end());
}

void Session::observe(InstructionObserver* observer)
{
    watcher = observer;
    wireDebugger(); // no run, through the session or not, may reach an observer that is gone
}

void Session::tell(const std::string& text)
{
    report(text.empty() ? MessageKind::Clear : MessageKind::Notice, text);
}

// onMessage hears first, then the listeners in the order they were added. A handler must not add
// or remove listeners during its call, as the loop is walking that list.
void Session::report(MessageKind kind, const std::string& text)
{
    if (onMessage)
        onMessage(kind, text);
    for (const auto& listener : listeners)
        listener.second(kind, text);
}

Palette Session::palette() const
{
    // The user's own palette goes before the colours that the profile and the program's facts
    // would give.
    if (settings && settings->palette)
        return paletteFromRgb({settings->palette->begin(), settings->palette->end()}, classicPalette);
    return programPalette(*vm.profile, facts());
}

#pragma once

#include "debugger/Debugger.h"
#include "files/DisplayPicture.h"
#include "files/ProgramDatabase.h"
#include "files/ProgramFile.h"
#include "files/Settings.h"
#include "files/SlotFiles.h"
#include "session/History.h"
#include "session/MachineSetup.h"
#include "vm/VirtualMachine.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sf {
class Image;
}

// One running program: the machine, its own copy of the program image, how it runs
// (speed, and the profile to come), the debugger wiring and run control. The window, the
// headless run and the console drive the machine only through it (it is the machine's only
// writer, so that the history and the refusals hold for every change), and whatever it has
// to tell the user goes to onMessage and the listeners.
class Session {
public:
    // What a message is about, so that each front end can show it its own way.
    enum class MessageKind {
        Clear,       // the last message no longer holds (text is empty)
        Notice,      // a refused file or a slot's result
        DebugStop,   // the machine stopped at a breakpoint or a watchpoint
        MachineError // the machine stopped on a word it cannot run
    };
    using MessageHandler = std::function<void(MessageKind kind, const std::string& text)>;
    // Names a listener added by addListener, to remove it.
    using ListenerId = int;

    // Keypad keys held by something besides the front end (the console's key down and press).
    class KeySource {
    public:
        // True while the key at this grid position (0 to 15) is held.
        virtual bool isKeyHeld(std::uint8_t gridPosition) const = 0;

    protected:
        ~KeySource() = default;
    };

    // Sees every instruction before the breakpoints do, once given to observe (the console's
    // trace); passes each on to `next`, the breakpoint checker while it is wired in.
    class InstructionObserver : public Chip8::IDebugger {
    public:
        Chip8::IDebugger* next = nullptr; // set by the session before every run; may be null
    protected:
        ~InstructionObserver() = default;
    };

    // A reset machine with the debugger attached and no program.
    Session();

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Copies `image` as the program and loads it (reset, image at 0x200, status Initialized).
    void loadProgram(const std::vector<std::uint8_t>& image);
    // Loads the built-in program: on native unless the command line asks otherwise, whatever
    // the database or the remembered choices say of its bytes.
    void loadBuiltInProgram(const std::vector<std::uint8_t>& image);
    // Loads the program file at `path`, or puts the state of a state file (.c8state) into the
    // machine as a slot's would be; a refused file leaves the machine and the program as they
    // were and is reported. True when it loaded. With `settings`, a loaded program file
    // heads the recent programs and a missing one is taken off them.
    bool openProgramFile(const std::string& path);
    // Puts the state of the state file at `path` into the machine, as a slot's would be; a
    // refused file leaves the machine as it was and is reported. True when it loaded.
    bool openStateFile(const std::string& path);
    // The image the machine reloads on Stop.
    const std::vector<std::uint8_t>& program() const { return image; }
    // The full path of the file the program was opened from; "" for the built-in program and
    // for bytes given by loadProgram.
    const std::string& programPath() const { return filePath; }
    // The name the user knows the program by: the database's title, else its file's name; "" for
    // the built-in program and for bytes given by loadProgram.
    std::string programTitle() const;
    // What the source (.8o or cartridge) says of the program's bytes: labels, aliases,
    // breakpoints, monitors, lines; null for a program loaded from bytes.
    const Assembler::DebugInfo* debugInfo() const { return file.debug ? &*file.debug : nullptr; }
    // The source's labels and aliases, as typed addresses and registers read them; none for bytes.
    SourceNames sourceNames() const;
    // Every file the program was read from, as full paths: a source (or cartridge) and each file
    // it includes, or the program file alone; none for a program that came from no file.
    std::vector<std::string> sourceFiles() const;
    // What the source's `:dump-options` lines printed when it was last assembled; "" for none.
    const std::string& sourceOptions() const { return file.options; }

    // Reads the program's file again (assembling a source or a cartridge) and, when that
    // succeeds, runs the new program from its start on the same profile, switches and speed;
    // breakpoints set by a label move with it (see Breakpoints::followLabels). Says "Reloaded
    // FILE"; on a fault says why ("FILE:LINE:COLUMN: message" for a source), and the program
    // that runs goes on untouched. True when it reloaded.
    bool reload();
    // Adds a breakpoint at `label` of the program's source (see debugInfo), that moves with the
    // label when the program is reloaded; stopping only while `condition` holds when one is given.
    Breakpoints::Added breakAtLabel(const std::string& label, std::string_view condition = {});

    // Run control. A breakpoint or watchpoint that stops the machine pauses it and says why.
    void stop();     // reset, reload the program, status Stopped; clears the message
    void pause();    // status Stopped
    void play();     // status Running, going on past the breakpoint it stopped at
    bool step();     // exactly one instruction, whatever the status (after going back, the
                     // recorded one); false on a machine error
    bool runFrame(); // one machine frame; false on a machine error

    // How a debugger step ended.
    enum class StepEnd {
        Done,    // the instruction ran, or the call or subroutine returned, or the address was reached
        Stopped, // a breakpoint or watchpoint stopped it first (reported)
        Limit,   // stepLimitFrames of machine time ran out (reported)
        Error,   // the machine stopped on an instruction it cannot run (reported)
        Refused  // nothing to do: step out at the top level, run to beyond memory (reported)
    };
    // The debugger's stepping. Each pauses a running machine first and leaves it paused.
    StepEnd stepInto();                      // one instruction
    StepEnd stepOver();                      // one instruction, or a 2NNN call until it has returned
    StepEnd stepOut();                       // until the current subroutine has returned
    StepEnd runTo(std::uint32_t address);    // until pc is at `address`
    std::uint32_t stepLimitFrames = 5 * 60;  // machine time step over, step out and run to may take

    // Writes `value` into register `reg` (numbered as in Registers.h) and goes on recording from
    // there; a value above the register's maximum is refused with a message. True when written.
    bool setRegister(int reg, std::uint32_t value);

    // Going back in time; each leaves the machine paused and says so when the start of the
    // recorded history is reached. Both answer how far they went.
    std::uint64_t stepBack(std::uint64_t instructions);
    std::uint64_t rewindFrames(std::uint64_t frames);
    // Looks back through the recorded history for the latest moment before the current point that
    // `probe` finds (see History::findBack); with `move` the machine is put there, paused, and Play
    // goes on past a breakpoint there.
    std::optional<History::Found> findBack(PastProbe& probe, bool move);
    // Takes the machine back to the latest earlier moment at which a breakpoint, watchpoint or
    // condition would have stopped it, paused there as a forward run stops, and says which; with
    // none in the history, to its oldest point, and says so. True when one was found.
    bool reverseContinue();
    // Takes the machine back to the call (2NNN) of the subroutine it is in, before the call; says
    // so when it is not in one or the call lies before the history. True when it went back.
    bool reverseFinish();
    // Writes `value` into memory at `address` while the machine is paused, and tells the
    // history that the machine changed. Refused (and reported) while it runs or beyond memory.
    bool writeMemory(std::uint32_t address, std::uint8_t value);
    // Writes `bytes` into memory from `address` whatever the status (a script's or the console's
    // poke, which may change a running game), and tells the history. Refused (and reported),
    // nothing written, when a byte would lie beyond memory.
    bool pokeBytes(std::uint32_t address, const std::vector<std::uint8_t>& bytes);
    // Every reset from now on seeds the random generator with `seed`, this one included.
    void fixSeed(std::uint32_t seed);
    // Tells the user `text` as a notice through onMessage; "" clears the last message.
    void tell(const std::string& text);

    // The machine, to read; it changes only through the calls above.
    const Chip8::VirtualMachine& machine() const { return vm; }
    // The machine's display cells as they are now.
    const Chip8::DisplayView& display() { return vm.getDisplay(); }

    // The front end: the window's keypad and the machine's log; null for none.
    void setFrontend(Chip8::VirtualMachine::IApplicationFrontend* frontend);
    // Adds `source`, whose keys count as held together with the front end's, until removed.
    void addKeySource(const KeySource* source);
    void removeKeySource(const KeySource* source);
    // Adds `listener`, told every message after onMessage, until removeListener(its id).
    ListenerId addListener(MessageHandler listener);
    void removeListener(ListenerId id);
    // Makes `observer` see every instruction run live from now on (the console's trace); null:
    // none, which costs nothing.
    void observe(InstructionObserver* observer);
    // The instruction observer, or null.
    InstructionObserver* observer() const { return watcher; }

    // How the program runs: set at every load from the database, the remembered choices and
    // the command line (see resolveMachineSetup), and changed by the calls below.
    const MachineSetup& setup() const { return current; }
    // SHA-1 of the program, as the database and the settings know it.
    const std::string& programSha1() const { return sha1; }
    // The database's facts about the program (its cartridge's options for a cartridge), or null
    // for a program it does not know.
    // A cartridge's options are the facts about its program.
    const ProgramFacts* facts() const
    {
        return file.cartridge ? &*file.cartridge : database && !builtIn ? database->find(sha1) : nullptr;
    }
    // The colours the display shows in: the user's palette from `settings`, else on XO-CHIP
    // the database's colours for the program over XO-CHIP's default, else the classic look.
    Palette palette() const;

    // How long a change made while the program runs holds.
    enum class Keep {
        Remembered, // the user's choice for the program, kept in `settings` (the window's controls)
        ThisRun     // until another program loads, never written (the console and scripts)
    };
    // Changes made by the user while the program runs; each drops the command line's overrides.
    void chooseProfile(const Chip8::Profile& profile, Keep keep); // runs the program again on this profile
    void setQuirk(Chip8::Quirk quirk, bool on, Keep keep);        // takes effect at once
    bool setSpeed(std::uint32_t instructionsPerFrame, Keep keep); // at once; false for 0 or above the ceiling
    void restoreDefaults(); // forgets the remembered choices and this run's: the database's values back

    // Writes the state, `picture` and the program into slot `slot` of `folder` (see
    // SlotFiles.h) and reports the result. True when the state is saved.
    bool saveSlot(const std::string& folder, int slot, const sf::Image& picture);
    // Puts the state of slot `slot` of `folder` into the machine, and the program it was saved
    // from in place of the loaded one (Stop restarts it); reports the result. A slot saved
    // without its program keeps the loaded one. True when the state loaded.
    bool loadSlot(const std::string& folder, int slot);

    Debugger debugger;             // the listing around pc, the breakpoints and the watchpoints
    // The machine as it ran, for going back; a load starts it again. Only the session writes it.
    const History& history() const { return past; }
    const ProgramDatabase* database = nullptr; // looked up at every load; null: every program is unknown
    Settings* settings = nullptr;   // the user's remembered choices; null where they must not count
    std::function<void()> onSettingsChanged; // a remembered choice changed: time to save `settings`
    SetupOverrides overrides;       // the command line's, for every load until the user changes something
    Defines defines;                // --define: the options every source is assembled with, reloads too
    MessageHandler onMessage;      // the front end's: receives every message; may stay empty
    std::uint64_t framesRun = 0;   // machine frames run through the session so far

private:
    friend struct SessionInternals;

    History past; // see history()

    // The keys of the front end and of the key sources, as the machine asks for them while
    // there are key sources (the front end's own otherwise, at no cost).
    class Keypad : public Chip8::VirtualMachine::IApplicationFrontend {
    public:
        bool isKeyPressed(std::uint8_t gridPosition) override;
        void log(const char* format, ...) override;
        void clearLog() override;
        Chip8::VirtualMachine::IApplicationFrontend* frontend = nullptr;
        std::vector<const KeySource*> sources;
    };

    // Points the machine at the front end, or at the keypad while there are key sources.
    void wireKeypad();
    // Reads the remembered choices for the loaded program and sets it up.
    void setUp();
    // The user's remembered choices for the program with this SHA-1; none without `settings`.
    ProgramChoices rememberedChoices(const std::string& programSha1) const;
    // Decides the setup from the database, `choices` and `overrides`, and puts it into the
    // machine; a new profile runs the program again.
    void resolveSetup();
    // Puts the switches and speed of `current` into the machine.
    void applySetup();
    // Writes the command line's bytes into memory; reports them all unwritten if one lies outside.
    void pokeMemory();
    // Tells onSettingsChanged, when set, that `settings` changed.
    void settingsChanged();
    // Applies a change the user made, and records it in `settings` when it is to be remembered.
    void remember(const std::function<void(ProgramChoices&)>& change, Keep keep);
    // The machine calls the debugger only while it has breakpoints or watchpoints to stop
    // at, or a step to end; the listing is rebuilt by whoever shows it, not before every instruction.
    // True when the breakpoint checker is wired in.
    bool wireDebugger();
    // Completes the debugger's check of the last instruction run; when it stopped the
    // machine, pauses it, says why and answers the stop.
    std::optional<DebugStop> takeDebugStop();
    // Runs frames until `target` is met, something stops the machine or stepLimitFrames pass.
    StepEnd runUntil(const RunTarget& target);
    // Stops the machine on the refused word, pc on it, and reports it.
    void stopOnError(const Chip8::MachineError& error);
    // Says so when a move through the past went less far than asked.
    std::uint64_t reportStart(std::uint64_t moved, std::uint64_t asked);
    void report(MessageKind kind, const std::string& text);
    // Ends a state load that `loaded` describes: the state's own setup becomes the current
    // one, and the result is reported. True when it loaded.
    bool takeLoadedState(const Chip8::Result& loaded);
    // Makes `program` the session's program, as a slot brings it back with its state.
    void takeSlotProgram(const SlotProgram& program);

    Chip8::VirtualMachine vm;        // the machine; written only here
    Keypad keypad;                   // the front end's keys with the key sources'
    std::vector<std::pair<ListenerId, MessageHandler>> listeners; // told after onMessage
    ListenerId lastListener = 0;     // the id given last
    InstructionObserver* watcher = nullptr; // sees every instruction run live; null costs nothing
    std::vector<std::uint8_t> image; // the program; vm.program points here
    std::string sha1;                // of `image`
    bool builtIn = false;            // `image` is the built-in program
    std::string filePath;            // of the file `image` came from; "" when it came from no file
    FileProgram file;                // the cartridge options and debug information of that file (bytes unused)
    ProgramChoices choices;          // the choices the program runs with: the remembered ones and this run's
    ProgramChoices kept;             // the remembered ones alone, as `settings` holds them
    MachineSetup current;            // how the program runs now
};

#include "debugger/Debugger.h"
#include "tests/fuzz/FuzzFinding.h"
#include "tests/fuzz/FuzzInput.h"
#include "tests/fuzz/FuzzTargets.h"
#include "vm/VirtualMachine.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

using Chip8::VirtualMachine;

// Input layout: options, veto call, listing length, script length, the script, the
// state patch (when asked for), then the program image.
enum Option : std::uint8_t {
    patchState = 1,    // registers, stack, flags, accumulators, rate and status come from the input
    realListing = 2,   // the debugger also rebuilds the real listing before every instruction
    noFrontend = 4,    // keypad instructions run without a front end
    noDebugger = 8,    // instructions run without a debugger
};

enum Command : std::uint8_t { frame, windowStep, timedStep, setKeys };

constexpr std::size_t maxCommands = 32;
// A fuzz input's work stays small: rate and owed instructions are folded into a range
// that runs a few hundred instructions a frame (the scheduler's own limits are tested).
constexpr std::uint32_t rateRange = 20000;
constexpr float maxBacklog = 400.0f;

// Memory beyond its last byte reads as 0, for the words the debugger must be shown.
std::uint16_t wordAt(const VirtualMachine& machine, std::uint32_t address)
{
    const auto at = [&machine](std::uint32_t a) -> unsigned { return a < sizeof machine.memory ? machine.memory[a] : 0; };
    return static_cast<std::uint16_t>(at(address) << 8 | at(address + 1));
}

// Keys held follow the input; the log only counts its lines.
class InputFrontend : public VirtualMachine::IApplicationFrontend {
public:
    std::uint16_t held = 0; // bit g: the key at grid position g is down
    int lines = 0;          // lines since the last clearLog

    bool isKeyPressed(std::uint8_t gridPosition) override
    {
        expect(gridPosition < 16, "the machine asked about a key outside the keypad");
        return held >> gridPosition & 1;
    }
    void log(const char* format, ...) override
    {
        char line[128];
        va_list arguments;
        va_start(arguments, format);
        const int length = std::vsnprintf(line, sizeof line, format, arguments);
        va_end(arguments);
        expect(length >= 0, "a log line could not be formatted");
        ++lines;
    }
    void clearLog() override { lines = 0; }
};

// Counts the words it is shown, checks each is the word at pc, and vetoes one call
// when asked to; optionally keeps the real listing up to date as well.
class RecordingDebugger : public Chip8::IDebugger {
public:
    VirtualMachine* machine = nullptr;
    Debugger* listing = nullptr; // not owned
    unsigned calls = 0;
    unsigned vetoCall = 0; // 1-based call to answer false; 0 never

    void attach(VirtualMachine* attached) override
    {
        machine = attached;
        if (listing)
            listing->attach(attached);
    }
    bool onInstruction(std::uint16_t opcode) override
    {
        expect(opcode == wordAt(*machine, machine->pc), "the debugger was shown a word other than the one at pc");
        if (listing) {
            listing->onInstruction(opcode);
            int current = 0;
            for (const DisassemblyLine& line : listing->lines)
                current += line.current;
            expect(current <= 1, "the listing marks more than one current line");
        }
        return ++calls != vetoCall;
    }
};

// Overwrites every member but memory and display with input bytes; memory comes from
// the program image and the display from drawing.
void patchStateBlock(VirtualMachine& machine, FuzzInput& input)
{
    Chip8::MachineState block = machine.getState();
    for (std::size_t offset = Chip8::StateOffset::pc; offset < Chip8::StateOffset::memory; ++offset)
        block[offset] = input.byte();
    for (std::size_t offset = Chip8::StateOffset::V; offset < Chip8::StateOffset::display; ++offset)
        block[offset] = input.byte();
    for (std::size_t offset = Chip8::StateOffset::timerAccumulator; offset < block.size(); ++offset)
        block[offset] = input.byte();
    machine.setState(block);
    machine.instructionsPerSecond %= rateRange;
    if (machine.instructionAccumulator > maxBacklog)
        machine.instructionAccumulator = maxBacklog;
}

// A refused word must leave the machine exactly as it was: refusing it again changes nothing.
void checkRefusalChangesNothing(VirtualMachine& machine)
{
    const Chip8::MachineState before = machine.getState();
    bool refused = false;
    try {
        machine.execute(wordAt(machine, machine.pc));
    } catch (const Chip8::MachineError&) {
        refused = true;
    }
    expect(refused, "a refused word was carried out when executed again");
    expect(machine.getState() == before, "a refused word changed the machine");
}

} // namespace

void fuzzMachine(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const std::uint8_t options = input.byte();
    InputFrontend frontend;
    RecordingDebugger debugger;
    debugger.vetoCall = input.byte();
    // The machine and the listing are made once and reused: loadProgram resets every member
    // of the machine and attach every cached row of the listing, and fresh 50 KB blocks per
    // input would cost the fuzzer most of its time.
    static VirtualMachine machine;
    static Debugger listing;
    listing.lineCount = static_cast<std::int8_t>(input.byte());
    if (options & realListing)
        debugger.listing = &listing;
    std::vector<std::uint8_t> script(input.byte() % (maxCommands + 1));
    for (std::uint8_t& command : script)
        command = input.byte();

    static std::vector<std::uint8_t> image; // the machine keeps a pointer to it
    image.clear();
    machine.loadProgram(image);
    if (options & patchState)
        patchStateBlock(machine, input);
    // The image goes in without a reset, so the patched registers stay.
    image = input.rest();
    std::copy(image.begin(), image.begin() + std::min<std::ptrdiff_t>(image.size(), sizeof machine.memory - 0x200),
              machine.memory + 0x200);
    std::srand(static_cast<unsigned>(size)); // CXNN repeats with the input

    machine.frontend = options & noFrontend ? nullptr : &frontend;
    machine.debugger = options & noDebugger ? nullptr : &debugger;
    debugger.attach(&machine);

    const bool wellFormed = !(options & patchState) || Chip8::checkState(machine.getState()).empty();
    std::size_t next = 0;
    const auto argument = [&script, &next]() -> std::uint8_t { return next < script.size() ? script[next++] : 0; };
    while (next < script.size()) {
        const std::uint8_t command = script[next++];
        const bool wasStopped = machine.status == Chip8::Stopped;
        std::optional<Chip8::MachineState> before;
        if (wasStopped && command % 4 == frame)
            before = machine.getState();
        const unsigned callsBefore = debugger.calls;
        try {
            switch (command % 4) {
            case frame:
                machine.runFrame();
                break;
            case windowStep:
                machine.singleStep(16667);
                break;
            case timedStep: {
                const std::uint32_t low = argument();
                machine.singleStep(low | static_cast<std::uint32_t>(argument()) << 8 |
                                    static_cast<std::uint32_t>(argument()) << 16);
                break;
            }
            case setKeys: {
                const unsigned low = argument();
                frontend.held = static_cast<std::uint16_t>(low | argument() << 8);
                break;
            }
            }
        } catch (const Chip8::MachineError&) {
            checkRefusalChangesNothing(machine);
            machine.pc = static_cast<std::uint16_t>(machine.pc + 2); // go on past the word
            continue;
        }
        if (wasStopped) {
            expect(machine.status == Chip8::Stopped, "a stopped machine started running by itself");
            if (before)
                expect(machine.getState() == *before && debugger.calls == callsBefore,
                       "a frame of a stopped machine changed something");
        }
        if (command % 4 != setKeys && machine.frontend && !(wasStopped && command % 4 == frame))
            expect(frontend.lines == 2, "the log does not hold the mode and status lines");
    }
    if (wellFormed)
        expect(Chip8::checkState(machine.getState()).empty(), "running made the machine's state unsound");
}

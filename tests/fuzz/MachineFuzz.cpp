#include "tests/fuzz/FuzzInput.h"
#include "tests/fuzz/FuzzTargets.h"
#include "tests/fuzz/MachineHarness.h"

#include <cstdlib>
#include <optional>

namespace {

// Input layout: options, veto call, listing length, script length, the script, the
// state patch (when asked for), then the program image.
enum Option : std::uint8_t {
    patchState = 1,    // registers, stack, flags, accumulators, rate and status come from the input
    realListing = 2,   // the debugger also builds the real listing's rows before every instruction
    noFrontend = 4,    // keypad instructions run without a front end
    noDebugger = 8,    // instructions run without a debugger
};

enum Command : std::uint8_t { frame, windowStep, timedStep, setKeys };

constexpr std::size_t maxCommands = 32;
// A fuzz input's work stays small: rate and owed instructions are folded into a range
// that runs a few hundred instructions a frame (the scheduler's own limits are tested).
constexpr std::uint32_t rateRange = 20000;
constexpr float maxBacklog = 400.0f;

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
    debugger.listingRows = static_cast<std::int8_t>(input.byte());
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
    machine.random.seed(static_cast<std::uint32_t>(size)); // CXNN repeats with the input

    machine.frontend = options & noFrontend ? nullptr : &frontend;
    machine.debugger = options & noDebugger ? nullptr : &debugger;
    debugger.attach(&machine);

    const bool wellFormed = !(options & patchState) || static_cast<bool>(Chip8::checkState(machine.getState()));
    std::size_t next = 0;
    const auto argument = [&script, &next]() -> std::uint8_t { return next < script.size() ? script[next++] : 0; };
    while (next < script.size()) {
        const std::uint8_t command = script[next++];
        const bool wasStopped = machine.status == Chip8::Stopped;
        std::optional<Chip8::MachineState> before;
        if (wasStopped && command % 4 == frame)
            before = machine.getState();
        const unsigned callsBefore = debugger.calls;
        bool completed = true;
        switch (command % 4) {
        case frame:
            completed = runPastRefusals(machine, [&] { machine.runFrame(); });
            break;
        case windowStep:
            completed = runPastRefusals(machine, [&] { machine.singleStep(16667); });
            break;
        case timedStep: {
            const std::uint32_t low = argument();
            const std::uint32_t elapsed = low | static_cast<std::uint32_t>(argument()) << 8 |
                                          static_cast<std::uint32_t>(argument()) << 16;
            completed = runPastRefusals(machine, [&] { machine.singleStep(elapsed); });
            break;
        }
        case setKeys: {
            const unsigned low = argument();
            frontend.held = static_cast<std::uint16_t>(low | argument() << 8);
            break;
        }
        }
        if (!completed)
            continue;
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
        expect(static_cast<bool>(Chip8::checkState(machine.getState())), "running made the machine's state unsound");
}

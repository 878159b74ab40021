#include "files/StateFile.h"
#include "tests/fuzz/FuzzTargets.h"
#include "tests/fuzz/MachineHarness.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Draws, polls two keys and loops, so the machine a file is loaded into has a lit
// display, polled keys and moved registers that a refused file must leave alone.
const std::vector<std::uint8_t> program{
    0x60, 0x05, 0xF0, 0x29, 0xD1, 0x15, // V0 = 5, I = glyph 5, draw it
    0xE0, 0x9E, 0xE1, 0xA1,             // poll keys 5 and 0
    0x71, 0x01, 0x12, 0x04,             // V1 += 1, loop to the draw
};

// Frames are run only while their work is small, for the fuzzer's speed; the rate and
// backlog limits themselves are the scheduler's tests' business.
bool smallFrame(const VirtualMachine& machine)
{
    return machine.instructionsPerSecond <= 60000 && machine.instructionAccumulator <= 1000.0f;
}

} // namespace

void fuzzStateFile(const std::uint8_t* data, std::size_t size)
{
    static VirtualMachine machine; // loadProgram resets every member
    static InputFrontend frontend;
    static RecordingDebugger debugger;
    machine.frontend = &frontend;
    machine.debugger = &debugger;
    debugger.attach(&machine);
    machine.loadProgram(program);
    machine.runFrame();

    const Chip8::MachineState before = machine.getState();
    bool polledBefore[16];
    std::copy(std::begin(machine.keyPolled), std::end(machine.keyPolled), polledBefore);

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!applyStateFile(machine, bytes).empty()) {
        expect(machine.getState() == before &&
                   std::equal(std::begin(machine.keyPolled), std::end(machine.keyPolled), polledBefore),
               "a refused state file changed the machine");
        return;
    }

    expect(size == Chip8::machineStateSize, "a state file of the wrong length was accepted");
    Chip8::MachineState expected;
    std::memcpy(expected.data(), data, size);
    // The three padding bytes mean nothing; the machine's block carries zeros there.
    for (const std::size_t padding : {Chip8::StateOffset::V + 16, Chip8::StateOffset::timerAccumulator - 2,
                                      Chip8::StateOffset::timerAccumulator - 1})
        expected[padding] = 0;
    expect(machine.getState() == expected, "an accepted state file did not come back whole");
    expect(std::none_of(std::begin(machine.keyPolled), std::end(machine.keyPolled), [](bool polled) { return polled; }),
           "keys still count as polled after a load");

    // The loaded machine runs as the window would run it.
    for (int step = 0; step < 4; ++step)
        runPastRefusals(machine, [&] { machine.singleStep(16667); });
    for (int frame = 0; frame < 2 && smallFrame(machine); ++frame)
        runPastRefusals(machine, [&] { machine.runFrame(); });
}

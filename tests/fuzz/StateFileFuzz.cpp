#include "files/StateFile.h"
#include "tests/fuzz/FuzzTargets.h"
#include "tests/fuzz/MachineHarness.h"
#include "vm/VersionedState.h"

#include <algorithm>
#include <cstdlib>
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
    if (!Chip8::isNative(*machine.profile))
        return machine.instructionsPerFrame <= 1000;
    return machine.instructionsPerSecond <= 60000 && machine.instructionAccumulator <= 1000.0f;
}

bool samePolledKeys(const VirtualMachine& machine, const bool (&polled)[16])
{
    return std::equal(std::begin(machine.keyPolled), std::end(machine.keyPolled), polled);
}

bool nonePolled(const VirtualMachine& machine)
{
    return std::none_of(std::begin(machine.keyPolled), std::end(machine.keyPolled), [](bool polled) { return polled; });
}

// Runs a loaded machine as the window would: single steps, then frames while they stay
// small. `run` carries out each action, given as a function of a machine.
template <typename Run>
void runAsWindow(const VirtualMachine& machine, Run run)
{
    for (int step = 0; step < 4; ++step)
        run([](VirtualMachine& m) { m.singleStep(16667); });
    for (int frame = 0; frame < 2 && smallFrame(machine); ++frame)
        run([](VirtualMachine& m) { m.runFrame(); });
}

// A versioned state over a machine of a profile other than native: refused, it changes
// nothing; accepted, it saves again into a state that a second machine takes whole, and
// both machines then run alike (CXNN draws the same numbers for each).
void checkVersionedLoad(VirtualMachine& machine, const std::uint8_t* data, std::size_t size)
{
    static VirtualMachine twin;
    twin.frontend = machine.frontend;
    const std::vector<std::uint8_t> before = Chip8::saveVersionedState(machine);
    bool polledBefore[16];
    std::copy(std::begin(machine.keyPolled), std::end(machine.keyPolled), polledBefore);
    if (!applyStateFile(machine, std::string(reinterpret_cast<const char*>(data), size))) {
        expect(Chip8::saveVersionedState(machine) == before && samePolledKeys(machine, polledBefore),
               "a refused versioned state changed the machine");
        return;
    }
    expect(nonePolled(machine), "keys still count as polled after a load");
    const std::vector<std::uint8_t> saved = Chip8::saveVersionedState(machine);
    expect(static_cast<bool>(applyStateFile(twin, stateFileBytes(machine))),
           "a versioned state the machine saved was refused");
    expect(Chip8::saveVersionedState(twin) == saved, "a versioned state did not come back whole");

    VirtualMachine* const machines[] = {&machine, &twin};
    const auto runBoth = [&](auto action) {
        for (VirtualMachine* m : machines) {
            m->random.seed(1);
            runPastRefusals(*m, [&] { action(*m); });
        }
        expect(Chip8::saveVersionedState(machine) == Chip8::saveVersionedState(twin),
               "two machines loaded with one state ran apart");
    };
    runAsWindow(machine, runBoth);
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
    // Versioned states are loaded over a machine of a CHIP-8 profile, or of XO-CHIP for an odd
    // length, old blocks over a native one.
    const bool versioned = Chip8::isVersionedState(data, size);
    const char* const profile = size % 2 ? "xochip" : "chip48";
    machine.setProfile(versioned ? *Chip8::findProfile(profile) : Chip8::nativeProfile);
    machine.loadProgram(program);
    machine.runFrame();
    if (versioned) {
        checkVersionedLoad(machine, data, size);
        return;
    }

    const Chip8::MachineState before = machine.getState();
    bool polledBefore[16];
    std::copy(std::begin(machine.keyPolled), std::end(machine.keyPolled), polledBefore);

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!applyStateFile(machine, bytes)) {
        expect(machine.getState() == before && samePolledKeys(machine, polledBefore),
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
    expect(nonePolled(machine), "keys still count as polled after a load");

    runAsWindow(machine, [&](auto action) { runPastRefusals(machine, [&] { action(machine); }); });
}

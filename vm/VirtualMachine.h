#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vm/IDebugger.h"
#include "vm/MachineError.h"
#include "vm/MachineFields.h"
#include "vm/MachineState.h"
#include "vm/Profile.h"
#include "vm/RandomSource.h"

namespace Chip8 {

// Display names of the four statuses, indexed by Status.
extern const char* const statusNames[4];

// Display name of any status value; "Unknown" for a value outside 0 to 3.
const char* statusName(Status status);

// Keypad grid position (row by row over 1 2 3 C / 4 5 6 D / 7 8 9 E / A 0 B F) to key value.
extern const std::uint8_t keypadGridToKey[16];
// Key value 0x0 to 0xF to keypad grid position.
extern const std::uint8_t keypadKeyToGrid[16];

// 4 x 5 hexadecimal digits, 5 bytes each, loaded at 0x000.
extern const std::uint8_t smallFont[80];
// 8 x 10 hexadecimal digits, 10 bytes each, loaded at 0x051.
extern const std::uint8_t largeFont[160];

// Machine time covered by one frame, in microseconds: the one frame length of the whole program.
constexpr std::uint64_t frameMicroseconds = 16667;
// Machine time covered by one frame and by one timer tick, in seconds.
constexpr float frameSeconds = static_cast<float>(frameMicroseconds) / 1000000.0f;
// Highest instruction rate the scheduler runs; a higher rate is run at this one.
constexpr std::uint32_t maxInstructionsPerSecond = 10000000;
// The instruction backlog is kept within these bounds, where a 32-bit float still counts by ones.
constexpr float maxInstructionBacklog = static_cast<float>(maxInstructionsPerSecond) * frameSeconds;
constexpr float minInstructionBacklog = -16777216.0f;
// Machine time the timers may owe at most, in seconds.
constexpr float maxTimerBacklog = 60.0f;

// The machine's display cells as getDisplay reports them.
struct DisplayView {
    std::uint8_t* pixels;  // the display cells, row-major, 128 cells per row
    std::uint16_t width;   // cells per row of the view
    std::uint16_t height;  // rows of the view
};

// A CHIP-8 / SuperChip machine: memory, registers, timers, display cells and run status (its
// MachineFields), the settings it runs with and its links to the host.
class VirtualMachine : public MachineFields {
public:
    // The host application: keypad state and the machine's log.
    class IApplicationFrontend {
    public:
        // True while the key at this grid position (0 to 15) is held down.
        virtual bool isKeyPressed(std::uint8_t gridPosition) = 0;
        // Adds one printf-formatted line to the log.
        virtual void log(const char* format, ...) = 0;
        // Empties the log.
        virtual void clearLog() = 0;

    protected:
        ~IApplicationFrontend() = default;
    };

    IApplicationFrontend* frontend;           // not owned, may be null
    IDebugger* debugger;                      // not owned, may be null
    const std::vector<std::uint8_t>* program; // image last given to loadProgram, not owned, may be null
    DisplayView displayView;                  // filled by getDisplay

    const Profile* profile;                   // the platform whose rules the machine follows, never null
    QuirkSet quirks;                          // the profile's switches with the user's changes; empty in native
    std::uint32_t instructionsPerFrame;       // speed outside native; 0 in native until a speed is set
    RandomSource random;                      // CXNN's numbers; started again by reset

    // Creates a native machine with no front end, debugger or program; call reset before use.
    VirtualMachine();

    // Puts the machine into its initial state, fonts loaded; keeps frontend, debugger, program,
    // profile, quirks and speed.
    void reset();
    // Follows this profile from now on, with its quirks and default speed, and starts over:
    // the program given to loadProgram (if any) is loaded again, otherwise the machine is reset.
    void setProfile(const Profile& newProfile);
    // Replaces the quirks; no effect in native, which has none.
    void setQuirks(QuirkSet newQuirks);
    // Sets the speed, at most maxInstructionsPerFrame; native runs 60 times this many a second.
    // 0 asks for the profile's own speed (in native, 1000 a second).
    void setInstructionsPerFrame(std::uint32_t count);
    // Bytes of memory the profile gives programs (4095 in native, 4096 for CHIP-8 platforms, 65536 in XO-CHIP).
    std::size_t memorySize() const { return profile->memorySize; }
    // Resets, copies the image to 0x200 (what fits in memory) and sets status Initialized.
    // The caller keeps the image alive; it is remembered in program.
    void loadProgram(const std::vector<std::uint8_t>& image);
    // Refreshes displayView and returns it.
    DisplayView& getDisplay();

    // Carries out one instruction word; throws MachineError, with nothing changed, if it cannot.
    void execute(std::uint16_t word);
    // Runs one frame of machine time and returns the number of instructions run. Native runs
    // the frame's share of the instruction rate and the timers; other profiles tick both timers
    // once and run instructionsPerFrame instructions, less when the program waits for the
    // next frame (a draw with vblank on, FX0A without the key).
    std::uint32_t runFrame();
    // Runs the first `limit` instructions of the frame runFrame would run and no more (a frame
    // cut short outside native goes on at the next runFrame, as after single steps).
    std::uint32_t runFrameStart(std::uint32_t limit);
    // Executes exactly one instruction whatever the status, after advancing the timers (outside
    // native the timers tick when a step starts a frame; the elapsed time is not used there).
    void singleStep(std::uint64_t elapsedMicroseconds);
    // Fetches the word at pc, asks the debugger, executes it and updates the status.
    void stepInstruction();
    // Adds machine time and ticks both timers for each whole tick.
    void updateTimers(float seconds);
    // Writes the mode and status lines to the front end's log.
    void logModeAndStatus();

    // The state block, member by member at its fixed offsets, padding bytes 0.
    MachineState getState() const;
    // Copies every member from the block as it stands; keyPolled is left to the caller.
    void setState(const MachineState& block);
};

} // namespace Chip8

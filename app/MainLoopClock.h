#pragma once

#include "vm/VirtualMachine.h"

#include <cstdint>

// The main loop's timing: the Pause key that suspends the machine, the accumulator
// that turns elapsed wall time into machine frames, and the pause between passes
// that keeps the loop from spinning a core while it waits for the next frame.
class MainLoopClock {
public:
    // Machine time of one frame, in microseconds.
    static constexpr std::uint64_t frameStep = Chip8::frameMicroseconds;
    // Wall time a pass aims to take. A little under one frame step, so a pass that
    // wakes late still measures less than a step and the cap on elapsed time
    // never swallows time: the machine keeps 60 frames a second of wall time.
    static constexpr std::uint64_t passLength = frameStep - 500;

    // Feeds the Pause key's state of this pass; a press (not a hold) toggles `running`.
    void pauseKey(bool down);

    // Adds the wall time since the last call (capped at one step) and answers
    // how many frames are due now: 0 or 1.
    unsigned addElapsed(std::uint64_t elapsedMicroseconds);

    // How long to sleep after a pass that has taken `passMicroseconds` so far.
    static std::uint64_t pauseAfterPass(std::uint64_t passMicroseconds);

    bool running = true;          // false while the Pause key has suspended the machine
    bool pauseKeyDown = false;    // the Pause key's state seen in the previous pass
    std::uint64_t accumulator = 0; // wall time not yet turned into frames, microseconds
};

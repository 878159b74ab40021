#include "app/MainLoopClock.h"

#include <algorithm>

void MainLoopClock::pauseKey(bool down)
{
    if (down && !pauseKeyDown)
        running = !running;
    pauseKeyDown = down;
}

unsigned MainLoopClock::addElapsed(std::uint64_t elapsedMicroseconds)
{
    // The cap keeps a slow pass, a drag or a resumed pause from causing a burst of
    // catch-up frames: at most one frame per pass, the machine simply runs slower.
    accumulator += std::min(elapsedMicroseconds, frameStep);
    unsigned frames = 0;
    while (accumulator >= frameStep) {
        accumulator -= frameStep;
        ++frames;
    }
    return frames;
}

std::uint64_t MainLoopClock::pauseAfterPass(std::uint64_t passMicroseconds)
{
    return passMicroseconds < passLength ? passLength - passMicroseconds : 0;
}

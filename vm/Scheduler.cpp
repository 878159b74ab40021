#include "vm/VirtualMachine.h"

#include <algorithm>
#include <cmath>

#include "vm/MemoryAccess.h"

namespace Chip8 {

namespace {

constexpr float tickSeconds = frameSeconds;

// A loaded state can hold any accumulator. Beyond these bounds a 32-bit float no longer
// changes when one instruction or tick is taken off (and NaN never compares), so a frame
// could run forever or the machine could freeze; such values are brought back in range.
float boundedInstructionBacklog(float backlog)
{
    if (std::isnan(backlog))
        return 0.0f;
    return std::clamp(backlog, minInstructionBacklog, maxInstructionBacklog);
}

float boundedTimerBacklog(float backlog)
{
    if (!(backlog >= 0.0f))
        return 0.0f;
    return std::min(backlog, maxTimerBacklog);
}

} // namespace

void VirtualMachine::runFrame()
{
    if (status == Stopped)
        return;
    const float perFrame = static_cast<float>(std::min(instructionsPerSecond, maxInstructionsPerSecond)) * frameSeconds;
    // At a rate of 0 leftover instructions still run, but take no machine time.
    const float perInstruction = perFrame > 0.0f ? frameSeconds / perFrame : 0.0f;
    if (frontend) {
        frontend->clearLog();
        logModeAndStatus();
    }
    instructionAccumulator = boundedInstructionBacklog(instructionAccumulator) + perFrame;
    while (instructionAccumulator > 0.0f) {
        updateTimers(perInstruction);
        stepInstruction();
        instructionAccumulator -= 1.0f;
    }
}

void VirtualMachine::singleStep(std::uint64_t elapsedMicroseconds)
{
    if (frontend) {
        frontend->clearLog();
        logModeAndStatus();
    }
    updateTimers(static_cast<float>(elapsedMicroseconds) / 1000000.0f);
    stepInstruction();
    instructionAccumulator -= 1.0f;
}

void VirtualMachine::stepInstruction()
{
    const std::uint16_t address = pc;
    const std::uint16_t word = fetchWord(*this, address);
    if (debugger && !debugger->onInstruction(word)) {
        status = Stopped;
        return;
    }
    execute(word);
    // An instruction that leaves pc alone has not completed (00FD, FX0A waiting, a jump to itself).
    if (pc != address && status != Stopped && status != Running)
        status = Running;
}

void VirtualMachine::updateTimers(float seconds)
{
    timerAccumulator = boundedTimerBacklog(timerAccumulator + seconds);
    while (timerAccumulator >= tickSeconds) {
        timerAccumulator -= tickSeconds;
        if (delayTimer > 0)
            --delayTimer;
        if (soundTimer > 0)
            --soundTimer;
    }
}

void VirtualMachine::logModeAndStatus()
{
    if (!frontend)
        return;
    frontend->log(superChipMode ? "Mode: SuperChip8" : "Mode: Chip8");
    frontend->log("Status: %s", statusName(status));
}

} // namespace Chip8

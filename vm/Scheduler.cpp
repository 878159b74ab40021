#include "vm/VirtualMachine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "vm/Interpreter.h"
#include "vm/MemoryAccess.h"
#include "vm/ProfileInterpreter.h"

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

namespace {

void tickTimers(VirtualMachine& m)
{
    if (m.delayTimer > 0)
        --m.delayTimer;
    if (m.soundTimer > 0)
        --m.soundTimer;
}

bool movesOn(Status status) { return status != Stopped && status != Running; }

// One instruction outside native, with the status rule of stepInstruction; true when the frame is over.
bool profileStep(VirtualMachine& m)
{
    const std::uint16_t address = m.pc;
    const bool frameOver = ProfileInterpreter::run(m, 1).frameOver;
    if (m.pc != address && movesOn(m.status))
        m.status = Running;
    return frameOver;
}

// Outside native a frame ticks the timers once, then runs its instructions; single steps
// count towards the frame in frameProgress, and so do the instructions of a frame cut short
// by `limit`.
std::uint32_t runProfileFrame(VirtualMachine& m, std::uint32_t limit)
{
    const std::uint32_t perFrame = m.instructionsPerFrame;
    if (m.frameProgress == 0 || m.frameProgress >= perFrame) {
        m.frameProgress = 0;
        tickTimers(m);
    }
    const std::uint32_t started = m.frameProgress;
    const std::uint32_t budget = std::min(perFrame - started, limit);
    m.frameProgress = 0;
    std::uint32_t done = 0;
    // Instruction by instruction until the program has moved, then the tight loop.
    while (done < budget && movesOn(m.status)) {
        ++done;
        if (profileStep(m))
            return done;
    }
    if (done < budget && m.status == Running) {
        const ProfileInterpreter::Run run = ProfileInterpreter::run(m, budget - done);
        done += run.executed;
        if (run.frameOver)
            return done;
    }
    if (done == budget && budget < perFrame - started)
        m.frameProgress = started + done;
    return done;
}

} // namespace

std::uint32_t VirtualMachine::runFrame()
{
    return runFrameStart(std::numeric_limits<std::uint32_t>::max());
}

std::uint32_t VirtualMachine::runFrameStart(std::uint32_t limit)
{
    if (status == Stopped)
        return 0;
    if (frontend) {
        frontend->clearLog();
        logModeAndStatus();
    }
    return profile->interpreter->runFrame(*this, limit);
}

void VirtualMachine::singleStep(std::uint64_t elapsedMicroseconds)
{
    if (frontend) {
        frontend->clearLog();
        logModeAndStatus();
    }
    profile->interpreter->singleStep(*this, elapsedMicroseconds);
}

void VirtualMachine::stepInstruction() { profile->interpreter->step(*this); }

void VirtualMachine::execute(std::uint16_t word) { profile->interpreter->execute(*this, word); }

std::uint32_t NativeInterpreter::runFrame(VirtualMachine& m, std::uint32_t limit) const
{
    const float perFrame =
        static_cast<float>(std::min(m.instructionsPerSecond, maxInstructionsPerSecond)) * frameSeconds;
    // At a rate of 0 leftover instructions still run, but take no machine time.
    const float perInstruction = perFrame > 0.0f ? frameSeconds / perFrame : 0.0f;
    m.instructionAccumulator = boundedInstructionBacklog(m.instructionAccumulator) + perFrame;
    std::uint32_t done = 0;
    while (m.instructionAccumulator > 0.0f && done < limit) {
        m.updateTimers(perInstruction);
        step(m);
        m.instructionAccumulator -= 1.0f;
        ++done;
    }
    return done;
}

void NativeInterpreter::singleStep(VirtualMachine& m, std::uint64_t elapsedMicroseconds) const
{
    m.updateTimers(static_cast<float>(elapsedMicroseconds) / 1000000.0f);
    step(m);
    m.instructionAccumulator -= 1.0f;
}

void NativeInterpreter::step(VirtualMachine& m) const
{
    const std::uint16_t address = m.pc;
    const std::uint16_t word = Chip8::fetchWord(m, address);
    if (m.debugger && !m.debugger->onInstruction(word)) {
        m.status = Stopped;
        return;
    }
    execute(m, word);
    // An instruction that leaves pc alone has not completed (00FD, FX0A waiting, a jump to itself).
    if (m.pc != address && movesOn(m.status))
        m.status = Running;
}

bool NativeInterpreter::mapAddress(const VirtualMachine&, std::uint32_t& address) const
{
    return address < nativeMemorySize;
}

std::uint32_t PlatformInterpreter::runFrame(VirtualMachine& m, std::uint32_t limit) const
{
    return runProfileFrame(m, limit);
}

void PlatformInterpreter::singleStep(VirtualMachine& m, std::uint64_t) const
{
    if (m.frameProgress == 0 || m.frameProgress >= m.instructionsPerFrame) {
        m.frameProgress = 0;
        tickTimers(m);
    }
    ++m.frameProgress;
    if (profileStep(m))
        m.frameProgress = 0;
}

void PlatformInterpreter::step(VirtualMachine& m) const { profileStep(m); }

void PlatformInterpreter::execute(VirtualMachine& m, std::uint16_t word) const
{
    ProfileInterpreter::execute(m, word);
}

bool PlatformInterpreter::mapAddress(const VirtualMachine& m, std::uint32_t& address) const
{
    address &= m.profile->memorySize - 1;
    return true;
}

std::uint16_t Interpreter::fetchWord(const VirtualMachine& m, std::uint32_t address) const
{
    std::uint32_t high = address;
    std::uint32_t low = address + 1;
    return static_cast<std::uint16_t>((mapAddress(m, high) ? m.memory[high] << 8 : 0) |
                                      (mapAddress(m, low) ? m.memory[low] : 0));
}

const NativeInterpreter nativeInterpreter;
const PlatformInterpreter platformInterpreter;

void VirtualMachine::updateTimers(float seconds)
{
    timerAccumulator = boundedTimerBacklog(timerAccumulator + seconds);
    while (timerAccumulator >= tickSeconds) {
        timerAccumulator -= tickSeconds;
        tickTimers(*this);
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

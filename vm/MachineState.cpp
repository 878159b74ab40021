/*
 * Tests a saved state block field by field and turns the first value out of range into a sentence
 * naming the field and the value. checkState reads each field at its StateOffset position and
 * passes flags and accumulators to the helpers above it. The block is only read, and later fields
 * go untested once one fails.
 */
#include "vm/MachineState.h"

#include <cmath>
#include <sstream>
#include <string>

#include "vm/ByteOrder.h"
#include "vm/VirtualMachine.h"

namespace Chip8 {

namespace {

std::string numberText(float value)
{
    // A stream drops trailing zeros, so 0.5 prints as "0.5" where std::to_string would give
    // "0.500000".
    std::ostringstream text;
    text << value;
    return text.str();
}

std::string wholeText(float value) { return std::to_string(std::lround(value)); }

Result checkFlag(const MachineState& block, std::size_t offset, const char* name)
{
    const unsigned value = block[offset];
    if (value <= 1)
        return {};
    return Result::failure(std::string(name) + " " + std::to_string(value) + " is neither 0 nor 1");
}

// Accepts exactly the values the scheduler keeps accumulators at, so a refused
// block is one the machine would otherwise have to alter.
Result checkBacklog(float value, float low, float high, const char* name, const char* unit)
{
    // NaN fails both comparisons, so it is refused here without a test of its own.
    if (value >= low && value <= high)
        return {};
    return Result::failure(std::string(name) + " " + numberText(value) + " is not a number from " + wholeText(low) +
                           " to " + wholeText(high) + unit);
}

} // namespace

Result checkState(const MachineState& block)
{
    const unsigned sp = block[StateOffset::sp];
    // 15 itself passes: sp counts the used entries, and the block holds 15 of them.
    if (sp > 15)
        return Result::failure("stack pointer " + std::to_string(sp) + " is above 15");
    // Read as signed, so the bytes FF FF FF FF become -1 and fail the lower bound.
    const auto status = static_cast<std::int32_t>(loadLittleEndian(block, StateOffset::status, 4));
    if (status < Reset || status > Stopped)
        return Result::failure("status " + std::to_string(status) + " is not one of 0 to 3");
    // All three checks run while the list is built; the loop then returns the first failure in
    // list order.
    for (const Result& flag : {checkFlag(block, StateOffset::superChipMode, "SuperChip mode flag"),
                               checkFlag(block, StateOffset::largeDisplay, "large display flag"),
                               checkFlag(block, StateOffset::shiftFromVy, "shift-from-VY flag")})
        if (!flag)
            return flag;
    const std::uint32_t rate = loadLittleEndian(block, StateOffset::instructionsPerSecond, 4);
    if (rate > maxInstructionsPerSecond)
        return Result::failure("instruction rate " + std::to_string(rate) + " is above " +
                               std::to_string(maxInstructionsPerSecond) + " a second");
    if (Result timer = checkBacklog(loadFloat(block, StateOffset::timerAccumulator), 0.0f, maxTimerBacklog,
                                    "timer accumulator", " seconds");
        !timer)
        return timer;
    return checkBacklog(loadFloat(block, StateOffset::instructionAccumulator), minInstructionBacklog,
                        maxInstructionBacklog, "instruction accumulator", " instructions");
}

} // namespace Chip8

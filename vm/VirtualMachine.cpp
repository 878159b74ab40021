/*
 * Builds and restarts the machine and converts it to and from its state block. Starting over goes
 * through reset, which restores the inherited fields from one constant copy and then rebuilds what
 * that copy lacks. Profile, quirks, speed and program lie outside those fields, so they survive
 * and shape the next start.
 */
#include "vm/VirtualMachine.h"

#include <algorithm>
#include <iterator>

#include "vm/ByteOrder.h"

namespace Chip8 {

const char* const statusNames[4] = {"Reset", "Initialized", "Running", "Stopped"};

const char* statusName(Status status)
{
    // The range check keeps a status outside 0 to 3 from indexing past the table.
    return status >= Reset && status <= Stopped ? statusNames[status] : "Unknown";
}

namespace {
constexpr std::uint16_t programStart = 0x200;
// The small font fills 0x000 to 0x04F; this one ends at 0x0F0, well below programs.
constexpr std::uint16_t largeFontStart = 0x51;

// Instructions a second for a speed a frame; native runs 1000 a second until a speed is chosen.
std::uint32_t rateOf(std::uint32_t instructionsPerFrame)
{
    return instructionsPerFrame == 0 ? 1000 : 60 * instructionsPerFrame;
}
} // namespace

VirtualMachine::VirtualMachine()
    : frontend(nullptr), debugger(nullptr), program(nullptr), displayView{display, 128, 64}, profile(&nativeProfile),
      instructionsPerFrame(0)
{
    reset();
}

const MachineFields initialFields{};

void VirtualMachine::reset()
{
    // Must come first: it overwrites memory and the instruction rate, which the lines below fill
    // in again.
    static_cast<MachineFields&>(*this) = initialFields;
    std::copy(std::begin(smallFont), std::end(smallFont), memory);
    std::copy(std::begin(largeFont), std::end(largeFont), memory + largeFontStart);
    instructionsPerSecond = rateOf(instructionsPerFrame);
    random.restart();
}

void VirtualMachine::loadProgram(const std::vector<std::uint8_t>& image)
{
    program = &image;
    reset();
    pc = programStart;
    // Whatever lies beyond the last address is left out rather than written past memory.
    const std::size_t fits = std::min(image.size(), memorySize() - programStart);
    // In native at most 4095 - 512 = 3583 bytes are copied.
    std::copy(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(fits), memory + programStart);
    status = Initialized;
}

void VirtualMachine::setProfile(const Profile& newProfile)
{
    profile = &newProfile;
    quirks = isNative(newProfile) ? QuirkSet() : newProfile.quirks;
    instructionsPerFrame = newProfile.instructionsPerFrame;
    // Runs last because reloading uses the new memory size and speed.
    if (program)
        loadProgram(*program);
    else
        reset();
}

void VirtualMachine::setQuirks(QuirkSet newQuirks)
{
    if (!isNative(*profile))
        quirks = newQuirks;
}

void VirtualMachine::setInstructionsPerFrame(std::uint32_t count)
{
    // A count of 20 gives 1200 instructions a second.
    instructionsPerFrame = std::min(count == 0 ? profile->instructionsPerFrame : count, maxInstructionsPerFrame);
    instructionsPerSecond = rateOf(instructionsPerFrame);
}

DisplayView& VirtualMachine::getDisplay()
{
    displayView.pixels = display;
    displayView.width = largeDisplay ? 256 : 128;
    displayView.height = largeDisplay ? 192 : 64;
    return displayView;
}

MachineState VirtualMachine::getState() const
{
    // Zeroed first so that padding bytes stay 0.
    MachineState block{};
    storeArea(*this, StateArea::block, block, block.size());
    return block;
}

void VirtualMachine::setState(const MachineState& block)
{
    loadArea(*this, StateArea::block, block, block.size());
}

} // namespace Chip8

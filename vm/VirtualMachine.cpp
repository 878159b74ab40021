#include "vm/VirtualMachine.h"

#include <algorithm>
#include <iterator>

#include "vm/ByteOrder.h"

namespace Chip8 {

const char* const statusNames[4] = {"Reset", "Initialized", "Running", "Stopped"};

const char* statusName(Status status)
{
    return status >= Reset && status <= Stopped ? statusNames[status] : "Unknown";
}

namespace {
constexpr std::uint16_t programStart = 0x200;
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

void VirtualMachine::reset()
{
    pc = 0;
    std::fill(std::begin(memory), std::end(memory), std::uint8_t{0});
    std::copy(std::begin(smallFont), std::end(smallFont), memory);
    std::copy(std::begin(largeFont), std::end(largeFont), memory + largeFontStart);
    std::fill(std::begin(V), std::end(V), std::uint8_t{0});
    I = 0;
    delayTimer = 0;
    soundTimer = 0;
    std::fill(std::begin(stack), std::end(stack), std::uint16_t{0});
    sp = 0;
    superChipMode = false;
    largeDisplay = false;
    shiftFromVy = false;
    static const std::uint8_t initialFlags[16] = {0x00, 0xAA, 0xAA};
    std::copy(std::begin(initialFlags), std::end(initialFlags), hp48Flags);
    std::fill(std::begin(display), std::end(display), std::uint8_t{0});
    timerAccumulator = 0.0f;
    instructionAccumulator = 0.0f;
    instructionsPerSecond = rateOf(instructionsPerFrame);
    status = Reset;
    std::fill(std::begin(keyPolled), std::end(keyPolled), false);
    frameProgress = 0;
    releaseWait = -1;
    planeMask = 1;
    std::fill(std::begin(audioPattern), std::end(audioPattern), std::uint8_t{0});
    pitch = 64;
    random.restart();
}

void VirtualMachine::loadProgram(const std::vector<std::uint8_t>& image)
{
    program = &image;
    reset();
    pc = programStart;
    // Whatever lies beyond the last address is left out rather than written past memory.
    const std::size_t fits = std::min(image.size(), memorySize() - programStart);
    std::copy(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(fits), memory + programStart);
    status = Initialized;
}

void VirtualMachine::setProfile(const Profile& newProfile)
{
    profile = &newProfile;
    quirks = isNative(newProfile) ? QuirkSet() : newProfile.quirks;
    instructionsPerFrame = newProfile.instructionsPerFrame;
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
    MachineState block{};
    storeLittleEndian(block, StateOffset::pc, pc, 2);
    std::copy(memory, memory + nativeMemorySize, block.begin() + StateOffset::memory);
    std::copy(std::begin(V), std::end(V), block.begin() + StateOffset::V);
    storeLittleEndian(block, StateOffset::I, I, 2);
    storeLittleEndian(block, StateOffset::delayTimer, delayTimer, 4);
    storeLittleEndian(block, StateOffset::soundTimer, soundTimer, 4);
    for (std::size_t i = 0; i < std::size(stack); ++i)
        storeLittleEndian(block, StateOffset::stack + 2 * i, stack[i], 2);
    block[StateOffset::sp] = sp;
    block[StateOffset::superChipMode] = superChipMode;
    block[StateOffset::largeDisplay] = largeDisplay;
    block[StateOffset::shiftFromVy] = shiftFromVy;
    std::copy_n(hp48Flags, StateOffset::hp48FlagCount, block.begin() + StateOffset::hp48Flags);
    std::copy(std::begin(display), std::end(display), block.begin() + StateOffset::display);
    storeFloat(block, StateOffset::timerAccumulator, timerAccumulator);
    storeFloat(block, StateOffset::instructionAccumulator, instructionAccumulator);
    storeLittleEndian(block, StateOffset::instructionsPerSecond, instructionsPerSecond, 4);
    storeLittleEndian(block, StateOffset::status, static_cast<std::uint32_t>(status), 4);
    return block;
}

void VirtualMachine::setState(const MachineState& block)
{
    const auto bytes = [&block](std::size_t offset, std::size_t size) {
        return block.begin() + static_cast<std::ptrdiff_t>(offset + size);
    };
    pc = static_cast<std::uint16_t>(loadLittleEndian(block, StateOffset::pc, 2));
    std::copy(bytes(StateOffset::memory, 0), bytes(StateOffset::memory, nativeMemorySize), memory);
    std::copy(bytes(StateOffset::V, 0), bytes(StateOffset::V, sizeof V), V);
    I = static_cast<std::uint16_t>(loadLittleEndian(block, StateOffset::I, 2));
    delayTimer = loadLittleEndian(block, StateOffset::delayTimer, 4);
    soundTimer = loadLittleEndian(block, StateOffset::soundTimer, 4);
    for (std::size_t i = 0; i < std::size(stack); ++i)
        stack[i] = static_cast<std::uint16_t>(loadLittleEndian(block, StateOffset::stack + 2 * i, 2));
    sp = block[StateOffset::sp];
    superChipMode = block[StateOffset::superChipMode] != 0;
    largeDisplay = block[StateOffset::largeDisplay] != 0;
    shiftFromVy = block[StateOffset::shiftFromVy] != 0;
    std::copy(bytes(StateOffset::hp48Flags, 0), bytes(StateOffset::hp48Flags, StateOffset::hp48FlagCount), hp48Flags);
    std::copy(bytes(StateOffset::display, 0), bytes(StateOffset::display, sizeof display), display);
    timerAccumulator = loadFloat(block, StateOffset::timerAccumulator);
    instructionAccumulator = loadFloat(block, StateOffset::instructionAccumulator);
    instructionsPerSecond = loadLittleEndian(block, StateOffset::instructionsPerSecond, 4);
    status = static_cast<Status>(static_cast<std::int32_t>(loadLittleEndian(block, StateOffset::status, 4)));
}

} // namespace Chip8

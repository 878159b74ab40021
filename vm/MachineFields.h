#pragma once

#include <cstddef>
#include <cstdint>

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "vm/ByteOrder.h"
#include "vm/MachineState.h"
#include "vm/Profile.h"

namespace Chip8 {

// Run status of the machine; stored as a signed 32-bit value in the state block.
enum Status : std::int32_t { Reset = 0, Initialized = 1, Running = 2, Stopped = 3 };

// Where a saved state keeps a field.
enum class StateArea : std::uint8_t {
    none,         // not kept
    block,        // the machineStateSize-byte block of getState, at its StateOffset
    memoryBeyond, // the versioned state's memory beyond the block
    run,          // the versioned state's run state between frames
    xoChip,       // the versioned state's XO-CHIP section
};

// Payload offsets of the versioned state's run section.
namespace RunOffset {
constexpr std::size_t frameProgress = 0; // 4 bytes
constexpr std::size_t releaseWait = 4;   // 1 byte, signed
constexpr std::size_t size = 5;
} // namespace RunOffset

// Payload offsets of the versioned state's XO-CHIP section.
namespace XoChipOffset {
constexpr std::size_t planeMask = 0;
constexpr std::size_t pitch = 1;
constexpr std::size_t pattern = 2;
constexpr std::size_t flags = 18; // flag registers 8 to 15 (the block holds 0 to 7)
constexpr std::size_t size = 26;
} // namespace XoChipOffset

// Where a saved state keeps one field: its first `count` elements at `offset` of `area`, and
// the elements after them, as far as that area has room, at `restOffset` of `rest`.
struct FieldPlace {
    StateArea area = StateArea::none;
    std::size_t offset = 0;
    std::size_t count = ~std::size_t{0}; // every element
    StateArea rest = StateArea::none;
    std::size_t restOffset = 0;
};

// Everything running a program changes and reset starts over, at the values reset gives it
// (reset then loads the fonts and sets the rate from the speed). The machine's settings and
// its links to the world live in VirtualMachine itself.
struct MachineFields {
    std::uint16_t pc = 0;                       // address of the next instruction
    std::uint8_t memory[65536] = {};            // room for any profile; native uses 0x000 to 0xFFE
    std::uint8_t V[16] = {};                    // V0 to VF; VF is also the flag register
    std::uint16_t I = 0;                        // index register, not masked to 12 bits
    std::uint32_t delayTimer = 0;               // counts down at 60 Hz of machine time
    std::uint32_t soundTimer = 0;               // counts down at 60 Hz of machine time
    std::uint16_t stack[15] = {};               // return addresses
    std::uint8_t sp = 0;                        // stack entries in use
    bool superChipMode = false;                 // 128 x 64 drawing instead of 64 x 32
    bool largeDisplay = false;                  // view of 256 x 192 cells instead of 128 x 64
    bool shiftFromVy = false;                   // 8XY6 / 8XYE shift VY instead of VX
    std::uint8_t hp48Flags[16] = {0, 0xAA, 0xAA}; // flag registers: SuperChip has 0 to 7, XO-CHIP all 16
    std::uint8_t display[49152] = {};           // one byte a cell, 128 cells per row: 0 off, 1 on, or in
                                                // XO-CHIP bit 0 plane 1 and bit 1 plane 2
    float timerAccumulator = 0.0f;              // seconds not yet turned into timer ticks
    float instructionAccumulator = 0.0f;        // instructions still owed to the rate (may be negative)
    std::uint32_t instructionsPerSecond = 1000; // instruction rate, from the speed
    Status status = Reset;                      // run status
    bool keyPolled[16] = {};                    // by grid position: the program has tested this key
    std::uint32_t frameProgress = 0;            // outside native: instructions of the current frame already run
    std::int8_t releaseWait = -1;               // outside native: grid position FX0A waits to see released, or -1
    std::uint8_t planeMask = 1;                 // XO-CHIP: planes drawn, cleared and scrolled (FN01)
    std::uint8_t audioPattern[16] = {};         // XO-CHIP: 128 one-bit samples, first sample the top bit of byte 0
    std::uint8_t pitch = 64;                    // XO-CHIP: playback rate 4000 x 2^((pitch - 64) / 48) Hz
};

// Calls visit(field, place) for every member of `fields`, with where a saved state keeps it.
// The binding names every member: a member added to MachineFields and not here does not
// compile, so no copy of the state (saved states, the rewind history) can leave one out.
template <class Fields, class Visit>
void forEachField(Fields& fields, Visit&& visit)
{
    using A = StateArea;
    using Base = std::conditional_t<std::is_const_v<Fields>, const MachineFields, MachineFields>;
    auto& [pc, memory, V, I, delayTimer, soundTimer, stack, sp, superChipMode, largeDisplay, shiftFromVy, hp48Flags,
           display, timerAccumulator, instructionAccumulator, instructionsPerSecond, status, keyPolled, frameProgress,
           releaseWait, planeMask, audioPattern, pitch] = static_cast<Base&>(fields);
    namespace O = StateOffset;
    visit(pc, FieldPlace{A::block, O::pc});
    visit(memory, FieldPlace{A::block, O::memory, nativeMemorySize, A::memoryBeyond, 0});
    visit(V, FieldPlace{A::block, O::V});
    visit(I, FieldPlace{A::block, O::I});
    visit(delayTimer, FieldPlace{A::block, O::delayTimer});
    visit(soundTimer, FieldPlace{A::block, O::soundTimer});
    visit(stack, FieldPlace{A::block, O::stack});
    visit(sp, FieldPlace{A::block, O::sp});
    visit(superChipMode, FieldPlace{A::block, O::superChipMode});
    visit(largeDisplay, FieldPlace{A::block, O::largeDisplay});
    visit(shiftFromVy, FieldPlace{A::block, O::shiftFromVy});
    visit(hp48Flags, FieldPlace{A::block, O::hp48Flags, O::hp48FlagCount, A::xoChip, XoChipOffset::flags});
    visit(display, FieldPlace{A::block, O::display});
    visit(timerAccumulator, FieldPlace{A::block, O::timerAccumulator});
    visit(instructionAccumulator, FieldPlace{A::block, O::instructionAccumulator});
    visit(instructionsPerSecond, FieldPlace{A::block, O::instructionsPerSecond});
    visit(status, FieldPlace{A::block, O::status});
    visit(keyPolled, FieldPlace{}); // which keys the program asked about: a loaded state starts with none
    visit(frameProgress, FieldPlace{A::run, RunOffset::frameProgress});
    visit(releaseWait, FieldPlace{A::run, RunOffset::releaseWait});
    visit(planeMask, FieldPlace{A::xoChip, XoChipOffset::planeMask});
    visit(audioPattern, FieldPlace{A::xoChip, XoChipOffset::pattern});
    visit(pitch, FieldPlace{A::xoChip, XoChipOffset::pitch});
}

// The values reset gives every field (before it loads the fonts and sets the rate).
extern const MachineFields initialFields;

namespace FieldBytes {

// A field's elements: itself, or the entries of an array.
template <class T> struct Shape { using Element = T; static constexpr std::size_t count = 1; };
template <class T, std::size_t N> struct Shape<T[N]> { using Element = T; static constexpr std::size_t count = N; };
template <class T> auto* elements(T& field) { return &field; }
template <class T, std::size_t N> T* elements(T (&field)[N]) { return field; }

template <class E, class Bytes> void store(Bytes& bytes, std::size_t offset, const E& value)
{
    std::uint32_t bits;
    if constexpr (std::is_same_v<E, float>)
        std::memcpy(&bits, &value, sizeof bits);
    else
        bits = static_cast<std::uint32_t>(value);
    storeLittleEndian(bytes, offset, bits, sizeof(E));
}

template <class E, class Bytes> void load(const Bytes& bytes, std::size_t offset, E& value)
{
    const std::uint32_t bits = loadLittleEndian(bytes, offset, sizeof(E));
    if constexpr (std::is_same_v<E, float>)
        std::memcpy(&value, &bits, sizeof value);
    else if constexpr (std::is_same_v<E, bool>)
        value = bits != 0;
    else
        value = static_cast<E>(static_cast<std::make_signed_t<std::uint32_t>>(bits));
}

// Calls move(areaOffset, element) for each element of each field the area keeps, where
// `size` bytes of the area are there.
template <class Fields, class Move>
void forEachElementIn(Fields& fields, StateArea area, std::size_t size, Move&& move)
{
    forEachField(fields, [&](auto& field, const FieldPlace& place) {
        using Element = typename Shape<std::remove_const_t<std::remove_reference_t<decltype(field)>>>::Element;
        const std::size_t count = Shape<std::remove_const_t<std::remove_reference_t<decltype(field)>>>::count;
        auto* element = elements(field);
        const std::size_t first = std::min(place.count, count);
        if (place.area == area)
            for (std::size_t k = 0; k < first; ++k)
                move(place.offset + k * sizeof(Element), element[k]);
        if (place.rest == area && place.restOffset < size) {
            const std::size_t room = (size - place.restOffset) / sizeof(Element);
            for (std::size_t k = first; k < count && k - first < room; ++k)
                move(place.restOffset + (k - first) * sizeof(Element), element[k]);
        }
    });
}

} // namespace FieldBytes

// Writes the fields an area of a saved state keeps into its `size` bytes, little-endian.
template <class Bytes>
void storeArea(const MachineFields& fields, StateArea area, Bytes&& bytes, std::size_t size)
{
    FieldBytes::forEachElementIn(fields, area, size,
                                 [&bytes](std::size_t offset, const auto& value) { FieldBytes::store(bytes, offset, value); });
}

// Reads the fields an area of a saved state keeps from its `size` bytes.
template <class Bytes>
void loadArea(MachineFields& fields, StateArea area, const Bytes& bytes, std::size_t size)
{
    FieldBytes::forEachElementIn(fields, area, size,
                                 [&bytes](std::size_t offset, auto& value) { FieldBytes::load(bytes, offset, value); });
}

} // namespace Chip8

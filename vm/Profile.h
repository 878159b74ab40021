#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace Chip8 {

class Interpreter;

// One behaviour that differs between the platforms a program may have been written for.
// The first seven carry the community program database's ids; the values are stored in
// state files as bit numbers, so new switches are only ever added at the end.
enum class Quirk : std::uint8_t {
    shift,                 // 8XY6 / 8XYE shift VX in place instead of VY into VX
    memoryIncrementByX,    // FX55 / FX65 leave I advanced by X instead of X + 1
    memoryLeaveIUnchanged, // FX55 / FX65 leave I unchanged
    wrap,                  // sprites wrap around the screen edges instead of being clipped
    jump,                  // BNNN is BXNN: jump to XNN + VX instead of NNN + V0
    vblank,                // DXYN waits for the start of the next frame
    logic,                 // 8XY1 / 8XY2 / 8XY3 reset VF to 0
    keyRelease,            // FX0A completes when the pressed key is released
    halfPixelScroll,       // in low resolution, scrolls move by half a pixel
    modeClears,            // 00FE / 00FF clear the screen
    wideLowResSprite,      // DXY0 in low resolution draws 16 x 16 instead of 8 x 16
    rowCollisions,         // in high resolution, VF = rows that collided + rows clipped at the bottom
    vblankLowRes,          // DXYN waits for the start of the next frame in low resolution only
};

// Number of quirks; every bit at or above it is unknown.
constexpr std::size_t quirkCount = 13;

// A set of quirks, one bit each at its Quirk value.
class QuirkSet {
public:
    // The empty set.
    constexpr QuirkSet() = default;
    // The set holding these quirks.
    constexpr QuirkSet(std::initializer_list<Quirk> quirks)
    {
        for (Quirk quirk : quirks)
            mask |= bit(quirk);
    }
    // The set of these raw bits (unknown bits included; see unknownBits).
    static constexpr QuirkSet fromBits(std::uint32_t bits)
    {
        QuirkSet set;
        set.mask = bits;
        return set;
    }

    // True when the quirk is on.
    constexpr bool has(Quirk quirk) const { return (mask & bit(quirk)) != 0; }
    // Turns the quirk on or off.
    constexpr void set(Quirk quirk, bool on) { mask = on ? mask | bit(quirk) : mask & ~bit(quirk); }
    // The raw bits, bit n for Quirk n.
    constexpr std::uint32_t bits() const { return mask; }
    // The bits that name no quirk; 0 for every set built from Quirk values.
    constexpr std::uint32_t unknownBits() const { return mask & ~((1u << quirkCount) - 1); }

    // Same bits.
    constexpr bool operator==(QuirkSet other) const { return mask == other.mask; }
    // Different bits.
    constexpr bool operator!=(QuirkSet other) const { return mask != other.mask; }

private:
    static constexpr std::uint32_t bit(Quirk quirk) { return 1u << static_cast<unsigned>(quirk); }
    std::uint32_t mask = 0;
};

// A quirk's id as written in settings, on the command line and in the database, and its meaning.
struct QuirkInfo {
    Quirk quirk;              // the switch
    std::string_view id;      // short camelCase id
    std::string_view meaning; // one line for the user
};

// Every quirk, in Quirk order.
extern const QuirkInfo quirkTable[quirkCount];

// The quirk with this id, or null.
const QuirkInfo* findQuirk(std::string_view id);

// Which instructions beyond CHIP-8 a profile runs.
enum class InstructionSet : std::uint8_t {
    chip8,       // CHIP-8 only: the SUPER-CHIP words are refused
    superChip10, // adds 00FD to 00FF, DXY0 16 x 16 and FX75 / FX85
    superChip11, // adds the scrolls 00CN, 00FB, 00FC and the large font FX30
    xoChip,      // adds F000 NNNN, 5XY2 / 5XY3, 16 flags, planes FN01, 00DN, F002 and FX3A
};

// A platform a program may be written for: its quirks and its usual speed.
struct Profile {
    std::string_view id;                 // database-style id, e.g. "originalChip8"
    std::string_view name;               // display name
    QuirkSet quirks;                     // switches on by default
    std::uint32_t instructionsPerFrame;  // default speed; 0 for native, which runs 1000 a second
    InstructionSet instructionSet;       // instructions beyond CHIP-8 it runs
    std::uint32_t memorySize;            // bytes of memory; addresses wrap at this power of two
    const Interpreter* interpreter;      // how its machine runs programs
};

// Number of profiles.
constexpr std::size_t profileCount = 8;

// Every profile, native first.
extern const Profile profileTable[profileCount];

// The machine as it always was: its own instruction set and a rate in instructions a second.
extern const Profile& nativeProfile;

// The profile with this id, or null.
const Profile* findProfile(std::string_view id);

// True for the native profile, whose machine keeps its own rules.
inline bool isNative(const Profile& profile) { return &profile == &nativeProfile; }

// Bytes of native memory (0x000 to 0xFFE), as its state block holds them.
constexpr std::uint32_t nativeMemorySize = 4095;

// Bytes of XO-CHIP memory: I and pc reach all of it.
constexpr std::uint32_t xoChipMemorySize = 65536;

// True for a profile with the XO-CHIP instructions, planes and audio pattern.
inline bool runsXoChip(const Profile& profile) { return profile.instructionSet == InstructionSet::xoChip; }

// Largest speed in instructions a frame (the scheduler's ceiling of 10 million a second).
constexpr std::uint32_t maxInstructionsPerFrame = 166666;

} // namespace Chip8

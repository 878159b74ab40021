/*
 * Holds the fixed tables of quirks and platform profiles and looks entries up by id. A profile
 * combines a set of quirks with a default speed, an instruction set, a memory size and the
 * interpreter that runs it. Both lookups scan a table from the front and return a pointer into it,
 * so callers share the constant entries and own nothing.
 */
#include "vm/Profile.h"

#include <algorithm>
#include <iterator>

#include "vm/Interpreter.h"

namespace Chip8 {

// Keep one row for each Quirk value, in enum order. A missing row would still compile, leaving a
// zeroed entry at the end with an empty id, while an extra one would not. The extern declaration
// in the header gives this constexpr array external linkage.
constexpr QuirkInfo quirkTable[quirkCount] = {
    {Quirk::shift, "shift", "8XY6 / 8XYE shift VX in place instead of VY into VX"},
    {Quirk::memoryIncrementByX, "memoryIncrementByX", "FX55 / FX65 advance I by X instead of X + 1"},
    {Quirk::memoryLeaveIUnchanged, "memoryLeaveIUnchanged", "FX55 / FX65 leave I unchanged"},
    {Quirk::wrap, "wrap", "sprites wrap around the screen edges instead of being clipped"},
    {Quirk::jump, "jump", "BNNN jumps to XNN + VX instead of NNN + V0"},
    {Quirk::vblank, "vblank", "DXYN waits for the start of the next frame"},
    {Quirk::logic, "logic", "8XY1 / 8XY2 / 8XY3 reset VF to 0"},
    {Quirk::keyRelease, "keyRelease", "FX0A completes when the pressed key is released"},
    {Quirk::halfPixelScroll, "halfPixelScroll", "scrolls in low resolution move by half a pixel"},
    {Quirk::modeClears, "modeClears", "00FE / 00FF clear the screen"},
    {Quirk::wideLowResSprite, "wideLowResSprite", "DXY0 in low resolution draws 16 x 16 instead of 8 x 16"},
    {Quirk::rowCollisions, "rowCollisions",
     "in high resolution VF counts the rows that collided and the rows clipped at the bottom"},
    {Quirk::vblankLowRes, "vblankLowRes", "DXYN waits for the start of the next frame in low resolution only"},
};

namespace {
using Q = Quirk;
// Must be a power of two, because ProfileInstructions.cpp wraps addresses with memorySize - 1:
// here the mask is 0xFFF, so address 0x1000 lands on 0.
constexpr std::uint32_t chip8Memory = 4096;
} // namespace

// The native row has to stay first, since nativeProfile is bound to index 0. The number after the
// quirks is instructions a frame: 15 at 60 frames a second makes 900 a second, and native's 0
// means its speed is not counted by frame.
constexpr Profile profileTable[profileCount] = {
    {"native", "chip8vm native", {}, 0, InstructionSet::superChip11, nativeMemorySize, &nativeInterpreter},
    {"originalChip8", "COSMAC VIP CHIP-8", {Q::vblank, Q::logic, Q::keyRelease}, 15, InstructionSet::chip8,
     chip8Memory, &platformInterpreter},
    {"modernChip8", "Modern CHIP-8", {Q::keyRelease}, 12, InstructionSet::chip8, chip8Memory, &platformInterpreter},
    {"chip48", "CHIP-48 for the HP48", {Q::shift, Q::memoryIncrementByX, Q::jump}, 30, InstructionSet::chip8,
     chip8Memory, &platformInterpreter},
    {"superchip1", "SUPER-CHIP 1.0", {Q::shift, Q::memoryIncrementByX, Q::jump}, 30, InstructionSet::superChip10,
     chip8Memory, &platformInterpreter},
    {"superchip", "SUPER-CHIP 1.1",
     {Q::shift, Q::memoryLeaveIUnchanged, Q::jump, Q::halfPixelScroll, Q::rowCollisions, Q::vblankLowRes}, 30,
     InstructionSet::superChip11, chip8Memory, &platformInterpreter},
    {"modernSuperchip", "Modern SUPER-CHIP",
     {Q::shift, Q::memoryLeaveIUnchanged, Q::jump, Q::keyRelease, Q::modeClears, Q::wideLowResSprite}, 30,
     InstructionSet::superChip11, chip8Memory, &platformInterpreter},
    // The database lists only wrap; the rest are this machine's own switches, set as the
    // public test suite expects of XO-CHIP (16 x 16 sprites in low resolution, a mode change
    // clears the planes, FX0A waits for the release).
    {"xochip", "XO-CHIP", {Q::wrap, Q::keyRelease, Q::modeClears, Q::wideLowResSprite}, 100, InstructionSet::xoChip,
     xoChipMemorySize, &platformInterpreter},
};

// isNative compares addresses with this entry, so a copy of the native profile would not count as
// native. Pass profiles by reference or pointer.
const Profile& nativeProfile = profileTable[0];

const QuirkInfo* findQuirk(std::string_view id)
{
    // The match is exact and case-sensitive: "keyRelease" is found, "keyrelease" gives null.
    const auto found =
        std::find_if(std::begin(quirkTable), std::end(quirkTable), [id](const QuirkInfo& q) { return q.id == id; });
    return found == std::end(quirkTable) ? nullptr : found;
}

const Profile* findProfile(std::string_view id)
{
    const auto found = std::find_if(std::begin(profileTable), std::end(profileTable),
                                    [id](const Profile& p) { return p.id == id; });
    // The iterator of a plain array is already a pointer, so a hit is returned as it is and only
    // the end needs turning into null.
    return found == std::end(profileTable) ? nullptr : found;
}

} // namespace Chip8

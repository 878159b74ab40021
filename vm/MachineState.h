#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "vm/Result.h"

namespace Chip8 {

// Size in bytes of the machine's saved state block (the whole content of a state file).
constexpr std::size_t machineStateSize = 53336;

// The machine's members from pc to status as one little-endian byte block.
using MachineState = std::array<std::uint8_t, machineStateSize>;

// Byte offset of each member inside a MachineState block.
namespace StateOffset {
constexpr std::size_t pc = 0;                          // 2 bytes
constexpr std::size_t memory = 2;                      // 4095 bytes
constexpr std::size_t V = 4097;                        // 16 bytes
constexpr std::size_t I = 4114;                        // 2 bytes (4113 is padding)
constexpr std::size_t delayTimer = 4116;               // 4 bytes
constexpr std::size_t soundTimer = 4120;               // 4 bytes
constexpr std::size_t stack = 4124;                    // 15 entries of 2 bytes
constexpr std::size_t sp = 4154;                       // 1 byte
constexpr std::size_t superChipMode = 4155;            // 1 byte, 0 or 1
constexpr std::size_t largeDisplay = 4156;             // 1 byte, 0 or 1
constexpr std::size_t shiftFromVy = 4157;              // 1 byte, 0 or 1
constexpr std::size_t hp48Flags = 4158;                // 8 bytes: flag registers 0 to 7
constexpr std::size_t hp48FlagCount = 8;               // flag registers the block holds
constexpr std::size_t display = 4166;                  // displaySize bytes (53318 and 53319 are padding)
constexpr std::size_t displaySize = 49152;             // one byte a display cell
constexpr std::size_t timerAccumulator = 53320;        // 4 bytes, IEEE 754 single
constexpr std::size_t instructionAccumulator = 53324;  // 4 bytes, IEEE 754 single
constexpr std::size_t instructionsPerSecond = 53328;   // 4 bytes
constexpr std::size_t status = 53332;                  // 4 bytes, signed
} // namespace StateOffset

// Success when the machine can run the block safely, else a reason the user can read.
Result checkState(const MachineState& block);

} // namespace Chip8

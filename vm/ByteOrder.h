/*
 * Moves integers and floats in and out of a block of bytes, least significant byte first; the
 * float functions pass a value's 32 bits through the integer ones.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "vm/MachineState.h"

namespace Chip8 {

// Little-endian fields of a state block (or any indexable bytes), independent of the host's byte order.

template <typename Bytes>
inline void storeLittleEndian(Bytes&& block, std::size_t offset, std::uint32_t value, std::size_t size)
{
    // A size above 4 would shift 32 bits by 32 or more, which is undefined. Storing 0x1234 with
    // size 2 writes 0x34, then 0x12.
    for (std::size_t i = 0; i < size; ++i)
        block[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

template <typename Bytes>
inline std::uint32_t loadLittleEndian(const Bytes& block, std::size_t offset, std::size_t size)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value |= static_cast<std::uint32_t>(block[offset + i]) << (8 * i);
    return value;
}

inline void storeFloat(MachineState& block, std::size_t offset, float value)
{
    std::uint32_t bits;
    // Copying the bytes keeps the exact bit pattern; reading the float through an integer pointer
    // would be undefined.
    std::memcpy(&bits, &value, sizeof bits);
    storeLittleEndian(block, offset, bits, 4);
}

inline float loadFloat(const MachineState& block, std::size_t offset)
{
    const std::uint32_t bits = loadLittleEndian(block, offset, 4);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace Chip8

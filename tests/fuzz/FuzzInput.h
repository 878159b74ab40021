#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Hands out a fuzzer's bytes front to back; once they run out every read gives zeros,
// so any input, however short, is a complete case.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* bytes, std::size_t count) : data(bytes), size(count) {}

    // The next byte.
    std::uint8_t byte() { return offset < size ? data[offset++] : 0; }

    // The next two bytes, low byte first.
    std::uint16_t word()
    {
        const unsigned low = byte();
        return static_cast<std::uint16_t>(low | byte() << 8);
    }

    // The next four bytes, low byte first.
    std::uint32_t longWord()
    {
        const std::uint32_t low = word();
        return low | static_cast<std::uint32_t>(word()) << 16;
    }

    // The next four bytes as the bits of a float (NaN and infinities included).
    float floatBits()
    {
        const std::uint32_t bits = longWord();
        float value;
        static_assert(sizeof value == sizeof bits);
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // Every byte not yet handed out.
    std::vector<std::uint8_t> rest()
    {
        std::vector<std::uint8_t> bytes(data + offset, data + size);
        offset = size;
        return bytes;
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t offset = 0;
};

#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace Chip8 {

// The machine's own random number generator: the C library's additive generator with the
// 128-byte state that rand() uses, kept here so that a seed gives the sequence rand() gives
// after srand() with it, and so that the rewind history can save and restore it.
class RandomSource {
public:
    // Bytes of the generator state as image() gives it: the 128-byte table and two positions.
    static constexpr std::size_t imageSize = 128 + 2;

    // Seeded from the time, as rand() would be by srand(time(nullptr)).
    RandomSource();
    RandomSource(const RandomSource& other);
    RandomSource& operator=(const RandomSource& other);

    // Starts the sequence rand() gives after srand(seed).
    void seed(std::uint32_t seed);
    // Starts over from fixedSeed when set, else from the current time.
    void restart();
    // The next number, 0 to RAND_MAX, as rand() returns it.
    int next();

    // The whole generator state as bytes, for a snapshot.
    std::array<std::uint8_t, imageSize> image() const;
    // Puts back a state that image() gave.
    void setImage(const std::array<std::uint8_t, imageSize>& bytes);

    std::optional<std::uint32_t> fixedSeed; // the seed of every restart; none: the time

private:
    void pointInto(std::ptrdiff_t front, std::ptrdiff_t rear);

    alignas(std::int32_t) char table[128];
    random_data data;
};

} // namespace Chip8

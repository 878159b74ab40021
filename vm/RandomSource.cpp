/*
 * Wraps the C library's reentrant generator so that its state can be copied, saved as bytes and
 * put back. The library's record holds pointers into the table kept beside it, so copying and
 * setImage fill the table first and then have pointInto aim those pointers at this object's own
 * table.
 */
#include "vm/RandomSource.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace Chip8 {

namespace {
// The generator's own words start after the one that holds its kind; its two positions point
// into them, so a copy keeps them as offsets from there.
std::int32_t* words(char* table) { return reinterpret_cast<std::int32_t*>(table); }
} // namespace

RandomSource::RandomSource()
{
    // initstate_r writes the old position through data.state unless that is null, so the record
    // must be cleared before the first seeding.
    std::memset(&data, 0, sizeof data);
    restart();
}

RandomSource::RandomSource(const RandomSource& other)
    : fixedSeed(other.fixedSeed), data(other.data)
{
    std::copy(std::begin(other.table), std::end(other.table), table);
    pointInto(other.data.fptr - other.data.state, other.data.rptr - other.data.state);
}

RandomSource& RandomSource::operator=(const RandomSource& other)
{
    if (this != &other) {
        fixedSeed = other.fixedSeed;
        data = other.data;
        std::copy(std::begin(other.table), std::end(other.table), table);
        pointInto(other.data.fptr - other.data.state, other.data.rptr - other.data.state);
    }
    return *this;
}

void RandomSource::pointInto(std::ptrdiff_t front, std::ptrdiff_t rear)
{
    data.state = words(table) + 1;
    data.end_ptr = data.state + data.rand_deg;
    data.fptr = data.state + front;
    data.rptr = data.state + rear;
}

void RandomSource::seed(std::uint32_t seed)
{
    initstate_r(seed, table, sizeof table, &data);
}

void RandomSource::restart()
{
    seed(fixedSeed ? *fixedSeed : static_cast<std::uint32_t>(std::time(nullptr)));
}

int RandomSource::next()
{
    std::int32_t result = 0;
    random_r(&data, &result);
    return result;
}

std::array<std::uint8_t, RandomSource::imageSize> RandomSource::image() const
{
    std::array<std::uint8_t, imageSize> bytes{};
    std::copy(std::begin(table), std::end(table), bytes.begin());
    // A 128-byte table has 31 words after the first, so a position is 0 to 30 and fits in one
    // byte.
    bytes[128] = static_cast<std::uint8_t>(data.fptr - data.state);
    bytes[129] = static_cast<std::uint8_t>(data.rptr - data.state);
    return bytes;
}

void RandomSource::setImage(const std::array<std::uint8_t, imageSize>& bytes)
{
    std::copy(bytes.begin(), bytes.begin() + 128, table);
    pointInto(bytes[128], bytes[129]);
}

} // namespace Chip8

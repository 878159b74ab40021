#pragma once

#include <cstdint>
#include <vector>

// The frequency of a stretch of tone [first, end) from its upward zero crossings; 0 when
// it has fewer than two.
inline double measuredFrequency(const std::int16_t* first, const std::int16_t* end, unsigned sampleRate)
{
    std::vector<const std::int16_t*> upward;
    for (const std::int16_t* at = first + 1; at < end; ++at)
        if (at[-1] < 0 && at[0] >= 0)
            upward.push_back(at);
    if (upward.size() < 2)
        return 0;
    return (upward.size() - 1) * double(sampleRate) / double(upward.back() - upward.front());
}

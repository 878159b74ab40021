#pragma once

#include <cstdint>
#include <string>

// The one number format the user sees: upper-case hex digits, no prefix,
// no leading zeros and no fixed width (0x2A is "2A", 0 is "0").

/// Appends `value` in hex to `out`; allocates nothing beyond `out` growing.
void appendHex(std::string& out, std::uint32_t value);

/// Returns `value` in hex as a new string.
std::string hexText(std::uint32_t value);

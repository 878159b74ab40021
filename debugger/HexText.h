#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The one number format the user sees: upper-case hex digits, no prefix,
// no leading zeros and no fixed width (0x2A is "2A", 0 is "0").

/// Appends `value` in hex to `out`; allocates nothing beyond `out` growing.
void appendHex(std::string& out, std::uint32_t value);

/// Returns `value` in hex as a new string.
std::string hexText(std::uint32_t value);

// A number as the user types it: decimal, or hex after "0x" or "0X" (digits of either case).
struct TypedNumber {
    enum class Result { read, none, tooLarge };
    Result result = Result::none; // none: no digit of its base where it starts
    std::uint64_t value = 0;      // when read
    std::size_t length = 0;       // characters read, prefix included: where the number ends
    bool hex = false;             // it starts with 0x
};

/// Reads the number at the start of `text`, up to the first character that is no digit of its
/// base (which the caller judges); tooLarge when it exceeds `limit`. Allocates nothing.
TypedNumber readNumber(std::string_view text, std::uint64_t limit);

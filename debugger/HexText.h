#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "debugger/SourceNames.h"

// The one number format the user sees: upper-case hex digits, no prefix,
// no leading zeros and no fixed width (0x2A is "2A", 0 is "0").

// Appends `value` in hex to `out`; allocates nothing beyond `out` growing.
void appendHex(std::string& out, std::uint32_t value);

// Appends `word` as four upper-case hex digits, as the trace, the console and Octo's listing show words.
void appendWord(std::string& out, std::uint16_t word);

// Appends `byte` as two upper-case hex digits, as the memory and data rows show bytes.
void appendByte(std::string& out, std::uint8_t byte);

// Returns `value` in hex as a new string.
std::string hexText(std::uint32_t value);

// A number as the user types it: decimal, or hex after "0x" or "0X" (digits of either case).
struct TypedNumber {
    enum class Result { read, none, tooLarge };
    Result result = Result::none; // none: no digit of its base where it starts
    std::uint64_t value = 0;      // when read
    std::size_t length = 0;       // characters read, prefix included: where the number ends
    bool hex = false;             // it starts with 0x
};

// Reads the number at the start of `text`, up to the first character that is no digit of its
// base (which the caller judges); tooLarge when it exceeds `limit`. Allocates nothing.
TypedNumber readNumber(std::string_view text, std::uint64_t limit);

// The length of the longest name at the start of `text` that `known` accepts, 0 when none. A
// name starts with a letter or _ and goes on with letters, digits, _ and -, as Octo's labels
// do ("main-loop"); where it is not known whole, it is tried up to each - in it, so that
// "main-loop-2" reads as main-loop minus 2.
std::size_t knownNameLength(std::string_view text, const std::function<bool(std::string_view)>& known);

// The length of the longest alias of `names` at the start of `text`, 0 when none.
std::size_t aliasLength(std::string_view text, const SourceNames& names);

// An address as the user types it: a number as readNumber reads it, or a label of the
// loaded program with an optional +N or -N after it ("main-loop+4").
struct TypedAddress {
    enum class Result { read, none, tooLarge, unknownName };
    Result result = Result::none; // none: neither a digit nor a name where it starts
    std::uint64_t value = 0;      // when read
    std::size_t length = 0;       // characters read: where the address ends
    bool hex = false;             // a number that starts with 0x
    std::string name;             // unknownName: the name not found; read: the label, "" for a number
};

// Reads the address at the start of `text`, at most `limit`; a label's sum below 0 or above
// `limit` is tooLarge. Names are looked up in `names.labels`.
TypedAddress readAddress(std::string_view text, std::uint64_t limit, const SourceNames& names);

// "no label is called "NAME"", with the labels' count when there are none, as refusals say it.
std::string unknownLabelMessage(std::string_view name, const SourceNames& names);

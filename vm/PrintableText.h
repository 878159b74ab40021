#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Chip8 {

// One character of UTF-8 text at `offset`, which it moves past the character. A byte that
// does not begin a well-formed character is taken alone, as its own value, so that any bytes
// decode and none is lost.
char32_t nextCodePoint(std::string_view text, std::size_t& offset);

// `text` fit to print in a message: control characters, NUL and bytes that are not UTF-8
// written as `\xNN`, so that a name from a file can neither drive the terminal nor hide; cut
// after `limit` characters with "..." so that a huge name gives a short message.
std::string printableText(std::string_view text, std::size_t limit);

} // namespace Chip8

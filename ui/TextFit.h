#pragma once

#include <cstddef>
#include <string>

namespace UI
{
// `text` in at most `maxCharacters` characters (UTF-8 code points): unchanged when it fits,
// else its middle replaced by "...". The cuts fall at a '/' or a space where one lies close
// enough, so that folder and file names stay whole, and never inside a UTF-8 sequence. The
// end, where a path names its file, keeps at least as much as the start.
std::string shortenMiddle(const std::string& text, std::size_t maxCharacters);

// `text` in at most `maxCharacters` characters (UTF-8 code points): unchanged when it fits,
// else its end replaced by "...", never cut inside a UTF-8 sequence. For one-line rows whose
// start matters most, such as a listing's address and instruction.
std::string shortenEnd(const std::string& text, std::size_t maxCharacters);

// `text` with every word (run of characters between spaces and line feeds) longer than
// `lineLength` characters shortened in the middle to fit one line, so that wrapping never
// has to break or drop it.
std::string shortenLongWords(const std::string& text, std::size_t lineLength);
}  // namespace UI

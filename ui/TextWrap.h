#pragma once

#include <SFML/System/Vector2.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace UI
{
// How much text a label's box holds.
struct WrapLimits
{
    std::size_t charactersPerLine;  // line length; the largest value when any length fits
    std::size_t maximumLines;       // lines made at most (one more than the whole lines that fit)
};

// Limits for a box of the given size at a character size; any size, even zero or negative, is accepted.
WrapLimits wrapLimits(const sf::Vector2f& size, unsigned int characterSize);

// Break text into lines; line k is drawn k line spacings below the first.
// A text shorter than a line is one line as it is; otherwise lines break at spaces and line feeds,
// and a first word longer than a line gives no lines at all.
std::vector<std::string> wrapText(const std::string& text, const WrapLimits& limits);
}  // namespace UI

#pragma once

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Shape.hpp>

// The program's one font, used by every widget text; null until the start-up code loads it.
extern sf::Font* applicationFont;

namespace UI
{
// Makes `shape` fill with its colours through the application font's texture for
// `characterSize` (its white corner), so that text of that size drawn before or after it needs
// no change of texture. A software renderer finishes its queued work at every such change:
// a list whose rows alternate fills and text draws several times faster this way.
void fillThroughFontTexture(sf::Shape& shape, unsigned characterSize);
}

#pragma once

#include <SFML/Graphics/Font.hpp>

/// The program's one font, used by every widget text; null until the start-up code loads it.
extern sf::Font* applicationFont;

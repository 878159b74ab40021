#include "ui/ApplicationFont.h"

sf::Font* applicationFont = nullptr;

namespace UI
{
void fillThroughFontTexture(sf::Shape& shape, unsigned characterSize)
{
    if (!applicationFont)
        return;
    // Every page of the font's texture starts with a 2 x 2 white square (it draws underlines);
    // one texel of it, sampled smoothly, stays white.
    shape.setTexture(&applicationFont->getTexture(characterSize));
    shape.setTextureRect(sf::IntRect(0, 0, 1, 1));
}
}

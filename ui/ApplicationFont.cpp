#include "ui/ApplicationFont.h"

sf::Font* applicationFont = nullptr;

#pragma once

#include "platform/ExecutableDirectory.h"
#include "ui/ApplicationFont.h"

// Loads the program's font beside the test executable once, as the start-up code does.
inline bool loadTestFont()
{
    if (applicationFont)
        return true;
    applicationFont = new sf::Font();
    return applicationFont->loadFromFile(Platform::resourceDirectory() + "/luximb.ttf");
}

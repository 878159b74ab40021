#pragma once

#include <benchmark/benchmark.h>

#include <SFML/Graphics/Font.hpp>

#include <cstdlib>
#include <string>

#include "platform/ExecutableDirectory.h"
#include "ui/ApplicationFont.h"

// Loads the program's font from the resources folder once and makes it the
// application font, as start-up does. Otherwise marks the benchmark skipped and answers false.
inline bool useApplicationFont(benchmark::State& state)
{
    static sf::Font font;
    static const bool loaded = font.loadFromFile(Platform::resourceDirectory() + "/luximb.ttf");
    if (!loaded) {
        state.SkipWithError("font not found beside the executable");
        return false;
    }
    applicationFont = &font;
    return true;
}

// Answers whether an X display is there (run under xvfb-run -a); otherwise marks the
// benchmark skipped.
inline bool haveDisplay(benchmark::State& state)
{
    if (std::getenv("DISPLAY") != nullptr)
        return true;
    state.SkipWithError("needs an X display (xvfb-run -a)");
    return false;
}

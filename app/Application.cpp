#include "app/Application.h"

#include "app/BootImage.h"
#include "files/PictureFile.h"
#include "files/SlotFiles.h"
#include "platform/ExecutableDirectory.h"
#include "ui/ApplicationFont.h"

#include <SFML/System/Sleep.hpp>
#include <SFML/Window/Keyboard.hpp>

void loadApplicationFont()
{
    if (applicationFont)
        return;
    applicationFont = new sf::Font();
    // A missing font leaves the texts empty; the graphics library reports it.
    applicationFont->loadFromFile(Platform::executableDirectory() + "/resources/luximb.ttf");
}

Application::FontLoader::FontLoader()
{
    loadApplicationFont();
}

Application::Application()
    : mainWindow(session), frontend(&mainWindow)
{
    // What a save or an encoding killed half-way left behind.
    removeSlotLeftovers(mainWindow.stateFolder);
    removePictureScratchLeftovers();

    session.machine.frontend = &frontend;
    session.loadBuiltInProgram(std::vector<std::uint8_t>(bootImage.begin(), bootImage.end()));
    clock.restart();
}

void Application::run()
{
    sf::Clock passClock;
    while (true) {
        passClock.restart();
        if (runPass())
            return;
        // Wait for the next frame instead of spinning a core.
        const auto passed = static_cast<std::uint64_t>(passClock.getElapsedTime().asMicroseconds());
        sf::sleep(sf::microseconds(static_cast<sf::Int64>(MainLoopClock::pauseAfterPass(passed))));
    }
}

bool Application::runPass()
{
    loopClock.pauseKey(sf::Keyboard::isKeyPressed(sf::Keyboard::Pause));
    if (loopClock.running) {
        const auto elapsed = static_cast<std::uint64_t>(clock.restart().asMicroseconds());
        for (unsigned frames = loopClock.addElapsed(elapsed); frames > 0; --frames)
            mainWindow.runFrame();
    }
    return mainWindow.update();
}

#include "mainwindow/MainWindowAppInterface.h"

#include "mainwindow/MainWindow.h"

#include <cstdarg>
#include <cstdio>

const std::array<sf::Keyboard::Key, 16> gridKeyboardKeys = {
    sf::Keyboard::Num1, sf::Keyboard::Num2, sf::Keyboard::Num3, sf::Keyboard::Num4,
    sf::Keyboard::Q,    sf::Keyboard::W,    sf::Keyboard::E,    sf::Keyboard::R,
    sf::Keyboard::A,    sf::Keyboard::S,    sf::Keyboard::D,    sf::Keyboard::F,
    sf::Keyboard::Z,    sf::Keyboard::X,    sf::Keyboard::C,    sf::Keyboard::V,
};

MainWindowAppInterface::MainWindowAppInterface(MainWindow* owner)
    : window(owner)
{
}

bool MainWindowAppInterface::isKeyPressed(std::uint8_t gridPosition)
{
    return gridPosition < gridKeyboardKeys.size() && keyQuery(gridKeyboardKeys[gridPosition]);
}

void MainWindowAppInterface::log(const char* format, ...)
{
    char line[300];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    window->vmLog.emplace_back(line);
}

void MainWindowAppInterface::clearLog()
{
    window->vmLog.clear();
}

#include "mainwindow/MainWindowAppInterface.h"

#include "mainwindow/MainWindow.h"

#include <cstdarg>
#include <cstdio>

const std::array<GridKey, 16> gridKeys = {{
    {sf::Keyboard::Num1, "1"}, {sf::Keyboard::Num2, "2"}, {sf::Keyboard::Num3, "3"}, {sf::Keyboard::Num4, "4"},
    {sf::Keyboard::Q, "Q"},    {sf::Keyboard::W, "W"},    {sf::Keyboard::E, "E"},    {sf::Keyboard::R, "R"},
    {sf::Keyboard::A, "A"},    {sf::Keyboard::S, "S"},    {sf::Keyboard::D, "D"},    {sf::Keyboard::F, "F"},
    {sf::Keyboard::Z, "Z"},    {sf::Keyboard::X, "X"},    {sf::Keyboard::C, "C"},    {sf::Keyboard::V, "V"},
}};

MainWindowAppInterface::MainWindowAppInterface(MainWindow* owner)
    : window(owner)
{
}

bool MainWindowAppInterface::isKeyPressed(std::uint8_t gridPosition)
{
    // Keys typed into a field are text, not keypad presses.
    return gridPosition < gridKeys.size() && !window->typing() && keyQuery(gridKeys[gridPosition].key);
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

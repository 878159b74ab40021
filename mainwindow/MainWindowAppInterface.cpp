/*
 * Serves the machine's keypad and log calls from the window's state: key map, keyboard focus, held
 * positions and vmLog. It keeps no copy, so a change there counts at the next call.
 */
#include "mainwindow/MainWindowAppInterface.h"

#include "mainwindow/MainWindow.h"

#include <cstdarg>
#include <cstdio>

MainWindowAppInterface::MainWindowAppInterface(MainWindow* owner)
    : window(owner)
{
}

// The range test comes first because it guards both the key lookup and the shift.
bool MainWindowAppInterface::isKeyPressed(std::uint8_t gridPosition)
{
    // Keys typed into a field are text, not keypad presses; the mouse and gamepads play on.
    return gridPosition < window->keyMap.keys.size() &&
           ((window->keyboardFocus && !window->typing() && keyQuery(window->keyMap.keys[gridPosition])) ||
            (window->heldPositions >> gridPosition & 1u) != 0);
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

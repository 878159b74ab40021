#pragma once

#include "app/MainLoopClock.h"
#include "debugger/Debugger.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowAppInterface.h"
#include "vm/VirtualMachine.h"

#include <SFML/System/Clock.hpp>

#include <cstdint>
#include <vector>

// Everything that lives for the whole run, built in start-up order and destroyed in
// reverse: the window, the front end, the machine, the debugger and the boot program.
class Application {
public:
    // Loads the font, opens the window, wires the machine and the debugger, and
    // boots the built-in program (pc 0x200, status Initialized).
    Application();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Runs passes until the user quits.
    void run();
    // One pass: the Pause key, the frame that is due, then the window's update.
    // True when the program is to end.
    bool runPass();

private:
    // Loads the shared font first: the window's widgets measure their texts with it.
    struct FontLoader {
        FontLoader();
    };
    FontLoader fontLoader;

public:
    MainWindow mainWindow;
    MainWindowAppInterface frontend;
    Chip8::VirtualMachine machine;
    Debugger debugger;
    std::vector<std::uint8_t> bootProgram;
    sf::Clock clock;         // wall time since the last frame accounting
    MainLoopClock loopClock; // Pause key, accumulator and pacing
};

// Creates and loads the shared font once; it lives until the process ends.
void loadApplicationFont();

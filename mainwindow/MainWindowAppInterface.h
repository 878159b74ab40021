#pragma once

#include "vm/VirtualMachine.h"

#include <SFML/Window/Keyboard.hpp>

#include <array>
#include <cstdint>
#include <functional>

class MainWindow;

// The machine's front end: the keypad read from the real-time keyboard through the window's key
// map, the mouse and the gamepads; the log kept in the window.
class MainWindowAppInterface : public Chip8::VirtualMachine::IApplicationFrontend {
public:
    // Answers whether a keyboard key is held right now.
    using KeyQuery = std::function<bool(sf::Keyboard::Key)>;

    explicit MainWindowAppInterface(MainWindow* window);

    // True while the keyboard key playing `gridPosition`, the on-screen key or a gamepad control
    // playing it is held; false for a position outside 0 to 15.
    bool isKeyPressed(std::uint8_t gridPosition) override;
    // Appends one printf-formatted line (at most 299 characters) to the window's vmLog.
    void log(const char* format, ...) override;
    // Empties the window's vmLog.
    void clearLog() override;

    MainWindow* window;                              // not owned
    KeyQuery keyQuery = sf::Keyboard::isKeyPressed;  // replaceable, so tests can hold keys
};

#pragma once

#include "vm/VirtualMachine.h"

#include <SFML/Window/Keyboard.hpp>

#include <array>
#include <cstdint>
#include <functional>

class MainWindow;

// A keyboard key that plays a keypad grid position, and its caption on the keypad.
struct GridKey {
    sf::Keyboard::Key key; // the key held
    const char* caption;   // its name on the on-screen keypad
};

// The one key map, by grid position: the block 1 2 3 4 / Q W E R / A S D F / Z X C V
// (main-row digits, not the numeric pad).
extern const std::array<GridKey, 16> gridKeys;

// The machine's front end: the keypad read from the real-time keyboard, the log kept in the window.
class MainWindowAppInterface : public Chip8::VirtualMachine::IApplicationFrontend {
public:
    // Answers whether a keyboard key is held right now.
    using KeyQuery = std::function<bool(sf::Keyboard::Key)>;

    explicit MainWindowAppInterface(MainWindow* window);

    // True while the key playing `gridPosition` is held; false for a position outside 0 to 15.
    bool isKeyPressed(std::uint8_t gridPosition) override;
    // Appends one printf-formatted line (at most 299 characters) to the window's vmLog.
    void log(const char* format, ...) override;
    // Empties the window's vmLog.
    void clearLog() override;

    MainWindow* window;                              // not owned
    KeyQuery keyQuery = sf::Keyboard::isKeyPressed;  // replaceable, so tests can hold keys
};

#pragma once

#include "files/KeyMap.h"
#include "mainwindow/PanelFactory.h"
#include "ui/Button.h"
#include "ui/HoldButton.h"
#include "ui/Label.h"

#include <SFML/Window/Keyboard.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The "Controls" tab's keypad: each key shows its keypad key and, in brackets, the keyboard
// key that plays it, and the mouse can hold it down. "Change keys" makes it the key map's
// editor: click a key, then press the keyboard key for it (Escape cancels); a keyboard key
// that played another keypad key swaps with it.
class KeypadPanel {
public:
    static const sf::Color choosingColor; // the key waiting for its keyboard key

    // Shows `keys`, which must outlive the panel.
    explicit KeypadPanel(KeyMap& keys);

    // The grid positions the mouse holds down now, one bit per position; none while the
    // panel is not on show or is changing keys.
    std::uint16_t heldPositions() const;
    // True while a key waits for its keyboard key: key presses are for the panel then.
    bool choosingKey() const { return chosen.has_value(); }
    // Gives the waiting key `key`, refuses it, or cancels on Escape.
    void takeKey(sf::Keyboard::Key key);
    // Ends the wait for a keyboard key, keeping the key map as it is.
    void cancelChoice();
    // Shows the key map again after it changed from outside.
    void showKeys();
    // Colours each key the program polled (`keyPolled`, by grid position) apart from the
    // others; true when a colour changed.
    bool showPolled(const bool (&keyPolled)[16]);

    std::function<bool()> isShown;                 // the panel is on show; set by the window
    std::function<void(const KeyMap&)> keysChanged; // the user changed the map

    std::shared_ptr<UI::Panel> root;                           // the panel to place
    std::shared_ptr<UI::Label> note;                           // what the keys do, or what changing them did
    std::array<std::shared_ptr<UI::Panel>, 16> cells;          // grid order; the window colours them by polling
    std::array<std::shared_ptr<UI::HoldButton>, 16> buttons;   // grid order
    std::shared_ptr<UI::Button> changeKeys;                    // "Change keys", "Done" while changing
    std::shared_ptr<UI::Button> defaultKeys;                   // puts the default map back

private:
    void click(std::uint8_t position);
    void toggleChanging();
    void restoreDefaults();
    void say(const std::string& text);
    void changed();

    KeyMap& keys;
    PanelFactory panels;
    bool changing = false;                // clicks choose keys instead of pressing them
    std::optional<std::uint8_t> chosen;   // the key waiting for its keyboard key
};

#pragma once

#include <SFML/Window/Keyboard.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Which keyboard key plays each keypad key, by grid position (row by row over
// 1 2 3 C / 4 5 6 D / 7 8 9 E / A 0 B F). Every key is a different one.
struct KeyMap {
    std::array<sf::Keyboard::Key, 16> keys; // by grid position

    // The block 1 2 3 4 / Q W E R / A S D F / Z X C V (main-row digits, not the numeric pad).
    static KeyMap defaults();

    // The grid position `key` plays; nullopt when it plays none.
    std::optional<std::uint8_t> positionOf(sf::Keyboard::Key key) const;
    // Puts `key` on `position`. A position that had `key` before takes `position`'s old key
    // instead, so every key stays a different one; that position, or nullopt.
    std::optional<std::uint8_t> assign(std::uint8_t position, sf::Keyboard::Key key);

    bool operator==(const KeyMap& other) const { return keys == other.keys; }
    bool operator!=(const KeyMap& other) const { return keys != other.keys; }
};

// A keyboard key's name as the settings file and the window show it ("Q", "1", "Space",
// "Numpad 4", "Left"); "" for a key without one.
std::string keyName(sf::Keyboard::Key key);
// The key named `name`, in any case; nullopt for a name no key has.
std::optional<sf::Keyboard::Key> keyFromName(const std::string& name);
// Why `key` cannot play a keypad key (the window uses it itself), or "" when it can.
std::string reservedKeyReason(sf::Keyboard::Key key);

// A key map the user asked for in part: the positions without a key take their default
// key, or when another position took that, the first default key left free.
KeyMap completeKeyMap(const std::array<std::optional<sf::Keyboard::Key>, 16>& chosen);

// "0" to "F": the keypad key at grid position `position`, as the settings file names it.
std::string keypadKeyName(std::uint8_t position);

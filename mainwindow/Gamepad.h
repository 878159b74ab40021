#pragma once

#include "files/ProgramDatabase.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The controls of a gamepad that play keypad keys, in the order of GamepadMap::keys.
enum class GamepadControl { up, down, left, right, a, b, count };

// What the gamepads are doing: the directions of their d-pads and sticks, their buttons.
struct GamepadState {
    bool up = false, down = false, left = false, right = false;
    std::uint32_t buttons = 0; // bit n: button n held (a is button 0, b is button 1)
};

// The keypad key (0x0 to 0xF) each control plays, or none.
struct GamepadMap {
    std::array<std::optional<std::uint8_t>, static_cast<std::size_t>(GamepadControl::count)> keys;

    // The keypad key `control` plays, or none.
    std::optional<std::uint8_t> operator[](GamepadControl control) const { return keys[static_cast<std::size_t>(control)]; }
};

// The controls as a program's key hints name them: up, down, left and right go to the d-pad,
// "action" to a, "second action" to b. A control the hints leave out plays its default
// (d-pad 2 8 4 6, a 5, b A) unless a hint already gives that keypad key to another control.
GamepadMap gamepadMap(const std::vector<KeyHint>& hints);

// The grid positions `state` holds under `map`, one bit per position.
std::uint16_t gamepadHeldPositions(const GamepadMap& map, const GamepadState& state);

// Every connected gamepad together, as sf::Joystick last updated them (the window's event
// loop does): a stick or hat beyond half way counts as its direction.
GamepadState readGamepads();

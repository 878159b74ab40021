/*
 * Turns a program's key hints into a gamepad layout, and a snapshot of the gamepads into the
 * keypad positions held under it. The layout depends on the hints alone; readGamepads merges the
 * pads into one state, which gamepadHeldPositions translates through the layout into a bit mask.
 * The table of defaults, the map's keys and the list of held controls are matched by index, so a
 * new control needs its place in each.
 */
#include "mainwindow/Gamepad.h"

#include "vm/VirtualMachine.h"

#include <SFML/Window/Joystick.hpp>

#include <algorithm>
#include <string>

namespace {

struct ControlDefault {
    const char* hint;        // the label of the hint for it
    std::uint8_t keypadKey;  // what it plays without one
};
// In GamepadControl order. Directions on the keypad's cross around 5, the usual action key.
const ControlDefault controls[] = {
    {"up", 0x2}, {"down", 0x8}, {"left", 0x4}, {"right", 0x6}, {"action", 0x5}, {"second action", 0xA},
};

} // namespace

GamepadMap gamepadMap(const std::vector<KeyHint>& hints)
{
    GamepadMap map;
    for (std::size_t control = 0; control < map.keys.size(); ++control) {
        const auto hinted = std::find_if(hints.begin(), hints.end(),
                                         [&](const KeyHint& hint) { return hint.label == controls[control].hint; });
        // With a hint "fire" on 0x5 and none for "action", the action button stays without a key
        // instead of doubling as fire.
        const auto usedElsewhere = std::find_if(hints.begin(), hints.end(), [&](const KeyHint& hint) {
            return (hint.key & 0xF) == controls[control].keypadKey;
        });
        // A control's own hint comes first, even when another hint shares its key; of several
        // hints with the same label the first counts.
        if (hinted != hints.end())
            map.keys[control] = static_cast<std::uint8_t>(hinted->key & 0xF);
        else if (usedElsewhere == hints.end())
            map.keys[control] = controls[control].keypadKey;
    }
    return map;
}

std::uint16_t gamepadHeldPositions(const GamepadMap& map, const GamepadState& state)
{
    const bool held[] = {state.up, state.down, state.left, state.right, (state.buttons & 1u) != 0,
                         (state.buttons & 2u) != 0};
    std::uint16_t positions = 0;
    // Controls that share a key set the same bit, so it stays held until both are released.
    for (std::size_t control = 0; control < map.keys.size(); ++control)
        if (held[control] && map.keys[control])
            positions = static_cast<std::uint16_t>(positions | 1u << Chip8::keypadKeyToGrid[*map.keys[control]]);
    return positions;
}

GamepadState readGamepads()
{
    constexpr float halfWay = 50.0f;
    GamepadState state;
    for (unsigned pad = 0; pad < sf::Joystick::Count; ++pad) {
        if (!sf::Joystick::isConnected(pad))
            continue;
        // Positive Y is down, for sticks and hats alike.
        for (const auto& [across, along] : {std::pair{sf::Joystick::X, sf::Joystick::Y},
                                            std::pair{sf::Joystick::PovX, sf::Joystick::PovY}}) {
            const float x = sf::Joystick::hasAxis(pad, across) ? sf::Joystick::getAxisPosition(pad, across) : 0.0f;
            const float y = sf::Joystick::hasAxis(pad, along) ? sf::Joystick::getAxisPosition(pad, along) : 0.0f;
            // Directions only accumulate, so a centred stick can't cancel a pressed hat, and two
            // pads can hold left and right at once.
            state.left = state.left || x <= -halfWay;
            state.right = state.right || x >= halfWay;
            state.up = state.up || y <= -halfWay;
            state.down = state.down || y >= halfWay;
        }
        // The cap keeps the shift below within the 32 bits of `buttons`.
        const unsigned buttons = std::min(sf::Joystick::getButtonCount(pad), 32u);
        for (unsigned button = 0; button < buttons; ++button)
            if (sf::Joystick::isButtonPressed(pad, button))
                state.buttons |= 1u << button;
    }
    return state;
}

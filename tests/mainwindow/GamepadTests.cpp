/*
 * Checks how a gamepad becomes keypad presses in two stages: hints and defaults choose a keypad
 * key for each control, then the held controls turn into a 16-bit mask of grid positions. The
 * first test compares whole maps as text, and the second builds its expected masks from keypad
 * keys. A control can end up with no key, and it then adds no bit.
 */
#include "mainwindow/Gamepad.h"

#include "vm/VirtualMachine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The map as text, "up down left right a b", with "-" for a control that plays nothing.
std::string shown(const GamepadMap& map)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::optional<std::uint8_t>& key : map.keys)
        text += std::string(text.empty() ? "" : " ") + (key ? hexDigits[*key] : '-');
    return text;
}

// Hinted keys win, and a control without a hint keeps its default only if no hint uses that key.
// With action on 2, up loses its default and shows "-", while b keeps A. With action on A, b is
// the one left without a key.
TEST(GamepadMapping, HintsMoveTheControlsAndDefaultsStayOutOfTheirWay)
{
    const struct {
        const char* name;
        std::vector<KeyHint> hints;
        const char* expected;
    } cases[] = {
        {"no hints: the cross around 5", {}, "2 8 4 6 5 A"},
        {"every control hinted",
         {{"up", 0x5}, {"down", 0x8}, {"left", 0x7}, {"right", 0x9}, {"action", 0x6}, {"second action", 0xF}},
         "5 8 7 9 6 F"},
        {"left, right and action only", {{"left", 0x4}, {"right", 0x6}, {"action", 0xA}}, "2 8 4 6 A -"},
        {"a hint on a default key takes it from its control",
         {{"left", 0x7}, {"right", 0x9}, {"action", 0x2}},
         "- 8 7 9 2 A"},
        {"other hints only block keys", {{"player 2 up", 0x5}, {"player 2 down", 0xA}}, "2 8 4 6 - -"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(gamepadMap(c.hints)), c.expected) << c.name;
}

TEST(GamepadMapping, HeldControlsHoldTheirKeypadKeysGridPositions)
{
    const GamepadMap defaults = gamepadMap({});
    // Keypad keys 2 and 4 sit at grid positions 1 and 4, so they set bits 1 and 4, which makes
    // 0x12.
    const auto positions = [](std::initializer_list<std::uint8_t> keypadKeys) {
        std::uint16_t bits = 0;
        for (std::uint8_t key : keypadKeys)
            bits = static_cast<std::uint16_t>(bits | 1u << Chip8::keypadKeyToGrid[key]);
        return bits;
    };
    GamepadState upLeft;
    upLeft.up = upLeft.left = true;
    GamepadState buttons;
    buttons.buttons = 0b111; // a, b and a third button, which plays nothing
    GamepadState everything;
    everything.up = everything.down = everything.left = everything.right = true;
    everything.buttons = ~0u;

    EXPECT_EQ(gamepadHeldPositions(defaults, GamepadState{}), 0);
    EXPECT_EQ(gamepadHeldPositions(defaults, upLeft), positions({0x2, 0x4}));
    EXPECT_EQ(gamepadHeldPositions(defaults, buttons), positions({0x5, 0xA}));
    EXPECT_EQ(gamepadHeldPositions(defaults, everything), positions({0x2, 0x8, 0x4, 0x6, 0x5, 0xA}));
    // A control that plays nothing holds nothing.
    const GamepadMap noB = gamepadMap({{"left", 0x4}, {"right", 0x6}, {"action", 0xA}});
    // Button a moved from 5 to A, which was b's default, so 5 is gone and b adds nothing.
    EXPECT_EQ(gamepadHeldPositions(noB, everything), positions({0x2, 0x8, 0x4, 0x6, 0xA}));
}

} // namespace

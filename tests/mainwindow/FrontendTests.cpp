/*
 * Drives the machine through a wired window to check which keypad presses it sees and which lines
 * the frontend logs. The key tests put keyboard keys in held, then either step a one-instruction
 * program or ask the frontend about a grid position directly. Positions run row by row over a 4 by
 * 4 block, so they can differ from keypad values: S is position 9 but plays key 8.
 */
#include "tests/mainwindow/WiredWindow.h"

#include <string>

namespace {

using FrontendKeypad = WiredWindow;

TEST_F(FrontendKeypad, EachKeyboardKeyPlaysItsKeypadKey)
{
    struct Case {
        sf::Keyboard::Key key;
        std::uint8_t keyValue; // what a program sees
    };
    const Case cases[] = {
        {sf::Keyboard::Num1, 0x1}, {sf::Keyboard::Num2, 0x2}, {sf::Keyboard::Num3, 0x3}, {sf::Keyboard::Num4, 0xC},
        {sf::Keyboard::Q, 0x4},    {sf::Keyboard::W, 0x5},    {sf::Keyboard::E, 0x6},    {sf::Keyboard::R, 0xD},
        {sf::Keyboard::A, 0x7},    {sf::Keyboard::S, 0x8},    {sf::Keyboard::D, 0x9},    {sf::Keyboard::F, 0xE},
        {sf::Keyboard::Z, 0xA},    {sf::Keyboard::X, 0x0},    {sf::Keyboard::C, 0xB},    {sf::Keyboard::V, 0xF},
    };
    load({0xE09E}); // skip the next word if the key in V0 is held
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        held = {c.key};
        // The program is a single instruction at 0x200 and each step moves pc past it, so pc must
        // be set back. A held key ends at 0x204, any other at 0x202.
        machine->pc = 0x200;
        machine->V[0] = c.keyValue;
        window->step();
        EXPECT_EQ(machine->pc, 0x204);

        machine->pc = 0x200;
        // The next key value must not count as held; the modulo wraps 0xF round to 0x0.
        machine->V[0] = static_cast<std::uint8_t>((c.keyValue + 1) % 16);
        window->step();
        EXPECT_EQ(machine->pc, 0x202);
    }
}

TEST_F(FrontendKeypad, NumericPadAndUnknownPositionsPlayNothing)
{
    held = {sf::Keyboard::Numpad1, sf::Keyboard::Numpad2, sf::Keyboard::Numpad3, sf::Keyboard::Numpad4};
    for (std::uint8_t position = 0; position < 16; ++position)
        EXPECT_FALSE(frontend->isKeyPressed(position)) << int(position);
    // With a key held, false for 16 and 255 shows that positions past 15 are refused, not merely
    // that the keyboard is idle.
    held = {sf::Keyboard::Num1};
    EXPECT_TRUE(frontend->isKeyPressed(0));
    EXPECT_FALSE(frontend->isKeyPressed(16));
    EXPECT_FALSE(frontend->isKeyPressed(255));
}

TEST_F(FrontendKeypad, WaitForKeyTakesTheLowestHeldGridPosition)
{
    load({0xF50A});
    window->step();
    EXPECT_EQ(machine->pc, 0x200); // no key: still waiting

    held = {sf::Keyboard::S, sf::Keyboard::W}; // grid 9 (key 8) and grid 5 (key 5)
    window->step();
    EXPECT_EQ(machine->pc, 0x202);
    EXPECT_EQ(machine->V[5], 5);
}

TEST_F(FrontendKeypad, LogKeepsTheLinesSinceTheLastClear)
{
    frontend->log("stale");
    frontend->clearLog();
    frontend->log("Mode: %s", "Chip8");
    frontend->log("%d%%", 50);
    EXPECT_EQ(parts->vmLog, (std::vector<std::string>{"Mode: Chip8", "50%"}));

    // A line is cut to its first 299 characters; the rest of the 400 is dropped.
    frontend->log("%s", std::string(400, 'x').c_str());
    EXPECT_EQ(parts->vmLog.back(), std::string(299, 'x'));

    load({0x6000});
    window->step(); // the machine writes mode and status before each step
    EXPECT_EQ(parts->vmLog, (std::vector<std::string>{"Mode: Chip8", "Status: Initialized"}));
}

} // namespace

/*
 * Exercises the on-screen keypad from input to machine: mouse events enter at the root widget,
 * keyboard keys come from held or are handed to the panel, and the result is read back as the
 * positions the machine sees held. Buttons, key map and masks share the grid position as their
 * index, not the keypad value. Mouse, tab and gamepad changes are followed by a window update
 * before their effect is checked, while a change to held shows at once.
 */
#include "tests/mainwindow/WiredWindow.h"

#include "files/Sha1.h"
#include "tests/platform/TemporaryFolder.h"

#include <string>

namespace {

// Fills only the event member that belongs to the type, because sf::Event keeps them in a union.
// Types other than MouseMoved are treated as left button events, so MouseLeft, which carries no
// position, is built separately below.
sf::Event mouse(sf::Event::EventType type, const sf::Vector2f& at)
{
    sf::Event event;
    event.type = type;
    if (type == sf::Event::MouseMoved) {
        event.mouseMove = {static_cast<int>(at.x), static_cast<int>(at.y)};
    } else {
        event.mouseButton.button = sf::Mouse::Left;
        event.mouseButton.x = static_cast<int>(at.x);
        event.mouseButton.y = static_cast<int>(at.y);
    }
    return event;
}

sf::Vector2f middleOf(const UI::Button& button)
{
    return button.position + button.size / 2.0f;
}

// The Controls tab's keypad, with the mouse and keys a user would use; a key map change is
// recorded as the application would save it.
class KeypadPanelTest : public WiredWindow {
protected:
    void SetUp() override
    {
        // Without a laid-out window there may be no panel to use, so the callback is not attached.
        if (!setUpLaidOut())
            return;
        panel().keysChanged = [this](const KeyMap& keys) { saved.push_back(keys); };
    }

    KeypadPanel& panel() { return *parts->keypadPanel; }
    void send(const sf::Event& event) { parts->root->handleEvent(event); }
    void clickOn(const UI::Button& button)
    {
        send(mouse(sf::Event::MouseButtonPressed, middleOf(button)));
        send(mouse(sf::Event::MouseButtonReleased, middleOf(button)));
    }
    // The keyboard key `key` pressed while the panel waits for one.
    void press(sf::Keyboard::Key key) { panel().takeKey(key); }
    // Grid positions the machine sees held, a bit each.
    std::uint16_t heldByMachine()
    {
        // Asks the frontend about each position in turn, so one mask combines keyboard, mouse and
        // gamepad. Keypad 5 at position 5 gives 0x20.
        std::uint16_t bits = 0;
        for (std::uint8_t position = 0; position < 16; ++position)
            if (frontend->isKeyPressed(position))
                bits = static_cast<std::uint16_t>(bits | 1u << position);
        return bits;
    }
    // Takes a grid position: 13 is the button for keypad 0.
    std::string caption(int position) { return parts->keypadButtons[position]->caption.getString(); }

    std::vector<KeyMap> saved; // each map the user made, in order
};

TEST_F(KeypadPanelTest, KeysShowTheirKeypadKeyAndKeyboardKey)
{
    EXPECT_EQ(caption(0), "1 [1]");
    EXPECT_EQ(caption(4), "4 [Q]");
    EXPECT_EQ(caption(13), "0 [X]");
    EXPECT_EQ(caption(15), "F [V]");

    KeyMap keys = KeyMap::defaults();
    keys.assign(13, sf::Keyboard::Numpad0);
    window->setKeyMap(keys);
    EXPECT_EQ(caption(13), "0 [Numpad 0]");
    const UI::HoldButton& key = *parts->keypadButtons[13];
    EXPECT_LE(key.caption.getLocalBounds().width, key.size.x) << "a long name fits its key";
}

TEST_F(KeypadPanelTest, ChangedKeysPlayTheKeypadSwapAndAreSaved)
{
    clickOn(*panel().changeKeys);
    EXPECT_EQ(panel().changeKeys->caption.getString(), "Done");
    clickOn(*parts->keypadButtons[4]); // keypad 4, on Q
    EXPECT_TRUE(panel().choosingKey());
    EXPECT_EQ(caption(4), "4 [?]");
    // Q still plays keypad 4 and W plays keypad 5 at this point, so an empty mask shows that
    // choosing silences the keyboard, not that the keys are unmapped.
    held = {sf::Keyboard::Q, sf::Keyboard::W};
    EXPECT_EQ(heldByMachine(), 0) << "keys pressed while choosing are not keypad presses";

    press(sf::Keyboard::Y);
    EXPECT_FALSE(panel().choosingKey());
    EXPECT_EQ(caption(4), "4 [Y]");
    // Must stop the test on failure, since back() on an empty vector is undefined.
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_TRUE(saved.back() == parts->keyMap);
    held = {sf::Keyboard::Y};
    EXPECT_EQ(heldByMachine(), 1u << 4);
    held = {sf::Keyboard::Q};
    EXPECT_EQ(heldByMachine(), 0);

    // W plays keypad 5: given to keypad 4, it swaps, so keypad 5 gets Y.
    clickOn(*parts->keypadButtons[4]);
    // Choosing a key leaves the panel in its changing mode, so the second choice needs only a
    // click on the keypad key. The swap keeps both keypad keys playable: Y moves from 4 to 5 as W
    // moves from 5 to 4.
    press(sf::Keyboard::W);
    EXPECT_EQ(caption(4), "4 [W]");
    EXPECT_EQ(caption(5), "5 [Y]");
    EXPECT_NE(panel().note->text.find("keypad 5"), std::string::npos) << panel().note->text;
    ASSERT_EQ(saved.size(), 2u);
    held = {sf::Keyboard::Y};
    EXPECT_EQ(heldByMachine(), 1u << 5);

    clickOn(*panel().defaultKeys);
    EXPECT_TRUE(parts->keyMap == KeyMap::defaults());
    EXPECT_EQ(caption(4), "4 [Q]");
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_TRUE(saved.back() == KeyMap::defaults());
    clickOn(*panel().defaultKeys); // already the defaults: nothing to save
    EXPECT_EQ(saved.size(), 3u);
}

TEST_F(KeypadPanelTest, EscapeCancelsAndReservedKeysAreRefused)
{
    clickOn(*panel().changeKeys);
    clickOn(*parts->keypadButtons[5]);
    // A refused key leaves the choice open and explains itself in the note, so a second refusal
    // can follow without clicking again.
    for (sf::Keyboard::Key reserved : {sf::Keyboard::F10, sf::Keyboard::Pause}) {
        press(reserved);
        EXPECT_TRUE(panel().choosingKey()) << "still waiting for a usable key";
        EXPECT_NE(panel().note->text.find("cannot play keypad 5"), std::string::npos) << panel().note->text;
    }
    press(sf::Keyboard::Escape);
    EXPECT_FALSE(panel().choosingKey());
    EXPECT_NE(panel().note->text.find("stays on W"), std::string::npos) << panel().note->text;
    EXPECT_TRUE(parts->keyMap == KeyMap::defaults());
    EXPECT_TRUE(saved.empty());
    EXPECT_FALSE(window->typing());

    // Leaving the tab while a key waits cancels too.
    clickOn(*parts->keypadButtons[5]);
    parts->tabs->selectTab(MainWindow::vmTab);
    // The check for a hidden tab is made after an update, once the window has had a chance to
    // notice the change.
    window->update();
    EXPECT_FALSE(panel().choosingKey());
}

TEST_F(KeypadPanelTest, ProgramKeyHintsFollowTheUsersKeys)
{
    TemporaryFolder folder;
    // Two instructions: set V0 to 1, then at 0x202 jump to 0x202, an endless loop. The database
    // entry is found by the SHA-1 of exactly these bytes.
    const std::vector<std::uint8_t> known = {0x60, 0x01, 0x12, 0x02};
    TemporaryFolder::write(folder.path + "/programs.json",
                           "{\"version\":1,\"programs\":{\"" + sha1Hex(known.data(), known.size()) +
                               "\":{\"title\":\"Space Game\",\"keys\":{\"left\":4,\"right\":6,\"a\":10}}}}");
    ProgramDatabase database(folder.path + "/programs.json");
    // Set before loading, so that the program can be looked up when its facts are asked for.
    session->database = &database;
    session->loadProgram(known);
    KeyMap keys = KeyMap::defaults();
    // Positions again, not keypad values: 4 and 6 happen to match, but keypad A sits at 12.
    keys.assign(4, sf::Keyboard::Left);
    keys.assign(6, sf::Keyboard::Right);
    keys.assign(12, sf::Keyboard::Space);
    window->setKeyMap(keys);
    EXPECT_EQ(programText(session->facts(), parts->keyMap), "Space Game\nKeys: left 4 [Left], right 6 [Right], action A [Space]");
    // The database is local to this test while the session belongs to the fixture, so the pointer
    // is cleared before the database is destroyed.
    session->database = nullptr;
}

TEST_F(KeypadPanelTest, MouseHoldsAKeyUntilReleasedOrMovedOffAlongsideTheKeyboard)
{
    const UI::HoldButton& five = *parts->keypadButtons[5];
    send(mouse(sf::Event::MouseButtonPressed, middleOf(five)));
    // The press is followed by an update before the machine is asked; the keyboard change below
    // needs none.
    window->update();
    EXPECT_EQ(heldByMachine(), 1u << 5);
    held = {sf::Keyboard::Num1};
    EXPECT_EQ(heldByMachine(), 1u << 5 | 1u << 0) << "mouse and keyboard together";
    send(mouse(sf::Event::MouseButtonReleased, middleOf(five)));
    window->update();
    EXPECT_EQ(heldByMachine(), 1u << 0);
    held.clear();

    // Each way must end the hold by itself. Three pixels up and left of the key's corner is just
    // outside it, and the release at 1, 1 happens away from the key.
    const struct {
        const char* name;
        sf::Event letGo;
    } ways[] = {
        {"moved off", mouse(sf::Event::MouseMoved, five.position - sf::Vector2f(3, 3))},
        {"left the window", [] {
             sf::Event event;
             event.type = sf::Event::MouseLeft;
             return event;
         }()},
        {"released elsewhere", mouse(sf::Event::MouseButtonReleased, {1, 1})},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        send(mouse(sf::Event::MouseButtonPressed, middleOf(five)));
        window->update();
        EXPECT_EQ(heldByMachine(), 1u << 5);
        send(way.letGo);
        window->update();
        EXPECT_EQ(heldByMachine(), 0);
        // Two of the ways leave the mouse button down, so this release lets the next round begin
        // with a fresh press.
        send(mouse(sf::Event::MouseButtonReleased, {1, 1}));
    }

    // While keys are being changed, and while the tab is hidden, a press holds nothing.
    clickOn(*panel().changeKeys);
    send(mouse(sf::Event::MouseButtonPressed, middleOf(five)));
    window->update();
    EXPECT_EQ(heldByMachine(), 0);
    send(mouse(sf::Event::MouseButtonReleased, {1, 1}));
    // A second click on the same button leaves the changing mode, so the next check depends on the
    // hidden tab alone.
    clickOn(*panel().changeKeys);
    parts->tabs->selectTab(MainWindow::vmTab);
    // The key keeps its old coordinates, but a press there must not reach it while another tab is
    // selected.
    send(mouse(sf::Event::MouseButtonPressed, middleOf(five)));
    window->update();
    EXPECT_EQ(heldByMachine(), 0);
}

TEST_F(KeypadPanelTest, GamepadsPlayTheKeypadThroughTheWindow)
{
    GamepadState state;
    state.right = true;
    state.buttons = 1; // a
    // Captured by reference, so changing state below changes what the next update reads; state has
    // to outlive those updates.
    parts->gamepads = [&state] { return state; };
    window->update();
    // Without program hints the defaults apply: right plays 6 and a plays 5, at positions 6 and 5,
    // so the mask is 0x60.
    EXPECT_EQ(heldByMachine(), 1u << Chip8::keypadKeyToGrid[6] | 1u << Chip8::keypadKeyToGrid[5]);
    state = GamepadState{};
    window->update();
    EXPECT_EQ(heldByMachine(), 0);
}

} // namespace

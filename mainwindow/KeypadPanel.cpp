/*
 * Builds a four by four grid of hold-down buttons that either reports which ones the mouse holds
 * or edits the key map, as the `changing` flag decides. While it is set, a click chooses a grid
 * position, and takeKey then assigns a keyboard key to it, refuses the key or cancels. Methods
 * that alter this state do so first and then call say, which redraws the captions from the map and
 * the state together. A user's edit reaches keysChanged only when the map really differs.
 */
#include "mainwindow/KeypadPanel.h"

#include "mainwindow/MainWindow.h"

#include <algorithm>

const sf::Color KeypadPanel::choosingColor(170, 120, 40, 255);

namespace {

const char* const playingNote =
    "The COSMAC VIP's keypad: each key shows, in brackets, the keyboard key that plays it. "
    "Click and hold a key to press it with the mouse.";
const char* const changingNote = "Click a key, then press the keyboard key for it.";

// Keys are "4 [Q]"; a long keyboard key's name gets smaller letters to fit its key.
void showCaption(UI::Button& button, const std::string& text)
{
    constexpr float widest = 58.0f;
    button.caption.setString(text);
    // Tries sizes 11 down to 7 and stops once the caption is no wider than 58; a name still too
    // wide at 7 stays that way.
    for (unsigned size = 12; size > 7 && button.caption.getLocalBounds().width > widest; --size)
        button.caption.setCharacterSize(size - 1);
}

} // namespace

KeypadPanel::KeypadPanel(KeyMap& keys_) : keys(keys_)
{
    root = panels.group(false);

    note = std::make_shared<UI::Label>(playingNote);
    note->minimumSize = {0, 56};
    note->characterSize = 11;
    setMargins(*note, 5, 5, 5, 0);
    root->add(note);

    for (int row = 0; row < 4; ++row) {
        auto keypadRow = panels.row();
        keypadRow->minimumSize = {20, 20};
        keypadRow->horizontalStretch = 1;
        for (int column = 0; column < 4; ++column) {
            // Positions count along the rows: row 2, column 1 is 4 * 2 + 1 = 9.
            const auto position = static_cast<std::uint8_t>(4 * row + column);
            auto cell = panels.row();
            cell->minimumSize = {0, 40};
            cell->horizontalStretch = 1;
            cell->background.setFillColor(MainWindow::keypadIdleColor);

            auto button = std::make_shared<UI::HoldButton>("");
            button->minimumSize = {20, 20};
            button->horizontalStretch = 1;
            button->verticalStretch = 1;
            setMargins(*button, 5, 5, 5, 5);
            button->hoverColor = MainWindow::keypadHoverColor;
            // The callback holds a bare `this`, so the panel must stay alive and at its address
            // while its buttons can be clicked.
            button->setCallback([this, position] { click(position); });
            cell->add(button);

            cells[position] = cell;
            buttons[position] = button;
            keypadRow->add(cell);
        }
        root->add(keypadRow);
    }

    auto buttonRow = panels.group(true);
    buttonRow->minimumSize = {0, 30}; // the row measures its buttons less their margins
    setMargins(*buttonRow, 3, 3, 3, 4);
    auto addButton = [&](const char* caption, std::function<void()> action) {
        auto button = std::make_shared<UI::Button>(caption);
        button->caption.setCharacterSize(11);
        button->normalColor = sf::Color(95, 95, 95, 255);
        button->minimumSize.y = 20;
        button->horizontalStretch = 1;
        setMargins(*button, 2, 2, 1, 1);
        // isShown is read at each click because the window sets it after construction; while it is
        // empty, the panel counts as shown.
        button->setCallback([this, action = std::move(action)] {
            if (!isShown || isShown())
                action();
        });
        buttonRow->add(button);
        return button;
    };
    changeKeys = addButton("Change keys", [this] { toggleChanging(); });
    defaultKeys = addButton("Default keys", [this] { restoreDefaults(); });
    root->add(buttonRow);

    // Needs all sixteen buttons and changeKeys to exist, so it comes last.
    showKeys();
}

std::uint16_t KeypadPanel::heldPositions() const
{
    if (changing || (isShown && !isShown()))
        return 0;
    // Bit n stands for position n: positions 0 and 5 held together give 1 + 32 = 33.
    std::uint16_t held = 0;
    for (std::size_t position = 0; position < buttons.size(); ++position)
        if (buttons[position]->held())
            held = static_cast<std::uint16_t>(held | 1u << position);
    return held;
}

void KeypadPanel::showKeys()
{
    for (std::uint8_t position = 0; position < buttons.size(); ++position) {
        // An empty `chosen` equals no position, so no key shows "?" unless one is waiting.
        const bool waiting = chosen == position;
        showCaption(*buttons[position],
                    keypadKeyName(position) + " [" + (waiting ? "?" : keyName(keys.keys[position])) + "]");
        // A transparent button lets the cell behind it show, and with it the polled colour that
        // showPolled sets there.
        buttons[position]->normalColor = waiting ? choosingColor : sf::Color::Transparent;
    }
    changeKeys->caption.setString(changing ? "Done" : "Change keys");
}

void KeypadPanel::click(std::uint8_t position)
{
    if (!changing || (isShown && !isShown()))
        return;
    // A click while another key waits simply moves the wait to this one; nothing has been assigned
    // yet.
    chosen = position;
    say("Press the keyboard key for keypad " + keypadKeyName(position) + ", or Escape to keep " +
        keyName(keys.keys[position]) + ".");
}

void KeypadPanel::takeKey(sf::Keyboard::Key key)
{
    if (!chosen)
        return;
    const std::uint8_t position = *chosen;
    if (key == sf::Keyboard::Escape) {
        cancelChoice();
        return;
    }
    // A refusal leaves `chosen` set, so the same keypad key goes on waiting.
    if (const std::string reason = reservedKeyReason(key); !reason.empty()) {
        say("That key cannot play keypad " + keypadKeyName(position) + ": " + reason +
            ". Press another, or Escape to keep " + keyName(keys.keys[position]) + ".");
        return;
    }
    // Read before assign overwrites it, both for the message and to tell whether anything changed.
    // If W played another keypad key and this one had Q, this one gets W and the other takes Q.
    const sf::Keyboard::Key old = keys.keys[position];
    const std::optional<std::uint8_t> swapped = keys.assign(position, key);
    // Cleared before say, whose redraw would otherwise still show this key as waiting.
    chosen.reset();
    std::string text = "Keypad " + keypadKeyName(position) + " is on " + keyName(key) + " now";
    if (swapped)
        text += "; keypad " + keypadKeyName(*swapped) + ", which " + keyName(key) + " played, takes " + keyName(old);
    say(text + ".");
    if (old != key)
        changed();
}

void KeypadPanel::cancelChoice()
{
    if (!chosen)
        return;
    const std::uint8_t position = *chosen;
    // Only the choice ends here; `changing` stays on, so the message repeats how to choose the
    // next key.
    chosen.reset();
    say("Keypad " + keypadKeyName(position) + " stays on " + keyName(keys.keys[position]) + ". " + changingNote);
}

void KeypadPanel::toggleChanging()
{
    changing = !changing;
    // Drops an unfinished choice, so no key is left waiting after "Done".
    chosen.reset();
    say(changing ? changingNote : playingNote);
}

void KeypadPanel::restoreDefaults()
{
    chosen.reset();
    // Compared before the map is overwritten, so restoring a map already at its defaults reports
    // no change.
    const bool different = keys != KeyMap::defaults();
    keys = KeyMap::defaults();
    say("The default keys are back.");
    if (different)
        changed();
}

void KeypadPanel::say(const std::string& text)
{
    // The label's lines are rebuilt by hand after its text is assigned.
    note->text = text;
    note->rebuildLines();
    showKeys();
}

void KeypadPanel::changed()
{
    if (keysChanged)
        keysChanged(keys);
}

bool KeypadPanel::showPolled(const bool (&keyPolled)[16])
{
    bool changed = false;
    for (std::size_t position = 0; position < cells.size(); ++position) {
        const sf::Color color = keyPolled[position] ? MainWindow::keypadPolledColor : MainWindow::keypadIdleColor;
        // Only a differing colour is written and counted, so an unchanged poll returns false. The
        // local `changed` hides the method of that name here.
        if (cells[position]->background.getFillColor() != color) {
            cells[position]->background.setFillColor(color);
            changed = true;
        }
    }
    return changed;
}

/*
 * Checks the tool bar's slot captions, how a long message is shortened, and that buttons and
 * keyboard shortcuts agree. For the last, captionKey reads the key out of a button's caption and
 * collectButtons finds the visible buttons. The test then clicks a button and presses its key from
 * the same prepared state and compares the two results as text. New buttons with a key in their
 * caption are therefore covered without a change here.
 */
#include "tests/mainwindow/WiredWindow.h"

#include "mainwindow/ToolbarPanel.h"
#include "tests/platform/TemporaryFolder.h"
#include "ui/Button.h"

#include <ctime>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A local time on the given day.
std::time_t localTime(int year, int month, int day, int hour, int minute)
{
    std::tm when{};
    // std::tm counts years from 1900 and months from 0, so December 2026 is stored as 126 and 11.
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    // A negative value makes mktime work out whether daylight saving time applies on that day.
    when.tm_isdst = -1;
    return std::mktime(&when);
}

TEST(SlotCaption, NumberFromOneAndTheTimeOfTheSave)
{
    // A fixed present keeps the expected captions the same on whatever day the test runs.
    const std::time_t now = localTime(2026, 12, 17, 15, 30);
    struct Case {
        int slot;
        std::optional<std::time_t> saved;
        const char* expected;
    };
    const Case cases[] = {
        {0, std::nullopt, "1  empty"},
        {4, localTime(2026, 12, 17, 9, 5), "5  09:05"},   // today: the time
        {2, localTime(2026, 12, 16, 23, 59), "3  Dec 16"}, // another day this year
        {1, localTime(2025, 12, 17, 15, 30), "2  2025-12-17"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(slotCaption(c.slot, c.saved, now), c.expected);
}

using Toolbar = WiredWindow;

TEST_F(Toolbar, ASaveShowsItsTimeOverThePreview)
{
    TemporaryFolder folder;
    parts->slotFolder = folder.path + "/savestates";
    // The folder was changed after the window was set up, so the slots are read again from the
    // new, empty one.
    for (int slot = 0; slot < MainWindow::SlotCount; ++slot)
        window->showSlotPicture(slot);
    EXPECT_EQ(parts->toolbarPanel->slotCaptions[3]->text, "4  empty");

    load({0x1200});
    window->update();
    window->saveState(3);
    EXPECT_EQ(parts->toolbarPanel->slotCaptions[3]->text, slotCaption(3, std::time(nullptr), std::time(nullptr)));
    // The next slot keeps its caption: a save changes its own slot.
    EXPECT_EQ(parts->toolbarPanel->slotCaptions[4]->text, "5  empty");
}

TEST_F(Toolbar, ALongPathInAMessageLosesItsMiddleNotItsEnds)
{
    // Sets a known width, since the width decides how much of the path fits.
    window->onResize(1280, 720);
    const std::string folder = "/home/somebody/with/a/rather/deep/folder/tree/of/programs/and/more/folders";
    const std::string message = "Could not read " + folder + "/pong.ch8: it is empty.";
    window->showMessage(message);
    EXPECT_EQ(parts->messageLabel->text, message); // the whole text is kept

    std::string shown;
    // A space follows each line, so text broken between words still matches as one string. This is
    // also why the last search text ends in a space.
    for (const sf::Text& line : parts->messageLabel->lines)
        shown += line.getString().toAnsiString() + " ";
    EXPECT_NE(shown.find("Could not read /home/"), std::string::npos) << shown;
    EXPECT_NE(shown.find(".../"), std::string::npos) << shown;
    EXPECT_NE(shown.find("/pong.ch8: it is empty. "), std::string::npos) << shown;
    EXPECT_LT(shown.size(), message.size()) << shown;
}

// The key a caption names in its last word, as "F5", "Ctrl+O" or "Shift+F11"; none when it names none.
std::optional<sf::Event::KeyEvent> captionKey(const std::string& caption)
{
    // With no space in the caption, find_last_of returns npos and adding 1 wraps to 0, so the
    // whole caption is the word.
    std::string word = caption.substr(caption.find_last_of(' ') + 1);
    sf::Event::KeyEvent key{};
    // Each pass removes one modifier: "Shift+F11" sets shift and leaves "F11". Another word before
    // a plus means the caption names no key.
    for (std::size_t plus; (plus = word.find('+')) != std::string::npos; word.erase(0, plus + 1)) {
        const std::string modifier = word.substr(0, plus);
        if (modifier == "Ctrl")
            key.control = true;
        else if (modifier == "Shift")
            key.shift = true;
        else
            return std::nullopt;
    }
    // SFML numbers the letters and the function keys in sequence, so "O" is A + 14 and "F11" is F1
    // + 10. The digits are checked before std::stoi, which would throw on a word such as "File".
    if (word.size() == 1 && word[0] >= 'A' && word[0] <= 'Z')
        key.code = static_cast<sf::Keyboard::Key>(sf::Keyboard::A + (word[0] - 'A'));
    else if (word.size() >= 2 && word[0] == 'F' && word.find_first_not_of("0123456789", 1) == std::string::npos &&
             std::stoi(word.substr(1)) >= 1 && std::stoi(word.substr(1)) <= 15)
        key.code = static_cast<sf::Keyboard::Key>(sf::Keyboard::F1 + std::stoi(word.substr(1)) - 1);
    else
        return std::nullopt;
    return key;
}

// Every button on show below `widget`.
void collectButtons(const std::shared_ptr<UI::Entity>& widget, std::vector<std::shared_ptr<UI::Button>>& buttons)
{
    // A hidden container hides what is in it, so the walk stops here and its buttons are not
    // collected.
    if (!widget->visible)
        return;
    if (auto button = std::dynamic_pointer_cast<UI::Button>(widget))
        buttons.push_back(button);
    else if (auto panel = std::dynamic_pointer_cast<UI::Panel>(widget))
        for (const auto& child : panel->children)
            collectButtons(child, buttons);
    else if (auto tabs = std::dynamic_pointer_cast<UI::TabbedInterface>(widget))
        collectButtons(tabs->root, buttons);
}

// A window whose file dialog is counted and cancelled.
class ButtonKeys : public WiredWindow {
protected:
    void SetUp() override
    {
        if (!setUpLaidOut())
            return;
        // Replaces the real dialog, which would wait for a user. The count gives the Load button
        // an effect that seen() can show.
        parts->chooseProgram = [this](std::string&) {
            ++dialogsOpened;
            return Platform::DialogResult::Cancelled;
        };
        // The tab is chosen before the layout, so its buttons have their places when the test
        // clicks them.
        parts->tabs->selectTab(MainWindow::debugTab);
        window->onResize(1280, 720);
        window->update();
    }

    // Inside a subroutine, paused, with a step in the history.
    void prepare()
    {
        // The code starts at 200, so the call leads to 206, where V3 is raised, and 208 returns to
        // 202.
        load({0x2206, 0x6001, 0x1204, 0x7301, 0x00EE}); // call 206; V0 = 1; loop | V3 += 1; return
        // Runs the call: pc is 206 with a return address on the stack. The ways of stepping now
        // end differently: one instruction gives pc 208, while leaving the subroutine gives pc
        // 202, both with V3 at 1.
        session->stepInto();
        window->clearMessage();
        window->update();
        dialogsOpened = 0;
    }

    // What the user sees of the machine and the window.
    std::string seen() const
    {
        std::ostringstream text;
        // The casts to int matter for the byte-sized registers, which a stream would otherwise
        // print as characters.
        text << "pc " << machine->pc << ", sp " << static_cast<int>(machine->sp) << ", status "
             << static_cast<int>(machine->status) << ", V0 " << static_cast<int>(machine->V[0]) << ", V3 "
             << static_cast<int>(machine->V[3]) << ", dialogs " << dialogsOpened << ", message \""
             << parts->messageLabel->text << "\"";
        return text.str();
    }

    int dialogsOpened = 0;
};

TEST_F(ButtonKeys, AKeyInAButtonsCaptionDoesWhatTheButtonDoes)
{
    std::vector<std::shared_ptr<UI::Button>> buttons;
    collectButtons(parts->root, buttons);
    int withKeys = 0;
    for (const auto& button : buttons) {
        const std::string caption = button->caption.getString().toAnsiString();
        const std::optional<sf::Event::KeyEvent> key = captionKey(caption);
        if (!key)
            continue;
        SCOPED_TRACE(caption);
        ++withKeys;
        prepare();
        // Taken after prepare, so a button that does nothing is caught; otherwise a dead button
        // and a dead key would count as equal.
        const std::string before = seen();
        const sf::Vector2f centre = button->position + button->size / 2.0f;
        button->handleEvent(TestEvents::click(sf::Event::MouseButtonPressed, centre));
        button->handleEvent(TestEvents::click(sf::Event::MouseButtonReleased, centre));
        const std::string clicked = seen();
        EXPECT_NE(clicked, before) << "the button does something to show";

        // Puts the machine, message and dialog count back to the same start, so the key does not
        // act on what the click left.
        prepare();
        window->handleShortcut(*key);
        EXPECT_EQ(seen(), clicked);
    }
    // The tool bar's Load, Play and Step, and the Debug tab's stepping buttons.
    EXPECT_GE(withKeys, 8);
}

} // namespace

/*
 * Drives a main window through its public actions (step, play, stop, resize, shortcuts) and then
 * reads the machine and the widgets to see what came of them. The tests share the WiredWindow
 * fixture under another name, which supplies the machine, the window and the access to its parts.
 * What the machine does reaches the keypad squares through update(), and sizes reach the widgets
 * through onResize(), so a test makes that call before it looks at the result.
 */
#include "tests/mainwindow/WiredWindow.h"
#include "ui/TabbedInterface.h"

#include <cmath>
#include <string>

namespace {

using MainWindowUpdate = WiredWindow;

TEST_F(MainWindowUpdate, KeypadSquaresLightForPolledKeysUntilReset)
{
    // The flags are set by hand, so no program has to run to poll a key. Squares 3 and 12 should
    // light and the other fourteen stay idle.
    machine->keyPolled[3] = true;
    machine->keyPolled[12] = true;
    EXPECT_FALSE(window->update());
    for (int position = 0; position < 16; ++position) {
        const bool polled = position == 3 || position == 12;
        EXPECT_EQ(parts->keypadCells[position]->background.getFillColor(),
                  polled ? MainWindow::keypadPolledColor : MainWindow::keypadIdleColor)
            << position;
    }
    // Stop clears the polled flags, and the update after it repaints the squares.
    window->stop();
    window->update();
    EXPECT_EQ(parts->keypadCells[3]->background.getFillColor(), MainWindow::keypadIdleColor);
}

TEST_F(MainWindowUpdate, ResizeLaysTheListingOutWithMoreRows)
{
    parts->tabs->selectTab(2); // "Debug": the list is laid out only while shown
    const std::int32_t before = parts->disassemblyList->pageSize();
    ASSERT_GT(before, 10);

    // The window grows by 180 pixels in height at the same width, so extra rows can come from the
    // height alone.
    window->onResize(1280, 900);
    EXPECT_GT(parts->disassemblyList->pageSize(), before);
    EXPECT_EQ(parts->window.getView().getSize(), sf::Vector2f(1280, 900));

    window->onResize(0, 0); // minimised: lays out at nothing and draws nothing
    window->onResize(1280, 720);
    // The same row count as at the start shows that the pass through a size of zero left nothing
    // behind in the layout.
    EXPECT_EQ(parts->disassemblyList->pageSize(), before);
}

TEST_F(MainWindowUpdate, RunControlActions)
{
    // V0 := 5, then add 1 at 202 and jump back to 202. V0 therefore counts the passes through the
    // loop, and 5 means that no addition has run yet.
    load({0x6005, 0x7001, 0x1202});
    window->step();
    EXPECT_EQ(machine->pc, 0x202);
    EXPECT_EQ(machine->status, Chip8::Running);

    window->pause();
    EXPECT_EQ(machine->status, Chip8::Stopped);
    window->runFrame();
    EXPECT_EQ(machine->V[0], 5); // a stopped machine's frames do nothing
    window->step();
    EXPECT_EQ(machine->V[0], 6); // but a step executes exactly one instruction
    EXPECT_EQ(machine->status, Chip8::Stopped);

    window->play();
    EXPECT_EQ(machine->status, Chip8::Running);
    // How many instructions a frame runs depends on the speed, so the check asks for more than 6
    // and not for an exact value.
    window->runFrame();
    EXPECT_GT(machine->V[0], 6);

    window->stop();
    EXPECT_EQ(machine->pc, 0x200);
    EXPECT_EQ(machine->V[0], 0);
    EXPECT_EQ(machine->memory[0x200], 0x60); // the program is back in memory
    EXPECT_EQ(machine->memory[0x205], 0x02);
    EXPECT_EQ(machine->status, Chip8::Stopped);
    window->play();
    window->runFrame();
    // More than 5 needs the load at 200 and at least one addition after it.
    EXPECT_GT(machine->V[0], 5); // runs again from the start
}

TEST_F(MainWindowUpdate, RejectedInstructionStopsTheMachineAndShowsWhyUntilStop)
{
    // The address is that of the third word: 200, 202, then 204.
    const std::string message = "Instruction F0FF at 204: F0NN not supported yet";
    struct Case {
        const char* how;
        void (MainWindow::*run)();
    };
    // Pointers to members let the same checks run over both ways of executing, a single step and a
    // whole frame.
    const Case cases[] = {{"step", &MainWindow::step}, {"frame", &MainWindow::runFrame}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        load({0x6001, 0x6102, 0xF0FF, 0x6203});
        testing::internal::CaptureStderr();
        // Stepping needs all three rounds: two loads, then the refused word. Rounds after the
        // machine has stopped must change nothing.
        for (int i = 0; i < 3; ++i)
            (window.get()->*c.run)();
        EXPECT_NE(testing::internal::GetCapturedStderr().find(message), std::string::npos);
        // The program counter stays on the refused word instead of moving past it, and V2 still at
        // 0 shows that the word behind it never ran.
        EXPECT_EQ(machine->pc, 0x204);
        EXPECT_EQ(machine->V[1], 2);
        EXPECT_EQ(machine->V[2], 0);
        EXPECT_EQ(machine->status, Chip8::Stopped);
        EXPECT_EQ(parts->messageLabel->text, message);
        EXPECT_FALSE(parts->messageLabel->lines.empty());
        EXPECT_FALSE(window->update());

        window->clearMessage();
        window->step(); // stepping onto the word again says so again
        EXPECT_EQ(parts->messageLabel->text, message);

        window->stop();
        EXPECT_TRUE(parts->messageLabel->text.empty());
        // The wrapped lines are checked besides the text, because a label could lose its text and
        // still hold the old lines.
        EXPECT_TRUE(parts->messageLabel->lines.empty());
    }
}

TEST_F(MainWindowUpdate, MessageLineTakesOnlyTheToolBarWidthLeftOver)
{
    const sf::Vector2f screenSize = parts->screenWidget->size;
    // 1280 less the side panel's 300 and 10 of spacing leaves 970 for the screen.
    EXPECT_EQ(screenSize.x, 1280 - 300 - 10);

    window->showMessage("A long message that needs several lines to be read in the narrow space left on the tool bar");
    window->onResize(1280, 720);
    // A long message must wrap within its own space and not take room from the screen.
    EXPECT_EQ(parts->screenWidget->size, screenSize);

    const auto& toolbarItems = parts->toolbar->children;
    // The message label has to be the last item of the tool bar and the button strip the one
    // before it, as the cast below relies on that order.
    ASSERT_EQ(toolbarItems.back(), parts->messageLabel);
    const auto& strip = *std::static_pointer_cast<UI::Panel>(toolbarItems[toolbarItems.size() - 2]);
    const float stripRight = strip.background.getPosition().x + strip.size.x;
    EXPECT_NEAR(parts->messageLabel->position.x, stripRight + 5, 0.5f);
    EXPECT_GT(parts->messageLabel->size.x, 100);
    // The label ends 5 pixels before the window's edge: at 1275 here and at 1595 after the window
    // grows to 1600.
    EXPECT_NEAR(parts->messageLabel->position.x + parts->messageLabel->size.x, 1280 - 5, 0.5f);
    EXPECT_GT(parts->messageLabel->lines.size(), 1u);

    window->onResize(1600, 720);
    EXPECT_NEAR(parts->messageLabel->position.x + parts->messageLabel->size.x, 1600 - 5, 0.5f);
}

// Adding a tab selects it, so the window must select its first tabs explicitly at the end.
TEST_F(MainWindowUpdate, StartsOnControlsAndDisassemblyAndKeepsTheSidePanelWidthWhenGrown)
{
    ASSERT_EQ(parts->tabs->tabs.size(), 5u);
    EXPECT_EQ(parts->tabs->selectedIndex, 0);
    EXPECT_TRUE(parts->tabs->tabs[0].page->visible);
    for (std::size_t hidden = 1; hidden < 5; ++hidden)
        EXPECT_FALSE(parts->tabs->tabs[hidden].page->visible) << hidden;
    // The third page holds a second set of tabs as its first child, and that set must start on its
    // own first tab too.
    const auto inner = std::dynamic_pointer_cast<UI::TabbedInterface>(parts->tabs->tabs[2].page->children.at(0));
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->selectedIndex, 0);

    for (const sf::Vector2u size : {sf::Vector2u(1280, 720), sf::Vector2u(1600, 900)}) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        window->onResize(size.x, size.y);
        EXPECT_EQ(parts->tabs->size.x, 300.0f);
        // The width gained goes to the screen: 970 at 1280 and 1290 at 1600, with the tabs at 300
        // both times.
        EXPECT_EQ(parts->screenWidget->size.x, static_cast<float>(size.x) - 300 - 10);
    }
}

TEST_F(MainWindowUpdate, Shortcuts)
{
    load({0x6007});
    const auto press = [this](sf::Keyboard::Key code, bool control) {
        // The fields after the key code are alt, control, shift and system, so only control
        // varies.
        return window->handleShortcut({code, false, control, false, false});
    };
    EXPECT_FALSE(press(sf::Keyboard::O, false)); // O alone opens nothing
    // F10 steps once, which runs the one instruction loaded: V0 becomes 7 and the counter moves to
    // 202.
    EXPECT_FALSE(press(sf::Keyboard::F10, false));
    EXPECT_EQ(machine->V[0], 7);
    EXPECT_EQ(machine->pc, 0x202);
    EXPECT_TRUE(press(sf::Keyboard::Escape, false));
    EXPECT_TRUE(parts->window.isOpen()); // closes with the window object, not here
}

} // namespace

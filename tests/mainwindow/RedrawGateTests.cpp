#include "mainwindow/RedrawGate.h"
#include "tests/mainwindow/WiredWindow.h"

#include <functional>

namespace {

using RedrawGateTest = WiredWindow;

const sf::Time start = sf::seconds(5);

TEST_F(RedrawGateTest, FirstPassPresents)
{
    RedrawGate gate;
    gate.look(*window);
    EXPECT_TRUE(gate.mustPresent(false, sf::Time::Zero));
}

// Each row changes one thing after a presented picture; the pass must present
// exactly when something shown can differ, an event came, or the wait ran out.
TEST_F(RedrawGateTest, PresentsOnlyWhenSomethingShownMayHaveChanged)
{
    load({0x6005, 0x7001, 0x1202});
    window->step();
    window->update();

    struct Case {
        const char* what;
        std::function<void()> change;
        bool eventTaken;
        sf::Time later;
        bool presents;
        int tab = MainWindow::controlsTab; // the tab open: only what it shows counts
    };
    constexpr int vm = MainWindow::vmTab, debug = MainWindow::debugTab;
    const auto nothing = [] {};
    const Case cases[] = {
        {"nothing", nothing, false, sf::Time::Zero, false},
        {"nothing, just under the wait", nothing, false, sf::milliseconds(249), false},
        {"nothing, the wait ran out", nothing, false, sf::milliseconds(250), true},
        {"an event", nothing, true, sf::Time::Zero, true},
        {"a display cell", [&] { machine->display[3 * 128 + 5] = 1; }, false, sf::Time::Zero, true},
        {"a cell outside the view", [&] { machine->display[64 * 128] = 1; }, false, sf::Time::Zero, false},
        {"the display size", [&] { machine->largeDisplay = true; }, false, sf::Time::Zero, true},
        {"a register", [&] { machine->V[0xA] = 0x2F; }, false, sf::Time::Zero, true, vm},
        {"a register on a hidden tab", [&] { machine->V[0xA] = 0x2F; }, false, sf::Time::Zero, false},
        {"the status", [&] { machine->status = Chip8::Stopped; }, false, sf::Time::Zero, true, vm},
        {"the mode", [&] { machine->superChipMode = true; }, false, sf::Time::Zero, true, vm},
        {"the rate", [&] { machine->instructionsPerSecond = 500; }, false, sf::Time::Zero, true, vm},
        {"the delay timer", [&] { machine->delayTimer = 30; }, false, sf::Time::Zero, true, vm},
        {"the sound timer, not shown", [&] { machine->soundTimer = 30; }, false, sf::Time::Zero, false},
        {"a keypad square",
         [&] { window->keypadCells[6]->background.setFillColor(MainWindow::keypadPolledColor); }, false,
         sf::Time::Zero, true},
        {"the message", [&] { window->showMessage("A refused file"); }, false, sf::Time::Zero, true},
        {"the message cleared", [&] { window->clearMessage(); }, false, sf::Time::Zero, true},
        {"a listed word", [&] { machine->memory[0x203] = 0x02; }, false, sf::Time::Zero, true, debug},
        {"a listed word on a hidden tab", [&] { machine->memory[0x203] = 0x02; }, false, sf::Time::Zero, false, vm},
        {"a word out of the listing's sight", [&] { machine->memory[0xF00] = 0x02; }, false, sf::Time::Zero, false,
         debug},
        {"the current line", [&] { machine->pc = 0x204; }, false, sf::Time::Zero, true, debug},
        {"a breakpoint", [&] { debugger.breakpoints.toggleAt(0x202); }, false, sf::Time::Zero, true, debug},
        {"the open tab", [&] { window->tabs->selectTab(1); }, false, sf::Time::Zero, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window->tabs->selectTab(c.tab);
        window->debuggerPanel->refresh(); // a pass brings pc's rows into the listing's sight
        RedrawGate gate;
        gate.look(*window);
        gate.presented(start);
        c.change();
        gate.look(*window);
        EXPECT_EQ(gate.mustPresent(c.eventTaken, start + c.later), c.presents);
    }
}

using RedrawingWindow = WiredWindow;

TEST_F(RedrawingWindow, UpdatePresentsOnlyChangedPicturesAndResizeCountsAsOne)
{
    load({0x6005, 0x7001, 0x1202});
    window->tabs->selectTab(MainWindow::vmTab); // where a step shows
    const RedrawGate& gate = window->redrawGate;
    // The display's first events (mapping, focus) draw; then the passes settle.
    sf::Time presentedAt;
    bool settled = false;
    for (int pass = 0; pass < 50 && !settled; ++pass) {
        window->update();
        settled = pass > 0 && gate.presentedAt == presentedAt;
        presentedAt = gate.presentedAt;
    }
    ASSERT_TRUE(settled);

    window->step();
    window->update();
    EXPECT_GT(gate.presentedAt, presentedAt);

    window->onResize(1280, 720);
    presentedAt = gate.presentedAt;
    window->update();
    EXPECT_EQ(gate.presentedAt, presentedAt);
}

} // namespace

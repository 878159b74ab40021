#include "mainwindow/RedrawGate.h"
#include "tests/mainwindow/WiredWindow.h"

#include <SFML/System/Sleep.hpp>

#include <functional>

namespace {

using RedrawGateTest = WiredWindow;

const sf::Time start = sf::seconds(5);

TEST_F(RedrawGateTest, FirstPassPresents)
{
    RedrawGate gate;
    gate.look(machine->getDisplay());
    EXPECT_TRUE(gate.mustPresent(false, sf::Time::Zero));
}

// Each row changes one thing after a presented picture; the gate must present exactly when
// a cell shown can differ, a widget changed, or the wait ran out.
TEST_F(RedrawGateTest, PresentsOnlyWhenTheDisplayAWidgetOrTheWaitSaysSo)
{
    struct Case {
        const char* what;
        std::function<void()> change;
        bool widgetsChanged;
        sf::Time later;
        bool presents;
    };
    const auto nothing = [] {};
    const Case cases[] = {
        {"nothing", nothing, false, sf::Time::Zero, false},
        {"nothing, just under the wait", nothing, false, sf::milliseconds(249), false},
        {"nothing, the wait ran out", nothing, false, sf::milliseconds(250), true},
        {"a widget or an event", nothing, true, sf::Time::Zero, true},
        {"a display cell", [&] { machine->display[3 * 128 + 5] = 1; }, false, sf::Time::Zero, true},
        {"a cell outside the view", [&] { machine->display[64 * 128] = 1; }, false, sf::Time::Zero, false},
        {"the display size", [&] { machine->largeDisplay = true; }, false, sf::Time::Zero, true},
        {"a register: the panels tell", [&] { machine->V[0xA] = 0x2F; }, false, sf::Time::Zero, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        machine->reset();
        RedrawGate gate;
        gate.look(machine->getDisplay());
        gate.presented(start);
        c.change();
        gate.look(machine->getDisplay());
        EXPECT_EQ(gate.mustPresent(c.widgetsChanged, start + c.later), c.presents);
    }
}

// The cells a pass must draw again: the smallest rectangle holding every cell that differs
// from the picture presented, the whole display when its size changed or none was presented.
TEST_F(RedrawGateTest, ChangedAreaHoldsEveryDifferingCell)
{
    struct Case {
        const char* what;
        std::function<void()> change;
        bool presentedBefore;
        RedrawGate::Area area;
    };
    const auto nothing = [] {};
    const auto lit = [&](unsigned column, unsigned row) { machine->display[row * 128 + column] = 1; };
    const Case cases[] = {
        {"nothing presented yet", nothing, false, {0, 0, 128, 64}},
        {"nothing changed", nothing, true, {0, 0, 0, 0}},
        {"one cell", [&] { lit(5, 3); }, true, {5, 3, 6, 4}},
        {"the first and last rows' edge cells", [&] { lit(0, 0); lit(127, 63); }, true, {0, 0, 128, 64}},
        {"cells far apart", [&] { lit(127, 7); lit(0, 40); }, true, {0, 7, 128, 41}},
        {"a block", [&] { lit(20, 10); lit(27, 10); lit(23, 14); }, true, {20, 10, 28, 15}},
        {"the widest row in the middle", [&] { lit(40, 5); lit(30, 6); lit(50, 6); lit(41, 7); }, true,
         {30, 5, 51, 8}},
        {"the last column alone", [&] { lit(127, 30); }, true, {127, 30, 128, 31}},
        {"the display size", [&] { machine->largeDisplay = true; }, true, {0, 0, 256, 192}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        machine->reset();
        RedrawGate gate;
        gate.look(machine->getDisplay());
        if (c.presentedBefore)
            gate.presented(start);
        c.change();
        gate.look(machine->getDisplay());
        const RedrawGate::Area area = gate.changedArea();
        EXPECT_EQ(area.left, c.area.left);
        EXPECT_EQ(area.top, c.area.top);
        EXPECT_EQ(area.right, c.area.right);
        EXPECT_EQ(area.bottom, c.area.bottom);
        EXPECT_EQ(area.empty(), c.area.right == 0);
    }
}

// Passes until one presents nothing; false if they never settle.
bool settle(MainWindow& window)
{
    const RedrawGate& gate = MainWindowTestAccess(window).redrawGate;
    sf::Time presentedAt = gate.presentedAt;
    for (int pass = 0; pass < 50; ++pass) {
        window.update();
        if (pass > 0 && gate.presentedAt == presentedAt)
            return true;
        presentedAt = gate.presentedAt;
    }
    return false;
}

// Each row changes one thing on a settled window with a tab open: the next pass must present
// exactly when the change shows on that tab or on the tool bar.
TEST_F(RedrawGateTest, PanelsTellWhenWhatTheyShowChanged)
{
    load({0x6005, 0x7001, 0x1202});
    window->step();
    struct Case {
        const char* what;
        std::function<void()> change;
        bool presents;
        int tab = MainWindow::controlsTab; // the tab open: only what it shows counts
    };
    constexpr int vm = MainWindow::vmTab, debug = MainWindow::debugTab;
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"a register", [&] { machine->V[0xA] = 0x2F; }, true, vm},
        {"a register on a hidden tab", [&] { machine->V[0xA] = 0x2F; }, false},
        {"the status", [&] { machine->status = Chip8::Stopped; }, true, vm},
        {"the loop suspended", [&] { machine->status = Chip8::Running; suspended = true; }, true, vm},
        {"the mode", [&] { machine->superChipMode = true; }, true, vm},
        {"the rate", [&] { machine->instructionsPerSecond = 500; }, true, vm},
        {"the delay timer", [&] { machine->delayTimer = 30; }, true, vm},
        {"the sound timer", [&] { machine->soundTimer = 30; }, true, vm},
        {"the stack", [&] { machine->stack[14] = 0x300; }, true, vm},
        {"a key polled", [&] { machine->keyPolled[6] = true; }, true},
        {"a key polled on a hidden tab", [&] { machine->keyPolled[6] = true; }, false, vm},
        {"the message", [&] { window->showMessage("A refused file"); }, true},
        {"the message cleared", [&] { window->clearMessage(); }, true, vm},
        {"a slot saved", [&] { window->showSlotPicture(2); }, true, debug},
        {"the listing", [&] { machine->pc = 0x204; }, true, debug},
        {"the listing on a hidden tab", [&] { machine->pc = 0x204; }, false, MainWindow::machineTab},
        {"the open tab", [&] { parts->tabs->selectTab(vm); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        machine->V[0xA] = 0;
        machine->pc = 0x202;
        machine->keyPolled[6] = false;
        suspended = false;
        parts->tabs->selectTab(c.tab);
        window->showMessage("Before");
        ASSERT_TRUE(settle(*window));
        const sf::Time presentedAt = parts->redrawGate.presentedAt;
        c.change();
        // The machine runs: its page is shown at most so many times a second.
        sf::sleep(sf::seconds(1.f / MainWindow::runningPageRate));
        window->update();
        EXPECT_EQ(parts->redrawGate.presentedAt != presentedAt, c.presents);
    }
}

// While the machine runs, a page that changes on every pass is drawn a few times a second,
// not on every pass: the listing or the registers would cost most of the window's time.
TEST_F(RedrawGateTest, ARunningMachinesPageIsShownAFewTimesASecond)
{
    load({0x6005, 0x7001, 0x1202});
    parts->session.play();
    ASSERT_EQ(machine->status, Chip8::Running);
    parts->tabs->selectTab(MainWindow::vmTab);
    ASSERT_TRUE(settle(*window));
    const auto presentsAfter = [&](std::uint8_t value) {
        const sf::Time presentedAt = parts->redrawGate.presentedAt;
        machine->V[0xA] = value;
        window->update();
        return parts->redrawGate.presentedAt != presentedAt;
    };
    sf::sleep(sf::seconds(1.f / MainWindow::runningPageRate));
    EXPECT_TRUE(presentsAfter(1));
    EXPECT_FALSE(presentsAfter(2)); // too soon after the last
    sf::sleep(sf::seconds(1.f / MainWindow::runningPageRate));
    EXPECT_TRUE(presentsAfter(3));
    parts->session.pause();
    EXPECT_TRUE(presentsAfter(4)); // stopped: the status and the register at once
    EXPECT_TRUE(presentsAfter(5));
}

using RedrawingWindow = WiredWindow;

TEST_F(RedrawingWindow, UpdatePresentsOnlyChangedPicturesAndResizeCountsAsOne)
{
    load({0x6005, 0x7001, 0x1202});
    parts->tabs->selectTab(MainWindow::vmTab); // where a step shows
    const RedrawGate& gate = parts->redrawGate;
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

#pragma once

#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowAppInterface.h"
#include "tests/mainwindow/MainWindowTestAccess.h"
#include "platform/ExecutableDirectory.h"
#include "tests/debugger/TestFont.h"
#include "tests/ui/Support.h"
#include "vm/VirtualMachine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

// Events as the window gets them from a user's mouse and keyboard.
namespace TestEvents {

// A left button pressed or released at `at`.
inline sf::Event click(sf::Event::EventType type, const sf::Vector2f& at)
{
    return UiTest::mouseButton(type, sf::Mouse::Left, static_cast<int>(at.x), static_cast<int>(at.y));
}

// Keys and typed characters, as the widget tests make them.
using UiTest::keyPressed;
using UiTest::textEntered;

} // namespace TestEvents

// A main window on a session, with the front end wired the way the start-up code does it.
// Needs an X display (the tests run under xvfb-run); skips without one.
class WiredWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display";
        ASSERT_TRUE(loadTestFont());
        window = std::make_unique<MainWindow>(*session);
        parts = std::make_unique<MainWindowTestAccess>(*window);
        WindowWiring wiring;
        wiring.suspended = [this] { return suspended; };
        window->wire(std::move(wiring));
        frontend = std::make_unique<MainWindowAppInterface>(window.get());
        frontend->keyQuery = [this](sf::Keyboard::Key key) {
            for (sf::Keyboard::Key heldKey : held)
                if (heldKey == key)
                    return true;
            return false;
        };
        machine->frontend = frontend.get();
    }

    // SetUp, then the window laid out at 1280 x 720 and its own first events (focus, pointer)
    // taken; false when the test is skipped or failed.
    bool setUpLaidOut()
    {
        WiredWindow::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return false;
        window->onResize(1280, 720);
        window->update();
        return true;
    }

    // Loads instruction words at 0x200 as the session's program.
    void load(std::initializer_list<std::uint16_t> words)
    {
        std::vector<std::uint8_t> program;
        for (std::uint16_t word : words) {
            program.push_back(static_cast<std::uint8_t>(word >> 8));
            program.push_back(static_cast<std::uint8_t>(word));
        }
        session->loadProgram(program);
    }

    std::vector<sf::Keyboard::Key> held; // keys the fake keyboard reports as down
    std::unique_ptr<Session> session = std::make_unique<Session>();
    Chip8::VirtualMachine* machine = &session->machine; // the session's
    Debugger& debugger = session->debugger;             // the session's
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<MainWindowAppInterface> frontend;
    std::unique_ptr<MainWindowTestAccess> parts; // the window's
    bool suspended = false; // what the window hears of the main loop: the Pause key holds it
};

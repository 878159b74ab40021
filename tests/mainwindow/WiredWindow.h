#pragma once

#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowAppInterface.h"
#include "platform/ExecutableDirectory.h"
#include "tests/debugger/TestFont.h"
#include "vm/VirtualMachine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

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
        frontend = std::make_unique<MainWindowAppInterface>(window.get());
        frontend->keyQuery = [this](sf::Keyboard::Key key) {
            for (sf::Keyboard::Key heldKey : held)
                if (heldKey == key)
                    return true;
            return false;
        };
        machine->frontend = frontend.get();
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
};

#pragma once

#include "debugger/Debugger.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowAppInterface.h"
#include "platform/ExecutableDirectory.h"
#include "tests/debugger/TestFont.h"
#include "vm/VirtualMachine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

// A main window wired to a machine and a debugger the way the start-up code does it.
// Needs an X display (the tests run under xvfb-run); skips without one.
class WiredWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display";
        ASSERT_TRUE(loadTestFont());
        window = std::make_unique<MainWindow>();
        frontend = std::make_unique<MainWindowAppInterface>(window.get());
        frontend->keyQuery = [this](sf::Keyboard::Key key) {
            for (sf::Keyboard::Key heldKey : held)
                if (heldKey == key)
                    return true;
            return false;
        };
        machine->frontend = frontend.get();
        machine->reset();
        window->machine = machine.get();
        window->debugger = &debugger;
        window->disassemblyList->items = &debugger.disassemblyItems;
        machine->debugger = &debugger;
        debugger.attach(machine.get());
    }

    // Loads instruction words at 0x200 as the program image.
    void load(std::initializer_list<std::uint16_t> words)
    {
        program.clear();
        for (std::uint16_t word : words) {
            program.push_back(static_cast<std::uint8_t>(word >> 8));
            program.push_back(static_cast<std::uint8_t>(word));
        }
        machine->loadProgram(program);
    }

    std::vector<sf::Keyboard::Key> held; // keys the fake keyboard reports as down
    std::vector<std::uint8_t> program;
    std::unique_ptr<Chip8::VirtualMachine> machine = std::make_unique<Chip8::VirtualMachine>();
    Debugger debugger;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<MainWindowAppInterface> frontend;
};

#include "tests/mainwindow/WiredWindow.h"

#include <cstdio>
#include <fstream>

namespace {

class SaveStateSlot : public WiredWindow {
protected:
    void TearDown() override
    {
        std::remove(statePath.c_str());
        std::remove(picturePath.c_str());
    }

    static constexpr int slot = 4;
    const std::string folder = Platform::executableDirectory() + "/savestates/";
    const std::string statePath = folder + "savedstate4.c8state";
    const std::string picturePath = folder + "screenshot4.png";
};

TEST_F(SaveStateSlot, SavedStateComesBackWholeWithPolledKeysCleared)
{
    std::remove(statePath.c_str());
    window->loadState(slot); // never saved: nothing changes
    EXPECT_EQ(machine->status, Chip8::Reset);

    load({0x6005, 0x2300});
    window->step();
    window->step();
    machine->display[100] = 1;
    machine->instructionsPerSecond = 500;
    const Chip8::MachineState saved = machine->getState();
    window->saveState(slot);
    EXPECT_TRUE(window->messageLabel->text.empty()) << window->messageLabel->text;

    std::ifstream file(statePath, std::ios::binary | std::ios::ate);
    EXPECT_EQ(file.tellg(), static_cast<std::streamoff>(Chip8::machineStateSize));
    sf::Image picture;
    ASSERT_TRUE(picture.loadFromFile(picturePath));
    EXPECT_EQ(picture.getSize(), sf::Vector2u(96, 48));

    window->stop();
    machine->keyPolled[2] = true;
    window->loadState(slot);
    EXPECT_EQ(machine->getState(), saved);
    EXPECT_FALSE(machine->keyPolled[2]);
}

TEST_F(SaveStateSlot, ShortFileIsRefusedAndTheMachineKeepsRunning)
{
    load({0x6005});
    std::ofstream(statePath, std::ios::binary) << "too short";
    const Chip8::MachineState before = machine->getState();
    window->loadState(slot);
    EXPECT_EQ(machine->getState(), before);
    EXPECT_NE(window->messageLabel->text.find("savedstate4.c8state"), std::string::npos);
}

} // namespace

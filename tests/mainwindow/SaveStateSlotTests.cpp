/*
 * Saves a machine to a numbered slot under the executable's own folder, loads it back, and
 * compares the state, the state file's size and the picture's size. The tests call useSlot first:
 * it sets the paths that the checks and TearDown use. Loads from an absent or short file must
 * leave the machine as it was.
 */
#include "tests/mainwindow/WiredWindow.h"

#include <cstdio>
#include <fstream>

namespace {

// Each test uses a slot of its own: CTest may run them side by side in one folder.
class SaveStateSlot : public WiredWindow {
protected:
    void useSlot(int number)
    {
        slot = number;
        statePath = folder + "savedstate" + std::to_string(slot) + ".c8state";
        picturePath = folder + "screenshot" + std::to_string(slot) + ".png";
        // A state left by an aborted run would make the load from a never-saved slot succeed. The
        // result is ignored, as the file is normally absent.
        std::remove(statePath.c_str());
    }

    void TearDown() override
    {
        std::remove(statePath.c_str());
        std::remove(picturePath.c_str());
    }

    const std::string folder = Platform::executableDirectory() + "/savestates/";
    int slot = 0;
    std::string statePath, picturePath;
};

TEST_F(SaveStateSlot, SavedStateComesBackWholeWithPolledKeysCleared)
{
    useSlot(3);
    window->loadState(slot); // never saved: nothing changes
    EXPECT_EQ(machine->status, Chip8::Reset);

    load({0x6005, 0x2300});
    window->step();
    window->step();
    machine->display[100] = 1;
    machine->instructionsPerSecond = 500;
    const Chip8::MachineState saved = machine->getState();
    window->saveState(slot);
    EXPECT_TRUE(parts->messageLabel->text.empty()) << parts->messageLabel->text;

    // Opened at the end, so tellg gives the file's size.
    std::ifstream file(statePath, std::ios::binary | std::ios::ate);
    EXPECT_EQ(file.tellg(), static_cast<std::streamoff>(Chip8::machineStateSize));
    sf::Image picture;
    ASSERT_TRUE(picture.loadFromFile(picturePath));
    EXPECT_EQ(picture.getSize(), sf::Vector2u(96, 48));

    window->stop();
    // Set after the save, so a flag still true after the load means the load did not clear it.
    machine->keyPolled[2] = true;
    window->loadState(slot);
    EXPECT_EQ(machine->getState(), saved);
    EXPECT_FALSE(machine->keyPolled[2]);
}

TEST_F(SaveStateSlot, ShortFileIsRefusedAndTheMachineKeepsRunning)
{
    useSlot(4);
    load({0x6005});
    std::ofstream(statePath, std::ios::binary) << "too short";
    const Chip8::MachineState before = machine->getState();
    window->loadState(slot);
    EXPECT_EQ(machine->getState(), before);
    EXPECT_NE(parts->messageLabel->text.find(statePath), std::string::npos);
}

} // namespace

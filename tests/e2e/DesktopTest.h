#pragma once

#include "tests/e2e/AppUnderTest.h"
#include "tests/e2e/MachinePicture.h"
#include "tests/e2e/TemporaryFolder.h"
#include "tests/e2e/VirtualDisplay.h"
#include "tests/e2e/WaitUntil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// A file's bytes; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// A test on a display of its own, with a scratch folder for program files and the
// application's standard error; the application is ended however the test ends.
class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override;

    // Starts chip8vm with `arguments` (standard output to `outputFd` and standard input from
    // `inputFd` when given) and waits for its window.
    AppUnderTest& start(const std::vector<std::string>& arguments = {}, int outputFd = -1, int inputFd = -1);
    // Later starts run a copy of chip8vm in the scratch folder, which keeps its save slots in
    // the scratch folder's savestates/ instead of beside the built program.
    void runFromScratchFolder();
    // Writes `bytes` as a program file in the scratch folder; its full path.
    std::string writeProgram(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    // What the application wrote on standard error so far.
    std::string errorOutput() const;
    // Waits until the screen shows a picture (read on a grid of `columns` x `rows`) for
    // which `condition` holds; the last one seen.
    template <typename Condition>
    MachinePicture waitForPicture(Condition condition, double seconds = 5, unsigned columns = 64,
                                  unsigned rows = 32);
    // The path of `name` among the shared test programs; empty when it is not there.
    static std::filesystem::path testProgram(const std::string& name);
    // Opens the file dialog with Control+O, types `path` into it and confirms.
    void loadThroughDialog(const std::string& path);

    // Window positions of controls, from the fixed 1280 x 720 layout.
    static constexpr int stopButton[2] = {141, 50};
    static constexpr int pauseButton[2] = {209, 50};
    static constexpr int playButton[2] = {277, 50};
    static constexpr int stepButton[2] = {348, 50};
    static constexpr int controlsTab[2] = {1018, 115};
    static constexpr int vmTab[2] = {1061, 115};
    static constexpr int debugTab[2] = {1095, 115};
    static constexpr int v3Field[2] = {1237, 297}; // the "VM" tab's value of V3
    static constexpr int keypadFive[2] = {1093, 250};       // the on-screen keypad's key 5
    static constexpr int changeKeysButton[2] = {1038, 365}; // under the keypad
    static constexpr int speedField[2] = {1067, 427};
    static constexpr int pauseInBackgroundButton[2] = {1080, 535}; // on the Controls tab
    static constexpr int reloadOnSaveButton[2] = {1080, 561};      // under it
    static constexpr int slotSaveButtons[5][2] = {{471, 84}, {582, 84}, {693, 84}, {804, 84}, {915, 84}};

    VirtualDisplay display;
    TemporaryFolder folder;
    std::unique_ptr<AppUnderTest> app;
    std::string executable = chip8vmPath(); // what start runs
};

template <typename Condition>
MachinePicture DesktopTest::waitForPicture(Condition condition, double seconds, unsigned columns, unsigned rows)
{
    MachinePicture picture(sf::Image{}, columns, rows);
    waitUntil(seconds, [&] {
        picture = MachinePicture(app->screenshot(), columns, rows);
        return picture.found && condition(picture);
    });
    return picture;
}

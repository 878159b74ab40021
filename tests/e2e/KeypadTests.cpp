#include "tests/e2e/DesktopTest.h"

#include <chrono>
#include <thread>

namespace {

// A machine picture committed with the tests, as MachinePicture::text() writes it; empty
// when the file is missing.
std::string committedPicture(const std::string& name)
{
    return readFile(std::filesystem::path(CHIP8VM_E2E_PICTURES_DIR) / name);
}

using Keypad = DesktopTest;

// The test suite's FX0A test, on the original platform: the wait for a key ends only when
// the key is released, and the delay timer runs on meanwhile. It shows "NOT RELEASED" or
// "NOT HALTING" when either is wrong, a tick and "ALL GOOD" when both are right.
TEST_F(Keypad, GetKeyOnTheOriginalPlatformEndsWhenTheKeyIsReleased)
{
    const std::filesystem::path rom = testProgram("6-keypad.ch8");
    if (rom.empty())
        GTEST_SKIP() << "no 6-keypad.ch8 in " << CHIP8VM_ROMS_DIR;
    const std::string prompt = committedPicture("6-keypad-getkey-prompt.txt");
    const std::string allGood = committedPicture("6-keypad-getkey-all-good.txt");
    ASSERT_FALSE(prompt.empty());
    ASSERT_FALSE(allGood.empty());

    // 0x1FF = 3 picks the FX0A test without the menu.
    start({"--profile", "originalChip8", "--poke", "0x1FF=3", rom.string()});
    const auto shows = [](const std::string& expected) {
        return [&expected](const MachinePicture& shown) { return shown.text() == expected; };
    };
    ASSERT_EQ(waitForPicture(shows(prompt), 10).text(), prompt) << "no prompt for a key";

    // Q is keypad key 4. Held, the key must not end the wait yet.
    app->keyDown("q");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const MachinePicture held = waitForPicture([](const MachinePicture&) { return true; });
    app->keyUp("q");
    EXPECT_EQ(held.text(), prompt) << "the wait ended while the key was still held";

    const MachinePicture released = waitForPicture(shows(allGood));
    EXPECT_EQ(released.text(), allGood);
}

} // namespace

#include "tests/e2e/DesktopTest.h"

#include <X11/Xlib.h>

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

// Draws the digit 5 while keypad key 5 is held and takes it away once it is released,
// polling the key with EX9E and EXA1.
const std::vector<std::uint8_t> showWhileFiveHeld = {
    0x60, 0x05, // 200: V0 = 5
    0xE0, 0x9E, // 202: skip the next word while key V0 is held
    0x12, 0x02, // 204: jump 202
    0xF0, 0x29, // 206: I = the digit in V0
    0xD0, 0x15, // 208: draw it at (V0, V1)
    0xE0, 0xA1, // 20A: skip the next word while key V0 is not held
    0x12, 0x0A, // 20C: jump 20A
    0xD0, 0x15, // 20E: draw it again, which takes it away
    0x12, 0x02, // 210: jump 202
};

// A condition on the picture: exactly `count` machine pixels lit.
auto litCount(unsigned count)
{
    return [count](const MachinePicture& shown) { return shown.litCount() == count; };
}

// A condition on the picture: some machine pixel lit.
bool anyLit(const MachinePicture& shown)
{
    return shown.litCount() > 0;
}

TEST_F(Keypad, OnScreenKeyHeldWithTheMouseIsSeenByTheProgram)
{
    start({writeProgram("five.ch8", showWhileFiveHeld)});
    ASSERT_EQ(waitForPicture(litCount(0)).litCount(), 0u);

    app->mouseDown(keypadFive[0], keypadFive[1]);
    const MachinePicture held = waitForPicture(anyLit);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const MachinePicture stillHeld = waitForPicture([](const MachinePicture&) { return true; });
    app->mouseUp();
    EXPECT_GT(held.litCount(), 0u) << "the program did not see the key held";
    EXPECT_EQ(stillHeld.text(), held.text()) << "the key let go while the mouse held it";
    EXPECT_EQ(waitForPicture(litCount(0)).litCount(), 0u) << "the program did not see the key released";
}

// A drag from a keypad key onto a slot's Save lets the key go and saves nothing: a control
// acts only when the press and the release are both on it.
TEST_F(Keypad, KeyPressedAndReleasedOverSaveOnlyLetsTheKeyGo)
{
    runFromScratchFolder();
    start({writeProgram("five.ch8", showWhileFiveHeld)});
    ASSERT_EQ(waitForPicture(litCount(0)).litCount(), 0u);

    app->mouseDown(keypadFive[0], keypadFive[1]);
    const MachinePicture held = waitForPicture(anyLit);
    app->mouseMove(slotSaveButtons[4][0], slotSaveButtons[4][1]);
    app->mouseUp();
    EXPECT_GT(held.litCount(), 0u) << "the program did not see the key held";
    EXPECT_EQ(waitForPicture(litCount(0)).litCount(), 0u) << "the key was not let go";

    // A real click on slot 4's Save comes after the release in the window's events: once its
    // file is there, the release has been handled.
    const std::filesystem::path slots = folder.path / "savestates";
    app->click(slotSaveButtons[3][0], slotSaveButtons[3][1]);
    EXPECT_TRUE(waitUntil(10, [&] { return std::filesystem::exists(slots / "slot3.pair"); }))
        << "a click on slot 4's Save saved nothing";
    EXPECT_FALSE(std::filesystem::exists(slots / "savedstate4.c8state")) << "the release over slot 5's Save saved";
    EXPECT_FALSE(std::filesystem::exists(slots / "screenshot4.png"));
}

// A window of the test's own that takes the keyboard while it lives, as a terminal would.
class OtherWindow {
public:
    OtherWindow()
        : display(XOpenDisplay(nullptr))
    {
        if (!display)
            return;
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 1300, 800, 100, 100, 0, 0, 0);
        XMapWindow(display, window);
        // Only a window on show can take the focus.
        waitUntil(5, [this] {
            XWindowAttributes attributes;
            return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
        });
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XSync(display, False);
    }
    ~OtherWindow()
    {
        if (!display)
            return;
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;

    // True when the window exists and has the keyboard.
    bool hasFocus() const
    {
        ::Window focused = 0;
        int revert = 0;
        return display && XGetInputFocus(display, &focused, &revert) && focused == window;
    }

private:
    Display* display;
    ::Window window = 0;
};

// The keyboard is read as a whole: keys typed into another window (a terminal running the
// console, say) must not play the program, and count again once the window has it back.
TEST_F(Keypad, KeysCountOnlyWhileTheWindowHasTheKeyboard)
{
    start({writeProgram("five.ch8", showWhileFiveHeld)});
    ASSERT_EQ(waitForPicture(litCount(0)).litCount(), 0u);
    {
        OtherWindow other;
        ASSERT_TRUE(other.hasFocus());
        runTool({"xdotool", "keydown", "w"});
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const MachinePicture elsewhere = waitForPicture([](const MachinePicture&) { return true; });
        runTool({"xdotool", "keyup", "w"});
        EXPECT_EQ(elsewhere.litCount(), 0u) << "W typed into another window played keypad 5";
    }
    app->keyDown("w"); // gives the window the keyboard again
    const MachinePicture held = waitForPicture(anyLit);
    app->keyUp("w");
    EXPECT_GT(held.litCount(), 0u) << "W does not play keypad 5 once the window has the keyboard back";
}

// Real key events: the key waited for is taken from the window's events, and Escape while
// a key waits, or while the speed is typed, cancels there rather than ending the program.
TEST_F(Keypad, KeyChangedOnTheControlsTabPlaysTheKeypadAndIsKept)
{
    start({writeProgram("five.ch8", showWhileFiveHeld)});
    app->click(speedField[0], speedField[1]);
    app->pressKeys("Escape");
    app->click(changeKeysButton[0], changeKeysButton[1]);
    app->click(keypadFive[0], keypadFive[1]);
    app->pressKeys("Escape");
    app->click(keypadFive[0], keypadFive[1]);
    app->pressKeys("y");
    app->click(changeKeysButton[0], changeKeysButton[1]); // "Done"
    ASSERT_TRUE(app->process.running()) << "Escape ended the program";

    app->keyDown("y");
    const MachinePicture held = waitForPicture(anyLit);
    app->keyUp("y");
    EXPECT_GT(held.litCount(), 0u) << "Y does not play keypad 5";
    EXPECT_EQ(waitForPicture(litCount(0)).litCount(), 0u);
    app->keyDown("w");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const MachinePicture oldKey = waitForPicture([](const MachinePicture&) { return true; });
    app->keyUp("w");
    EXPECT_EQ(oldKey.litCount(), 0u) << "W, keypad 5's old key, still plays it";

    const std::string settings = readFile(folder.path / "config" / "chip8vm" / "settings.json");
    EXPECT_NE(settings.find(R"("5": "Y")"), std::string::npos) << settings;
}

// One more lit pixel each frame, left to right and row by row: the count of lit pixels
// grows while the machine runs.
const std::vector<std::uint8_t> pixelAFrame = {
    0xA2, 0x1A, // 200: I = the one-pixel sprite
    0xD0, 0x11, // 202: draw it at (V0, V1)
    0x70, 0x01, // 204: V0 += 1
    0x30, 0x40, // 206: skip the next word when V0 is 64
    0x12, 0x0E, // 208: jump 20E
    0x60, 0x00, // 20A: V0 = 0
    0x71, 0x01, // 20C: V1 += 1
    0x62, 0x01, // 20E: V2 = 1
    0xF2, 0x15, // 210: delay timer = V2
    0xF2, 0x07, // 212: V2 = delay timer
    0x32, 0x00, // 214: skip the next word when V2 is 0
    0x12, 0x12, // 216: jump 212
    0x12, 0x02, // 218: jump 202
    0x80,       // 21A: the sprite
};

// "Pause in the background" makes the machine wait while another window has the keyboard,
// and the choice is kept in the settings; off, as by default, the machine runs on.
TEST_F(Keypad, MachineWaitsInTheBackgroundOnlyWhenAsked)
{
    start({writeProgram("count.ch8", pixelAFrame)});
    // True when the machine draws nothing for a while: two pictures 300 ms (18 frames) apart agree.
    const auto waiting = [this] {
        const MachinePicture before = waitForPicture(anyLit);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return before.text() == waitForPicture(anyLit).text();
    };
    {
        OtherWindow other;
        ASSERT_TRUE(other.hasFocus());
        EXPECT_FALSE(waiting()) << "the machine waited in the background by default";
    }

    app->click(pauseInBackgroundButton[0], pauseInBackgroundButton[1]);
    const std::filesystem::path settings = folder.path / "config" / "chip8vm" / "settings.json";
    EXPECT_TRUE(waitUntil(5, [&] { return readFile(settings).find(R"("pauseInBackground": true)") != std::string::npos; }))
        << readFile(settings);
    std::string paused;
    {
        OtherWindow other;
        ASSERT_TRUE(other.hasFocus());
        EXPECT_TRUE(waitUntil(10, waiting)) << "the machine ran on in the background";
        paused = waitForPicture(anyLit).text();
    }
    app->pressKeys("shift"); // gives the window the keyboard again
    // Any other picture shows it going on (a count compared with the paused one failed by chance).
    EXPECT_TRUE(waitForPicture([&paused](const MachinePicture& shown) { return shown.text() != paused; }).found)
        << "the machine did not go on with the keyboard back";
}

} // namespace

#include "tests/e2e/DesktopTest.h"
#include "tests/e2e/SlowFill.h"

#include <chrono>
#include <thread>

namespace {

using RunControl = DesktopTest;

TEST_F(RunControl, PauseKeySuspendsTheMachineAndResumesIt)
{
    start({writeProgram("fill.ch8", slowFill)});
    waitForPicture([](const MachinePicture& shown) { return shown.litCount() >= 3; });

    // The key is polled once per pass, and a pass of a loaded machine can outlast a short
    // press: it is held until the machine shows it was seen.
    app->keyDown("Pause");
    MachinePicture suspended = waitForPicture([](const MachinePicture&) { return true; });
    waitUntil(10, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const MachinePicture now = waitForPicture([](const MachinePicture&) { return true; });
        const bool steady = now.text() == suspended.text();
        suspended = now;
        return steady;
    });
    app->keyUp("Pause");
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // about 30 pixels if it still ran
    const MachinePicture later = waitForPicture([](const MachinePicture&) { return true; });
    EXPECT_EQ(later.text(), suspended.text()) << "the picture changed while suspended";

    app->keyDown("Pause");
    const MachinePicture resumed = waitForPicture(
        [&](const MachinePicture& shown) { return shown.litCount() > later.litCount(); }, 10);
    app->keyUp("Pause");
    EXPECT_GT(resumed.litCount(), later.litCount()) << "the machine did not resume";
}

TEST_F(RunControl, F10AndStepButtonExecuteOneInstructionEachWhileSuspended)
{
    start({writeProgram("fill.ch8", slowFill)});
    waitForPicture([](const MachinePicture& shown) { return shown.litCount() >= 1; });
    app->holdKey("Pause");
    // Stop reloads the program and clears the screen; steps then start from 0x200.
    app->click(stopButton[0], stopButton[1]);
    ASSERT_EQ(waitForPicture([](const MachinePicture& shown) { return shown.litCount() == 0; }).litCount(), 0u);

    const auto onlyFirstPixels = [](unsigned count) {
        return [count](const MachinePicture& shown) {
            return shown.litCount() == count && shown.lit(0, 0) && shown.lit(count - 1, 0);
        };
    };
    app->pressKeys("F10 F10");
    const MachinePicture afterTwo = waitForPicture(onlyFirstPixels(1));
    EXPECT_TRUE(onlyFirstPixels(1)(afterTwo)) << afterTwo.text();

    for (int click = 0; click < 8; ++click)
        app->click(stepButton[0], stepButton[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(waitForPicture([](const MachinePicture&) { return true; }).litCount(), 1u)
        << "eight steps from the first pixel drew another";

    app->pressKeys("F10");
    const MachinePicture afterNine = waitForPicture(onlyFirstPixels(2));
    EXPECT_TRUE(onlyFirstPixels(2)(afterNine)) << afterNine.text();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(waitForPicture([](const MachinePicture&) { return true; }).text(), afterNine.text())
        << "the machine ran on by itself";
}

TEST_F(RunControl, V3EditedWhilePausedIsTheOneTheProgramDrawsWith)
{
    // Draws one pixel at (V3, 0) over and over.
    const std::vector<std::uint8_t> pixelAtV3 = {
        0xA2, 0x08, // 200: I = 208, a one-pixel sprite
        0x00, 0xE0, // 202: clear
        0xD3, 0x41, // 204: draw it at (V3, V4)
        0x12, 0x02, // 206: jump 202
        0x80,       // 208: the sprite
    };
    start({writeProgram("pixel.ch8", pixelAtV3)});
    const auto onlyAt = [](unsigned x) {
        return [x](const MachinePicture& shown) { return shown.litCount() == 1 && shown.lit(x, 0); };
    };
    ASSERT_TRUE(onlyAt(0)(waitForPicture(onlyAt(0))));

    app->click(pauseButton[0], pauseButton[1]);
    app->click(vmTab[0], vmTab[1]);
    // The page is laid out when it is first shown: its fields take clicks from then on.
    waitUntil(5, [&] {
        const sf::Image shot = app->screenshot();
        return shot.getSize().x >= 1280 && shot.getPixel(1030, 162) == sf::Color(84, 84, 84); // the status box
    });
    app->click(v3Field[0], v3Field[1]);
    app->pressKeys("2 a Return");
    app->click(playButton[0], playButton[1]);
    const MachinePicture moved = waitForPicture(onlyAt(0x2A));
    EXPECT_TRUE(onlyAt(0x2A)(moved)) << moved.text();
}

TEST_F(RunControl, ClickingATabShowsItsPage)
{
    start();
    struct TabCase {
        const char* name;
        const int* position;
        sf::Color probe; // just below the tab bar, where each page has a plain background
    };
    const TabCase cases[] = {
        {"VM", vmTab, sf::Color(84, 84, 84)},               // the status box
        {"Debug", debugTab, sf::Color(100, 100, 100)},      // the inner "Disassembly" tab
        {"Controls", controlsTab, sf::Color(130, 130, 130)}, // the help text's page
    };
    for (const TabCase& tab : cases) {
        SCOPED_TRACE(tab.name);
        app->click(tab.position[0], tab.position[1]);
        sf::Color probe;
        waitUntil(5, [&] {
            const sf::Image shot = app->screenshot();
            probe = shot.getSize().x >= 1280 ? shot.getPixel(1030, 162) : sf::Color::Transparent;
            return probe == tab.probe;
        });
        EXPECT_EQ(probe, tab.probe);
    }
}

} // namespace

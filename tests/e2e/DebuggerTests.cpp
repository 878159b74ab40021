#include "tests/e2e/DesktopTest.h"
#include "tests/e2e/SlowFill.h"

#include <chrono>
#include <functional>
#include <thread>

namespace {

using Debugger = DesktopTest;

// The listing's row of pc, found by its red fill: its left edge (where the marker box ends),
// its top and its height; all 0 when it is not on show.
struct PcRow {
    int left = 0, top = 0, height = 0;
};

PcRow findPcRow(const sf::Image& shot)
{
    PcRow row;
    if (shot.getSize().x < 1280)
        return row;
    const auto red = [&](int x, int y) {
        const sf::Color c = shot.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
        return c.r > 190 && c.g < 120 && c.b < 120; // red at alpha 200 over grey
    };
    for (int y = 130; y < static_cast<int>(shot.getSize().y) && row.height == 0; ++y)
        if (red(1150, y)) {
            row.top = y;
            while (red(1150, row.top + row.height))
                ++row.height;
        }
    for (row.left = 1150; row.height > 0 && red(row.left - 1, row.top + 1); --row.left) {
    }
    return row;
}

TEST_F(Debugger, AClickedBreakpointStopsPlayBeforeItsInstructionEveryTime)
{
    start({writeProgram("fill.ch8", slowFill)});
    waitForPicture([](const MachinePicture& shown) { return shown.litCount() >= 1; });
    // On a loaded machine a click can come before the window takes it: clicked again then.
    const auto clickUntil = [&](const int* at, const std::function<bool()>& done) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            app->click(at[0], at[1]);
            if (waitUntil(3, done))
                return true;
        }
        return false;
    };
    // Stop: pc at 0x200, paused, the screen clear.
    ASSERT_TRUE(clickUntil(stopButton, [&] {
        const MachinePicture shown(app->screenshot());
        return shown.found && shown.litCount() == 0;
    }));
    PcRow pc;
    clickUntil(debugTab, [&] { return (pc = findPcRow(app->screenshot())).height > 0; });
    ASSERT_GT(pc.height, 5) << "the listing shows pc's row";
    // 0x202 is the row under pc's; its marker box lies left of the fill.
    const int markerX = pc.left - 10, rowY = pc.top + pc.height + pc.height / 2;
    app->click(markerX, rowY);
    sf::Color marker;
    waitUntil(5, [&] {
        const sf::Image shot = app->screenshot();
        marker = shot.getSize().x >= 1280 ? shot.getPixel(static_cast<unsigned>(markerX), static_cast<unsigned>(rowY))
                                          : sf::Color::Black;
        return marker.r > 200 && marker.g < 80;
    });
    EXPECT_GT(marker.r, 200) << "a red dot marks the breakpoint";

    // Each Play runs one round of the loop and stops before the next draw.
    for (unsigned drawn = 0; drawn < 3; ++drawn) {
        SCOPED_TRACE(drawn);
        app->click(playButton[0], playButton[1]);
        const MachinePicture stopped =
            waitForPicture([drawn](const MachinePicture& shown) { return shown.litCount() == drawn; });
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // some 18 pixels if it ran on
        const MachinePicture later = waitForPicture([](const MachinePicture&) { return true; });
        EXPECT_EQ(later.litCount(), drawn) << later.text();
        // The listing shows the stop: pc's row is 0x202's, under the one it started on.
        EXPECT_EQ(findPcRow(app->screenshot()).top, pc.top + pc.height);
    }
}

TEST_F(Debugger, HoldingBackspaceTakesThePictureBackAndPlayGoesOnWhenReleased)
{
    start({writeProgram("fill.ch8", slowFill)});
    const unsigned before = waitForPicture([](const MachinePicture& shown) { return shown.litCount() >= 40; }).litCount();
    ASSERT_GE(before, 40u);

    app->keyDown("BackSpace");
    const MachinePicture back = waitForPicture([&](const MachinePicture& shown) { return shown.litCount() + 10 < before; });
    app->keyUp("BackSpace");
    EXPECT_LT(back.litCount() + 10, before) << "the picture went back";
    // What is left is the picture as it was drawn: the first pixels of the top row.
    for (unsigned column = 0; column < back.litCount(); ++column)
        EXPECT_TRUE(back.lit(column, 0)) << back.text();

    const MachinePicture resumed =
        waitForPicture([&](const MachinePicture& shown) { return shown.litCount() > back.litCount() + 5; });
    EXPECT_GT(resumed.litCount(), back.litCount() + 5) << "it plays on from where it went back to";
}

} // namespace

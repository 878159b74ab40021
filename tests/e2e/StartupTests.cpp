#include "tests/e2e/DesktopTest.h"

#include "app/BootImage.h"

#include <algorithm>
#include <regex>
#include <sstream>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using Startup = DesktopTest;

// The self-check's verdicts are written before the window opens, so they are all there once it
// is: with --verbose; else none, as they all pass.
TEST_F(Startup, OpensTheTitledWindowAfterTheSelfCheckPassed)
{
    start();
    EXPECT_EQ(app->title(), "Chip8 Virtual Machine and debugger");
    EXPECT_EQ(errorOutput().find("passed"), std::string::npos) << errorOutput();
    ASSERT_TRUE(app->requestClose());
    ASSERT_TRUE(app->process.waitForExit(10));

    start({"--verbose"});
    std::istringstream lines(errorOutput());
    const std::regex verdict(R"(test\w+\(\): (passed|failed))");
    int passed = 0;
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_match(line, match, verdict)) {
            EXPECT_EQ(match[1], "passed") << line;
            passed += match[1] == "passed";
        }
    }
    EXPECT_EQ(passed, 29) << errorOutput();
}

// The boot program's 32 tiles of 8 x 8 pixels, eight across and four down, as a picture.
bool monogramPixel(unsigned column, unsigned row)
{
    const unsigned tile = (row / 8) * 8 + column / 8;
    const std::uint8_t bits = bootImage[0x20 + tile * 8 + row % 8];
    return (bits >> (7 - column % 8)) & 1;
}

TEST_F(Startup, ScreenShowsTheMonogramInWholePixelCellsCentredInTheScreenArea)
{
    start();
    const MachinePicture picture = waitForPicture([](const MachinePicture& shown) { return shown.litCount() > 0; });
    ASSERT_TRUE(picture.found);
    // The screen widget lies at (5, 105), 970 x 610. The display has 128 x 64 cells on every
    // profile (a low-resolution pixel is 2 x 2 of them): 7 window pixels a cell (128 x 7 = 896,
    // 64 x 7 = 448), so that the picture keeps its size when a program changes resolution, centred.
    EXPECT_EQ(picture.area.left, 42);
    EXPECT_EQ(picture.area.top, 186);
    EXPECT_EQ(picture.area.width, 896);
    EXPECT_EQ(picture.area.height, 448);

    // The program draws tile by tile: wait for the whole picture.
    const MachinePicture whole = waitForPicture([](const MachinePicture& shown) {
        for (unsigned row = 0; row < 32; ++row)
            for (unsigned column = 0; column < 64; ++column)
                if (shown.lit(column, row) != monogramPixel(column, row))
                    return false;
        return true;
    });
    std::string expected;
    for (unsigned row = 0; row < 32; ++row) {
        for (unsigned column = 0; column < 64; ++column)
            expected += monogramPixel(column, row) ? '#' : '.';
        expected += '\n';
    }
    EXPECT_EQ(whole.text(), expected);

    // Lit pixels only in columns 17 to 46 and rows 1 to 30, and up to those edges.
    unsigned left = 64, right = 0, top = 32, bottom = 0;
    for (unsigned row = 0; row < 32; ++row)
        for (unsigned column = 0; column < 64; ++column)
            if (whole.lit(column, row)) {
                left = std::min(left, column);
                right = std::max(right, column);
                top = std::min(top, row);
                bottom = std::max(bottom, row);
            }
    EXPECT_EQ(left, 17u);
    EXPECT_EQ(right, 46u);
    EXPECT_EQ(top, 1u);
    EXPECT_EQ(bottom, 30u);
}

// A window manager that died leaves the root window naming its check window, which is gone:
// the window layer's question about it fails with BadWindow. The error is told and the
// window opens all the same. (xprop cannot write a property of type WINDOW, the only kind
// the window layer follows, so the test writes it through Xlib.)
TEST_F(Startup, StaleWindowManagerCheckIsToldAndTheWindowOpens)
{
    ::Display* x = XOpenDisplay(display.name.c_str());
    ASSERT_NE(x, nullptr);
    const Window root = DefaultRootWindow(x);
    Window gone = XCreateSimpleWindow(x, root, 0, 0, 1, 1, 0, 0, 0);
    XChangeProperty(x, root, XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&gone), 1);
    XInternAtom(x, "_NET_SUPPORTED", False); // a manager's atoms outlive it; the window layer looks only then
    XDestroyWindow(x, gone);
    XCloseDisplay(x); // the server keeps the root's properties (-noreset)

    start();
    // Xlib's own handler ends the process as the window is made; a screenshot of it would wait.
    ASSERT_FALSE(app->process.waitForExit(1)) << errorOutput();
    EXPECT_TRUE(waitForPicture([](const MachinePicture& shown) { return shown.litCount() > 0; }).found);
    EXPECT_NE(errorOutput().find("chip8vm: X error, passed over: BadWindow"), std::string::npos) << errorOutput();
}

// The lengths of the runs of one colour along a line of the picture, through `at` in steps of
// `step` (1, 0 for a row, 0, 1 for a column), over `length` pixels.
std::vector<int> runLengths(const sf::Image& shot, sf::Vector2i at, sf::Vector2i step, int length)
{
    std::vector<int> runs;
    sf::Color last = shot.getPixel(static_cast<unsigned>(at.x), static_cast<unsigned>(at.y));
    int run = 0;
    for (int i = 0; i < length; ++i, at += step) {
        const sf::Color now = shot.getPixel(static_cast<unsigned>(at.x), static_cast<unsigned>(at.y));
        if (now != last) {
            runs.push_back(run);
            run = 0;
            last = now;
        }
        ++run;
    }
    runs.push_back(run);
    return runs;
}

// At any window size every machine pixel is the same whole number of screen pixels wide and
// high: along every row and column of the picture, each run of one colour is a multiple of
// the cell's size.
TEST_F(Startup, EveryMachinePixelIsTheSameSizeAtEveryWindowSize)
{
    start();
    const auto whole = [](const MachinePicture& shown) {
        for (unsigned row = 0; row < 32; ++row)
            for (unsigned column = 0; column < 64; ++column)
                if (shown.lit(column, row) != monogramPixel(column, row))
                    return false;
        return true;
    };
    ASSERT_TRUE(waitForPicture(whole, 10).found);
    const sf::Vector2i sizes[] = {{1280, 720}, {1111, 700}, {1500, 901}, {1357, 777}};
    for (const sf::Vector2i size : sizes) {
        SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y));
        runTool({"xdotool", "windowsize", "--sync", app->window, std::to_string(size.x), std::to_string(size.y)});
        sf::Image shot;
        MachinePicture picture(shot);
        const bool settled = waitUntil(10, [&] {
            shot = app->screenshot();
            picture = MachinePicture(shot);
            return picture.found && whole(picture) && shot.getSize() == sf::Vector2u(size) &&
                   picture.area.width % 64 == 0 && picture.area.height * 2 == picture.area.width;
        });
        ASSERT_TRUE(settled) << "picture " << picture.area.width << " x " << picture.area.height;
        const int cell = picture.area.width / 64;
        for (int row = 0; row < picture.area.height; ++row)
            for (int run : runLengths(shot, {picture.area.left, picture.area.top + row}, {1, 0}, picture.area.width))
                ASSERT_EQ(run % cell, 0) << "in row " << row << " of the picture, " << cell << " pixels a cell";
        for (int column = 0; column < picture.area.width; ++column)
            for (int run : runLengths(shot, {picture.area.left + column, picture.area.top}, {0, 1}, picture.area.height))
                ASSERT_EQ(run % cell, 0) << "in column " << column << " of the picture, " << cell << " pixels a cell";
    }
}

// Alt+Enter shows the picture alone over the whole screen (1600 x 1000 here), still in whole
// pixels a cell and centred; Escape then brings the window back as it was instead of ending
// the program, and only a second Escape ends it. The Controls tab's button enters it too.
TEST_F(Startup, FullScreenShowsThePictureAloneAndEscapeLeavesIt)
{
    start();
    ASSERT_TRUE(waitForPicture([](const MachinePicture& shown) { return shown.litCount() > 0; }).found);
    const auto picture = [](const sf::Image& shot) { // the backdrop's bounds over the whole shot
        sf::IntRect bounds;
        int right = -1, bottom = -1;
        bounds.left = bounds.top = 1 << 20;
        for (unsigned y = 0; y < shot.getSize().y; y += 1)
            for (unsigned x = 0; x < shot.getSize().x; x += 1)
                if (shot.getPixel(x, y) == MachinePicture::backdrop) {
                    bounds.left = std::min(bounds.left, static_cast<int>(x));
                    bounds.top = std::min(bounds.top, static_cast<int>(y));
                    right = std::max(right, static_cast<int>(x));
                    bottom = std::max(bottom, static_cast<int>(y));
                }
        bounds.width = right - bounds.left + 1;
        bounds.height = bottom - bounds.top + 1;
        return bounds;
    };
    // The screen widget covers the screen less its 5-pixel margins, 1590 x 990: 12 pixels a
    // cell (128 x 12 = 1536, 64 x 12 = 768), centred.
    const sf::IntRect whole(32, 116, 1536, 768);
    for (const char* way : {"key", "button"}) {
        SCOPED_TRACE(way);
        if (std::string(way) == "key")
            app->pressKeys("alt+Return");
        else
            app->click(1150, 487); // the Controls tab's "Full screen", beside the sound switch
        sf::IntRect shown;
        EXPECT_TRUE(waitUntil(10, [&] {
            const sf::Image shot = app->screenshot();
            shown = shot.getSize() == sf::Vector2u(1600, 1000) ? picture(shot) : sf::IntRect();
            return shown == whole;
        })) << shown.left << "," << shown.top << " " << shown.width << " x " << shown.height;

        app->pressKeys("Escape");
        EXPECT_TRUE(waitUntil(10, [&] { return app->screenshot().getSize() == sf::Vector2u(1280, 720); }));
        EXPECT_TRUE(waitForPicture([](const MachinePicture& windowed) {
                        return windowed.area == sf::IntRect(42, 186, 896, 448);
                    }).found);
        ASSERT_TRUE(app->process.running()) << "Escape in full screen ended the program";
    }
    app->pressKeys("Escape");
    EXPECT_TRUE(app->process.waitForExit(10));
}

} // namespace

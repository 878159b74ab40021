#include "tests/e2e/DesktopTest.h"

#include "app/BootImage.h"

#include <algorithm>
#include <regex>
#include <sstream>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using Startup = DesktopTest;

TEST_F(Startup, OpensTheTitledWindowAfterTheSelfCheckPassed)
{
    start();
    EXPECT_EQ(app->title(), "Chip8 Virtual Machine and debugger");

    // The verdicts are written before the window opens, so they are all there now.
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

TEST_F(Startup, ScreenShowsTheMonogramTwoToOneAtTheTopLeftOfTheScreenArea)
{
    start();
    const MachinePicture picture = waitForPicture([](const MachinePicture& shown) { return shown.litCount() > 0; });
    ASSERT_TRUE(picture.found);
    // The screen widget has 5-pixel margins; its 970-pixel width sets the picture's size,
    // and the height is half of it (give or take the rounding of the scaled texture).
    EXPECT_EQ(picture.area.left, 5);
    EXPECT_EQ(picture.area.top, 105);
    EXPECT_EQ(picture.area.width, 970);
    EXPECT_NEAR(picture.area.height, 485, 1);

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

} // namespace

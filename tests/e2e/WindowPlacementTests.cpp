/*
 * Starts the program on private X servers of several sizes and polls xdotool until its window is
 * centred or five seconds pass. The display must come first, because creating it sets DISPLAY, and
 * the program started next looks there. The title test uses the DesktopTest fixture instead.
 */
#include "tests/e2e/DesktopTest.h"
#include "tests/e2e/TemporaryFolder.h"
#include "tests/e2e/VirtualDisplay.h"
#include "tests/e2e/WaitUntil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

namespace {

// The window's geometry as xdotool reports it: X, Y, WIDTH, HEIGHT.
std::map<std::string, int> geometry(const std::string& window)
{
    std::string shell;
    runTool({"xdotool", "getwindowgeometry", "--shell", window}, &shell);
    std::map<std::string, int> values;
    std::istringstream lines(shell);
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        // WIDTH=640 is split at index 5 into the key WIDTH and the number 640; a key of exactly
        // WINDOW is passed over.
        if (equals != std::string::npos && line.compare(0, equals, "WINDOW") != 0)
            values[line.substr(0, equals)] = std::atoi(line.c_str() + equals + 1);
    }
    return values;
}

// On each common screen, landscape and portrait, the window opens wholly on it and centred.
TEST(WindowPlacement, OpensCentredAndWhollyOnEveryScreen)
{
    const struct {
        int width, height;
    } screens[] = {{1920, 1080}, {1600, 1000}, {1366, 768}, {1280, 800}, {1080, 1920}};
    for (const auto& screen : screens) {
        const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
        SCOPED_TRACE(size);
        VirtualDisplay display(size + "x24");
        if (display.name.empty())
            GTEST_SKIP() << "no virtual display: Xvfb could not be started";
        TemporaryFolder folder;
        setenv("XDG_CONFIG_HOME", (folder.path / "config").c_str(), 1);
        AppUnderTest app({}, (folder.path / "stderr.txt").string());
        ASSERT_TRUE(app.waitForWindow(20, false));
        std::map<std::string, int> shown;
        // The window is placed just after it is shown.
        const bool centred = waitUntil(5, [&] {
            shown = geometry(app.window);
            // Doubled to avoid halves: 641 wide at X 362 on 1366 gives 1365, one off and accepted.
            // If xdotool printed nothing, the missing keys read as 0 and the poll goes on.
            return std::abs(shown["X"] * 2 + shown["WIDTH"] - screen.width) <= 1 &&
                   std::abs(shown["Y"] * 2 + shown["HEIGHT"] - screen.height) <= 1;
        });
        EXPECT_TRUE(centred) << shown["X"] << "," << shown["Y"] << " " << shown["WIDTH"] << "x" << shown["HEIGHT"];
        EXPECT_GE(shown["X"], 0);
        EXPECT_GE(shown["Y"], 0);
        EXPECT_LE(shown["X"] + shown["WIDTH"], screen.width);
        EXPECT_LE(shown["Y"] + shown["HEIGHT"], screen.height);
    }
}

using WindowTitle = DesktopTest;

TEST_F(WindowTitle, NamesTheLoadedProgramByItsFileName)
{
    // 12 00 jumps to 0x200, its own address, so the program idles while its title is read.
    start({writeProgram("my-game.ch8", {0x12, 0x00})});
    EXPECT_TRUE(waitUntil(5, [&] { return app->title() == "my-game.ch8 - Chip8 Virtual Machine and debugger"; }))
        << app->title();
}

} // namespace

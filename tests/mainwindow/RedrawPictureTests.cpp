#include "app/BootImage.h"
#include "files/DisplayPicture.h"
#include "tests/mainwindow/WiredWindow.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/System/Sleep.hpp>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <string>

namespace {

int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// What the X server shows of `window`: the part of it that lies on the screen, as raw
// pixel rows. Empty when nothing of it can be read.
std::string onScreenPicture(const Platform::Window& window)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    const auto previousHandler = XSetErrorHandler(ignoreXError);
    std::string picture;
    const ::Window handle = window.getSystemHandle();
    XWindowAttributes attributes;
    int left = 0, top = 0;
    ::Window child;
    if (XGetWindowAttributes(display, handle, &attributes) &&
        XTranslateCoordinates(display, handle, attributes.root, 0, 0, &left, &top, &child)) {
        Screen* screen = attributes.screen;
        const int width = std::min(attributes.width, WidthOfScreen(screen) - left);
        const int height = std::min(attributes.height, HeightOfScreen(screen) - top);
        XImage* image = width > 0 && height > 0 ? XGetImage(display, handle, 0, 0, static_cast<unsigned>(width),
                                                             static_cast<unsigned>(height), AllPlanes, ZPixmap)
                                                : nullptr;
        if (image) {
            picture.assign(image->data, static_cast<std::size_t>(image->bytes_per_line) * image->height);
            XDestroyImage(image);
        }
    }
    XSync(display, False);
    XSetErrorHandler(previousHandler);
    XCloseDisplay(display);
    return picture;
}

// The server draws what the last present sent after a short while of its own.
std::string settledPicture(const Platform::Window& window)
{
    sf::sleep(sf::milliseconds(200));
    return onScreenPicture(window);
}

using RedrawPicture = WiredWindow;

TEST_F(RedrawPicture, SkippedPassesLeaveThePictureAFullRedrawWouldShow)
{
    session->loadProgram(std::vector<std::uint8_t>(bootImage.begin(), bootImage.end()));

    int skipped = 0;
    for (int frame = 0; frame < 120; ++frame) {
        window->runFrame();
        const sf::Time before = parts->redrawGate.presentedAt;
        window->update();
        skipped += parts->redrawGate.presentedAt == before;
    }
    ASSERT_EQ(machine->pc, 0x210); // the monogram is done: the program loops on its jump
    EXPECT_GT(skipped, 60);

    const std::string afterSkips = settledPicture(parts->window);
    ASSERT_FALSE(afterSkips.empty());
    window->onResize(1280, 720); // lays out the same and draws everything anew
    EXPECT_TRUE(afterSkips == settledPicture(parts->window));
}

// Passes that draw only the rows of the machine picture that changed and the page that changed
// (where the window keeps its picture), or the widgets' picture around a new machine picture
// (where it does not), must leave the window as a full redraw would draw it: no row left stale,
// nothing drawn out of place. On the Debug tab the listing follows pc.
TEST_F(RedrawPicture, PassesThatDrawOnlyWhatChangedLeaveWhatAFullRedrawShows)
{
    const bool detected = parts->backBufferKept;
    for (const int tab : {MainWindow::controlsTab, MainWindow::debugTab})
    for (const bool kept : {detected, false}) {
        SCOPED_TRACE(tab == MainWindow::debugTab ? "Debug tab" : "Controls tab");
        SCOPED_TRACE(kept ? "the window keeps its picture" : "the widgets' picture is copied around");
        parts->backBufferKept = kept;
        parts->tabs->selectTab(tab);
        window->onResize(1280, 720);
        // Once a frame (paced by the delay timer): a digit that changes and moves down and right,
        // across the picture's last row and out of it for a while, and one that stays.
        load({0x6528, 0x6614, 0xF407, 0x3400, 0x1204, 0x6401, 0xF415, 0x00E0, 0xF229, 0xD015, 0xD565, 0x7003, 0x7105,
              0x7201, 0x1204});
        int drawn = 0;
        for (int frame = 0; frame < 90; ++frame) {
            window->runFrame();
            const sf::Time before = parts->redrawGate.presentedAt;
            window->update();
            drawn += parts->redrawGate.presentedAt != before;
        }
        EXPECT_GT(drawn, 40); // every pass that showed the moving digit drew it
        // A running machine's page is shown a few times a second; once it stands still, the
        // next pass shows it as it is.
        parts->session.pause();
        window->update();

        const std::string afterPasses = settledPicture(parts->window);
        ASSERT_FALSE(afterPasses.empty());
        window->onResize(1280, 720);
        EXPECT_TRUE(afterPasses == settledPicture(parts->window));
    }
}

// The window draws the machine picture itself, while slot previews show screenTexture: both
// must give every cell its palette colour, the window at the whole-pixel scale inside the
// picture's bounds and nothing around them. Checked after a full draw and after a pass that
// draws only cells changed at the picture's edges.
TEST_F(RedrawPicture, WindowAndScreenTextureShowEveryCellInItsColour)
{
    window->onResize(1280, 720);
    const Chip8::DisplayView display = machine->getDisplay();
    const std::uint8_t values[] = {0, 1, 2, 3, 200}; // 200: only a state file puts it there
    for (unsigned cell = 0; cell < display.width * display.height; ++cell)
        display.pixels[cell] = values[(cell / 3 + cell / display.width) % 5]; // runs of three
    const Palette palette = session->palette();

    // Pixels of the window's picture (as X shows it) and of screenTexture that differ from the cells.
    const auto differences = [&](const std::string& shown) {
        const sf::FloatRect bounds = window->pictureBounds();
        const int left = static_cast<int>(bounds.left), top = static_cast<int>(bounds.top);
        const int scale = static_cast<int>(bounds.width) / display.width;
        const auto windowPixel = [&](int x, int y) {
            const std::size_t at = (static_cast<std::size_t>(y) * 1280 + x) * 4; // BGRX
            return sf::Color(static_cast<std::uint8_t>(shown[at + 2]), static_cast<std::uint8_t>(shown[at + 1]),
                             static_cast<std::uint8_t>(shown[at]));
        };
        const sf::Image texture = parts->screenTexture.getTexture().copyToImage();
        int count = 0;
        for (int y = top - 1; y <= top + static_cast<int>(bounds.height); ++y)
            for (int x = left - 1; x <= left + static_cast<int>(bounds.width); ++x) {
                const bool inside = x >= left && y >= top && x < left + static_cast<int>(bounds.width) &&
                                    y < top + static_cast<int>(bounds.height);
                const unsigned column = static_cast<unsigned>(x - left) / scale, row = static_cast<unsigned>(y - top) / scale;
                const sf::Color expected =
                    inside ? cellColour(display.pixels[row * display.width + column], palette) : sf::Color::Black;
                count += windowPixel(x, y) != expected;
                if (inside && (x - left) % scale == 0 && (y - top) % scale == 0)
                    count += texture.getPixel(column, row) != expected;
            }
        return count;
    };
    // The server shows what the last present sent after a short while of its own.
    const auto settledDifferences = [&] {
        int count = -1;
        for (sf::Clock waited; count != 0 && waited.getElapsedTime() < sf::seconds(10); sf::sleep(sf::milliseconds(50))) {
            const std::string shown = onScreenPicture(parts->window);
            if (shown.size() != std::size_t{1280} * 720 * 4)
                continue;
            count = differences(shown);
        }
        return count;
    };

    window->onResize(1280, 720);
    EXPECT_EQ(settledDifferences(), 0) << "after a full draw";

    window->update(); // takes the window's own events, so that the next pass draws only what changed
    // The corners and the middle of the edges: the changed area reaches every side.
    const unsigned width = display.width, height = display.height;
    for (const unsigned cell : {0u, width - 1, width * (height - 1), width * height - 1, width / 2, width * (height / 2)})
        display.pixels[cell] = display.pixels[cell] == 3 ? 1 : 3;
    window->update();
    EXPECT_EQ(settledDifferences(), 0) << "after drawing the changed cells";
}

} // namespace

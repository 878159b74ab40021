#include "platform/WindowPlacement.h"

#include <gtest/gtest.h>

namespace {

struct PlacementCase {
    const char* name;
    Platform::ScreenRectangle area;
    Platform::FrameExtents frame;
    sf::Vector2i position; // expected frame corner
    sf::Vector2u size;     // expected client size
};

TEST(WindowPlacement, CentredWhollyInsideTheWorkAreaAndScaledDownOnlyWhenItMustBe)
{
    const sf::Vector2u wanted(1280, 720), minimum(973, 692);
    const Platform::FrameExtents none, titleBar{2, 2, 30, 2};
    const PlacementCase cases[] = {
        // Centred vertically by the height, not by the width.
        {"1920 x 1080", {0, 0, 1920, 1080}, none, {320, 180}, wanted},
        {"1600 x 1000", {0, 0, 1600, 1000}, none, {160, 140}, wanted},
        {"1366 x 768", {0, 0, 1366, 768}, none, {43, 24}, wanted},
        {"1280 x 800", {0, 0, 1280, 800}, none, {0, 40}, wanted},
        // Narrower than wanted: scaled to the width, but no lower than the layout needs.
        {"portrait 1080 x 1920", {0, 0, 1080, 1920}, none, {0, 614}, {1080, 692}},
        // A panel at the top and one at the left: centred in what is left, frame included.
        {"work area with panels", {60, 28, 1860, 1052}, titleBar, {348, 178}, wanted},
        {"1366 x 768 less a panel, framed", {0, 0, 1366, 740}, titleBar, {52, 0}, {1258, 708}},
        // Smaller than wanted: the largest 16 : 9 size that fits, never under the minimum.
        {"1280 x 720 exactly", {0, 0, 1280, 720}, none, {0, 0}, wanted},
        {"1100 x 700", {0, 0, 1100, 700}, none, {0, 4}, {1100, 692}},
        {"smaller than the minimum", {10, 20, 800, 600}, titleBar, {10, 20}, minimum},
    };
    for (const PlacementCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const Platform::WindowPlacement placed = Platform::placeWindow(testCase.area, wanted, minimum, testCase.frame);
        EXPECT_EQ(placed.size, testCase.size);
        EXPECT_EQ(placed.position, testCase.position);
    }
}

} // namespace

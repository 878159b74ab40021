/*
 * Compares the texture that drawScreen fills with a simple reference drawing, pixel by pixel, and
 * checks where the picture lands in its widget. The tests set the widget's size, pass a raw buffer
 * of cells to drawScreen, then read back the texture or pictureBounds. The buffers hold 49152
 * cells, enough for 256 x 192; smaller displays use the front part of them.
 */
#include "tests/mainwindow/WiredWindow.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RectangleShape.hpp>

#include <cmath>

namespace {

// The picture drawn the plain way, a texel a cell at the top left: a backdrop and one 1 x 1
// rectangle per lit cell.
sf::Image referencePicture(const std::uint8_t* pixels, unsigned width, unsigned height)
{
    sf::RenderTexture target;
    target.create(256, 192);
    sf::View view(sf::FloatRect(0, 0, static_cast<float>(width), static_cast<float>(height)));
    // The viewport is a fraction of the 256 x 192 target. For 128 x 64 cells it is half the width
    // and a third of the height, which makes one cell exactly one texel.
    view.setViewport(sf::FloatRect(0, 0, static_cast<float>(width) / 256, static_cast<float>(height) / 192));
    target.setView(view);
    // Clears the whole target, so texels outside the viewport stay black.
    target.clear(sf::Color::Black);
    sf::RectangleShape backdrop(sf::Vector2f(static_cast<float>(width), static_cast<float>(height)));
    backdrop.setFillColor(sf::Color(0, 200, 0, 255));
    target.draw(backdrop);
    sf::RectangleShape cell({1, 1});
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
            // The cell's value is its grey level: 1 is nearly black and 200 a light grey. Zero
            // leaves the backdrop showing.
            const std::uint8_t v = pixels[y * width + x];
            if (v == 0)
                continue;
            cell.setPosition(static_cast<float>(x), static_cast<float>(y));
            cell.setFillColor(sf::Color(v, v, v, 255));
            target.draw(cell);
        }
    // SFML needs display() before the texture of a render target is read.
    target.display();
    return target.getTexture().copyToImage();
}

// Number of pixels in which two pictures of the same size differ.
int differingPixels(const sf::Image& a, const sf::Image& b)
{
    int count = 0;
    // The loops follow a's size and getPixel does not check its range, so b must be at least as
    // large.
    for (unsigned y = 0; y < a.getSize().y; ++y)
        for (unsigned x = 0; x < a.getSize().x; ++x)
            count += a.getPixel(x, y) != b.getPixel(x, y);
    return count;
}

using ScreenDrawing = WiredWindow;

TEST_F(ScreenDrawing, BatchedPictureEqualsOneRectanglePerLitCell)
{
    std::vector<std::uint8_t> full(49152, 1), empty(49152, 0), sparse(49152, 0);
    for (std::size_t i = 0; i < sparse.size(); i += 7)
        sparse[i] = 1;
    // Cells 5 and 6 touch cell 7, which holds 1, so a run has to end where the value changes and
    // not just at an unlit cell.
    sparse[5] = sparse[6] = 200; // a run of another value next to a lit cell
    // At 128 wide, cell 127 ends row 0 and cell 128 starts row 1; at 256 wide they are neighbours
    // in row 0.
    sparse[127] = sparse[128] = 1; // a run that continues across a row end

    struct Display {
        const char* name;
        const std::vector<std::uint8_t>* cells;
        unsigned width, height;
    };
    const Display displays[] = {
        {"full", &full, 128, 64},
        {"empty", &empty, 128, 64},
        {"sparse", &sparse, 128, 64},
        {"sparse large", &sparse, 256, 192},
    };
    // The reference takes no widget size, so these also check that the texture does not depend on
    // it.
    const sf::Vector2f widgets[] = {{970, 610}, {1400, 300}, {333, 777}, {256, 128}};

    for (const sf::Vector2f& widget : widgets)
        for (const Display& display : displays) {
            SCOPED_TRACE(std::string(display.name) + " in " + std::to_string(widget.x) + " x " +
                         std::to_string(widget.y));
            parts->screenWidget->size = widget;
            window->drawScreen(display.cells->data(), display.width, display.height);
            const sf::Image drawn = parts->screenTexture.getTexture().copyToImage();
            EXPECT_EQ(differingPixels(drawn, referencePicture(display.cells->data(), display.width, display.height)), 0);
        }
}

// Every cell is the same whole number of window pixels, as large as the widget allows,
// and the picture is centred in the widget (on whole pixels).
TEST_F(ScreenDrawing, CellsAreWholePixelsAndThePictureIsCentred)
{
    std::vector<std::uint8_t> empty(49152, 0);
    // The scale is the smaller of the two whole quotients. For 128 x 64 cells in 970 x 610, 970 /
    // 128 gives 7 and 610 / 64 gives 9, so 7 is used.
    const struct {
        sf::Vector2f widget;
        unsigned width, height;
        float scale;
    } cases[] = {
        {{970, 610}, 64, 32, 15},  {{970, 610}, 128, 64, 7}, {{512, 512}, 128, 64, 4},
        {{1024, 128}, 128, 64, 2}, {{333, 777}, 64, 32, 5},  {{256, 192}, 256, 192, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " cells in " + std::to_string(c.widget.x) + " x " +
                     std::to_string(c.widget.y));
        // A corner away from the origin shows that the widget's position is added.
        parts->screenWidget->setBounds({5, 7}, c.widget);
        window->drawScreen(empty.data(), c.width, c.height);
        const sf::FloatRect picture = window->pictureBounds();
        EXPECT_EQ(picture.width, c.scale * static_cast<float>(c.width));
        EXPECT_EQ(picture.height, c.scale * static_cast<float>(c.height));
        // For 128 cells at scale 7 the picture is 896 wide: (970 - 896) / 2 = 37, so left is 42.
        // For 320 in 333 the half is 6.5 and floor makes it 6.
        EXPECT_EQ(picture.left, 5 + std::floor((c.widget.x - picture.width) / 2));
        EXPECT_EQ(picture.top, 7 + std::floor((c.widget.y - picture.height) / 2));
    }
}

TEST_F(ScreenDrawing, ZeroSizedScreenDrawsNothing)
{
    std::vector<std::uint8_t> full(49152, 1), empty(49152, 0);
    parts->screenWidget->size = {970, 610};
    // Puts an unlit picture in the texture first; the calls below pass lit cells, so any drawing
    // they did would change it.
    window->drawScreen(empty.data(), 128, 64);
    const sf::Image before = parts->screenTexture.getTexture().copyToImage();

    const sf::Vector2f sizes[] = {{0, 0}, {0, 300}, {300, 0}, {-4, 20}};
    for (const sf::Vector2f& size : sizes) {
        parts->screenWidget->size = size;
        window->drawScreen(full.data(), 128, 64);
        EXPECT_EQ(differingPixels(parts->screenTexture.getTexture().copyToImage(), before), 0);
    }
}

} // namespace

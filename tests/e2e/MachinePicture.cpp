/*
 * Turns a window screenshot into a grid of lit and unlit machine pixels. The constructor finds the
 * bounds of the backdrop colour within the screen area, then samples one point for each grid
 * pixel. The counting and text methods read only the resulting cells.
 */
#include "tests/e2e/MachinePicture.h"

#include <algorithm>

const sf::Color MachinePicture::backdrop(0, 200, 0);
const sf::Color MachinePicture::litCell(1, 1, 1);

namespace {

// The screen widget lies left of the 300-pixel side panel and below the 100-pixel tool bar,
// at any window size.
constexpr int sidePanelWidth = 300, toolbarHeight = 100;

} // namespace

// An early return leaves found false and the cells unlit, so text() still gives a full grid of
// dots.
MachinePicture::MachinePicture(const sf::Image& screenshot, unsigned columnCount, unsigned rowCount)
    : columns(columnCount), rows(rowCount), cells(columnCount * rowCount, false)
{
    const sf::Vector2i size(screenshot.getSize());
    if (size.x <= sidePanelWidth || size.y <= toolbarHeight)
        return;
    const sf::IntRect screenArea(0, toolbarHeight, size.x - sidePanelWidth, size.y - toolbarHeight);
    // The bounds start inside out, so the first backdrop pixel sets all four. A right edge still
    // at -1 means there was none.
    int left = screenArea.left + screenArea.width, top = screenArea.top + screenArea.height;
    int right = -1, bottom = -1;
    for (int y = screenArea.top; y < screenArea.top + screenArea.height; ++y)
        for (int x = screenArea.left; x < screenArea.left + screenArea.width; ++x)
            if (screenshot.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)) == backdrop) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return;
    // Both edges are included, hence the + 1: columns 10 to 13 are 4 wide.
    area = sf::IntRect(left, top, right - left + 1, bottom - top + 1);

    found = true;
    for (unsigned row = 0; row < rows; ++row)
        for (unsigned column = 0; column < columns; ++column) {
            // Centre of the grid pixel: the picture is scaled by a non-whole factor.
            const auto x = static_cast<unsigned>(area.left + (column + 0.5) * area.width / columns);
            // With top 100, height 490 and 32 rows, row 5 is read at 100 + 5.5 * 490 / 32 = 184.2,
            // cut to 184.
            const auto y = static_cast<unsigned>(area.top + (row + 0.5) * area.height / rows);
            const sf::Color colour = screenshot.getPixel(x, y);
            cells[row * columns + column] = colour == litCell;
            // One centre of another colour, such as something covering the screen, clears found
            // for good, though the remaining cells are still filled in.
            found = found && (colour == litCell || colour == backdrop);
        }
}

unsigned MachinePicture::litCount() const
{
    return static_cast<unsigned>(std::count(cells.begin(), cells.end(), true));
}

std::string MachinePicture::text() const
{
    std::string lines;
    // Each row ends with a line break, the last one too: 64 x 32 gives 32 * 65 = 2080 characters.
    for (unsigned row = 0; row < rows; ++row) {
        for (unsigned column = 0; column < columns; ++column)
            lines += lit(column, row) ? '#' : '.';
        lines += '\n';
    }
    return lines;
}

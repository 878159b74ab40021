/*
 * Flattens the display into a byte string, its size first and then its cells, so that comparing
 * two pictures is comparing two strings. look() comes first; mustPresent() and changedArea() then
 * hold that look against the picture last presented, and presented() makes it the new reference.
 * changedArea() has to be read before presented(), after which both records are equal and the area
 * is empty.
 */
#include "mainwindow/RedrawGate.h"

#include "vm/VirtualMachine.h"

#include <cstddef>
#include <cstdint>

const sf::Time RedrawGate::longestWait = sf::milliseconds(250);

namespace {

// Bytes before the cells in a look: the display's width and height.
constexpr std::size_t sizeBytes = 2 * sizeof(std::uint16_t);

} // namespace

void RedrawGate::look(const Chip8::DisplayView& display)
{
    current.clear();
    current.append(reinterpret_cast<const char*>(&display.width), sizeof display.width);
    current.append(reinterpret_cast<const char*>(&display.height), sizeof display.height);
    // The cells drawScreen reads.
    current.append(reinterpret_cast<const char*>(display.pixels),
                   static_cast<std::size_t>(display.width) * display.height);
}

bool RedrawGate::mustPresent(bool widgetsChanged, sf::Time now) const
{
    return !hasPresented || widgetsChanged || current != shown || now - presentedAt >= longestWait;
}

void RedrawGate::presented(sf::Time now)
{
    shown = current;
    hasPresented = true;
    presentedAt = now;
}

RedrawGate::Area RedrawGate::changedArea() const
{
    std::uint16_t width = 0, height = 0;
    if (current.size() >= sizeBytes) {
        current.copy(reinterpret_cast<char*>(&width), sizeof width, 0);
        current.copy(reinterpret_cast<char*>(&height), sizeof height, sizeof width);
    }
    // Past this test both records have the same width and length, so one offset names the same
    // cell in both.
    if (!hasPresented || width == 0 || shown.compare(0, sizeBytes, current, 0, sizeBytes) != 0 ||
        shown.size() != current.size())
        return {0, 0, width, height};
    const auto cellDiffers = [&](unsigned column, unsigned row) {
        const std::size_t at = sizeBytes + static_cast<std::size_t>(row) * width + column;
        return shown[at] != current[at];
    };
    const auto rowDiffers = [&](unsigned row) {
        const std::size_t at = sizeBytes + static_cast<std::size_t>(row) * width;
        return shown.compare(at, width, current, at, width) != 0;
    };
    // `left` starts at the far right and `right` at 0, so the first differing row sets both and
    // later rows can only widen the area.
    Area area{width, 0, 0, height};
    while (area.top < height && !rowDiffers(area.top))
        ++area.top;
    if (area.top == height)
        return {0, 0, 0, 0};
    // Needs no lower bound: row `area.top` is known to differ and stops it.
    while (!rowDiffers(area.bottom - 1))
        --area.bottom;
    // Columns: within the differing rows, from each side up to the nearest differing cell.
    for (unsigned row = area.top; row < area.bottom; ++row) {
        // With differing cells at columns 10 and 20 in one row and 5 in the next, `left` goes to
        // 10, then 5, while `right` becomes 21 and stays there.
        unsigned column = 0;
        while (column < area.left && !cellDiffers(column, row))
            ++column;
        area.left = column;
        column = width;
        while (column > area.right && !cellDiffers(column - 1, row))
            --column;
        area.right = column;
    }
    return area;
}

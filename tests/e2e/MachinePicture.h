#pragma once

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>

#include <string>
#include <vector>

// The machine's picture as a screenshot shows it: the green backdrop's bounds, and for
// every pixel of a `columns` x `rows` grid over it whether it is lit (near-black).
class MachinePicture {
public:
    static const sf::Color backdrop; // unlit (0, 200, 0)
    static const sf::Color litCell;  // lit (1, 1, 1)

    // Reads the picture from a window screenshot; `found` is false when the screen area
    // shows no backdrop, or a grid pixel's centre is neither colour.
    MachinePicture(const sf::Image& screenshot, unsigned columns = 64, unsigned rows = 32);

    bool lit(unsigned column, unsigned row) const { return cells[row * columns + column]; }
    // Number of lit pixels.
    unsigned litCount() const;
    // The grid as text, one line per row, '#' lit and '.' unlit: readable in a failure.
    std::string text() const;

    bool found = false;
    sf::IntRect area; // backdrop bounds in window pixels
    unsigned columns;
    unsigned rows;
    std::vector<bool> cells; // row by row
};

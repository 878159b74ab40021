#pragma once

#include <SFML/System/Clock.hpp>
#include <SFML/System/Time.hpp>

#include <string>

namespace Chip8 {
struct DisplayView;
}

// Decides whether a pass of the window must draw and present, so that a window whose
// picture cannot have changed costs next to nothing. It keeps a record of the machine's
// display cells and compares it with the record of the picture last presented; the panels
// tell for themselves when what they show changed.
class RedrawGate {
public:
    // Longest time between two pictures, even when nothing seems to have changed:
    // covers what the record cannot see, such as content the X server lost.
    static const sf::Time longestWait;

    // Records the display cells shown now.
    void look(const Chip8::DisplayView& display);
    // True on the first pass, when an event came or a widget changed (`widgetsChanged`), when
    // the last look differs from the presented picture, or once `longestWait` has passed since
    // it was presented.
    bool mustPresent(bool widgetsChanged, sf::Time now) const;
    // The last look has been drawn and presented at `now`.
    void presented(sf::Time now);
    // The smallest rectangle of display cells that holds every cell in which the last look
    // differs from the picture last presented: the whole display when its size differs or
    // nothing was presented yet, an empty one when no cell differs.
    struct Area {
        unsigned left, top;     // the first column and row that differ
        unsigned right, bottom; // one past the last column and row that differ

        bool empty() const { return left >= right || top >= bottom; }
    };
    Area changedArea() const;

    sf::Clock clock;           // time base of `now`
    std::string current;        // the last look of the display cells
    std::string shown;          // the same for the picture last presented
    bool hasPresented = false; // false until the first picture
    sf::Time presentedAt;      // when that picture was presented
};

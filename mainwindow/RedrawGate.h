#pragma once

#include <SFML/System/Clock.hpp>
#include <SFML/System/Time.hpp>

#include <string>

class MainWindow;

// Decides whether a pass of the window must draw and present, so that a window whose
// picture cannot have changed costs next to nothing. It keeps a record of everything the
// window shows that can change without an event (the machine's display cells, the texts
// and colours the widgets pull, the listing, the message, the open tab) and compares it
// with the record of the picture last presented.
class RedrawGate {
public:
    // Longest time between two pictures, even when nothing seems to have changed:
    // covers what the record cannot see, such as content the X server lost.
    static const sf::Time longestWait;

    // Records what `window` shows now: the display cells and, apart, what the widgets show.
    void look(const MainWindow& window);
    // True on the first pass, after an event, when the last look differs from the
    // presented picture, or once `longestWait` has passed since it was presented.
    bool mustPresent(bool eventTaken, sf::Time now) const;
    // True when the widgets' part of the last look differs from the presented picture's.
    bool widgetsChanged() const { return currentWidgets != shownWidgets; }
    // The last look has been drawn and presented at `now`.
    void presented(sf::Time now);

    sf::Clock clock;           // time base of `now`
    std::string current;        // the last look of the display cells
    std::string shown;          // the same for the picture last presented
    std::string currentWidgets; // the last look of what the widgets on show show
    std::string shownWidgets;   // the same for the picture last presented
    bool hasPresented = false; // false until the first picture
    sf::Time presentedAt;      // when that picture was presented
};

#pragma once

#include <SFML/System/Vector2.hpp>
#include <SFML/Window/WindowHandle.hpp>

namespace Platform {

// A rectangle of the screen in pixels.
struct ScreenRectangle {
    int left = 0;        // left edge
    int top = 0;         // top edge
    unsigned width = 0;  // width
    unsigned height = 0; // height
};

// What the window manager adds around a window's client area (title bar, borders).
struct FrameExtents {
    unsigned left = 0, right = 0, top = 0, bottom = 0; // in pixels, on each side
};

// Where a window opens: the top-left corner of its frame and the size of its client area.
struct WindowPlacement {
    sf::Vector2i position; // the frame's top-left corner on the screen
    sf::Vector2u size;     // the client area
};

// Places a window that would like a client area of `wanted` pixels, framed by `frame`, in
// `area` (the screen less the desktop's panels). It keeps `wanted` when the framed window
// fits, else takes the largest size of the same proportions that does, but never less
// than `minimum`; and it is centred in the area, or at its top left when even the minimum
// does not fit, so that the title bar stays reachable.
WindowPlacement placeWindow(const ScreenRectangle& area, sf::Vector2u wanted, sf::Vector2u minimum,
                            const FrameExtents& frame);

// The part of the default screen that windows may cover: the window manager's work area
// (_NET_WORKAREA of the current desktop) within the screen, else the whole screen; an
// empty rectangle when no display can be opened.
ScreenRectangle workArea();

// The frame the window manager put around `window` (_NET_FRAME_EXTENTS); none while it
// has not said, and without a window manager.
FrameExtents frameExtents(sf::WindowHandle window);

// Tells the window manager that `window`'s client area must not shrink below `minimum`
// (the minimum of WM_NORMAL_HINTS); the other size hints stay as they were.
void setMinimumSizeHint(sf::WindowHandle window, sf::Vector2u minimum);

// Asks the window manager to show `window` over the whole screen without its frame, or
// (`on` false) as before (_NET_WM_STATE_FULLSCREEN); without a window manager nothing happens.
void requestFullScreen(sf::WindowHandle window, bool on);

} // namespace Platform

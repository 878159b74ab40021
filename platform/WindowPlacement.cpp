/*
 * Works out where a window opens and talks to the X server about screen space, frames, size limits
 * and full screen. placeWindow() is plain arithmetic on what it is given, so a caller first
 * collects the area and the frame from workArea() and frameExtents(). Those two read window
 * manager properties through cardinals() and fall back to defaults when a property is absent or
 * too short. Each function that needs the server opens a connection of its own and closes it on
 * return, so the functions share no state.
 */
#include "platform/WindowPlacement.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace Platform {

// For example, an area of 1000 x 800 and a frame of 5 left, 5 right, 30 top and 10 bottom leave
// room for 990 x 760. A wanted 1280 x 640 is scaled by 990 / 1280 to 990 x 495, and the framed
// 1000 x 535 window is placed 0 across and 132 down from the area's corner.
WindowPlacement placeWindow(const ScreenRectangle& area, sf::Vector2u wanted, sf::Vector2u minimum,
                            const FrameExtents& frame)
{
    const long frameWidth = static_cast<long>(frame.left) + frame.right;
    const long frameHeight = static_cast<long>(frame.top) + frame.bottom;
    // Subtracted as signed numbers, so a frame larger than the area gives a negative value that
    // becomes 0 instead of wrapping to a huge one.
    const long roomX = std::max(0L, static_cast<long>(area.width) - frameWidth);
    const long roomY = std::max(0L, static_cast<long>(area.height) - frameHeight);

    WindowPlacement placement;
    placement.size = wanted;
    if (wanted.x > roomX || wanted.y > roomY) {
        // Scaled as a whole, so the screen and the panels keep their proportions.
        const double scale = std::min(static_cast<double>(roomX) / wanted.x, static_cast<double>(roomY) / wanted.y);
        // Rounded down, so that a fraction of a pixel never pushes the window past the room.
        placement.size.x = static_cast<unsigned>(std::floor(wanted.x * scale));
        placement.size.y = static_cast<unsigned>(std::floor(wanted.y * scale));
    }
    // Applied after the scaling and to each side alone, so the minimum wins over both the
    // proportions and the room.
    placement.size.x = std::max(placement.size.x, minimum.x);
    placement.size.y = std::max(placement.size.y, minimum.y);

    // A window larger than the area starts at its top left rather than above or left of it.
    const long outerWidth = placement.size.x + frameWidth;
    const long outerHeight = placement.size.y + frameHeight;
    placement.position.x = area.left + static_cast<int>(std::max(0L, (static_cast<long>(area.width) - outerWidth) / 2));
    placement.position.y = area.top + static_cast<int>(std::max(0L, (static_cast<long>(area.height) - outerHeight) / 2));
    return placement;
}

namespace {

// unique_ptr calls this only for a pointer that is not null, so a display that failed to open is
// not closed.
struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using OwnDisplay = std::unique_ptr<Display, DisplayCloser>;

// The CARDINAL values of `property` on `window`; empty when it is not set.
std::vector<long> cardinals(Display* display, Window window, const char* property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // True asks for the atom only if it already exists; None then means that no window can carry
    // the property, and the read is skipped.
    const Atom name = XInternAtom(display, property, True);
    std::vector<long> values;
    // Xlib hands out format 32 data as an array of long, even where a long has 64 bits, hence the
    // casts. The type and format are looked at only after the call has succeeded.
    if (name != None &&
        XGetWindowProperty(display, window, name, 0, 1024, False, XA_CARDINAL, &type, &format, &count, &remaining,
                           &data) == Success &&
        type == XA_CARDINAL && format == 32 && data)
        values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
    // Xlib's buffer is released here whether its values were taken or refused.
    if (data)
        XFree(data);
    return values;
}

} // namespace

ScreenRectangle workArea()
{
    const OwnDisplay display(XOpenDisplay(nullptr));
    if (!display)
        return {};
    const int screen = DefaultScreen(display.get());
    const long screenWidth = DisplayWidth(display.get(), screen);
    const long screenHeight = DisplayHeight(display.get(), screen);
    ScreenRectangle area{0, 0, static_cast<unsigned>(screenWidth), static_cast<unsigned>(screenHeight)};

    const Window root = RootWindow(display.get(), screen);
    const std::vector<long> areas = cardinals(display.get(), root, "_NET_WORKAREA");
    const std::vector<long> desktop = cardinals(display.get(), root, "_NET_CURRENT_DESKTOP");
    // Each desktop has four values in the list: left, top, width and height. Desktop 2 therefore
    // starts at index 8; if the list holds only four values, 8 + 4 exceeds 4 and the first
    // desktop's are used.
    std::size_t index = desktop.empty() ? 0 : static_cast<std::size_t>(desktop[0]) * 4;
    if (index + 4 > areas.size())
        index = 0;
    if (areas.size() < index + 4)
        return area;
    // Only what lies on the screen counts; a nonsensical work area is ignored.
    const long left = std::clamp(areas[index], 0L, screenWidth);
    const long top = std::clamp(areas[index + 1], 0L, screenHeight);
    // Clamped from `left` up, so the width cannot be negative; the bottom edge does the same with
    // `top`. An area wholly off the screen shrinks to nothing and is dropped below.
    const long right = std::clamp(areas[index] + areas[index + 2], left, screenWidth);
    const long bottom = std::clamp(areas[index + 1] + areas[index + 3], top, screenHeight);
    if (right - left > 0 && bottom - top > 0)
        area = {static_cast<int>(left), static_cast<int>(top), static_cast<unsigned>(right - left),
                static_cast<unsigned>(bottom - top)};
    return area;
}

FrameExtents frameExtents(sf::WindowHandle window)
{
    const OwnDisplay display(XOpenDisplay(nullptr));
    if (!display)
        return {};
    const std::vector<long> sides = cardinals(display.get(), window, "_NET_FRAME_EXTENTS");
    if (sides.size() < 4)
        return {};
    // A negative value would turn into a huge unsigned one, so each side is held to 0 to 1000. The
    // property lists left, right, top, bottom, the order of the struct's fields.
    auto side = [](long value) { return static_cast<unsigned>(std::clamp(value, 0L, 1000L)); };
    return {side(sides[0]), side(sides[1]), side(sides[2]), side(sides[3])};
}

void setMinimumSizeHint(sf::WindowHandle window, sf::Vector2u minimum)
{
    const OwnDisplay display(XOpenDisplay(nullptr));
    XSizeHints* hints = XAllocSizeHints();
    if (!display || !hints) {
        if (hints)
            XFree(hints);
        return;
    }
    long supplied = 0;
    // Setting the hints replaces the whole property, so the present ones are read first and
    // written back with the minimum added. With none to read, the flags start at 0 and only the
    // minimum counts.
    if (!XGetWMNormalHints(display.get(), window, hints, &supplied))
        hints->flags = 0;
    hints->flags |= PMinSize;
    hints->min_width = static_cast<int>(minimum.x);
    hints->min_height = static_cast<int>(minimum.y);
    XSetWMNormalHints(display.get(), window, hints);
    XFree(hints);
    XFlush(display.get());
}

void requestFullScreen(sf::WindowHandle window, bool on)
{
    const OwnDisplay display(XOpenDisplay(nullptr));
    if (!display)
        return;
    // Zeroed as a whole, which leaves data.l[2] at 0: no second state is to be changed with this
    // one.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display.get(), "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = on ? 1 : 0; // _NET_WM_STATE_ADD or _REMOVE
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(display.get(), "_NET_WM_STATE_FULLSCREEN", False));
    event.xclient.data.l[3] = 1; // from an application
    // The message goes to the root window, where the window manager listens with these masks;
    // xclient.window tells it which window is meant.
    XSendEvent(display.get(), DefaultRootWindow(display.get()), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display.get());
}

} // namespace Platform

#pragma once

struct _XDisplay;

namespace Platform {

// A connection to the X display named by the environment, held open while the program
// starts. The window layer aborts the process when it cannot open a display, so the
// program asks first; and holding this connection while the window opens keeps an X
// server that resets when its last client leaves from resetting in between.
class DisplayConnection {
public:
    // Opens the display and, before any window exists, makes X errors reported on standard
    // error and survived: Xlib's own handler ends the process on the first, and a window
    // manager that died can leave the window layer asking about windows that are gone.
    DisplayConnection();
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    // True when the display could be opened.
    bool isOpen() const;

private:
    _XDisplay* display;
};

// Asks Mesa's software renderer, where it draws the window, to draw on the calling thread
// rather than wake its worker threads for every picture: the window draws a few small areas a
// pass, and waking and waiting for the workers cost more than they save (a game drawing every
// frame: about 6 to 8% of a core instead of 10 to 14%). A value the user set is kept. Call it
// before the first window or graphics context exists.
void preferOneSoftwareRenderThread();

} // namespace Platform

#pragma once

struct _XDisplay;

namespace Platform {

// A connection to the X display named by the environment, held open while the program
// starts. The window layer aborts the process when it cannot open a display, so the
// program asks first; and holding this connection while the window opens keeps an X
// server that resets when its last client leaves from resetting in between.
class DisplayConnection {
public:
    DisplayConnection();
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    // True when the display could be opened.
    bool isOpen() const;

private:
    _XDisplay* display;
};

} // namespace Platform

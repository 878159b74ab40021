#include "platform/Display.h"

#include <X11/Xlib.h>

namespace Platform {

DisplayConnection::DisplayConnection()
    : display(XOpenDisplay(nullptr))
{
}

DisplayConnection::~DisplayConnection()
{
    if (display)
        XCloseDisplay(display);
}

bool DisplayConnection::isOpen() const
{
    return display != nullptr;
}

} // namespace Platform

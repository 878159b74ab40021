#include "platform/Display.h"

#include <X11/Xlib.h>

#include <cstdlib>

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

void preferOneSoftwareRenderThread()
{
    // 0: no worker threads. Other renderers do not read it.
    setenv("LP_NUM_THREADS", "0", 0);
}

} // namespace Platform

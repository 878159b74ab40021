/*
 * Opens and closes the startup connection to the X server, installs an error handler that prints
 * and carries on, and sets a default for the software renderer through the environment.
 */
#include "platform/Display.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace Platform {

namespace {

int reportXError(Display* display, XErrorEvent* error)
{
    char text[160];
    XGetErrorText(display, error->error_code, text, sizeof text);
    char code[16];
    std::snprintf(code, sizeof code, "%u", static_cast<unsigned>(error->request_code));
    char request[80];
    // The numeric code is also the default text, so an unknown request prints as its number.
    XGetErrorDatabaseText(display, "XRequest", code, code, request, sizeof request);
    std::fprintf(stderr, "chip8vm: X error, passed over: %s in request %s (resource 0x%lX)\n", text, request,
                 static_cast<unsigned long>(error->resourceid));
    return 0;
}

} // namespace

DisplayConnection::DisplayConnection()
    : display(XOpenDisplay(nullptr))
{
    // The handler is process-wide and outlives this connection.
    XSetErrorHandler(reportXError);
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

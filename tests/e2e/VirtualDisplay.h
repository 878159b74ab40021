#pragma once

#include "tests/e2e/ChildProcess.h"

#include <memory>
#include <string>

// An X server of the tests' own (Xvfb, 1600 x 1000 at 24 bits, no window manager), so the
// window fits on screen whatever display the tests were started under, and no other
// program shares its keyboard focus. DISPLAY points at it while it lives.
class VirtualDisplay {
public:
    // Starts the server with a screen of `screen` (WIDTHxHEIGHTxDEPTH) and waits until it
    // accepts clients; `name` stays empty on failure.
    explicit VirtualDisplay(const std::string& screen = "1600x1000x24");

    std::string name; // such as ":5"

private:
    std::unique_ptr<ChildProcess> server;
};

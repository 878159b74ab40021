#include "tests/e2e/AppUnderTest.h"

#include "tests/e2e/WaitUntil.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

std::string chip8vmPath()
{
    return CHIP8VM_EXECUTABLE;
}

AppUnderTest::AppUnderTest(const std::vector<std::string>& arguments, const std::string& errorFile, int outputFd,
                           int inputFd, const std::string& executable)
    : process(
          [&] {
              std::vector<std::string> command{executable};
              command.insert(command.end(), arguments.begin(), arguments.end());
              return command;
          }(),
          errorFile, outputFd, inputFd)
{
}

bool AppUnderTest::waitForWindow(double seconds, bool toCorner)
{
    const bool shown = waitUntil(seconds, [this] {
        std::string found;
        runTool({"xdotool", "search", "--onlyvisible", "--classname", "chip8vm"}, &found);
        std::istringstream(found) >> window;
        return !window.empty() || !process.running();
    });
    if (!shown || window.empty())
        return false;
    if (!toCorner)
        return true;
    // The program centres its window itself just after showing it; on a loaded machine that
    // can come after our move, so the move is repeated until the window stays in the corner.
    return waitUntil(seconds, [this] {
        if (runTool({"xdotool", "windowmove", "--sync", window, "0", "0"}) != 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::string geometry;
        runTool({"xdotool", "getwindowgeometry", window}, &geometry);
        return geometry.find("Position: 0,0 ") != std::string::npos;
    });
}

std::string AppUnderTest::title() const
{
    std::string name;
    runTool({"xdotool", "getwindowname", window}, &name);
    if (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}

sf::Image AppUnderTest::screenshot() const
{
    std::string png;
    sf::Image image;
    if (runTool({"import", "-window", window, "png:-"}, &png) == 0 && !png.empty())
        image.loadFromMemory(png.data(), png.size());
    return image;
}

void AppUnderTest::focus() const
{
    // The window layer ignores synthetic events, so the keys are real ones sent to
    // whatever has the focus: the window is given it first.
    runTool({"xdotool", "windowfocus", "--sync", window});
}

void AppUnderTest::pressKeys(const std::string& keys) const
{
    focus();
    std::vector<std::string> command{"xdotool", "key", "--delay", "30"};
    std::istringstream names(keys);
    for (std::string name; names >> name;)
        command.push_back(name);
    runTool(command);
}

void AppUnderTest::holdKey(const std::string& key) const
{
    keyDown(key);
    // The key is polled once per pass of the main loop (about 60 a second).
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    keyUp(key);
}

void AppUnderTest::keyDown(const std::string& key) const
{
    focus();
    runTool({"xdotool", "keydown", key});
}

void AppUnderTest::keyUp(const std::string& key) const
{
    runTool({"xdotool", "keyup", key});
}

void AppUnderTest::click(int x, int y) const
{
    // No --sync: it waits for a motion that never comes when the pointer is already there.
    // The server handles the move before the click all the same.
    runTool({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
}

void AppUnderTest::mouseDown(int x, int y) const
{
    runTool({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "mousedown", "1"});
}

void AppUnderTest::mouseMove(int x, int y) const
{
    runTool({"xdotool", "mousemove", std::to_string(x), std::to_string(y)});
}

void AppUnderTest::mouseUp() const
{
    runTool({"xdotool", "mouseup", "1"});
}

bool AppUnderTest::requestClose() const
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = std::strtoul(window.c_str(), nullptr, 10);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    XCloseDisplay(display);
    return sent != 0;
}

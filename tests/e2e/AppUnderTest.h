#pragma once

#include "tests/e2e/ChildProcess.h"

#include <SFML/Graphics/Image.hpp>

#include <memory>
#include <string>
#include <vector>

// The chip8vm built alongside the tests.
std::string chip8vmPath();

// The built chip8vm running in a real window, driven the way a user would: real key
// presses and mouse clicks through the X test extension (xdotool), and looked at
// through screenshots of its window (imagemagick's import).
class AppUnderTest {
public:
    // Starts chip8vm with `arguments`; its standard error goes to `errorFile`, its standard
    // output to `outputFd` and its standard input comes from `inputFd` when they are given.
    // `executable` is the program to run, the built one unless said.
    AppUnderTest(const std::vector<std::string>& arguments, const std::string& errorFile, int outputFd = -1,
                 int inputFd = -1, const std::string& executable = chip8vmPath());

    // Waits until the window is shown, then (with `toCorner`) moves it to the screen's top-left
    // corner so screen and window coordinates agree. False when no window came.
    bool waitForWindow(double seconds = 20, bool toCorner = true);

    // The window's title, as the X server knows it.
    std::string title() const;
    // The window's content as it is now; an empty image if it could not be taken.
    sf::Image screenshot() const;

    // Gives the window the keyboard focus, then presses and releases `keys` (xdotool
    // key names such as "F10" or "ctrl+o"), one after the other.
    void pressKeys(const std::string& keys) const;
    // Holds `key` down long enough for the main loop's polling to see it, then releases it.
    void holdKey(const std::string& key) const;
    // Gives the window the keyboard focus and presses `key` down; it stays down until keyUp.
    void keyDown(const std::string& key) const;
    // Releases a key that keyDown pressed.
    void keyUp(const std::string& key) const;
    // Clicks the left mouse button at window position (x, y).
    void click(int x, int y) const;
    // Presses the left mouse button at window position (x, y); it stays down until mouseUp.
    void mouseDown(int x, int y) const;
    // Moves the pointer to window position (x, y), buttons held or not.
    void mouseMove(int x, int y) const;
    // Releases the left mouse button where the pointer is.
    void mouseUp() const;
    // Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
    bool requestClose() const;

    ChildProcess process; // the running chip8vm
    std::string window;   // X window id in decimal, once shown

private:
    void focus() const;
};

// The chip8vm built alongside the tests.
std::string chip8vmPath();

#pragma once

#include "app/MainLoopClock.h"
#include "mainwindow/MainWindow.h"
#include "files/ProgramDatabase.h"
#include "files/Settings.h"
#include "mainwindow/MainWindowAppInterface.h"
#include "platform/AudioOutput.h"
#include "platform/DropTarget.h"
#include "platform/EndSignals.h"
#include "session/Session.h"

#include <SFML/System/Clock.hpp>

#include <functional>

// Everything that lives for the whole run, built in start-up order and destroyed in
// reverse: the session (machine, program, debugger), the window and the front end.
class Application {
public:
    // Loads the font, opens the window on the session with the user's `settings`, removes
    // what killed saves left behind, wires the front end and boots the built-in program (pc
    // 0x200, status Initialized).
    explicit Application(SettingsLoad settings = loadSettings(settingsFilePath()));

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Runs passes until the user quits or a signal asks the program to end.
    void run();
    // One pass: the Pause key, the frame that is due, dropped files, then the window's update.
    // True when the program is to end.
    bool runPass();
    // Writes the settings, unless their file must stay as it is; a failure is shown in the
    // window and changes nothing else.
    void saveSettings();

    // Notes SIGTERM, SIGINT and SIGHUP from the start, so that they end the program as Escape does.
    Platform::EndSignals endSignals;

private:
    // Turns the sound on or off, as the window's switch asks, and remembers it.
    void setMuted(bool muted);
    // Sets the sound's volume (0 to 100), as the window's buttons ask, and remembers it.
    void setVolume(unsigned volume);
    // Keeps the user's `value` for one of the settings and saves them.
    template <typename Value>
    void remember(Value Settings::*setting, const Value& value)
    {
        settingsLoad.settings.*setting = value;
        saveSettings();
    }

    // Loads the shared font first: the window's widgets measure their texts with it.
    struct FontLoader {
        FontLoader();
    };
    FontLoader fontLoader;

    // Opens the sound device first: it silences standard error for a moment while it looks.
    struct Sound {
        Platform::AudioOutput output;
        Platform::Waveform waveform = Platform::ToneGenerator::defaultWaveform; // the one output plays
    };
    Sound sound;

public:
    SettingsLoad settingsLoad;       // the user's settings, and the message if their file was damaged
    ProgramDatabase database;        // what is known about published programs
    Session session;                 // the machine, its program and its debugger
    MainWindow mainWindow;           // shows and drives the session
    MainWindowAppInterface frontend; // the machine's keypad and log
    Platform::DropTarget dropTarget; // files dropped on the window, opened as Load opens them
    std::string settingsPath;        // where the settings are saved
    std::function<bool()> beforePass; // called first in every pass (the console's commands); true ends the program
    sf::Clock clock;         // wall time since the last frame accounting
    MainLoopClock loopClock; // Pause key, accumulator and pacing

private:
    // What the window asks of the main loop, as the last pass found it.
    bool suspended = false;   // the Pause key or the background holds the machine
    bool tonePlaying = false; // the tone sounds (muted or not)
};

// What the machine's sound plays: on XO-CHIP the program's pattern at the rate of its
// pitch, on every other profile the default square wave.
Platform::Waveform machineWaveform(const Chip8::VirtualMachine& machine);

// Creates and loads the shared font once; it lives until the process ends.
void loadApplicationFont();

#pragma once

#include "mainwindow/PanelFactory.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TextField.h"
#include "vm/Profile.h"

#include <SFML/Graphics/Color.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// What the user can change about the running machine; the window passes these on to the session.
struct MachineActions {
    std::function<bool(const UI::Entity& page)> isShown;      // the page is on show: hidden pages keep old
                                                              // places and still get clicks, which must do nothing
    std::function<void(const Chip8::Profile&)> chooseProfile; // run on another profile
    std::function<void(Chip8::Quirk, bool)> setQuirk;         // turn one switch on or off
    std::function<bool(std::uint32_t)> setSpeed;              // instructions a frame; false refuses
    std::function<void()> restoreDefaults;                    // the program database's values back
    std::function<void(bool)> setMuted;                       // sound off or on
    std::function<void(unsigned)> setVolume;                  // 0 to 100
    std::function<void(bool)> setPauseInBackground;           // the machine waits while the window lacks the keyboard
    std::function<void(bool)> setReloadOnSave;                // a program from a source runs again when the source is saved
    std::function<void()> enterFullScreen;                    // the picture alone over the whole screen

    // `action`, run only while `page` is on show.
    std::function<void()> onPage(const UI::Entity& page, std::function<void()> action) const;
};

// What the panels show; compared with what they showed last to know when to redraw.
struct MachineView {
    const Chip8::Profile* profile = &Chip8::nativeProfile;
    Chip8::QuirkSet quirks;
    std::uint32_t instructionsPerSecond = 1000; // native's rate
    std::uint32_t instructionsPerFrame = 0;      // outside native
    std::string origin;                          // where the profile came from, for the user
    bool muted = false;
    unsigned volume = 100;          // 0 to 100
    bool pauseInBackground = false; // the machine waits while the window lacks the keyboard
    bool reloadOnSave = true;       // a program from a source runs again when the source is saved

    bool operator==(const MachineView& other) const;
};

// The speed control, the sound switch and volume, the switch that pauses the machine
// while the window is in the background and the one that reloads a saved source, under the keypad on the "Controls" tab: a field
// for any speed in instructions a frame and buttons for the usual ones.
class SpeedPanel {
public:
    // Speeds offered as buttons, in instructions a frame.
    static constexpr std::array<std::uint32_t, 7> presets = {7, 15, 30, 100, 200, 1000, 10000};
    // What one press of the volume's "-10" or "+10" changes, in per cent.
    static constexpr unsigned volumeStep = 10;

    explicit SpeedPanel(MachineActions& actions);

    // Shows `view`; true when anything shown changed.
    bool show(const MachineView& view);

    std::shared_ptr<UI::Panel> root;        // the panel to place
    std::shared_ptr<UI::TextField> speed;   // instructions a frame, typed
    std::shared_ptr<UI::Label> unit;        // what the number counts
    std::shared_ptr<UI::Button> mute;       // sound on or off
    std::shared_ptr<UI::Button> fullScreen; // enters full screen
    std::shared_ptr<UI::Button> quieter;    // volume down a step
    std::shared_ptr<UI::Label> volume;      // "80%"
    std::shared_ptr<UI::Button> louder;     // volume up a step
    std::shared_ptr<UI::Button> pauseInBackground; // the machine waits while the window lacks the keyboard
    std::shared_ptr<UI::Button> reloadOnSave;      // a program from a source runs again when the source is saved

private:
    MachineActions& actions;
    PanelFactory panels;
    std::optional<MachineView> shown; // none before the first show
};

// The "Machine" tab: the profile, each of its switches and the program database's values.
class ProfilePanel {
public:
    explicit ProfilePanel(MachineActions& actions);

    // Shows `view`; true when anything shown changed.
    bool show(const MachineView& view);

    std::shared_ptr<UI::Panel> root;                                  // the tab's page
    std::array<std::shared_ptr<UI::Button>, Chip8::profileCount> profileButtons; // in profile table order
    std::array<std::shared_ptr<UI::Button>, Chip8::quirkCount> quirkButtons;     // in quirk order
    std::shared_ptr<UI::Label> origin;                                // where the profile came from

private:
    MachineActions& actions;
    PanelFactory panels;
    std::optional<MachineView> shown; // none before the first show
};

// Colours of a switch or choice that is on, and off.
extern const sf::Color choiceOnColor;
extern const sf::Color choiceOffColor;

#pragma once

#include "files/KeyMap.h"
#include "vm/Profile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>


// What the user chose for one program; anything absent takes the database's value.
struct ProgramChoices {
    std::optional<std::string> profile;                // profile id
    std::map<std::string, bool> quirks;                // quirk id -> on/off
    std::optional<unsigned> instructionsPerFrame;      // 1 to Chip8::maxInstructionsPerFrame
    std::map<std::string, std::string> unknownEntries; // a newer version's keys as JSON text, written back unchanged

    bool operator==(const ProgramChoices& other) const; // same choices and unknown keys
};

// The settings file: global switches and the choices per program.
struct Settings {
    bool muted = false;                              // sound off
    unsigned volume = 100;                           // 0 to 100
    bool pauseInBackground = false;                  // the machine waits while the window does not have the keyboard
    std::optional<std::array<std::uint32_t, 4>> palette; // 0xRRGGBB per cell value 0 to 3; absent: the program's own
    std::map<std::string, ProgramChoices> programs;  // by SHA-1 (40 lower-case hex digits)
    std::vector<std::string> recentPrograms;         // full paths of the programs loaded last, newest first
    KeyMap keys = KeyMap::defaults();                // the keyboard keys that play the keypad
    std::map<std::string, std::string> unknownEntries; // a newer version's keys as JSON text, written back unchanged

    bool operator==(const Settings& other) const; // same settings and unknown keys

    // Puts the program's database values back: forgets every choice made for it.
    void forgetProgram(const std::string& sha1) { programs.erase(sha1); }

    static constexpr std::size_t maxRecentPrograms = 10; // programs the recent list keeps
    // Puts `path` first in the recent programs, once, dropping the oldest beyond the limit.
    void rememberRecentProgram(const std::string& path);
    // Takes `path` out of the recent programs; true when it was there.
    bool forgetRecentProgram(const std::string& path);
};

// The settings and, when the file was damaged or unreadable, the one message about it.
struct SettingsLoad {
    Settings settings; // defaults unless the file was read whole
    std::string message; // "" when the file was fine or missing
};

// $XDG_CONFIG_HOME/chip8vm/settings.json, or ~/.config/chip8vm/settings.json when unset or empty.
std::string settingsFilePath();

// Reads the settings. A missing file gives the defaults silently; a damaged one
// (not JSON, wrong types, values out of range) is renamed to
// "<path>.damaged-YYYYMMDD-HHMMSS" (never over an earlier one) and gives the defaults and a message.
// A key map with keys missing, unknown or twice only costs those keys: they take their
// defaults, the rest of the file is used and the message names them.
SettingsLoad loadSettings(const std::string& path);

// Writes the settings atomically, creating the folder. Returns "" or a message.
std::string saveSettings(const std::string& path, const Settings& settings);

#pragma once

#include "files/KeyMap.h"
#include "vm/Profile.h"
#include "vm/Result.h"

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
    std::optional<bool> octoSyntax;                  // the Debug tab's listing and disasm in Octo's language, as
                                                     // the user last turned it; none: a source's in Octo's, any other's not
    bool reloadOnSave = true;                        // a program from a source runs again when the source is saved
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
    Settings settings;   // the file's values, with defaults for those that could not be used
    std::string message; // "" when the file was fine or missing
    bool keep = true;    // false when the file could not be read or kept aside: no save may replace it
};

// What a settings file's text gives.
struct SettingsText {
    Settings settings;                 // the text's values, with defaults for those that cannot be used
    std::vector<std::string> problems; // each value that took its default, and why
    std::string damage;                // why the text cannot be used at all; "" when it can
};

constexpr std::size_t maxSettingsFileSize = 1024 * 1024; // bytes; far above any real file
constexpr std::size_t maxSettingsDepth = 64;            // arrays and objects inside each other

// $XDG_CONFIG_HOME/chip8vm/settings.json, or ~/.config/chip8vm/settings.json when unset or empty.
std::string settingsFilePath();

// Parses the text of a settings file. Text larger than maxSettingsFileSize, nested deeper
// than maxSettingsDepth, not JSON or not an object is damaged; any other value that
// cannot be used (a wrong type, out of range, a bad key of the key map) costs only itself.
SettingsText parseSettingsText(const std::string& text);

// The text saveSettings writes: what parseSettingsText reads back as `settings`, except
// recent file names that are not UTF-8, which JSON cannot hold and are left out.
std::string settingsText(const Settings& settings);

// Reads the settings. A missing file gives the defaults silently. A damaged one is renamed
// to "<path>.damaged-YYYYMMDD-HHMMSS" (never over an earlier one) and gives the defaults
// and a message; values that cannot be used take their defaults and the message names
// each. A file that cannot be read (or is not a regular file) gives the defaults, a
// message, and keep false: it stays as it is.
SettingsLoad loadSettings(const std::string& path);

// Writes the settings atomically, creating the folder.
Chip8::Result saveSettings(const std::string& path, const Settings& settings);

// Removes the temporaries of the settings file at `path` that a killed process left.
void removeSettingsLeftovers(const std::string& path);

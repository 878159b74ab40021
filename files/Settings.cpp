#include "files/Settings.h"

#include "files/ProgramDatabase.h"
#include "platform/AtomicFile.h"
#include "platform/ExecutableDirectory.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <vector>

using nlohmann::json;

namespace {

const char* const recentKey = "recentProgramFiles";
const char* const pauseInBackgroundKey = "pauseInBackground";

// Thrown for a settings file that cannot be used as it is.
struct Damaged : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void require(bool condition, const std::string& what)
{
    if (!condition)
        throw Damaged(what);
}

// The switch `key` of `document`, or `absent` when it is not there.
bool booleanEntry(const json& document, const char* key, bool absent)
{
    if (!document.contains(key))
        return absent;
    require(document.at(key).is_boolean(), std::string(key) + " must be true or false");
    return document.at(key).get<bool>();
}

// Unknown keys are kept as JSON text, so that settings of a newer version
// survive a save by this one.

std::map<std::string, std::string> unknownEntries(const json& object, std::initializer_list<const char*> known)
{
    std::map<std::string, std::string> entries;
    for (const auto& [key, value] : object.items())
        if (std::find(known.begin(), known.end(), key) == known.end())
            entries[key] = value.dump();
    return entries;
}

void putUnknownEntries(json& object, const std::map<std::string, std::string>& entries)
{
    for (const auto& [key, text] : entries)
        object[key] = json::parse(text);
}

unsigned numberInRange(const json& value, const std::string& name, unsigned low, unsigned high)
{
    require(value.is_number_integer() && value.get<long long>() >= low && value.get<long long>() <= high,
            name + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    return value.get<unsigned>();
}

ProgramChoices programChoices(const json& object, const std::string& sha1)
{
    const std::string where = "program " + sha1;
    require(object.is_object(), where + " must be an object");
    ProgramChoices choices;
    if (object.contains("profile")) {
        require(object.at("profile").is_string(), where + ": profile must be a text");
        choices.profile = object.at("profile").get<std::string>();
    }
    if (object.contains("quirks")) {
        require(object.at("quirks").is_object(), where + ": quirks must be an object");
        for (const auto& [quirk, on] : object.at("quirks").items()) {
            require(on.is_boolean(), where + ": quirk " + quirk + " must be true or false");
            choices.quirks[quirk] = on.get<bool>();
        }
    }
    if (object.contains("instructionsPerFrame"))
        choices.instructionsPerFrame =
            numberInRange(object.at("instructionsPerFrame"), where + ": instructionsPerFrame", 1, Chip8::maxInstructionsPerFrame);
    choices.unknownEntries = unknownEntries(object, {"profile", "quirks", "instructionsPerFrame"});
    return choices;
}

std::array<std::uint32_t, 4> palette(const json& value)
{
    const char* const form = "palette must be four colours \"#rrggbb\"";
    require(value.is_array() && value.size() == 4, form);
    std::array<std::uint32_t, 4> colours{};
    for (std::size_t index = 0; index < colours.size(); ++index) {
        const std::optional<std::uint32_t> rgb =
            value[index].is_string() ? colourFromText(value[index].get<std::string>()) : std::nullopt;
        require(rgb.has_value(), form);
        colours[index] = *rgb;
    }
    return colours;
}

// The "keys" entry, keypad key ("0" to "F") to keyboard key name; what is wrong with it
// goes to `problems`, and those keypad keys take their defaults.
KeyMap keyMap(const json& value, std::vector<std::string>& problems)
{
    if (!value.is_object()) {
        problems.push_back("keys must be an object of keypad keys and key names");
        return KeyMap::defaults();
    }
    std::array<std::optional<sf::Keyboard::Key>, 16> chosen;
    std::vector<std::string> known;
    for (std::uint8_t position = 0; position < chosen.size(); ++position) {
        const std::string keypadKey = keypadKeyName(position);
        const std::string lowerCase(1, static_cast<char>(std::tolower(static_cast<unsigned char>(keypadKey[0]))));
        const char* const forms[] = {keypadKey.c_str(), lowerCase.c_str()};
        const auto form = std::find_if(std::begin(forms), std::end(forms),
                                       [&value](const char* name) { return value.contains(name); });
        known.insert(known.end(), std::begin(forms), std::end(forms));
        if (form == std::end(forms)) {
            problems.push_back("keypad " + keypadKey + " has no key");
            continue;
        }
        const json& name = value.at(*form);
        const std::optional<sf::Keyboard::Key> key =
            name.is_string() ? keyFromName(name.get<std::string>()) : std::nullopt;
        if (!key) {
            problems.push_back("keypad " + keypadKey + ": " + name.dump() + " is not a key name");
        } else if (const std::string reason = reservedKeyReason(*key); !reason.empty()) {
            problems.push_back("keypad " + keypadKey + ": " + reason);
        } else if (const auto twice = std::find(chosen.begin(), chosen.end(), *key); twice != chosen.end()) {
            problems.push_back("keypad " + keypadKey + ": " + keyName(*key) + " already plays keypad " +
                               keypadKeyName(static_cast<std::uint8_t>(twice - chosen.begin())));
        } else {
            chosen[position] = key;
        }
    }
    for (const auto& [name, ignored] : value.items())
        if (std::find(known.begin(), known.end(), name) == known.end())
            problems.push_back("\"" + name + "\" is not a keypad key");
    return completeKeyMap(chosen);
}

// The whole file, unless it is damaged; a damaged key map only adds to `keyProblems`.
Settings parseSettings(const std::string& text, std::vector<std::string>& keyProblems)
{
    const json document = json::parse(text, nullptr, false);
    require(!document.is_discarded(), "it is not JSON");
    require(document.is_object(), "it is not a JSON object");
    Settings settings;
    settings.muted = booleanEntry(document, "muted", settings.muted);
    if (document.contains("volume"))
        settings.volume = numberInRange(document.at("volume"), "volume", 0, 100);
    settings.pauseInBackground = booleanEntry(document, pauseInBackgroundKey, settings.pauseInBackground);
    if (document.contains("palette"))
        settings.palette = palette(document.at("palette"));
    if (document.contains("programs")) {
        require(document.at("programs").is_object(), "programs must be an object");
        for (const auto& [sha1, object] : document.at("programs").items()) {
            require(isSha1Hex(sha1), "\"" + sha1 + "\" is not a SHA-1");
            settings.programs[sha1] = programChoices(object, sha1);
        }
    }
    // The list is a convenience: a damaged one is just no list, not a damaged file.
    if (document.contains(recentKey) && document.at(recentKey).is_array()) {
        std::vector<std::string>& recent = settings.recentPrograms;
        for (const json& entry : document.at(recentKey)) {
            const std::string path = entry.is_string() ? entry.get<std::string>() : "";
            if (!path.empty() && std::find(recent.begin(), recent.end(), path) == recent.end())
                recent.push_back(path);
        }
        if (recent.size() > Settings::maxRecentPrograms)
            recent.resize(Settings::maxRecentPrograms);
    }
    if (document.contains("keys"))
        settings.keys = keyMap(document.at("keys"), keyProblems);
    settings.unknownEntries = unknownEntries(document, {"muted", "volume", pauseInBackgroundKey, "palette", "programs", recentKey, "keys"});
    return settings;
}

// Renames the damaged file to a name of its own; a name already taken by an
// earlier damaged file gets a counter instead of being replaced.
std::string keepAside(const std::string& path)
{
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    for (unsigned attempt = 1;; ++attempt) {
        const std::string aside =
            path + ".damaged-" + stamp + (attempt == 1 ? "" : "-" + std::to_string(attempt));
        if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return "it was kept as \"" + aside + "\"";
        if (errno != EEXIST || attempt == 1000)
            return "it could not be kept aside (" + std::string(std::strerror(errno)) + ")";
    }
}

} // namespace

bool ProgramChoices::operator==(const ProgramChoices& other) const
{
    return profile == other.profile && quirks == other.quirks && instructionsPerFrame == other.instructionsPerFrame &&
           unknownEntries == other.unknownEntries;
}

bool Settings::operator==(const Settings& other) const
{
    return muted == other.muted && volume == other.volume && pauseInBackground == other.pauseInBackground && palette == other.palette && programs == other.programs &&
           recentPrograms == other.recentPrograms && keys == other.keys && unknownEntries == other.unknownEntries;
}

void Settings::rememberRecentProgram(const std::string& path)
{
    forgetRecentProgram(path);
    recentPrograms.insert(recentPrograms.begin(), path);
    if (recentPrograms.size() > maxRecentPrograms)
        recentPrograms.resize(maxRecentPrograms);
}

bool Settings::forgetRecentProgram(const std::string& path)
{
    const auto found = std::find(recentPrograms.begin(), recentPrograms.end(), path);
    if (found == recentPrograms.end())
        return false;
    recentPrograms.erase(found);
    return true;
}

std::string settingsFilePath()
{
    return Platform::userFolder("XDG_CONFIG_HOME", ".config") + "/chip8vm/settings.json";
}

SettingsLoad loadSettings(const std::string& path)
{
    SettingsLoad load;
    std::error_code error;
    const std::filesystem::file_type type = std::filesystem::status(path, error).type();
    if (type == std::filesystem::file_type::not_found)
        return load;
    // Something that cannot be read is not known to be damaged, so it stays where it is.
    std::ifstream stream(path, std::ios::binary);
    if (type != std::filesystem::file_type::regular || !stream) {
        const std::string reason = type == std::filesystem::file_type::regular ? std::strerror(errno) : "not a file";
        load.message = "The settings file \"" + path + "\" cannot be read (" + reason + "); the defaults are used.";
        return load;
    }
    const std::string text{std::istreambuf_iterator<char>(stream), {}};
    std::vector<std::string> keyProblems;
    try {
        load.settings = parseSettings(text, keyProblems);
        if (!keyProblems.empty()) {
            load.message = "The settings file \"" + path + "\" has a damaged key map: ";
            for (std::size_t index = 0; index < keyProblems.size(); ++index)
                load.message += (index == 0 ? "" : "; ") + keyProblems[index];
            load.message += ". Those keypad keys take their default keys.";
        }
    } catch (const std::exception& damage) {
        load.message = "The settings file \"" + path + "\" is damaged: " + damage.what() + "; " + keepAside(path) +
                       ", and the defaults are used.";
    }
    return load;
}

std::string saveSettings(const std::string& path, const Settings& settings)
{
    json document = {{"muted", settings.muted},
                     {"volume", settings.volume},
                     {pauseInBackgroundKey, settings.pauseInBackground},
                     {"programs", json::object()}};
    if (settings.palette) {
        json& colours = document["palette"] = json::array();
        for (std::uint32_t rgb : *settings.palette)
            colours.push_back(colourText(rgb));
    }
    for (const auto& [sha1, choices] : settings.programs) {
        json& program = document["programs"][sha1] = json::object();
        if (choices.profile)
            program["profile"] = *choices.profile;
        if (!choices.quirks.empty())
            program["quirks"] = choices.quirks;
        if (choices.instructionsPerFrame)
            program["instructionsPerFrame"] = *choices.instructionsPerFrame;
        putUnknownEntries(program, choices.unknownEntries);
    }
    if (!settings.recentPrograms.empty())
        document[recentKey] = settings.recentPrograms;
    json& keys = document["keys"] = json::object();
    for (std::uint8_t position = 0; position < settings.keys.keys.size(); ++position)
        keys[keypadKeyName(position)] = keyName(settings.keys.keys[position]);
    putUnknownEntries(document, settings.unknownEntries);

    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty() && !std::filesystem::create_directories(folder, error) && error)
        return "Cannot create the folder \"" + folder.string() + "\": " + error.message();
    const std::string text = document.dump(2) + "\n";
    return Platform::writeFileAtomically(path, text.data(), text.size());
}

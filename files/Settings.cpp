#include "files/Settings.h"

#include "files/ProgramDatabase.h"
#include "platform/AtomicFile.h"
#include "platform/ExecutableDirectory.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <vector>

using nlohmann::json;

namespace {

const char* const recentKey = "recentProgramFiles";
const char* const pauseInBackgroundKey = "pauseInBackground";
// Earlier versions wrote "octoSyntax" false whether or not the user turned the switch: only its
// true was a choice. The choice is now "octoListing", written once the user turns it.
const char* const octoSyntaxKey = "octoSyntax";
const char* const octoListingKey = "octoListing";
const char* const reloadOnSaveKey = "reloadOnSave";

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

// Records `what` in `problems` unless `condition` holds; returns `condition`.
bool check(bool condition, std::vector<std::string>& problems, const std::string& what)
{
    if (!condition)
        problems.push_back(what);
    return condition;
}

// The value when it is a whole number from `low` to `high`; else the problem is recorded.
std::optional<unsigned> numberInRange(const json& value, const std::string& name, unsigned low, unsigned high,
                                      std::vector<std::string>& problems)
{
    if (!check(value.is_number_integer() && value.get<long long>() >= low && value.get<long long>() <= high,
               problems,
               name + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high)))
        return std::nullopt;
    return value.get<unsigned>();
}

// One program's choices; each value that cannot be used is left out and recorded.
ProgramChoices programChoices(const json& object, const std::string& sha1, std::vector<std::string>& problems)
{
    const std::string where = "program " + sha1;
    ProgramChoices choices;
    if (object.contains("profile") && check(object.at("profile").is_string(), problems, where + ": profile must be a text"))
        choices.profile = object.at("profile").get<std::string>();
    if (object.contains("quirks") && check(object.at("quirks").is_object(), problems, where + ": quirks must be an object"))
        for (const auto& [quirk, on] : object.at("quirks").items())
            if (check(on.is_boolean(), problems, where + ": quirk " + quirk + " must be true or false"))
                choices.quirks[quirk] = on.get<bool>();
    if (object.contains("instructionsPerFrame"))
        choices.instructionsPerFrame = numberInRange(object.at("instructionsPerFrame"), where + ": instructionsPerFrame",
                                                     1, Chip8::maxInstructionsPerFrame, problems);
    choices.unknownEntries = unknownEntries(object, {"profile", "quirks", "instructionsPerFrame"});
    return choices;
}

std::optional<std::array<std::uint32_t, 4>> palette(const json& value, std::vector<std::string>& problems)
{
    const char* const form = "palette must be four colours \"#rrggbb\"";
    if (!check(value.is_array() && value.size() == 4, problems, form))
        return std::nullopt;
    std::array<std::uint32_t, 4> colours{};
    for (std::size_t index = 0; index < colours.size(); ++index) {
        const std::optional<std::uint32_t> rgb =
            value[index].is_string() ? colourFromText(value[index].get<std::string>()) : std::nullopt;
        if (!check(rgb.has_value(), problems, form))
            return std::nullopt;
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

// How deep arrays and objects nest in `text`, counted without parsing it (strings skipped);
// stops counting once past `limit`.
std::size_t nestingDepth(const std::string& text, std::size_t limit)
{
    std::size_t depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t index = 0; index < text.size() && deepest <= limit; ++index) {
        const char c = text[index];
        if (inString) {
            if (c == '\\')
                ++index;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

} // namespace

SettingsText parseSettingsText(const std::string& text)
{
    SettingsText result;
    std::vector<std::string>& problems = result.problems;
    if (text.size() > maxSettingsFileSize) {
        result.damage = "it is larger than " + std::to_string(maxSettingsFileSize / 1024) + " KiB";
        return result;
    }
    // The JSON library's writer recurses: a document nested without bound would overflow the stack.
    if (nestingDepth(text, maxSettingsDepth) > maxSettingsDepth) {
        result.damage = "it is nested deeper than " + std::to_string(maxSettingsDepth) + " levels";
        return result;
    }
    const json document = json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        result.damage = document.is_discarded() ? "it is not JSON" : "it is not a JSON object";
        return result;
    }
    Settings& settings = result.settings;
    for (auto [key, value] : {std::pair<const char*, bool*>{"muted", &settings.muted},
                              std::pair<const char*, bool*>{pauseInBackgroundKey, &settings.pauseInBackground},
                              std::pair<const char*, bool*>{reloadOnSaveKey, &settings.reloadOnSave}})
        if (document.contains(key) && check(document.at(key).is_boolean(), problems, std::string(key) + " must be true or false"))
            *value = document.at(key).get<bool>();
    if (document.contains(octoSyntaxKey) && document.at(octoSyntaxKey) == true)
        settings.octoSyntax = true;
    if (document.contains(octoListingKey) &&
        check(document.at(octoListingKey).is_boolean(), problems, std::string(octoListingKey) + " must be true or false"))
        settings.octoSyntax = document.at(octoListingKey).get<bool>();
    if (document.contains("volume"))
        settings.volume = numberInRange(document.at("volume"), "volume", 0, 100, problems).value_or(settings.volume);
    if (document.contains("palette"))
        settings.palette = palette(document.at("palette"), problems);
    if (document.contains("programs") &&
        check(document.at("programs").is_object(), problems, "programs must be an object"))
        for (const auto& [sha1, object] : document.at("programs").items())
            if (check(isSha1Hex(sha1), problems, "\"" + sha1 + "\" is not a SHA-1") &&
                check(object.is_object(), problems, "program " + sha1 + " must be an object"))
                settings.programs[sha1] = programChoices(object, sha1, problems);
    // The list is a convenience: a damaged one is just no list, not a damaged file. Only
    // the entries shown are read, however long the list.
    if (document.contains(recentKey) && document.at(recentKey).is_array()) {
        std::vector<std::string>& recent = settings.recentPrograms;
        for (const json& entry : document.at(recentKey)) {
            if (recent.size() == Settings::maxRecentPrograms)
                break;
            const std::string path = entry.is_string() ? entry.get<std::string>() : "";
            if (!path.empty() && std::find(recent.begin(), recent.end(), path) == recent.end())
                recent.push_back(path);
        }
    }
    if (document.contains("keys"))
        settings.keys = keyMap(document.at("keys"), problems);
    settings.unknownEntries = unknownEntries(document, {"muted", "volume", pauseInBackgroundKey, octoSyntaxKey, octoListingKey, reloadOnSaveKey, "palette", "programs", recentKey, "keys"});
    return result;
}

namespace {

// True when `text` is UTF-8 as the JSON library writes it (it throws on anything else).
bool isUtf8(const std::string& text)
{
    try {
        json(text).dump();
        return true;
    } catch (const json::type_error&) {
        return false;
    }
}

// Told when the file must stay as it is, so that nothing the session changes is saved.
const char* const notKept = ", and the choices made in this session will not be kept.";

// Renames the damaged file to a name of its own and returns that name; a name already
// taken by an earlier damaged file gets a counter instead of being replaced. Nothing
// when it cannot be renamed (errno says why).
std::optional<std::string> keepAside(const std::string& path)
{
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    for (unsigned attempt = 1;; ++attempt) {
        const std::string aside =
            path + ".damaged-" + stamp + (attempt == 1 ? "" : "-" + std::to_string(attempt));
        if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return aside;
        if (errno != EEXIST || attempt == 1000)
            return std::nullopt;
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
    return muted == other.muted && volume == other.volume && pauseInBackground == other.pauseInBackground &&
           octoSyntax == other.octoSyntax && reloadOnSave == other.reloadOnSave && palette == other.palette &&
           programs == other.programs &&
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
    const std::string name = "The settings file \"" + path + "\"";
    // Opened without waiting (a pipe with no writer would hold the start for ever) and
    // checked through what was opened, so that what is read is what was checked.
    const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0 && errno == ENOENT)
        return load;
    std::string reason;
    struct stat status {};
    if (file < 0 || fstat(file, &status) != 0)
        reason = std::strerror(errno);
    else if (S_ISDIR(status.st_mode))
        reason = "it is a folder";
    else if (!S_ISREG(status.st_mode))
        reason = "it is not a regular file";
    // One byte past the bound is enough to know the file is too large, however large it is.
    std::string text(reason.empty() ? maxSettingsFileSize + 1 : 0, '\0');
    std::size_t length = 0;
    while (length < text.size()) {
        const ssize_t got = read(file, text.data() + length, text.size() - length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            reason = std::strerror(errno);
        if (got <= 0)
            break;
        length += static_cast<std::size_t>(got);
    }
    text.resize(length);
    if (file >= 0)
        close(file);
    // Something that cannot be read is not known to be damaged: it stays as it is, and no
    // save may replace it.
    if (!reason.empty()) {
        load.keep = false;
        load.message = name + " cannot be read (" + reason + "): the defaults are used" + notKept;
        return load;
    }
    SettingsText parsed = parseSettingsText(text);
    if (!parsed.damage.empty()) {
        const std::optional<std::string> aside = keepAside(path);
        load.keep = aside.has_value();
        load.message = name + " is damaged: " + parsed.damage + "; " +
                       (aside ? "it was kept as \"" + *aside + "\", and the defaults are used."
                              : "it could not be kept aside (" + std::string(std::strerror(errno)) +
                                    "): the defaults are used" + notKept);
        return load;
    }
    load.settings = std::move(parsed.settings);
    if (!parsed.problems.empty()) {
        load.message = name + " has values that cannot be used, which take their defaults: ";
        for (std::size_t index = 0; index < parsed.problems.size(); ++index)
            load.message += (index == 0 ? "" : "; ") + parsed.problems[index];
        load.message += ".";
    }
    return load;
}

std::string settingsText(const Settings& settings)
{
    json document = {{"muted", settings.muted},
                     {"volume", settings.volume},
                     {pauseInBackgroundKey, settings.pauseInBackground},
                     {reloadOnSaveKey, settings.reloadOnSave},
                     {"programs", json::object()}};
    if (settings.octoSyntax)
        document[octoListingKey] = *settings.octoSyntax;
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
    // JSON holds only UTF-8 texts: a file name in another encoding stays out of the file.
    json recent = json::array();
    for (const std::string& path : settings.recentPrograms)
        if (isUtf8(path))
            recent.push_back(path);
    if (!recent.empty())
        document[recentKey] = std::move(recent);
    json& keys = document["keys"] = json::object();
    for (std::uint8_t position = 0; position < settings.keys.keys.size(); ++position)
        keys[keypadKeyName(position)] = keyName(settings.keys.keys[position]);
    putUnknownEntries(document, settings.unknownEntries);
    // Indented for people; a file near the size bound that indenting would take past it stays compact.
    const std::string indented = document.dump(2) + "\n";
    return indented.size() <= maxSettingsFileSize ? indented : document.dump() + "\n";
}

Chip8::Result saveSettings(const std::string& path, const Settings& settings)
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty() && !std::filesystem::create_directories(folder, error) && error)
        return Chip8::Result::failure("Cannot create the folder \"" + folder.string() + "\": " + error.message());
    const std::string text = settingsText(settings);
    return Platform::writeFileAtomically(path, text.data(), text.size());
}

void removeSettingsLeftovers(const std::string& path)
{
    const std::filesystem::path file(path);
    Platform::removeStagedLeftovers(file.parent_path().string(),
                                    [&file](const std::string& target) { return target == file.filename().string(); });
}

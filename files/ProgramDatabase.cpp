#include "files/ProgramDatabase.h"

#include "debugger/HexText.h"
#include "platform/ExecutableDirectory.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

using nlohmann::json;

namespace {

// The database's key names in reading order, with the words people see. "a" and
// "b" are the program's main and other button; "action" fits shooting, choosing
// and confirming alike, where "fire" would only fit the games.
struct KeyName {
    const char* name;
    const char* label;
};
const KeyName keyNames[] = {
    {"up", "up"}, {"down", "down"}, {"left", "left"}, {"right", "right"},
    {"a", "action"}, {"b", "second action"}, {"player2Up", "player 2 up"}, {"player2Down", "player 2 down"},
};

// Hint order: the known names in table order, then any other name alphabetically
// (the map's order) under its own name.
std::vector<KeyHint> keyHints(const json& keys)
{
    std::vector<std::pair<std::size_t, KeyHint>> ranked;
    for (const auto& [name, value] : keys.items()) {
        const unsigned key = value.get<unsigned>();
        if (key > 0xF)
            throw std::runtime_error("key " + std::to_string(key) + " is not a keypad key");
        const auto known = std::find_if(std::begin(keyNames), std::end(keyNames),
                                        [&given = name](const KeyName& entry) { return given == entry.name; });
        const std::size_t rank = static_cast<std::size_t>(known - std::begin(keyNames));
        ranked.push_back({rank, {known != std::end(keyNames) ? known->label : name, static_cast<std::uint8_t>(key)}});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<KeyHint> hints;
    for (const auto& entry : ranked)
        hints.push_back(entry.second);
    return hints;
}

std::uint32_t colour(const json& value)
{
    const std::string text = value.get<std::string>();
    const std::optional<std::uint32_t> rgb = colourFromText(text);
    if (!rgb)
        throw std::runtime_error("\"" + text + "\" is not a colour");
    return *rgb;
}

ProgramFacts programFacts(const json& entry)
{
    ProgramFacts facts;
    facts.title = entry.at("title").get<std::string>();
    facts.authors = entry.value("authors", std::vector<std::string>());
    facts.release = entry.value("release", std::string());
    facts.platforms = entry.value("platforms", std::vector<std::string>());
    facts.tickrate = entry.value("tickrate", 0u);
    facts.quirks = entry.value("quirks", decltype(facts.quirks)());
    // A ROM listed with no platform but with overrides for some runs on those, with them.
    if (facts.platforms.empty())
        for (const auto& overridden : facts.quirks)
            facts.platforms.push_back(overridden.first);
    facts.keys = keyHints(entry.value("keys", json::object()));
    const json colours = entry.value("colors", json::object());
    for (const json& pixel : colours.value("pixels", json::array()))
        facts.pixelColours.push_back(colour(pixel));
    if (colours.contains("buzzer"))
        facts.buzzerColour = colour(colours.at("buzzer"));
    if (colours.contains("silence"))
        facts.silenceColour = colour(colours.at("silence"));
    return facts;
}

// One of our own corrections to the database, where its platform draws a program wrong: the
// platform is put first for the program.
struct PlatformCorrection {
    const char* sha1;     // the program file's
    const char* platform; // the platform it runs right on
    const char* reason;   // why, for whoever reads the table
};
const PlatformCorrection platformCorrections[] = {
    {"bb1e786cb921f51d0540cca9a216c0b72bceb443", "modernSuperchip",
     "Super Octogon was written for the modern rules (DXY0 draws 16 x 16 in low resolution); on superchip, "
     "where the database puts it, SUPER-CHIP 1.1's rules draw its title as vertical strips"},
};

} // namespace

ProgramDatabase::ProgramDatabase(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        problem = "The program database \"" + path + "\" cannot be read; programs are not recognised.";
        return;
    }
    try {
        const json document = json::parse(stream);
        if (document.at("version").get<int>() != 1)
            throw std::runtime_error("a version this build does not read");
        if (!document.at("programs").is_object())
            throw std::runtime_error("the programs are not a JSON object");
        for (const auto& [sha1, entry] : document.at("programs").items()) {
            if (!isSha1Hex(sha1))
                throw std::runtime_error("\"" + sha1 + "\" is not a SHA-1");
            byDigest.emplace(sha1, programFacts(entry));
        }
        for (const PlatformCorrection& correction : platformCorrections)
            if (const auto found = byDigest.find(correction.sha1); found != byDigest.end()) {
                std::vector<std::string>& platforms = found->second.platforms;
                platforms.erase(std::remove(platforms.begin(), platforms.end(), correction.platform), platforms.end());
                platforms.insert(platforms.begin(), correction.platform);
            }
    } catch (const std::exception& error) {
        byDigest.clear();
        problem = "The program database \"" + path + "\" is damaged (" + error.what() +
                   "); programs are not recognised.";
    }
}

const ProgramFacts* ProgramDatabase::find(const std::string& sha1) const
{
    const auto found = byDigest.find(sha1);
    return found == byDigest.end() ? nullptr : &found->second;
}

std::string programDatabasePath()
{
    return Platform::resourceDirectory() + "/programs.json";
}

std::string describeKeys(const std::vector<KeyHint>& keys)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string line;
    for (const KeyHint& hint : keys)
        line += (line.empty() ? "" : " \u00B7 ") + hint.label + ' ' + digits[hint.key & 0xF];
    return line;
}

std::optional<std::uint32_t> colourFromText(const std::string& text)
{
    if (text.size() != 7 || text[0] != '#')
        return std::nullopt;
    // The six digits are read as the hex number the user would type, and must be all there is.
    const std::string number = "0x" + text.substr(1);
    const TypedNumber read = readNumber(number, 0xFFFFFF);
    if (read.result != TypedNumber::Result::read || read.length != number.size())
        return std::nullopt;
    return static_cast<std::uint32_t>(read.value);
}

std::string colourText(std::uint32_t rgb)
{
    static const char digits[] = "0123456789abcdef";
    std::string text = "#";
    for (int shift = 20; shift >= 0; shift -= 4)
        text += digits[(rgb >> shift) & 0xF];
    return text;
}

bool isSha1Hex(const std::string& text)
{
    return text.size() == 40 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

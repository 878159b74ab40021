#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// One key hint: what a keypad key does in a program.
struct KeyHint {
    std::string label; // for people: "up", "left", "action", "second action", "player 2 up", ...
    std::uint8_t key;  // keypad key, 0x0 to 0xF
};

// What the program database knows about one program file.
struct ProgramFacts {
    std::string title;                                          // the program's title
    std::vector<std::string> authors;                           // may be empty
    std::string release;                                        // year or date as the database has it; "" if unknown
    std::vector<std::string> platforms;                         // platform ids, preferred first; may be empty
    unsigned tickrate = 0;                                      // instructions a frame; 0 = the platform's default
    std::map<std::string, std::map<std::string, bool>> quirks;  // platform id -> quirk id -> on/off, overriding the platform
    std::vector<KeyHint> keys;                                  // in reading order: directions, actions, second player
    std::vector<std::uint32_t> pixelColours;                    // 0xRRGGBB per pixel value from 0; empty = ours
    std::optional<std::uint32_t> buzzerColour;                  // 0xRRGGBB while the tone plays
    std::optional<std::uint32_t> silenceColour;                 // 0xRRGGBB while it is silent
    bool fromCartridge = false;                                 // the program's own cartridge says this, not the database
};

// The program database shipped in resources/programs.json, looked up by a program's SHA-1.
class ProgramDatabase {
public:
    // Reads the database file, then applies our own corrections where its platform draws a
    // program wrong; a missing or damaged file gives an empty database and a message.
    explicit ProgramDatabase(const std::string& path);

    // The facts for the program with this SHA-1 (40 lower-case hex digits), or nullptr.
    const ProgramFacts* find(const std::string& sha1) const;

    // How many program files the database knows.
    std::size_t size() const { return byDigest.size(); }

    // Why the database is empty ("" when it loaded), for the user.
    const std::string& message() const { return problem; }

private:
    std::unordered_map<std::string, ProgramFacts> byDigest;
    std::string problem;
};

// The database shipped with the program: programs.json in the resources folder.
std::string programDatabasePath();

// The hints as one line for people, e.g. "left 4 · right 6 · action 5" (keys in hex).
std::string describeKeys(const std::vector<KeyHint>& keys);

// "#rrggbb" (either case), the colour form of the database and the settings, as 0xRRGGBB; nullopt otherwise.
std::optional<std::uint32_t> colourFromText(const std::string& text);
// 0xRRGGBB (the low 24 bits) as "#rrggbb".
std::string colourText(std::uint32_t rgb);

// True for 40 lower-case hex digits, the form of every SHA-1 key.
bool isSha1Hex(const std::string& text);

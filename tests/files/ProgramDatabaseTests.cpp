/*
 * Checks the database that maps a program's SHA-1 to known facts such as its title, platforms,
 * keys and colours. Small JSON texts written to a temporary folder test the reading rules: a good
 * file gives facts and an empty message, while a single bad entry gives an empty database and a
 * message naming the file. Other tests cover the texts shown for keys and the parsing of colours.
 * The last two use real data: the shipped file must know certain programs, and the committed file
 * must equal what the build tool makes and hold no descriptions.
 */
#include "files/ProgramDatabase.h"

#include "files/Sha1.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Hashes are 40 lowercase hex digits; the same one in capitals is refused as a damaged file
// further down.
const std::string blinky = "5b733a60e7208f6aa0d15c99390ce4f670b2b886";
const std::string snake = "06a6692c92eb8077329b6d4e59d55479d60574a8";

// One program with every fact and one with only a title.
const std::string smallDatabase = R"({"version":1,"programs":{
"06a6692c92eb8077329b6d4e59d55479d60574a8":{"authors":["TimoTriisa","A. N. Other"],"colors":{"buzzer":"#FFaa00","pixels":["#30283e","#84a174"],"silence":"#000000"},"keys":{"a":10,"down":8,"left":7,"player2Up":1,"right":9,"up":5},"platforms":["superchip","chip48"],"quirks":{"superchip":{"shift":false,"wrap":true}},"release":"2014-10-11","tickrate":15,"title":"Snake"},
"5b733a60e7208f6aa0d15c99390ce4f670b2b886":{"title":"Blinky \"fix\" \u00e9"}
}}
)";

// Returns the path for the ProgramDatabase constructor. The folder stays the caller's and has to
// live until the file has been read.
std::string databaseFile(const TemporaryFolder& folder, const std::string& content)
{
    const std::string path = folder.path + "/programs.json";
    TemporaryFolder::write(path, content);
    return path;
}

} // namespace

TEST(ProgramDatabase, FindsEveryFactOfAProgramByItsHash)
{
    TemporaryFolder folder;
    const ProgramDatabase database(databaseFile(folder, smallDatabase));
    ASSERT_EQ(database.message(), "");
    EXPECT_EQ(database.size(), 2u);

    const ProgramFacts* facts = database.find(snake);
    ASSERT_NE(facts, nullptr);
    EXPECT_EQ(facts->title, "Snake");
    EXPECT_EQ(facts->authors, (std::vector<std::string>{"TimoTriisa", "A. N. Other"}));
    EXPECT_EQ(facts->release, "2014-10-11");
    EXPECT_EQ(facts->platforms, (std::vector<std::string>{"superchip", "chip48"}));
    EXPECT_EQ(facts->tickrate, 15u);
    // Quirks are kept by platform, and only the switches the file names are present, so an absent
    // one differs from one set to false.
    EXPECT_EQ(facts->quirks.at("superchip"), (std::map<std::string, bool>{{"shift", false}, {"wrap", true}}));
    // The order is fixed by describeKeys, not by the file, which lists "a" first. The name "a" is
    // shown as "action", and its key 10 as the hex digit A.
    EXPECT_EQ(describeKeys(facts->keys), "up 5 \u00B7 down 8 \u00B7 left 7 \u00B7 right 9 \u00B7 action A \u00B7 player 2 up 1");
    EXPECT_EQ(facts->pixelColours, (std::vector<std::uint32_t>{0x30283e, 0x84a174}));
    EXPECT_EQ(facts->buzzerColour, 0xffaa00u);
    // Black is a real value here: an optional holding 0 is not equal to an empty one, which is
    // what a program without the colour has.
    EXPECT_EQ(facts->silenceColour, 0x000000u);

    const ProgramFacts* titleOnly = database.find(blinky);
    ASSERT_NE(titleOnly, nullptr);
    EXPECT_EQ(titleOnly->title, "Blinky \"fix\" \u00e9");
    EXPECT_TRUE(titleOnly->platforms.empty());
    // A tickrate of 0 stands for one the file does not give.
    EXPECT_EQ(titleOnly->tickrate, 0u);
    EXPECT_TRUE(titleOnly->keys.empty());
    EXPECT_FALSE(titleOnly->buzzerColour.has_value());

    EXPECT_EQ(database.find("0000000000000000000000000000000000000000"), nullptr);
    EXPECT_EQ(database.find(""), nullptr);
}

// One wrong entry is enough to reject the file as a whole, so a caller gets no partly read facts.
// Several cases differ from a valid file in one value only, such as key 16 where F = 15 is the
// last.
TEST(ProgramDatabase, MissingOrDamagedFileGivesAnEmptyDatabaseAndAMessage)
{
    const struct {
        const char* name;
        const char* content; // nullptr: no file at all
    } cases[] = {
        {"missing", nullptr},
        {"empty", ""},
        {"not JSON", "version 1"},
        {"cut short", R"({"version":1,"programs":{"5b733a60e7208f6aa0d15c99390ce4f670b2b886":{"title":"Bli)"},
        {"no version", R"({"programs":{}})"},
        {"newer version", R"({"version":2,"programs":{}})"},
        {"programs not an object", R"({"version":1,"programs":[]})"},
        {"hash not a SHA-1", R"({"version":1,"programs":{"5B733A60E7208F6AA0D15C99390CE4F670B2B886":{"title":"x"}}})"},
        {"no title", R"({"version":1,"programs":{"5b733a60e7208f6aa0d15c99390ce4f670b2b886":{}}})"},
        {"tickrate a text", R"({"version":1,"programs":{"5b733a60e7208f6aa0d15c99390ce4f670b2b886":{"title":"x","tickrate":"fast"}}})"},
        {"key beyond F", R"({"version":1,"programs":{"5b733a60e7208f6aa0d15c99390ce4f670b2b886":{"title":"x","keys":{"a":16}}}})"},
        {"colour by name", R"({"version":1,"programs":{"5b733a60e7208f6aa0d15c99390ce4f670b2b886":{"title":"x","colors":{"buzzer":"red"}}}})"},
        {"quirk not a switch", R"({"version":1,"programs":{"5b733a60e7208f6aa0d15c99390ce4f670b2b886":{"title":"x","quirks":{"chip48":{"shift":1}}}}})"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A fresh folder for each case; otherwise a file written by one case could still be there
        // when another expects none.
        TemporaryFolder folder;
        const std::string path =
            testCase.content ? databaseFile(folder, testCase.content) : folder.path + "/programs.json";
        const ProgramDatabase database(path);
        EXPECT_EQ(database.size(), 0u);
        EXPECT_EQ(database.find(blinky), nullptr);
        // The path in the message tells the reader which file to mend.
        EXPECT_NE(database.message().find(path), std::string::npos) << database.message();
    }
}

TEST(ProgramDatabase, DescribesKeysForPeople)
{
    EXPECT_EQ(describeKeys({}), "");
    EXPECT_EQ(describeKeys({{"left", 4}, {"right", 6}, {"action", 5}}), "left 4 \u00B7 right 6 \u00B7 action 5");
    // Key values are shown as one capital hex digit, so 0xB gives B.
    EXPECT_EQ(describeKeys({{"second action", 0xB}}), "second action B");
}

// A name the database may add later is shown as it is, after the known ones.
// Only "#" and exactly six hex digits make a colour; anything around or inside them is refused.
TEST(ProgramDatabase, ColourTextIsHashAndSixHexDigits)
{
    // Length alone does not decide: "#-12345", "#+12345", "# 12345", "#0x1234" and "#12345 " have
    // seven characters like a good colour. The usual number parsers accept a sign, leading space
    // or 0x prefix, so each character must be checked as a hex digit.
    const struct {
        const char* text;
        std::optional<std::uint32_t> colour;
    } cases[] = {
        {"#30283e", 0x30283E}, {"#FFaa00", 0xFFAA00}, {"#000000", 0x000000}, {"#ffffff", 0xFFFFFF},
        {"#12345", std::nullopt},  {"#1234567", std::nullopt}, {"123456", std::nullopt},  {"#12g456", std::nullopt},
        {"#-12345", std::nullopt}, {"#+12345", std::nullopt},  {"# 12345", std::nullopt}, {"#0x1234", std::nullopt},
        {"#12345 ", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(colourFromText(c.text), c.colour) << '"' << c.text << '"';
}

TEST(ProgramDatabase, OrdersKnownKeysFirstAndKeepsUnknownNames)
{
    TemporaryFolder folder;
    const ProgramDatabase database(databaseFile(
        folder,
        R"({"version":1,"programs":{"5b733a60e7208f6aa0d15c99390ce4f670b2b886":{"title":"x","keys":{"b":0,"jump":3,"a":12,"player2Down":13}}}})"));
    ASSERT_EQ(database.message(), "");
    // Here "b" is the second action. "jump" is not a known name, so it goes last under its own
    // spelling, although the file lists it second.
    EXPECT_EQ(describeKeys(database.find(blinky)->keys),
              "action C \u00B7 second action 0 \u00B7 player 2 down D \u00B7 jump 3");
}

// The file beside the executables, as the application reads it.
TEST(ProgramDatabase, ShippedDatabaseKnowsTheTestSuite)
{
    // A relative path, so the test has to run in the folder that holds resources.
    const ProgramDatabase database("resources/programs.json");
    ASSERT_EQ(database.message(), "");
    EXPECT_GT(database.size(), 500u);
    // An assertion, because the next line uses the result of find without another check.
    ASSERT_NE(database.find(blinky), nullptr);
    EXPECT_EQ(database.find(blinky)->platforms, std::vector<std::string>{"superchip"});

    // Programs listed with no platform run on those their overrides name; our own corrections
    // come after the database.
    const struct {
        const char* sha1;
        const char* title;
        std::vector<std::string> platforms;
    } cases[] = {
        {"8ebf74e790e58a8d5a7beff598bb32ed7eeeabf7", "Skyward", {"xochip"}},
        {"a98ed56f88f11156871d871d9200fc4bb45190a4", "Super Octo Track XO", {"xochip"}},
        {"ac621d9fcada302ba6965768229ef130630bc525", "Astro Dodge", {"originalChip8"}},
        {"bb1e786cb921f51d0540cca9a216c0b72bceb443", "Super Octogon", {"modernSuperchip", "superchip"}},
    };
    for (const auto& c : cases) {
        const ProgramFacts* facts = database.find(c.sha1);
        ASSERT_NE(facts, nullptr) << c.title;
        EXPECT_EQ(facts->title, c.title);
        EXPECT_EQ(facts->platforms, c.platforms) << c.title;
    }

    const std::string quirks = std::string(CHIP8VM_ROMS_DIR) + "/5-quirks.ch8";
    // Skipping leaves the test at this point; the checks above have already been made and would
    // still report a failure.
    if (!std::filesystem::exists(quirks))
        GTEST_SKIP() << "no " << quirks;
    const std::string program = TemporaryFolder::read(quirks);
    // The hash covers the file's bytes exactly as stored, so a changed copy of the ROM would not
    // be found.
    const ProgramFacts* facts = database.find(sha1Hex(program.data(), program.size()));
    ASSERT_NE(facts, nullptr);
    EXPECT_EQ(facts->title, "CHIP-8 test suite: Quirks test");
    EXPECT_EQ(facts->platforms.front(), "originalChip8");
}

// The committed file must be rebuilt whenever the tool or the source changes,
// and must never carry the description texts.
TEST(ProgramDatabase, CommittedFileIsWhatTheToolMakesWithoutDescriptions)
{
    const std::string source = CHIP8VM_DATABASE_DIR;
    if (!std::filesystem::exists(source + "/programs.json"))
        GTEST_SKIP() << "no " << source;
    TemporaryFolder folder;
    const std::string made = folder.path + "/programs.json";
    // The quotes keep a space in a path from splitting it into two arguments. A result of 0 means
    // that the tool ran and reported success.
    ASSERT_EQ(std::system((std::string(CHIP8VM_MAKE_PROGRAM_DATABASE) + " '" + source + "' '" + made + "'").c_str()), 0);
    const std::string committed = TemporaryFolder::read(std::string(CHIP8VM_SOURCE_DIR) + "/resources/programs.json");
    // An empty text contains no description either, so without this the searches below would prove
    // nothing.
    ASSERT_FALSE(committed.empty());
    // Compared inside EXPECT_TRUE so that a difference prints the hint, not both whole files.
    EXPECT_TRUE(TemporaryFolder::read(made) == committed)
        << "resources/programs.json is out of date; rebuild it with make_program_database";

    const nlohmann::json programs = nlohmann::json::parse(std::ifstream(source + "/programs.json"));
    std::vector<std::string> descriptions;
    for (const auto& program : programs) {
        // Descriptions are optional and default to an empty text, while "roms" must be there: at()
        // throws without it.
        descriptions.push_back(program.value("description", ""));
        for (const auto& rom : program.at("roms"))
            descriptions.push_back(rom.value("description", ""));
    }
    EXPECT_EQ(committed.find("description"), std::string::npos);
    for (const std::string& description : descriptions) {
        // The committed file is JSON, so a text has to be searched for in its escaped form: one
        // holding a quotation mark would be stored with a backslash before it and not match as it
        // is.
        const std::string asStored = nlohmann::json(description).dump(); // escaped, in quotes
        // The few shortest ones ("IBM logo") are also titles, which are facts.
        if (description.size() >= 20) {
            // Cuts off the quotes that dump() puts around the text, so that it is also found in
            // the middle of a longer string.
            EXPECT_EQ(committed.find(asStored.substr(1, asStored.size() - 2)), std::string::npos) << description;
        }
    }
}

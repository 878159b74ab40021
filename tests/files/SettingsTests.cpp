#include "files/Settings.h"

#include "tests/platform/FileSizeLimit.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string snake = "06a6692c92eb8077329b6d4e59d55479d60574a8";
const std::string blinky = "5b733a60e7208f6aa0d15c99390ce4f670b2b886";

class SettingsFile : public ::testing::Test {
protected:
    // Names in the settings folder other than settings.json itself.
    std::set<std::string> keptAside() const
    {
        std::set<std::string> names = folder.entries(folder.path + "/chip8vm");
        names.erase("settings.json");
        return names;
    }

    // Settings with something in every field, unknown keys included.
    static Settings everything()
    {
        Settings settings;
        settings.muted = true;
        settings.volume = 0;
        settings.pauseInBackground = true;
        settings.palette = {{0x000000, 0xFFFFFF, 0x0A0B0C, 0xC0FFEE}};
        settings.programs[snake].profile = "superchip";
        settings.programs[snake].quirks = {{"shift", false}, {"wrap", true}};
        settings.programs[snake].instructionsPerFrame = Chip8::maxInstructionsPerFrame;
        settings.programs[snake].unknownEntries["palette"] = R"(["#000000","#ffffff"])";
        settings.programs[blinky].instructionsPerFrame = 1;
        settings.unknownEntries["recentPrograms"] = R"(["/home/me/snake.ch8"])";
        return settings;
    }

    TemporaryFolder folder;
    const std::string path = folder.path + "/chip8vm/settings.json";
};

// Sets or unsets an environment variable for one test and puts it back after.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const char* value) : name_(name)
    {
        if (const char* previous = std::getenv(name))
            previous_ = previous;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~EnvironmentVariable() { previous_.empty() ? unsetenv(name_) : setenv(name_, previous_.c_str(), 1); }

private:
    const char* name_;
    std::string previous_;
};

} // namespace

TEST_F(SettingsFile, RoundTripKeepsEveryChoiceAndUnknownKeys)
{
    EXPECT_EQ(saveSettings(path, everything()), ""); // creates the folder
    const SettingsLoad load = loadSettings(path);
    EXPECT_EQ(load.message, "");
    EXPECT_TRUE(load.settings == everything());
    EXPECT_TRUE(keptAside().empty());
}

TEST_F(SettingsFile, PaletteReadsEitherCaseAndIsWrittenAsColourTexts)
{
    const std::string file = folder.path + "/settings.json";
    TemporaryFolder::write(file, R"({"palette":["#00C800","#010101","#aBcDeF","#FFFFFF"]})");
    const SettingsLoad load = loadSettings(file);
    EXPECT_EQ(load.message, "");
    ASSERT_TRUE(load.settings.palette.has_value());
    EXPECT_EQ(*load.settings.palette, (std::array<std::uint32_t, 4>{0x00C800, 0x010101, 0xABCDEF, 0xFFFFFF}));

    ASSERT_EQ(saveSettings(file, load.settings), "");
    const std::string saved = TemporaryFolder::read(file);
    for (const char* colour : {"\"#00c800\"", "\"#010101\"", "\"#abcdef\"", "\"#ffffff\""})
        EXPECT_NE(saved.find(colour), std::string::npos) << colour << " in " << saved;
}

TEST_F(SettingsFile, MissingFileGivesTheDefaultsSilently)
{
    const SettingsLoad load = loadSettings(path);
    EXPECT_EQ(load.message, "");
    EXPECT_TRUE(load.settings == Settings());
    EXPECT_FALSE(load.settings.muted);
    EXPECT_EQ(load.settings.volume, 100u);
    EXPECT_FALSE(load.settings.pauseInBackground);
    EXPECT_TRUE(folder.entries().empty());
}

TEST_F(SettingsFile, AbsentValuesTakeTheirDefaults)
{
    TemporaryFolder::write(folder.path + "/settings.json", R"({"programs":{")" + snake + R"(":{"profile":"chip48"}}})");
    const SettingsLoad load = loadSettings(folder.path + "/settings.json");
    EXPECT_EQ(load.message, "");
    EXPECT_EQ(load.settings.volume, 100u);
    const ProgramChoices& choices = load.settings.programs.at(snake);
    EXPECT_EQ(choices.profile, "chip48");
    EXPECT_TRUE(choices.quirks.empty());
    EXPECT_FALSE(choices.instructionsPerFrame.has_value());
}

TEST_F(SettingsFile, ForgettingAProgramPutsTheDatabaseValuesBack)
{
    Settings settings = everything();
    settings.forgetProgram(snake);
    settings.forgetProgram("0000000000000000000000000000000000000000"); // never chosen: nothing happens
    ASSERT_EQ(saveSettings(path, settings), "");
    const Settings loaded = loadSettings(path).settings;
    EXPECT_EQ(loaded.programs.count(snake), 0u);
    EXPECT_TRUE(loaded.programs.at(blinky) == everything().programs.at(blinky));
    EXPECT_TRUE(loaded.muted);
}

TEST(SettingsFilePath, FollowsXdgConfigHomeElseHome)
{
    const EnvironmentVariable home("HOME", "/home/someone");
    {
        const EnvironmentVariable config("XDG_CONFIG_HOME", "/elsewhere/config");
        EXPECT_EQ(settingsFilePath(), "/elsewhere/config/chip8vm/settings.json");
    }
    for (const char* unsetOrEmpty : {static_cast<const char*>(nullptr), ""}) {
        const EnvironmentVariable config("XDG_CONFIG_HOME", unsetOrEmpty);
        EXPECT_EQ(settingsFilePath(), "/home/someone/.config/chip8vm/settings.json");
    }
}

TEST_F(SettingsFile, DamagedFileIsKeptAsideAndTheDefaultsUsed)
{
    const std::string program = "{\"programs\":{\"" + snake + "\":";
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"not JSON", "muted = yes"},
        {"cut short", "{\"muted\":true,\"vol"},
        {"not an object", "[1,2]"},
        {"muted a number", "{\"muted\":1}"},
        {"pauseInBackground a text", "{\"pauseInBackground\":\"yes\"}"},
        {"volume above 100", "{\"volume\":101}"},
        {"volume below 0", "{\"volume\":-1}"},
        {"volume a fraction", "{\"volume\":50.5}"},
        {"volume a text", "{\"volume\":\"50\"}"},
        {"palette a text", "{\"palette\":\"#000000\"}"},
        {"palette of three", "{\"palette\":[\"#000000\",\"#111111\",\"#222222\"]}"},
        {"palette of five", "{\"palette\":[\"#000000\",\"#111111\",\"#222222\",\"#333333\",\"#444444\"]}"},
        {"palette colour a number", "{\"palette\":[\"#000000\",\"#111111\",\"#222222\",3355443]}"},
        {"palette colour without #", "{\"palette\":[\"#000000\",\"#111111\",\"#222222\",\"333333\"]}"},
        {"palette colour not hex", "{\"palette\":[\"#000000\",\"#111111\",\"#222222\",\"#33333g\"]}"},
        {"palette colour short", "{\"palette\":[\"#000000\",\"#111111\",\"#222222\",\"#333\"]}"},
        {"programs a list", "{\"programs\":[]}"},
        {"program not by SHA-1", "{\"programs\":{\"snake.ch8\":{}}}"},
        {"program not an object", program + "7}}"},
        {"profile a number", program + "{\"profile\":3}}}"},
        {"quirks a list", program + "{\"quirks\":[\"shift\"]}}}"},
        {"quirk a text", program + "{\"quirks\":{\"shift\":\"on\"}}}}"},
        {"no instructions", program + "{\"instructionsPerFrame\":0}}}"},
        {"too many instructions", program + "{\"instructionsPerFrame\":1000001}}}"},
        {"instructions negative", program + "{\"instructionsPerFrame\":-7}}}"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TemporaryFolder caseFolder;
        const std::string file = caseFolder.path + "/settings.json";
        TemporaryFolder::write(file, testCase.content);

        const SettingsLoad load = loadSettings(file);

        EXPECT_NE(load.message.find(file), std::string::npos) << load.message;
        EXPECT_TRUE(load.settings == Settings());
        const std::set<std::string> names = caseFolder.entries();
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names.begin()->rfind("settings.json.damaged-", 0), 0u) << *names.begin();
        EXPECT_EQ(TemporaryFolder::read(caseFolder.path + "/" + *names.begin()), testCase.content);
        EXPECT_NE(load.message.find(*names.begin()), std::string::npos) << load.message;
        // Reported once: the next start finds no damaged file.
        EXPECT_EQ(loadSettings(file).message, "");
    }
}

TEST_F(SettingsFile, LaterDamageNeverReplacesAnEarlierDamagedFile)
{
    ASSERT_EQ(saveSettings(path, Settings()), "");
    for (const char* content : {"first", "second", "third"}) {
        TemporaryFolder::write(path, content);
        EXPECT_NE(loadSettings(path).message, "");
    }
    std::set<std::string> contents;
    for (const std::string& name : keptAside())
        contents.insert(TemporaryFolder::read(folder.path + "/chip8vm/" + name));
    EXPECT_EQ(contents, (std::set<std::string>{"first", "second", "third"}));
}

TEST_F(SettingsFile, FailedSaveKeepsTheOldFile)
{
    ASSERT_EQ(saveSettings(path, everything()), "");
    const std::string old = TemporaryFolder::read(path);
    Settings larger = everything();
    for (int i = 0; i < 100; ++i)
        larger.programs[std::string(38, 'a') + std::to_string(10 + i)].profile = "chip48";

    std::string message;
    {
        const FileSizeLimit limit(old.size() + 100);
        message = saveSettings(path, larger);
    }
    EXPECT_NE(message.find(std::strerror(EFBIG)), std::string::npos) << message;
    EXPECT_EQ(TemporaryFolder::read(path), old);
    EXPECT_TRUE(keptAside().empty());
}

TEST_F(SettingsFile, FolderThatCannotBeMadeIsAMessage)
{
    TemporaryFolder::write(folder.path + "/chip8vm", "a file where the folder should be");
    EXPECT_NE(saveSettings(path, Settings()).find(folder.path + "/chip8vm"), std::string::npos);
}

// Something that cannot be read is not known to be damaged: it stays as it is.
TEST_F(SettingsFile, UnreadableFileIsReportedAndLeftInPlace)
{
    std::filesystem::create_directories(path + "/something");
    const SettingsLoad load = loadSettings(path);
    EXPECT_NE(load.message.find(path), std::string::npos) << load.message;
    EXPECT_TRUE(load.settings == Settings());
    EXPECT_EQ(folder.entries(folder.path + "/chip8vm"), std::set<std::string>{"settings.json"});
}

TEST(RecentPrograms, NewestFirstOnceEachAndAtMostTen)
{
    Settings settings;
    for (int number = 1; number <= 12; ++number)
        settings.rememberRecentProgram("/games/" + std::to_string(number) + ".ch8");
    settings.rememberRecentProgram("/games/5.ch8"); // loaded again: to the front, not twice
    const std::vector<std::string> expected{"/games/5.ch8", "/games/12.ch8", "/games/11.ch8", "/games/10.ch8",
                                            "/games/9.ch8", "/games/8.ch8",  "/games/7.ch8",  "/games/6.ch8",
                                            "/games/4.ch8", "/games/3.ch8"};
    EXPECT_EQ(settings.recentPrograms, expected);

    EXPECT_TRUE(settings.forgetRecentProgram("/games/9.ch8"));
    EXPECT_FALSE(settings.forgetRecentProgram("/games/9.ch8"));
    EXPECT_FALSE(settings.forgetRecentProgram("/games/2.ch8")); // fell off the end
    EXPECT_EQ(settings.recentPrograms.size(), 9u);
    EXPECT_EQ(settings.recentPrograms.front(), "/games/5.ch8");
}

TEST_F(SettingsFile, RecentProgramsAreSavedInOrderAndKeptWithTheOtherSettings)
{
    Settings settings = everything();
    settings.rememberRecentProgram("/home/me/old \"quoted\" name.ch8");
    settings.rememberRecentProgram("/home/me/ünïcode/pong.sc8");
    ASSERT_EQ(saveSettings(path, settings), "");
    const SettingsLoad load = loadSettings(path);
    EXPECT_EQ(load.message, "");
    EXPECT_EQ(load.settings.recentPrograms,
              (std::vector<std::string>{"/home/me/ünïcode/pong.sc8", "/home/me/old \"quoted\" name.ch8"}));
    EXPECT_TRUE(load.settings == settings);
}

// The list is a convenience: whatever is wrong with it costs the list, not the settings.
TEST_F(SettingsFile, DamagedRecentProgramsMeanNoneOrOnlyTheUsableOnes)
{
    const std::string muted = R"({"muted":true,"recentProgramFiles":)";
    const struct {
        const char* name;
        std::string content;
        std::vector<std::string> expected;
    } cases[] = {
        {"a text", muted + R"("/a.ch8"})", {}},
        {"an object", muted + R"({"/a.ch8":1}})", {}},
        {"null", muted + "null}", {}},
        {"wrong entries skipped", muted + R"([7, "/a.ch8", null, "", ["/b.ch8"], "/c.ch8"]})", {"/a.ch8", "/c.ch8"}},
        {"repeats once", muted + R"(["/a.ch8", "/b.ch8", "/a.ch8"]})", {"/a.ch8", "/b.ch8"}},
        {"more than ten",
         muted + R"(["/1","/2","/3","/4","/5","/6","/7","/8","/9","/10","/11"]})",
         {"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9", "/10"}},
    };
    std::filesystem::create_directories(folder.path + "/chip8vm");
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TemporaryFolder::write(path, testCase.content);
        const SettingsLoad load = loadSettings(path);
        EXPECT_EQ(load.message, "");
        EXPECT_TRUE(load.settings.muted) << "the rest of the file is read";
        EXPECT_EQ(load.settings.recentPrograms, testCase.expected);
        EXPECT_TRUE(load.settings.unknownEntries.empty()) << "a damaged list is not kept to be written back";
        EXPECT_TRUE(keptAside().empty());
    }
}

TEST_F(SettingsFile, KeyMapIsSavedByNamesAndLoadedBack)
{
    Settings settings;
    settings.keys.assign(4, sf::Keyboard::Y);     // keypad 4
    settings.keys.assign(13, sf::Keyboard::Space); // keypad 0
    ASSERT_EQ(saveSettings(path, settings), "");
    const std::string saved = TemporaryFolder::read(path);
    for (const char* entry : {R"("4": "Y")", R"("0": "Space")", R"("1": "1")", R"("F": "V")"})
        EXPECT_NE(saved.find(entry), std::string::npos) << entry << " in " << saved;

    const SettingsLoad load = loadSettings(path);
    EXPECT_EQ(load.message, "");
    EXPECT_TRUE(load.settings == settings);
    EXPECT_FALSE(load.settings == Settings());
}

TEST_F(SettingsFile, KeyNamesAndKeypadKeysReadInEitherCase)
{
    const std::string file = folder.path + "/settings.json";
    TemporaryFolder::write(file, R"({"keys":{"1":"1","2":"2","3":"3","c":"4","4":"q","5":"W","6":"E","d":"R",)"
                                 R"("7":"A","8":"S","9":"D","E":"F","a":"z","0":"space","b":"C","f":"numpad 5"}})");
    const SettingsLoad load = loadSettings(file);
    EXPECT_EQ(load.message, "");
    KeyMap expected = KeyMap::defaults();
    expected.keys[13] = sf::Keyboard::Space;
    expected.keys[15] = sf::Keyboard::Numpad5;
    EXPECT_TRUE(load.settings.keys == expected);
}

// A bad key map costs only its bad keys: the rest of the map and of the file is used, the
// file stays where it is, and the message names each fault.
TEST_F(SettingsFile, DamagedKeyMapIsReportedAndItsBadKeysTakeTheirDefaults)
{
    const std::string rest = R"("muted":true,"volume":30)";
    const struct {
        const char* name;
        std::string keys;
        std::vector<std::string> named; // in the message
        std::vector<std::pair<int, sf::Keyboard::Key>> expectedChanges; // from the defaults
    } cases[] = {
        {"not an object", R"("QWER")", {"keys must be an object"}, {}},
        {"partial", R"({"4":"Y","5":"U"})", {"keypad 1 has no key", "keypad F has no key"},
         {{4, sf::Keyboard::Y}, {5, sf::Keyboard::U}}},
        {"partial on a default of another", R"({"4":"1"})", {"keypad 1 has no key"},
         {{4, sf::Keyboard::Num1}, {0, sf::Keyboard::Q}}},
        {"unknown name and a number",
         R"({"1":"1","2":"Foo","3":3,"C":"4","4":"Q","5":"W","6":"E","D":"R","7":"A","8":"S","9":"D","E":"F","A":"Z","0":"X","B":"C","F":"V"})",
         {"keypad 2: \"Foo\" is not a key name", "keypad 3: 3 is not a key name"}, {}},
        {"reserved key",
         R"({"1":"Escape","2":"2","3":"3","C":"4","4":"Q","5":"W","6":"E","D":"R","7":"A","8":"S","9":"D","E":"F","A":"Z","0":"X","B":"C","F":"F10"})",
         {"keypad 1: Escape quits", "keypad F: F10 steps"}, {}},
        {"a key twice",
         R"({"1":"1","2":"1","3":"3","C":"4","4":"Q","5":"W","6":"E","D":"R","7":"A","8":"S","9":"D","E":"F","A":"Z","0":"X","B":"C","F":"V"})",
         {"keypad 2: 1 already plays keypad 1"}, {}},
        {"unknown keypad key", R"({"G":"Y","4":"U"})", {"\"G\" is not a keypad key", "keypad 1 has no key"},
         {{4, sf::Keyboard::U}}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TemporaryFolder caseFolder;
        const std::string file = caseFolder.path + "/settings.json";
        const std::string content = "{" + rest + R"(,"keys":)" + testCase.keys + "}";
        TemporaryFolder::write(file, content);

        const SettingsLoad load = loadSettings(file);

        EXPECT_NE(load.message.find(file), std::string::npos) << load.message;
        for (const std::string& named : testCase.named)
            EXPECT_NE(load.message.find(named), std::string::npos) << named << " in " << load.message;
        KeyMap expected = KeyMap::defaults();
        for (const auto& [position, key] : testCase.expectedChanges)
            expected.keys[position] = key;
        EXPECT_TRUE(load.settings.keys == expected);
        EXPECT_TRUE(load.settings.muted);
        EXPECT_EQ(load.settings.volume, 30u);
        EXPECT_EQ(caseFolder.entries(), std::set<std::string>{"settings.json"});
        EXPECT_EQ(TemporaryFolder::read(file), content);
    }
}

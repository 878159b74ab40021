/*
 * Saves and loads settings through real files in temporary folders and checks what survives, what
 * is reported and what stays on disk. A load gives back the settings, a message that is empty when
 * there is nothing to report, and keep, which says whether a later save may replace the file.
 * Three kinds of trouble are told apart: a damaged file is renamed and the defaults are used, a
 * bad value costs just itself while the file stays, and an unreadable file stays with keep false.
 * The SettingsFile fixture supplies the folder, the path and a well-filled Settings; the recent
 * programs list and the path lookup are also tested without it.
 */
#include "files/Settings.h"

#include "tests/platform/FileSizeLimit.h"
#include "tests/platform/OtherUser.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Program choices are keyed by the SHA-1 of the program, written as 40 hex digits. The loader
// refuses other keys, as the "snake.ch8" case further down shows.
const std::string snake = "06a6692c92eb8077329b6d4e59d55479d60574a8";
const std::string blinky = "5b733a60e7208f6aa0d15c99390ce4f670b2b886";

// The fixture gives each test an empty temporary folder. The chip8vm folder inside it does not
// exist at first: a test either lets saveSettings make it or creates it before writing to path by
// hand.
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
        // The switches and the volume are set away from their defaults, so a value lost in a round
        // trip cannot pass for one that was kept.
        Settings settings;
        settings.muted = true;
        settings.volume = 0;
        settings.pauseInBackground = true;
        settings.reloadOnSave = false;
        settings.octoSyntax = false;
        settings.palette = {{0x000000, 0xFFFFFF, 0x0A0B0C, 0xC0FFEE}};
        settings.programs[snake].profile = "superchip";
        settings.programs[snake].quirks = {{"shift", false}, {"wrap", true}};
        // The two programs take the ends of the allowed range, the maximum here and 1 for blinky.
        settings.programs[snake].instructionsPerFrame = Chip8::maxInstructionsPerFrame;
        // Unknown entries are held as JSON text. The name palette is known at the top level but
        // not inside a program, so here it must come back untouched.
        settings.programs[snake].unknownEntries["palette"] = R"(["#000000","#ffffff"])";
        settings.programs[blinky].instructionsPerFrame = 1;
        // The list of recent files is stored under recentProgramFiles, so the key recentPrograms
        // counts as unknown and must be carried along unread.
        settings.unknownEntries["recentPrograms"] = R"(["/home/me/snake.ch8"])";
        return settings;
    }

    // Must stay declared before path, whose initializer reads folder.path; members are initialized
    // in the order of their declaration.
    TemporaryFolder folder;
    const std::string path = folder.path + "/chip8vm/settings.json";
};

// Sets or unsets an environment variable for one test and puts it back after.
class EnvironmentVariable {
public:
    // A null value unsets the variable, and an empty one sets it to the empty text. The name is
    // kept as a pointer, so it must outlive the object; the tests pass literals.
    EnvironmentVariable(const char* name, const char* value) : name_(name)
    {
        // The old value is copied before the change, because the pointer from getenv may no longer
        // be valid after setenv or unsetenv.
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
    // An empty message() means that the save succeeded, here and in the tests below.
    EXPECT_EQ(saveSettings(path, everything()).message(), ""); // creates the folder
    const SettingsLoad load = loadSettings(path);
    EXPECT_EQ(load.message, "");
    EXPECT_TRUE(load.settings == everything());
    EXPECT_TRUE(keptAside().empty());
}

TEST_F(SettingsFile, PaletteReadsEitherCaseAndIsWrittenAsColourTexts)
{
    const std::string file = folder.path + "/settings.json";
    // Written straight into the temporary folder, which exists, so no chip8vm folder has to be
    // made. The mixed case of #aBcDeF must read as 0xABCDEF.
    TemporaryFolder::write(file, R"({"palette":["#00C800","#010101","#aBcDeF","#FFFFFF"]})");
    const SettingsLoad load = loadSettings(file);
    EXPECT_EQ(load.message, "");
    ASSERT_TRUE(load.settings.palette.has_value());
    EXPECT_EQ(*load.settings.palette, (std::array<std::uint32_t, 4>{0x00C800, 0x010101, 0xABCDEF, 0xFFFFFF}));

    ASSERT_EQ(saveSettings(file, load.settings).message(), "");
    const std::string saved = TemporaryFolder::read(file);
    // Whatever case was read, the digits are written in lower case, so #00C800 comes back as
    // #00c800.
    for (const char* colour : {"\"#00c800\"", "\"#010101\"", "\"#abcdef\"", "\"#ffffff\""})
        EXPECT_NE(saved.find(colour), std::string::npos) << colour << " in " << saved;
}

TEST_F(SettingsFile, MissingFileGivesTheDefaultsSilently)
{
    const SettingsLoad load = loadSettings(path);
    EXPECT_EQ(load.message, "");
    EXPECT_TRUE(load.settings == Settings());
    // The comparison with Settings() shows that a missing file gives the defaults; these lines pin
    // what those defaults are.
    EXPECT_FALSE(load.settings.muted);
    EXPECT_EQ(load.settings.volume, 100u);
    EXPECT_FALSE(load.settings.pauseInBackground);
    EXPECT_TRUE(load.settings.reloadOnSave);
    // Loading must not create the chip8vm folder; that is left to the first save.
    EXPECT_TRUE(folder.entries().empty());
}

// The listing's syntax is a choice only once the user turned the switch: an earlier version's
// "octoSyntax" false was written whether or not they had.
TEST_F(SettingsFile, TheListingsSyntaxIsAChoiceOnlyOnceMade)
{
    // An octoListing entry decides whenever it is there, even against octoSyntax true. Without it,
    // octoSyntax counts just when it is true, and false reads as no choice.
    const struct {
        const char* text;
        std::optional<bool> read;
    } cases[] = {
        {R"({})", std::nullopt},
        {R"({"octoSyntax":false})", std::nullopt},
        {R"({"octoSyntax":true})", true},
        {R"({"octoListing":false})", false},
        {R"({"octoSyntax":true,"octoListing":false})", false},
        {R"({"octoListing":true})", true},
    };
    const std::string file = folder.path + "/settings.json";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TemporaryFolder::write(file, c.text);
        const SettingsLoad load = loadSettings(file);
        EXPECT_EQ(load.message, "");
        EXPECT_EQ(load.settings.octoSyntax, c.read);
        ASSERT_EQ(saveSettings(file, load.settings).message(), "");
        // The choice must survive being written again. A false stored under octoSyntax alone would
        // read back as no choice, so this second load would fail for the two cases that expect
        // false.
        EXPECT_EQ(loadSettings(file).settings.octoSyntax, c.read) << TemporaryFolder::read(file);
    }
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
    // Forgetting an unknown program must neither fail nor add an entry for it.
    settings.forgetProgram("0000000000000000000000000000000000000000"); // never chosen: nothing happens
    ASSERT_EQ(saveSettings(path, settings).message(), "");
    const Settings loaded = loadSettings(path).settings;
    EXPECT_EQ(loaded.programs.count(snake), 0u);
    EXPECT_TRUE(loaded.programs.at(blinky) == everything().programs.at(blinky));
    EXPECT_TRUE(loaded.muted);
}

TEST(SettingsFilePath, FollowsXdgConfigHomeElseHome)
{
    // HOME stays set for the whole test, while the XDG_CONFIG_HOME objects live in inner blocks,
    // so each is undone before the next one is made.
    const EnvironmentVariable home("HOME", "/home/someone");
    {
        const EnvironmentVariable config("XDG_CONFIG_HOME", "/elsewhere/config");
        EXPECT_EQ(settingsFilePath(), "/elsewhere/config/chip8vm/settings.json");
    }
    // An empty XDG_CONFIG_HOME counts as unset. The cast gives both list elements the type const
    // char*; a bare nullptr beside a literal would leave the loop's list without a common type.
    for (const char* unsetOrEmpty : {static_cast<const char*>(nullptr), ""}) {
        const EnvironmentVariable config("XDG_CONFIG_HOME", unsetOrEmpty);
        EXPECT_EQ(settingsFilePath(), "/home/someone/.config/chip8vm/settings.json");
    }
}

TEST_F(SettingsFile, DamagedFileIsKeptAsideAndTheDefaultsUsed)
{
    // Valid JSON nested far beyond the bound: the loader must refuse it with a message and not run
    // out of stack on the way.
    const std::string deep = "{\"x\":" + std::string(70000, '[') + std::string(70000, ']') + "}";
    // The surrounding object is a level of its own, so 64 arrays inside it make 65 levels, one
    // more than allowed.
    const std::string tooDeep = "{\"x\":" + std::string(maxSettingsDepth, '[') + std::string(maxSettingsDepth, ']') + "}";
    // Valid JSON again, so that just its size is at fault: the text alone fills the bound and the
    // characters around it add 8 more.
    const std::string large = "{\"x\":\"" + std::string(maxSettingsFileSize, 'a') + "\"}";
    const struct {
        const char* name;
        std::string content;
        const char* reason;
    } cases[] = {
        {"empty", "", "it is not JSON"},
        {"not JSON", "muted = yes", "it is not JSON"},
        {"cut short", "{\"muted\":true,\"vol", "it is not JSON"},
        {"not an object", "[1,2]", "it is not a JSON object"},
        {"nested 70,000 levels", deep, "nested deeper than 64 levels"},
        {"nested one level too deep", tooDeep, "nested deeper than 64 levels"},
        {"larger than 1 MiB", large, "larger than 1024 KiB"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A new folder for each case, so that the one entry found below must come from this case.
        TemporaryFolder caseFolder;
        const std::string file = caseFolder.path + "/settings.json";
        TemporaryFolder::write(file, testCase.content);

        const SettingsLoad load = loadSettings(file);

        EXPECT_NE(load.message.find(file), std::string::npos) << load.message;
        EXPECT_NE(load.message.find(testCase.reason), std::string::npos) << load.message;
        EXPECT_TRUE(load.settings == Settings());
        // The damaged file has been moved away under another name, so a save can write
        // settings.json without losing anything.
        EXPECT_TRUE(load.keep);
        const std::set<std::string> names = caseFolder.entries();
        ASSERT_EQ(names.size(), 1u);
        // rfind with position 0 tests for a prefix. The rest of the name is left open, but the
        // message must contain the full name so that the user can find the file.
        EXPECT_EQ(names.begin()->rfind("settings.json.damaged-", 0), 0u) << *names.begin();
        // The content is compared to show that the file was renamed whole, not cut at the size
        // bound or rewritten.
        EXPECT_TRUE(TemporaryFolder::read(caseFolder.path + "/" + *names.begin()) == testCase.content);
        EXPECT_NE(load.message.find(*names.begin()), std::string::npos) << load.message;
        // Reported once: the next start finds no damaged file.
        EXPECT_EQ(loadSettings(file).message, "");
    }
}

// The deepest file taken is written back as it was read, so an unknown entry nested to the
// bound survives a save.
TEST_F(SettingsFile, FileNestedToTheBoundIsTakenAndSavedWhole)
{
    // With the bound at 64 this gives 63 arrays, which together with the object around them make
    // exactly 64 levels.
    const std::size_t inside = maxSettingsDepth - 1; // the document itself is the first level
    const std::string nested = std::string(inside, '[') + std::string(inside, ']');
    std::filesystem::create_directories(folder.path + "/chip8vm");
    TemporaryFolder::write(path, "{\"x\":" + nested + "}");
    const SettingsLoad load = loadSettings(path);
    EXPECT_EQ(load.message, "");
    // The unknown entry is held as text, so it can be compared bracket by bracket with what was
    // written.
    EXPECT_EQ(load.settings.unknownEntries.at("x"), nested);
    ASSERT_EQ(saveSettings(path, load.settings).message(), "");
    EXPECT_TRUE(loadSettings(path).settings == load.settings);
}

// A sparse file of 8 GB is refused from its first megabyte: the bound is checked as it is read.
TEST_F(SettingsFile, HugeSparseFileIsDamagedWithoutBeingReadWhole)
{
    std::filesystem::create_directories(folder.path + "/chip8vm");
    TemporaryFolder::write(path, "{\"muted\":true,");
    std::error_code error;
    // Growing the file leaves a hole that takes no disk space where the file system supports it.
    // The overload with an error code lets the test skip itself elsewhere, instead of failing on
    // an exception.
    std::filesystem::resize_file(path, 8ull << 30, error);
    if (error)
        GTEST_SKIP() << "cannot make a sparse file of 8 GB here: " << error.message();
    const SettingsLoad load = loadSettings(path);
    EXPECT_NE(load.message.find("larger than 1024 KiB"), std::string::npos) << load.message;
    EXPECT_TRUE(load.settings == Settings());
    EXPECT_EQ(keptAside().size(), 1u);
}

// A value that cannot be used costs only itself: every other value of the file is taken,
// the file stays where it is, and the message names the fault once.
TEST_F(SettingsFile, BadValueTakesItsDefaultAndTheRestIsUsed)
{
    const std::string program = "\"" + snake + "\":";
    // Each case spoils one entry. Values of a wrong type are refused and not converted: 3355443 is
    // the number 0x333333, yet it does not pass for the colour "#333333".
    const struct {
        const char* name;
        std::string entries; // added to a file of good values
        std::string named;    // in the message
    } cases[] = {
        {"muted a number", "\"muted\":1", "muted must be true or false"},
        {"pauseInBackground a text", "\"pauseInBackground\":\"yes\"", "pauseInBackground must be true or false"},
        {"reloadOnSave a number", "\"reloadOnSave\":0", "reloadOnSave must be true or false"},
        {"octoListing a text", "\"octoListing\":\"on\"", "octoListing must be true or false"},
        {"volume above 100", "\"volume\":101", "volume must be a whole number from 0 to 100"},
        {"volume below 0", "\"volume\":-1", "volume must be"},
        {"volume a fraction", "\"volume\":50.5", "volume must be"},
        {"volume a text", "\"volume\":\"50\"", "volume must be"},
        {"palette a text", "\"palette\":\"#000000\"", "palette must be four colours"},
        {"palette of three", "\"palette\":[\"#000000\",\"#111111\",\"#222222\"]", "palette must be"},
        {"palette of five", "\"palette\":[\"#000000\",\"#111111\",\"#222222\",\"#333333\",\"#444444\"]",
         "palette must be"},
        {"palette colour a number", "\"palette\":[\"#000000\",\"#111111\",\"#222222\",3355443]", "palette must be"},
        {"palette colour without #", "\"palette\":[\"#000000\",\"#111111\",\"#222222\",\"333333\"]", "palette must be"},
        {"palette colour not hex", "\"palette\":[\"#000000\",\"#111111\",\"#222222\",\"#33333g\"]", "palette must be"},
        {"palette colour short", "\"palette\":[\"#000000\",\"#111111\",\"#222222\",\"#fff\"]", "palette must be"},
        {"programs a list", "\"programs\":[]", "programs must be an object"},
        {"program not by SHA-1", "\"programs\":{\"snake.ch8\":{}}", "\"snake.ch8\" is not a SHA-1"},
        {"program not an object", "\"programs\":{" + program + "7}", "program " + snake + " must be an object"},
        {"profile a number", "\"programs\":{" + program + "{\"profile\":3}}", "profile must be a text"},
        {"quirks a list", "\"programs\":{" + program + "{\"quirks\":[\"shift\"]}}", "quirks must be an object"},
        {"quirk a text", "\"programs\":{" + program + "{\"quirks\":{\"shift\":\"on\",\"wrap\":true}}}",
         "quirk shift must be true or false"},
        {"no instructions", "\"programs\":{" + program + "{\"instructionsPerFrame\":0}}", "instructionsPerFrame must be"},
        {"too many instructions", "\"programs\":{" + program + "{\"instructionsPerFrame\":1000001}}",
         "instructionsPerFrame must be"},
        {"instructions negative", "\"programs\":{" + program + "{\"instructionsPerFrame\":-7}}",
         "instructionsPerFrame must be"},
    };
    // Good values in every entry a case may spoil, each to be kept when another one is bad.
    Settings goodSettings;
    goodSettings.muted = true;
    goodSettings.volume = 30;
    goodSettings.palette = {{0, 0x111111, 0x222222, 0x333333}};
    goodSettings.programs[blinky].profile = "chip48";
    goodSettings.recentPrograms = {"/games/a.ch8"};
    goodSettings.keys.keys[5] = sf::Keyboard::Up;
    // The file starts as the program's own output, cut before its last closing brace so that one
    // more entry can be added.
    const std::string goodText = settingsText(goodSettings);
    const std::string good = goodText.substr(0, goodText.rfind('}'));
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TemporaryFolder caseFolder;
        const std::string file = caseFolder.path + "/settings.json";
        // The spoiled entry often repeats a key that is already there: for the first case the file
        // holds "muted":true and later "muted":1. The loader must judge the later one.
        const std::string content = good + "," + testCase.entries + "}"; // the later entry wins
        TemporaryFolder::write(file, content);

        const SettingsLoad load = loadSettings(file);

        const std::string& named = testCase.named;
        const std::size_t at = load.message.find(named);
        EXPECT_NE(at, std::string::npos) << load.message;
        // Searching again from just behind the first hit shows that the fault is not named a
        // second time.
        EXPECT_EQ(load.message.find(named, at + 1), std::string::npos) << "named twice: " << load.message;
        EXPECT_NE(load.message.find(file), std::string::npos) << load.message;
        // The changed key map is valid, so a fault elsewhere in the file must not bring up
        // complaints about keypad keys.
        EXPECT_EQ(load.message.find("keypad"), std::string::npos) << load.message;
        // The file was readable and its good values are in the loaded settings, so a save may
        // replace it.
        EXPECT_TRUE(load.keep);
        // No case touches the recent programs or the key map, so both must come through whatever
        // else is wrong.
        EXPECT_EQ(load.settings.recentPrograms, std::vector<std::string>{"/games/a.ch8"});
        EXPECT_EQ(load.settings.keys.keys[5], sf::Keyboard::Up);
        EXPECT_EQ(caseFolder.entries(), std::set<std::string>{"settings.json"});
        // Loading leaves the file as the user wrote it, bad value included, so it can still be
        // corrected by hand.
        EXPECT_EQ(TemporaryFolder::read(file), content);
    }
}
TEST_F(SettingsFile, LaterDamageNeverReplacesAnEarlierDamagedFile)
{
    // This save is here to create the chip8vm folder, which the direct writes below need.
    ASSERT_EQ(saveSettings(path, Settings()).message(), "");
    // The three loads follow each other at once, so the names given to damaged files must differ
    // even within the same moment.
    for (const char* content : {"first", "second", "third"}) {
        TemporaryFolder::write(path, content);
        EXPECT_NE(loadSettings(path).message, "");
    }
    // Collected by content, because the names are not known here. Had one file replaced another, a
    // text would be lacking from the set.
    std::set<std::string> contents;
    for (const std::string& name : keptAside())
        contents.insert(TemporaryFolder::read(folder.path + "/chip8vm/" + name));
    EXPECT_EQ(contents, (std::set<std::string>{"first", "second", "third"}));
}

TEST_F(SettingsFile, FailedSaveKeepsTheOldFile)
{
    ASSERT_EQ(saveSettings(path, everything()).message(), "");
    const std::string old = TemporaryFolder::read(path);
    Settings larger = everything();
    // The added keys have at least 40 characters each, so the new text is over 4000 characters
    // longer than the old one and cannot fit in the 100 spare bytes below.
    for (int i = 0; i < 100; ++i)
        larger.programs[std::string(38, 'a') + std::to_string(10 + i)].profile = "chip48";

    std::string message;
    {
        // The limit holds just for this block, so it covers the save and is lifted before the file
        // is read back.
        const FileSizeLimit limit(old.size() + 100);
        message = saveSettings(path, larger).message();
    }
    EXPECT_NE(message.find(std::strerror(EFBIG)), std::string::npos) << message;
    // The old text must be complete, which rules out a save that writes over settings.json
    // directly: it would have destroyed the file before reaching the limit.
    EXPECT_EQ(TemporaryFolder::read(path), old);
    // The incomplete new file must be removed as well, not left beside settings.json.
    EXPECT_TRUE(keptAside().empty());
}

TEST_F(SettingsFile, FolderThatCannotBeMadeIsAMessage)
{
    // A plain file takes the folder's name, so creating the folder fails, and the message has to
    // name that path.
    TemporaryFolder::write(folder.path + "/chip8vm", "a file where the folder should be");
    EXPECT_NE(saveSettings(path, Settings()).message().find(folder.path + "/chip8vm"), std::string::npos);
}

// Something that cannot be read is not known to be damaged: it stays as it is, and the
// load says no save may replace it. A pipe with no writer is refused, not waited on.
TEST_F(SettingsFile, UnreadableFileIsReportedAndLeftInPlace)
{
    // Each case puts something other than a regular file in the place of settings.json. The link
    // to /dev/zero shows that the target is judged, not the link; reading it would find no end.
    // The functions return void because ASSERT_EQ can be used just in such functions.
    const struct {
        const char* name;
        std::function<void(const std::string& file)> make;
        const char* reason;
    } cases[] = {
        {"a folder", [](const std::string& file) { std::filesystem::create_directories(file + "/something"); },
         "it is a folder"},
        {"a pipe", [](const std::string& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); },
         "it is not a regular file"},
        {"a device", [](const std::string& file) { std::filesystem::create_symlink("/dev/zero", file); },
         "it is not a regular file"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TemporaryFolder caseFolder;
        const std::string file = caseFolder.path + "/settings.json";
        testCase.make(file);
        const SettingsLoad load = loadSettings(file);
        EXPECT_NE(load.message.find(file), std::string::npos) << load.message;
        EXPECT_NE(load.message.find(testCase.reason), std::string::npos) << load.message;
        EXPECT_NE(load.message.find("will not be kept"), std::string::npos) << load.message;
        EXPECT_TRUE(load.settings == Settings());
        // Here is the difference from a damaged file: nothing was moved away, so a save would
        // destroy something that nobody has looked into.
        EXPECT_FALSE(load.keep);
        EXPECT_EQ(caseFolder.entries(), std::set<std::string>{"settings.json"});
    }
}

// Another user's file, or one with mode 000: read by nobody, so nothing may replace it.
TEST_F(SettingsFile, FileOfAnotherUserCannotBeReadAndIsNotToBeReplaced)
{
    std::filesystem::create_directories(folder.path + "/chip8vm");
    ASSERT_EQ(saveSettings(path, everything()).message(), "");
    // The other user must be able to pass through the temporary folder, so that the refusal comes
    // from the file's own mode.
    chmod(folder.path.c_str(), 0755);
    // Taken away after the save, so that the file holds real settings that could be lost.
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    // Run as another user because root can read a file of mode 000, and the test would then find
    // nothing to refuse. The verdict comes back as a number: 0 when message, keep and settings are
    // as expected, 1 when not, and below 0 when the switch of user was not possible.
    const int status = runAsAnotherUser([this] {
        const SettingsLoad load = loadSettings(path);
        return load.message.find("cannot be read (Permission denied)") != std::string::npos &&
                       load.message.find("will not be kept") != std::string::npos && !load.keep &&
                       load.settings == Settings()
                   ? 0
                   : 1;
    });
    if (status < 0)
        GTEST_SKIP() << "cannot run as another user here";
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(keptAside().empty());
}

// A file name that is not UTF-8 cannot be a JSON text: the save leaves it out of the
// file instead of failing, and the other names are kept.
TEST_F(SettingsFile, RecentFileNameThatIsNotUtf8IsLeftOutOfTheFile)
{
    Settings settings;
    // The byte 0xFF does not occur in UTF-8, while C3 A9 is a valid two-byte character. The last
    // name shows that names outside ASCII are kept as long as they are valid.
    settings.recentPrograms = {"/games/bad\xff.ch8", "/games/good.ch8", "/games/\xc3\xa9t\xc3\xa9.ch8"};
    ASSERT_EQ(saveSettings(path, settings).message(), "");
    const SettingsLoad load = loadSettings(path);
    EXPECT_EQ(load.message, "");
    EXPECT_EQ(load.settings.recentPrograms,
              (std::vector<std::string>{"/games/good.ch8", "/games/\xc3\xa9t\xc3\xa9.ch8"}));
}

// What a killed save left is removed at start; a running process's temporary and other files stay.
TEST_F(SettingsFile, LeftoverTemporariesOfKilledSavesAreRemoved)
{
    // Obtains the id of a process that is certain to have ended. The child leaves through _exit,
    // so it does not run the exit handlers or flush the buffers it copied from the test program.
    const pid_t ended = fork();
    if (ended == 0)
        _exit(0);
    // Without the wait the child would remain as a zombie, and its id would still count as
    // existing.
    waitpid(ended, nullptr, 0);
    const std::string settingsFolder = folder.path + "/chip8vm";
    std::filesystem::create_directories(settingsFolder);
    // A temporary's name holds the target's name, the id of the process that wrote it and a
    // number. The two of the ended process are to go; this process's own, the one for other.json
    // and settings.json itself are to stay.
    for (const std::string& name : {".settings.json.tmp" + std::to_string(ended) + "-0",
                                    ".settings.json.tmp" + std::to_string(ended) + "-3",
                                    ".settings.json.tmp" + std::to_string(getpid()) + "-0",
                                    ".other.json.tmp" + std::to_string(ended) + "-0", std::string("settings.json")})
        TemporaryFolder::write(settingsFolder + "/" + name, "{}");
    removeSettingsLeftovers(path);
    EXPECT_EQ(folder.entries(settingsFolder),
              (std::set<std::string>{".settings.json.tmp" + std::to_string(getpid()) + "-0",
                                     ".other.json.tmp" + std::to_string(ended) + "-0", "settings.json"}));
}

// After twelve programs the list holds 12 down to 3, as 1 and 2 have dropped off. Loading 5 again
// moves it to the front without pushing out 3.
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

    // The result tells whether the path was in the list, so the second call with the same path
    // gives false.
    EXPECT_TRUE(settings.forgetRecentProgram("/games/9.ch8"));
    EXPECT_FALSE(settings.forgetRecentProgram("/games/9.ch8"));
    EXPECT_FALSE(settings.forgetRecentProgram("/games/2.ch8")); // fell off the end
    EXPECT_EQ(settings.recentPrograms.size(), 9u);
    EXPECT_EQ(settings.recentPrograms.front(), "/games/5.ch8");
}

TEST_F(SettingsFile, RecentProgramsAreSavedInOrderAndKeptWithTheOtherSettings)
{
    Settings settings = everything();
    // Quotes and characters outside ASCII have to pass through JSON escaping unchanged.
    settings.rememberRecentProgram("/home/me/old \"quoted\" name.ch8");
    settings.rememberRecentProgram("/home/me/ünïcode/pong.sc8");
    ASSERT_EQ(saveSettings(path, settings).message(), "");
    const SettingsLoad load = loadSettings(path);
    EXPECT_EQ(load.message, "");
    EXPECT_EQ(load.settings.recentPrograms,
              (std::vector<std::string>{"/home/me/ünïcode/pong.sc8", "/home/me/old \"quoted\" name.ch8"}));
    // everything() also carries an unknown entry called recentPrograms, so this shows that the
    // real list and that entry do not overwrite each other.
    EXPECT_TRUE(load.settings == settings);
}

// The list is a convenience: whatever is wrong with it costs the list, not the settings.
TEST_F(SettingsFile, DamagedRecentProgramsMeanNoneOrOnlyTheUsableOnes)
{
    // The object is left open here; each case supplies the list's value and the closing brace.
    const std::string muted = R"({"muted":true,"recentProgramFiles":)";
    // A value that is not a list gives an empty list. Within a list, entries that are not texts
    // and empty texts are skipped, a repeat keeps its first place, and what follows the tenth is
    // dropped: of eleven, "/11" goes.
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
        // Unlike a bad volume or palette, a bad list is not reported.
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
    // The index is a place on the keypad, not the digit's value: 0 is keypad 1, 4 is keypad 4, 13
    // is keypad 0 and 15 is keypad F.
    settings.keys.assign(4, sf::Keyboard::Y);     // keypad 4
    settings.keys.assign(13, sf::Keyboard::Space); // keypad 0
    ASSERT_EQ(saveSettings(path, settings).message(), "");
    const std::string saved = TemporaryFolder::read(path);
    // Keys left at their defaults are written too, as the entries for keypad 1 and F show.
    for (const char* entry : {R"("4": "Y")", R"("0": "Space")", R"("1": "1")", R"("F": "V")"})
        EXPECT_NE(saved.find(entry), std::string::npos) << entry << " in " << saved;

    const SettingsLoad load = loadSettings(path);
    EXPECT_EQ(load.message, "");
    EXPECT_TRUE(load.settings == settings);
    // Makes sure that the comparison takes the key map into account; otherwise the check above
    // would pass even if the keys were lost.
    EXPECT_FALSE(load.settings == Settings());
}

TEST_F(SettingsFile, KeyNamesAndKeypadKeysReadInEitherCase)
{
    const std::string file = folder.path + "/settings.json";
    // Everything here is the default map apart from keypad 0 on space and keypad F on numpad 5,
    // the two changes made to expected below.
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
    // A keypad key without a usable entry takes its default if that is free. In {"4":"1"} keypad 4
    // takes the key 1, which is keypad 1's default, so keypad 1 gets Q, the default that keypad 4
    // gave up. When a key is named twice, the earlier keypad key has it: keypad 2 loses 1 to
    // keypad 1 and returns to its default, 2.
    const struct {
        const char* name;
        std::string keys;
        std::vector<std::string> named; // in the message
        // The positions are indexes into the key map, so 0 stands for keypad 1. An empty list
        // means that the whole default map is expected.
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
        // The expected map is compared as a whole, so a bad entry that disturbed some other key
        // would show as well.
        KeyMap expected = KeyMap::defaults();
        for (const auto& [position, key] : testCase.expectedChanges)
            expected.keys[position] = key;
        EXPECT_TRUE(load.settings.keys == expected);
        EXPECT_TRUE(load.settings.muted);
        EXPECT_EQ(load.settings.volume, 30u);
        EXPECT_EQ(caseFolder.entries(), std::set<std::string>{"settings.json"});
        // The repaired map exists just in the loaded settings; the file keeps the user's text,
        // faults included.
        EXPECT_EQ(TemporaryFolder::read(file), content);
    }
}

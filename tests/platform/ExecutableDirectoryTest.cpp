/*
 * Checks how the program finds its own folder, its resources and the place for its save slots.
 * Choices between folders are tested with invented paths or a scratch prefix laid out like an
 * installation. The slot folder's choice takes the writability check as a function, so one test
 * passes a fake answer and another passes the real check on disk. Tests that change permissions or
 * environment variables put them back at their end.
 */
#include "platform/ExecutableDirectory.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

TEST(ExecutableDirectory, IsTheFolderOfTheRunningBinaryWithoutTrailingSeparator)
{
    // The first argument may be relative or go through links; canonical resolves both, from the
    // current directory, and fails if the file is not there.
    const std::filesystem::path binary = std::filesystem::canonical(testing::internal::GetArgvs().front());
    const std::string folder = Platform::executableDirectory();

    EXPECT_EQ(folder, binary.parent_path().string());
    // Has to stop the test, since back() on an empty string is undefined.
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '/');
    // The program's own files are found from here.
    EXPECT_TRUE(std::filesystem::exists(folder + "/resources/luximb.ttf"));
}

namespace {

// An executable's folder `bin` inside a scratch prefix, with the folders each case makes.
struct Prefix {
    // Declared before `bin`, whose initializer reads `folder.path`; members are initialized in the
    // order of declaration.
    TemporaryFolder folder;
    const std::string bin = folder.path + "/bin";

    Prefix() { std::filesystem::create_directories(bin); }
    // Makes missing parents too, so "share/chip8vm/resources" needs one call, and a folder that
    // already exists is no error.
    void make(const std::string& relative) const { std::filesystem::create_directories(folder.path + "/" + relative); }
};

} // namespace

TEST(ExecutableDirectory, ResourcesBesideTheExecutableComeFirstThenTheInstalledPlace)
{
    struct Case {
        const char* name;
        std::vector<std::string> folders; // made under the prefix
        std::string expected;             // relative to the prefix
    };
    const Case cases[] = {
        {"portable build", {"bin/resources"}, "bin/resources"},
        {"installed", {"share/chip8vm/resources"}, "share/chip8vm/resources"},
        {"both: the build's own wins", {"bin/resources", "share/chip8vm/resources"}, "bin/resources"},
        {"neither: named beside the executable", {}, "bin/resources"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A new prefix for each case, so folders made for one case cannot decide the next.
        const Prefix prefix;
        for (const std::string& folder : testCase.folders)
            prefix.make(folder);
        // In the last case neither folder exists, and the answer is still a path: the function
        // names a place without promising that it is there.
        EXPECT_EQ(Platform::resourceDirectory(prefix.bin), prefix.folder.path + "/" + testCase.expected);
    }
}

TEST(ExecutableDirectory, SaveSlotsStayBesideAWritableExecutableElseGoToTheDataFolder)
{
    std::vector<std::string> asked;
    for (bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "writable" : "read-only");
        const std::string chosen =
            Platform::saveStateFolder("/opt/chip8vm/bin", "/home/someone/.local/share", [&](const std::string& folder) {
                // Records each question, so that the check after the loop can tell which folders
                // were tested and how often.
                asked.push_back(folder);
                return writable;
            });
        EXPECT_EQ(chosen, writable ? "/opt/chip8vm/bin/savestates" : "/home/someone/.local/share/chip8vm/savestates");
    }
    // Two rounds give two equal entries: each call asks once, about the folder beside the
    // executable, and the data folder is taken without asking.
    EXPECT_EQ(asked, std::vector<std::string>(2, "/opt/chip8vm/bin/savestates"));
}

TEST(ExecutableDirectory, DataFolderComesFromXdgDataHomeElseHome)
{
    struct Case {
        const char* dataHome; // null: unset
        const char* expected;
    };
    const Case cases[] = {
        {"/elsewhere/data", "/elsewhere/data"},
        {"", "/home/someone/.local/share"},
        {nullptr, "/home/someone/.local/share"},
    };
    const char* savedHome = std::getenv("HOME");
    const char* savedData = std::getenv("XDG_DATA_HOME");
    // Copied before the first setenv, which may invalidate what getenv returned. After this the
    // two pointers serve only to tell whether a variable was set.
    const std::string home = savedHome ? savedHome : "", data = savedData ? savedData : "";
    setenv("HOME", "/home/someone", 1);
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.dataHome ? testCase.dataHome : "unset");
        if (testCase.dataHome)
            setenv("XDG_DATA_HOME", testCase.dataHome, 1);
        else
            unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(Platform::userFolder("XDG_DATA_HOME", ".local/share"), testCase.expected);
    }
    // A variable that was unset is removed again rather than left empty.
    savedHome ? setenv("HOME", home.c_str(), 1) : unsetenv("HOME");
    savedData ? setenv("XDG_DATA_HOME", data.c_str(), 1) : unsetenv("XDG_DATA_HOME");
}

TEST(ExecutableDirectory, WritabilityOfASlotFolderOnDisk)
{
    const Prefix prefix;
    const std::string slots = prefix.bin + "/savestates";
    EXPECT_TRUE(Platform::canWriteInto(slots)) << "missing, in a writable folder: made at the first save";
    prefix.make("bin/savestates");
    EXPECT_TRUE(Platform::canWriteInto(slots));
    // Here the parent is missing as well, so there is no writable folder in which the slots could
    // be made.
    EXPECT_FALSE(Platform::canWriteInto(prefix.folder.path + "/missing/savestates"));
    // The checks above hold for root too and have already run; only those on permissions are
    // skipped.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    chmod(slots.c_str(), 0555);
    EXPECT_FALSE(Platform::canWriteInto(slots));
    // Has to come before the next chmod: removing an entry needs write permission on the folder
    // that holds it.
    std::filesystem::remove(slots);
    chmod(prefix.bin.c_str(), 0555);
    EXPECT_FALSE(Platform::canWriteInto(slots)) << "missing, in a read-only folder";
    // The real check in place of the fake one: it refuses the folder in `bin`, so the choice falls
    // to the data folder.
    EXPECT_EQ(Platform::saveStateFolder(prefix.bin, "/data", Platform::canWriteInto), "/data/chip8vm/savestates");
    chmod(prefix.bin.c_str(), 0755);
}

// Slots beside the program that are no longer used are told once, with where the slots
// are now; an installed program, with no folder beside it, says nothing.
TEST(ExecutableDirectory, SlotsSentElsewhereFromAFolderBesideTheProgramAreTold)
{
    const Prefix prefix;
    const std::string elsewhere = "/data/chip8vm/savestates";
    EXPECT_EQ(Platform::saveStateFolderNotice(prefix.bin, elsewhere), "") << "no folder beside the program";
    prefix.make("bin/savestates");
    EXPECT_EQ(Platform::saveStateFolderNotice(prefix.bin, prefix.bin + "/savestates"), "") << "the folder is used";
    // The folder is writable in this test, so the notice rests on its existence and on the
    // different folder passed in, not on a new check.
    EXPECT_EQ(Platform::saveStateFolderNotice(prefix.bin, elsewhere),
              "The folder \"" + prefix.bin + "/savestates\" cannot be written: the save slots are in \"" + elsewhere +
                  "\".");
}

#include <gtest/gtest.h>

#include "../e2e/WaitUntil.h"
#include "TemporaryFolder.h"
#include "platform/FileWatcher.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

namespace {

constexpr double waitSeconds = 5;

class FileWatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = folder.path + "/game.8o";
        TemporaryFolder::write(file, ": main\n");
        ASSERT_EQ(watcher.watch(file).message(), "");
    }

    // True when the watcher tells a save within the wait.
    bool toldSave()
    {
        return waitUntil(waitSeconds, [this] { return watcher.poll(); });
    }

    // True when the watcher stays silent while it is quiet and some more.
    bool staysSilent()
    {
        const auto until = std::chrono::steady_clock::now() + watcher.quiet + std::chrono::milliseconds(150);
        while (std::chrono::steady_clock::now() < until) {
            if (watcher.poll())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    TemporaryFolder folder;
    std::string file;
    Platform::FileWatcher watcher;
};

struct SaveCase {
    const char* name;
    std::function<void(const std::string& file, const std::string& folder)> save;
};

void PrintTo(const SaveCase& save, std::ostream* out) { *out << save.name; }

// The ways editors save: each is told once, however many events it makes.
class FileWatcherSaves : public FileWatcherTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(FileWatcherSaves, TellsEachSaveOnce)
{
    EXPECT_TRUE(staysSilent()) << "nothing was saved yet";
    for (int save = 0; save < 2; ++save) {
        GetParam().save(file, folder.path);
        EXPECT_TRUE(toldSave()) << "save " << save;
        EXPECT_TRUE(staysSilent()) << "save " << save << " told twice";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Editors, FileWatcherSaves,
    ::testing::Values(
        SaveCase{"WrittenInPlace", [](const std::string& file, const std::string&) {
                     TemporaryFolder::write(file, ": main\n  clear\n");
                 }},
        SaveCase{"RenamedOver", [](const std::string& file, const std::string& folder) {
                     // As vim's and most IDEs' safe writes do: a new file, then a rename over the old.
                     const std::string scratch = folder + "/.game.8o.swp";
                     TemporaryFolder::write(scratch, ": main\n  clear\n");
                     std::filesystem::rename(scratch, file);
                 }},
        SaveCase{"DeletedAndWrittenAnew", [](const std::string& file, const std::string&) {
                     std::filesystem::remove(file);
                     TemporaryFolder::write(file, ": main\n  clear\n");
                 }},
        SaveCase{"WrittenInBursts", [](const std::string& file, const std::string&) {
                     // Truncated, then written in three closes back to back: one save.
                     for (const char* part : {"", ": main\n", ": main\n  clear\n"})
                         TemporaryFolder::write(file, part);
                 }}),
    [](const ::testing::TestParamInfo<SaveCase>& param) { return std::string(param.param.name); });

TEST_F(FileWatcherTest, OtherFilesOfTheFolderAndReadsAreNotSaves)
{
    TemporaryFolder::write(folder.path + "/other.8o", ": main\n");
    TemporaryFolder::write(folder.path + "/game.8o~", ": main\n"); // a backup beside it
    std::filesystem::rename(folder.path + "/other.8o", folder.path + "/third.8o");
    EXPECT_EQ(TemporaryFolder::read(file), ": main\n");
    EXPECT_TRUE(staysSilent());
    // Renaming the file away is no save either: there is nothing to load.
    std::filesystem::rename(file, folder.path + "/moved.8o");
    EXPECT_TRUE(staysSilent());
}

TEST_F(FileWatcherTest, WatchingAnotherFileOrNoneForgetsTheFirst)
{
    const std::string second = folder.path + "/second.8o";
    TemporaryFolder::write(second, ": main\n");
    ASSERT_EQ(watcher.watch(second).message(), "");
    EXPECT_EQ(watcher.watched(), second);
    TemporaryFolder::write(file, ": main\n  clear\n");
    EXPECT_TRUE(staysSilent());
    TemporaryFolder::write(second, ": main\n  clear\n");
    EXPECT_TRUE(toldSave());

    ASSERT_EQ(watcher.watch("").message(), "");
    EXPECT_EQ(watcher.watched(), "");
    TemporaryFolder::write(second, ": main\n");
    EXPECT_TRUE(staysSilent());
}

TEST_F(FileWatcherTest, AFileInAFolderThatIsMissingIsRefusedWithItsName)
{
    const std::string missing = folder.path + "/gone/game.8o";
    const std::string problem = watcher.watch(missing).message();
    EXPECT_NE(problem.find("Cannot watch \"" + missing + "\""), std::string::npos) << problem;
    EXPECT_EQ(watcher.watched(), "");
    EXPECT_FALSE(watcher.poll());
}

} // namespace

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
#include <vector>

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
    EXPECT_EQ(watcher.watched(), std::vector<std::string>{second});
    TemporaryFolder::write(file, ": main\n  clear\n");
    EXPECT_TRUE(staysSilent());
    TemporaryFolder::write(second, ": main\n  clear\n");
    EXPECT_TRUE(toldSave());

    ASSERT_EQ(watcher.watch("").message(), "");
    EXPECT_TRUE(watcher.watched().empty());
    TemporaryFolder::write(second, ": main\n");
    EXPECT_TRUE(staysSilent());
}

// A source reached through a symbolic link: saves of the file it leads to are told, and so is
// the link made anew to lead elsewhere.
TEST_F(FileWatcherTest, ASaveThroughASymbolicLinkIsTold)
{
    std::filesystem::create_directory(folder.path + "/real");
    const std::string real = folder.path + "/real/game.8o", other = folder.path + "/real/other.8o";
    TemporaryFolder::write(real, ": main\n");
    TemporaryFolder::write(other, ": main\n");
    const std::string link = folder.path + "/link.8o";
    std::filesystem::create_symlink("real/game.8o", link);
    ASSERT_EQ(watcher.watch(link).message(), "");

    TemporaryFolder::write(real, ": main\n  clear\n");
    EXPECT_TRUE(toldSave()) << "written in place";
    EXPECT_TRUE(staysSilent());
    TemporaryFolder::write(folder.path + "/real/.game.8o.swp", ": main\n");
    std::filesystem::rename(folder.path + "/real/.game.8o.swp", real);
    EXPECT_TRUE(toldSave()) << "renamed over";
    EXPECT_TRUE(staysSilent());

    std::filesystem::remove(link);
    std::filesystem::create_symlink("real/other.8o", link);
    EXPECT_TRUE(toldSave()) << "the link made anew";
    EXPECT_TRUE(staysSilent());
    TemporaryFolder::write(other, ": main\n  clear\n");
    EXPECT_TRUE(toldSave()) << "the file the link leads to now";
    TemporaryFolder::write(real, ": main\n");
    EXPECT_TRUE(staysSilent()) << "the file the link led to before";
}

// A checkout or a clean build may delete the source's folder and make it again: the watch
// comes back with it, and the file is told missing while it is away.
TEST_F(FileWatcherTest, AFolderDeletedAndMadeAgainIsWatchedAgain)
{
    const std::string sub = folder.path + "/src", source = sub + "/game.8o";
    std::filesystem::create_directory(sub);
    TemporaryFolder::write(source, ": main\n");
    ASSERT_EQ(watcher.watch(std::vector<std::string>{file, source}).message(), "");
    EXPECT_EQ(watcher.missing(), "");

    for (const bool writtenAtOnce : {true, false}) {
        SCOPED_TRACE(writtenAtOnce ? "made with the file in it" : "made empty, the file written later");
        std::filesystem::remove_all(sub);
        EXPECT_TRUE(waitUntil(waitSeconds, [this, &source] {
            static_cast<void>(watcher.poll());
            return watcher.missing() == source;
        }));
        std::filesystem::create_directory(sub);
        if (!writtenAtOnce) {
            EXPECT_TRUE(staysSilent()) << "an empty folder is no save";
        }
        TemporaryFolder::write(source, ": main\n  clear\n");
        EXPECT_TRUE(toldSave());
        EXPECT_EQ(watcher.missing(), "");
        EXPECT_TRUE(staysSilent());
    }
    TemporaryFolder::write(source, ": main\n");
    EXPECT_TRUE(toldSave()) << "the next save in the folder made again";
}

// A project's files in several folders: a save of any is told.
TEST_F(FileWatcherTest, ASaveOfAnyFileWatchedIsTold)
{
    std::filesystem::create_directory(folder.path + "/lib");
    const std::string included = folder.path + "/lib/sprites.8o";
    TemporaryFolder::write(included, ": ball 0x80\n");
    ASSERT_EQ(watcher.watch(std::vector<std::string>{file, included}).message(), "");
    EXPECT_EQ(watcher.watched(), (std::vector<std::string>{file, included}));
    for (const std::string& saved : {included, file, included}) {
        TemporaryFolder::write(saved, "\n");
        EXPECT_TRUE(toldSave()) << saved;
        EXPECT_TRUE(staysSilent()) << saved;
    }
}

TEST_F(FileWatcherTest, AFileInAFolderThatIsMissingIsRefusedWithItsName)
{
    const std::string missing = folder.path + "/gone/game.8o";
    const std::string problem = watcher.watch(missing).message();
    EXPECT_NE(problem.find("Cannot watch \"" + missing + "\""), std::string::npos) << problem;
    EXPECT_TRUE(watcher.watched().empty());
    EXPECT_FALSE(watcher.poll());
}

} // namespace

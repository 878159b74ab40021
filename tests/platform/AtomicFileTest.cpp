/*
 * Checks that an atomic write either replaces a file whole or leaves everything as it was. The
 * tests work in scratch folders, send their bytes through the local write helper and then compare
 * the returned message, the content read back and the folder's entries. Comparing the entries
 * matters because a temporary file left behind would show up as an extra name. The cases run from
 * plain replacement through failures and a size limit to links and targets that are not regular
 * files.
 */
#include "platform/AtomicFile.h"

#include "tests/platform/FileSizeLimit.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>

namespace {

// Returns the error text, which is empty on success. Data and size are passed separately, so zero
// bytes inside `bytes` count as content.
std::string write(const std::string& path, const std::string& bytes)
{
    return Platform::writeFileAtomically(path, bytes.data(), bytes.size()).message();
}

} // namespace

TEST(AtomicFile, CreatesThenReplacesTheWholeFile)
{
    TemporaryFolder folder;
    const std::string path = folder.path + "/savedstate2.c8state";
    // The length is spelled out because the first byte is zero: built from the pointer alone, the
    // string would be empty. The 24 are 5 escaped bytes plus 19 characters of text.
    const std::string first("\x00\x0D\x0A\x1A\xFF long first content", 24);

    EXPECT_EQ(write(path, first), "");
    EXPECT_EQ(TemporaryFolder::read(path), first);

    // Shorter than the 24 bytes before it, so a write over the old file without truncation would
    // leave a tail behind.
    EXPECT_EQ(write(path, "short"), "");
    EXPECT_EQ(TemporaryFolder::read(path), "short");

    EXPECT_EQ(write(path, ""), "");
    EXPECT_EQ(TemporaryFolder::read(path), "");
    EXPECT_EQ(folder.entries(), std::set<std::string>{"savedstate2.c8state"});

    // A new file gets the usual permissions, not a private temporary's.
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask can only be read by setting it, so it is set to 0 and put back at once. With a mask
    // of 022 the expected mode is 0666 & ~022 = 0644.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST(AtomicFile, FailureKeepsTheOldFileAndLeavesNothingBehind)
{
    struct Case {
        const char* name;
        std::string (*prepare)(const std::string& folder); // returns the target path
        int error;
        bool needsPermissions; // root ignores folder permissions
    };
    const Case cases[] = {
        {"missing folder", [](const std::string& folder) { return folder + "/missing/savedstate0.c8state"; }, ENOENT,
         false},
        {"target is a folder",
         [](const std::string& folder) {
             const std::string target = folder + "/savedstate0.c8state";
             mkdir(target.c_str(), 0777);
             TemporaryFolder::write(target + "/old", "old");
             return target;
         },
         EISDIR, false},
        {"read-only folder",
         [](const std::string& folder) {
             const std::string target = folder + "/savedstate0.c8state";
             TemporaryFolder::write(target, "old");
             // Without write permission on the folder no new file can be made beside the target,
             // while the old one can still be read for the comparison.
             chmod(folder.c_str(), 0555);
             return target;
         },
         EACCES, true},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        if (testCase.needsPermissions && geteuid() == 0)
            continue;
        TemporaryFolder folder;
        const std::string path = testCase.prepare(folder.path);
        // Taken after `prepare`, so what the case itself made belongs to the expected state.
        const std::set<std::string> before = folder.entries();
        // In the first two cases there is no regular file at `path`. The check needs only the same
        // answer from both reads.
        const std::string oldContent = TemporaryFolder::read(path);

        const std::string message = write(path, "new content");

        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_NE(message.find(std::strerror(testCase.error)), std::string::npos) << message;
        EXPECT_EQ(folder.entries(), before);
        EXPECT_EQ(TemporaryFolder::read(path), oldContent);
    }
}

TEST(AtomicFile, WriteCutShortKeepsTheOldFile)
{
    TemporaryFolder folder;
    const std::string path = folder.path + "/savedstate4.c8state";
    // Old content of 2000 bytes, new content of 1500 and a limit of 1000: the new bytes cannot all
    // be written, and a target truncated in place would have lost its old content.
    const std::string oldContent(2000, 'o');
    TemporaryFolder::write(path, oldContent);

    // A file size limit makes the write stop half-way, like a full disk.
    std::string message;
    {
        // The inner block ends the limit's lifetime before the checks below; `message` is declared
        // outside so that it survives.
        const FileSizeLimit limit(1000);
        message = write(path, std::string(1500, 'n'));
    }

    EXPECT_NE(message.find(std::strerror(EFBIG)), std::string::npos) << message;
    EXPECT_EQ(TemporaryFolder::read(path), oldContent);
    EXPECT_EQ(folder.entries(), std::set<std::string>{"savedstate4.c8state"});
}

TEST(AtomicFile, WritesThroughLinksToTheFileTheyName)
{
    TemporaryFolder folder;
    const std::string target = folder.path + "/real.c8state";
    TemporaryFolder::write(target, "old");
    // A relative link is resolved from the folder it lies in, not from the working directory of
    // the test.
    ASSERT_EQ(symlink("real.c8state", (folder.path + "/near").c_str()), 0);            // relative
    ASSERT_EQ(symlink((folder.path + "/near").c_str(), (folder.path + "/far").c_str()), 0); // a chain
    ASSERT_EQ(symlink("not yet.png", (folder.path + "/dangling").c_str()), 0);

    // The path leads from "far" to "near" to "real.c8state", so both links have to be followed
    // before anything is replaced.
    EXPECT_EQ(write(folder.path + "/far", "new"), "");
    EXPECT_EQ(TemporaryFolder::read(target), "new");
    // The link names a file that does not exist yet; the write has to create it under that name,
    // space included.
    EXPECT_EQ(write(folder.path + "/dangling", "made"), "");
    EXPECT_EQ(TemporaryFolder::read(folder.path + "/not yet.png"), "made");
    for (const char* link : {"/near", "/far", "/dangling"}) {
        struct stat status;
        // lstat looks at the link itself where stat would follow it. A rename onto the link's own
        // path would have left a regular file here.
        ASSERT_EQ(lstat((folder.path + link).c_str(), &status), 0);
        EXPECT_TRUE(S_ISLNK(status.st_mode)) << link;
    }
    EXPECT_EQ(folder.entries(), (std::set<std::string>{"real.c8state", "near", "far", "dangling", "not yet.png"}));

    // A link to itself never resolves. The wording of the system's error is left open; the message
    // only has to name the path.
    ASSERT_EQ(symlink("loop", (folder.path + "/loop").c_str()), 0);
    EXPECT_NE(write(folder.path + "/loop", "x").find(folder.path + "/loop"), std::string::npos);
}

// Even as root: a device, a pipe or a folder is never replaced by a plain file.
TEST(AtomicFile, RefusesATargetThatIsNotARegularFile)
{
    TemporaryFolder folder;
    const std::string pipe = folder.path + "/pipe", subfolder = folder.path + "/folder";
    // Opening a pipe for writing normally blocks until a reader comes, and there is none here, so
    // the kind of target has to be found out without such an open.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0666), 0);
    ASSERT_EQ(mkdir(subfolder.c_str(), 0777), 0);
    ASSERT_EQ(symlink("/dev/null", (folder.path + "/to null").c_str()), 0);
    struct Case {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {"/dev/null", "it is a device, not a regular file."},
        {folder.path + "/to null", "it is a device, not a regular file."},
        {pipe, "it is a pipe, not a regular file."},
        {subfolder, std::strerror(EISDIR)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The whole message is compared, and it names the path as given: for "to null" that is the
        // link, not the device behind it.
        EXPECT_EQ(write(c.path, "x"), "Cannot write \"" + c.path + "\": " + c.reason);
    }
    struct stat status;
    ASSERT_EQ(stat("/dev/null", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
    ASSERT_EQ(lstat(pipe.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_EQ(folder.entries(), (std::set<std::string>{"pipe", "folder", "to null"}));
}

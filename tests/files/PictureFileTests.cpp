/*
 * Checks that a picture is written as a PNG with its pixels intact, that neither success nor
 * failure leaves a scratch file, and that old scratch files are cleared away selectively. Each
 * test has two folders: TMPDIR points at one, so scratch files appear there, and the finished
 * picture goes to the other. Listing both afterwards shows exactly what was left.
 */
#include "files/PictureFile.h"

#include "tests/platform/TemporaryFolder.h"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include <set>

namespace {

// Points the scratch folder at a fresh folder for one test, to see what is left there.
class PictureFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The text getenv returns may change with the next setenv, so it is copied before TMPDIR
        // is replaced.
        const char* previous = getenv("TMPDIR");
        if (previous)
            previousScratch = previous;
        setenv("TMPDIR", scratch.path.c_str(), 1);
        picture.create(96, 48, sf::Color::Black);
        picture.setPixel(0, 0, sf::Color(0, 200, 0));
        // Marked pixels in opposite corners would show a flipped or cropped picture, and the alpha
        // of 128 shows that transparency is kept.
        picture.setPixel(95, 47, sf::Color(1, 1, 1, 128));
    }

    // The environment belongs to the whole process, so later tests would inherit the scratch
    // folder without this. An empty copy means there is no value to put back.
    void TearDown() override
    {
        if (previousScratch.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", previousScratch.c_str(), 1);
    }

    TemporaryFolder scratch;
    TemporaryFolder target;
    std::string previousScratch;
    sf::Image picture;
};

TEST_F(PictureFile, WritesThePixelsAsPngAndLeavesNoScratchFile)
{
    const std::string path = target.path + "/screenshot1.png";
    ASSERT_EQ(writePictureFile(picture, path).message(), "");
    sf::Image read;
    ASSERT_TRUE(read.loadFromFile(path));
    ASSERT_EQ(read.getSize(), sf::Vector2u(96, 48));
    EXPECT_EQ(read.getPixel(0, 0), sf::Color(0, 200, 0));
    EXPECT_EQ(read.getPixel(95, 47), sf::Color(1, 1, 1, 128));
    EXPECT_EQ(read.getPixel(50, 20), sf::Color::Black);
    EXPECT_EQ(target.entries(), std::set<std::string>{"screenshot1.png"});
    EXPECT_TRUE(scratch.entries().empty());
}

TEST_F(PictureFile, UnwritablePlaceGivesAMessageAndLeavesNothing)
{
    // A path below a regular file cannot be created even by root, unlike one below a folder that
    // only lacks write permission.
    const std::string notAFolder = target.path + "/file";
    TemporaryFolder::write(notAFolder, "x");
    const std::string path = notAFolder + "/screenshot1.png";
    const std::string message = writePictureFile(picture, path).message();
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_EQ(target.entries(), std::set<std::string>{"file"});
    EXPECT_TRUE(scratch.entries().empty());
}

TEST_F(PictureFile, LeftoversOfEndedProcessesAreRemovedAndNothingElse)
{
    // Gives a process number that has ended. The child uses _exit to skip the exit handlers and
    // buffers it shares with the test, and waitpid is needed because an unreaped child still
    // counts as an existing process.
    const pid_t ended = fork();
    if (ended == 0)
        _exit(0);
    waitpid(ended, nullptr, 0);
    const std::string own = std::to_string(getpid());
    const std::string left = "chip8vm-picture-" + std::to_string(ended) + "-a1b2c3.png";
    const std::string running = "chip8vm-picture-" + own + "-d4e5f6.png";
    const std::string olderForm = "chip8vm-picture-g7h8i9.png";
    const std::string olderFormFresh = "chip8vm-picture-j0k1l2.png";
    // These resemble scratch names without matching: "mine" and "x" are not the six characters
    // that the other names end in.
    const std::string users[] = {"chip8vm-picture-mine.png", "chip8vm-picture-" + std::to_string(ended) + "-x.png",
                                 "holiday.png"};
    for (const std::string& name : {left, running, olderForm, olderFormFresh})
        TemporaryFolder::write(scratch.path + "/" + name, "png");
    for (const std::string& name : users)
        TemporaryFolder::write(scratch.path + "/" + name, "png");
    // A name without a process number can only be judged by age: two hours old is removed, just
    // written is kept.
    std::filesystem::last_write_time(scratch.path + "/" + olderForm,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));

    removePictureScratchLeftovers();
    // Missing from the expected names are the file of the ended process and the aged one.
    std::set<std::string> expected(std::begin(users), std::end(users));
    expected.insert({running, olderFormFresh});
    EXPECT_EQ(scratch.entries(), expected);
}

} // namespace

/*
 * Saves and loads slots through the window and compares the machine's bytes, the files on disk,
 * the preview textures and the message label. SetUp points the window at a temporary folder, loads
 * a program and updates once, so a test can save straight away. The state is written before its
 * picture, and the failure tests rest on that order. An operation that fails must leave the
 * machine or the old slot as it was and say why in the label.
 */
#include "tests/mainwindow/WiredWindow.h"

#include "files/SlotFiles.h"
#include "files/StateFile.h"
#include "tests/files/VariedMachine.h"
#include "tests/platform/TemporaryFolder.h"

#include <SFML/Graphics/Image.hpp>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>

namespace {

// Save states in a folder of the test's own; the executable's savestates/ is shared.
class SaveStates : public WiredWindow {
protected:
    void SetUp() override
    {
        WiredWindow::SetUp();
        // The lines below need the window, so a base SetUp that made none ends here.
        if (!window)
            return;
        parts->slotFolder = folder.path + "/savestates";
        // 1200 jumps to address 200, the program's own start, so the machine loops in place and
        // never runs past its code.
        load({0x1200});
        window->update(); // the screen texture holds the machine picture from here on
    }

    // Copies the pixels out, so a picture taken before a save keeps its content when the texture
    // changes later.
    sf::Image preview(int slot) const { return parts->toolbarPanel->slotPreviews[slot].getTexture().copyToImage(); }

    // The sizes are compared first because std::equal reads as many bytes from b as a has; &&
    // stops before that read when they differ. A pixel is four bytes, so two 96 x 48 pictures
    // compare 18432 bytes.
    static bool samePixels(const sf::Image& a, const sf::Image& b)
    {
        return a.getSize() == b.getSize() &&
               std::equal(a.getPixelsPtr(), a.getPixelsPtr() + a.getSize().x * a.getSize().y * 4, b.getPixelsPtr());
    }

    std::string statePath(int slot) const { return slotStatePath(parts->slotFolder, slot); }
    std::string picturePath(int slot) const { return slotPicturePath(parts->slotFolder, slot); }

    TemporaryFolder folder;
};

TEST_F(SaveStates, EveryByteComesBackThroughSlotTwo)
{
    makeVaried(*machine); // Stopped, SuperChip, large display
    const Chip8::MachineState saved = machine->getState();
    window->saveState(2); // the folder does not exist yet: it is made
    EXPECT_TRUE(parts->messageLabel->text.empty()) << parts->messageLabel->text;
    EXPECT_EQ(std::filesystem::file_size(statePath(2)), Chip8::machineStateSize);

    // From here to the load, the status, a key flag and the message are moved away from what the
    // checks expect, so a load that skips one of them is noticed.
    window->stop();
    window->play();
    machine->keyPolled[7] = true;
    window->showMessage("Instruction FFFF at 202: not supported");
    window->loadState(2);

    EXPECT_EQ(machine->getState(), saved);
    EXPECT_FALSE(machine->keyPolled[7]);
    EXPECT_NE(statusText(parts->session.machine, false).find("Status: Stopped"), std::string::npos);
    EXPECT_TRUE(parts->messageLabel->text.empty());
    // Running a frame shows whether the earlier play still has an effect: an executed instruction
    // would change the state.
    window->runFrame();
    EXPECT_EQ(machine->getState(), saved) << "a state saved Stopped must stay stopped";
}

TEST_F(SaveStates, PreviewIsTheWholeMachinePictureAt96By48)
{
    // Both sizes go to slot 0, so the second pass also checks that a save replaces the earlier
    // picture.
    for (bool largeDisplay : {false, true}) {
        SCOPED_TRACE(largeDisplay ? "256 x 192 cells" : "128 x 64 cells");
        machine->largeDisplay = largeDisplay;
        const Chip8::DisplayView& view = machine->getDisplay();
        std::fill(std::begin(machine->display), std::end(machine->display), 0);
        // Row y starts at cell y * width. At 128 wide, row 1 starts at cell 128 and cells 128 to
        // 191 are lit.
        for (unsigned y = 0; y < view.height; ++y) // left half lit
            std::fill_n(machine->display + y * view.width, view.width / 2, 1);
        // Redraws the screen texture from the new cells; without it the save would picture the
        // previous display.
        window->update();
        window->saveState(0);

        sf::Image picture;
        ASSERT_TRUE(picture.loadFromFile(picturePath(0)));
        ASSERT_EQ(picture.getSize(), sf::Vector2u(96, 48));
        EXPECT_TRUE(samePixels(picture, preview(0)));
        // The lit half of 96 columns ends between 47 and 48. Lit cells hold 1 and come out as (1,
        // 1, 1), unlit ones as the green backdrop. Checking the first and last rows and columns
        // shows that no edge is cut off or padded.
        for (unsigned y : {0u, 47u}) {
            EXPECT_EQ(picture.getPixel(0, y), sf::Color(1, 1, 1));
            EXPECT_EQ(picture.getPixel(47, y), sf::Color(1, 1, 1));
            EXPECT_EQ(picture.getPixel(48, y), sf::Color(0, 200, 0));
            EXPECT_EQ(picture.getPixel(95, y), sf::Color(0, 200, 0));
        }
    }
}

// Slots count from 0 in the code and from 1 in messages, so loading slot 3 reports "Slot 4".
TEST_F(SaveStates, EmptySlotChangesNothing)
{
    const Chip8::MachineState before = machine->getState();
    const sf::Image previewBefore = preview(3);
    window->loadState(3);
    EXPECT_EQ(machine->getState(), before);
    EXPECT_TRUE(samePixels(preview(3), previewBefore));
    EXPECT_NE(parts->messageLabel->text.find("Slot 4 is empty"), std::string::npos) << parts->messageLabel->text;
}

TEST_F(SaveStates, BadStateFileIsRefusedWithTheMachineUnchanged)
{
    // A real save supplies valid bytes, and each case spoils them in one way.
    window->saveState(1);
    std::string good = TemporaryFolder::read(statePath(1));
    std::string badStack = good;
    // The length stays right, so this file can be refused only by looking at its content.
    badStack[Chip8::StateOffset::sp] = 16;
    struct Case {
        const char* name;
        std::string bytes;
        const char* messagePart;
    };
    // A good file has 53336 bytes, so one more gives the 53337 in the message.
    const Case cases[] = {
        {"short", good.substr(0, 100), "100 bytes"},
        {"long", good + "x", "53337 bytes"},
        {"stack pointer out of range", badStack, "stack pointer"},
    };
    // Set after the save, so a load that copied the file's registers before refusing it would show
    // as a changed state.
    machine->V[5] = 42;
    const Chip8::MachineState before = machine->getState();
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TemporaryFolder::write(statePath(1), testCase.bytes);
        window->loadState(1);
        EXPECT_EQ(machine->getState(), before);
        EXPECT_NE(parts->messageLabel->text.find(statePath(1)), std::string::npos) << parts->messageLabel->text;
        EXPECT_NE(parts->messageLabel->text.find(testCase.messagePart), std::string::npos)
            << parts->messageLabel->text;
    }
}

TEST_F(SaveStates, FailedSaveKeepsTheOldSlotAndPreviewAndSaysSo)
{
    window->saveState(4);
    const std::string oldState = TemporaryFolder::read(statePath(4));
    const std::string oldPicture = TemporaryFolder::read(picturePath(4));
    const sf::Image oldPreview = preview(4);
    // The display and V0 now differ from the first save, so anything the failing save lets through
    // shows up in the files or the preview.
    std::fill(std::begin(machine->display), std::end(machine->display), 1);
    machine->V[0] = 99;
    window->update();

    // A file size limit cuts the state write short, like a full disk; the
    // picture, written after the state, is never reached.
    rlimit previous;
    getrlimit(RLIMIT_FSIZE, &previous);
    // 20000 bytes is less than the 53336 of a state, so the write stops partway. The hard limit
    // keeps its old value, because an unprivileged process could not raise it again.
    const rlimit small{20000, previous.rlim_max};
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Once ignored, the
    // write returns an error instead. This comes before the limit is set and is undone after the
    // limit is lifted.
    auto* previousHandler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    window->saveState(4);
    // The limit holds for the whole process, so it is lifted before the checks and later tests
    // write anything.
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, previousHandler);

    EXPECT_NE(parts->messageLabel->text.find(statePath(4)), std::string::npos) << parts->messageLabel->text;
    EXPECT_EQ(TemporaryFolder::read(statePath(4)), oldState);
    EXPECT_EQ(TemporaryFolder::read(picturePath(4)), oldPicture);
    EXPECT_TRUE(samePixels(preview(4), oldPreview));
    // Listing the whole folder also shows that the failed save left no partial file behind.
    EXPECT_EQ(folder.entries(parts->slotFolder),
              (std::set<std::string>{"savedstate4.c8state", "screenshot4.png", "slot4.pair", "slot4.program"}));
}

TEST_F(SaveStates, UncreatableFolderGivesAMessageAndKeepsThePreview)
{
    // A plain file stands where a parent folder is needed, so creating the folder fails whatever
    // permissions the user has.
    TemporaryFolder::write(folder.path + "/plain file", "");
    parts->slotFolder = folder.path + "/plain file/savestates";
    std::fill(std::begin(machine->display), std::end(machine->display), 1);
    window->update();
    const sf::Image previewBefore = preview(0);
    window->saveState(0);
    EXPECT_NE(parts->messageLabel->text.find("plain file/savestates"), std::string::npos)
        << parts->messageLabel->text;
    EXPECT_TRUE(samePixels(preview(0), previewBefore));
}

TEST_F(SaveStates, PreviewsShowTheirPicturesOrBlack)
{
    std::filesystem::create_directories(parts->slotFolder);
    sf::Image red;
    red.create(96, 48, sf::Color(200, 30, 30));
    ASSERT_TRUE(red.saveToFile(picturePath(1)));
    TemporaryFolder::write(picturePath(2), "not a picture");
    ASSERT_TRUE(red.saveToFile(picturePath(3)));
    // Slot 1 has a picture and no pair file, slot 2 a file that does not decode, slot 3 a good
    // picture beside a pair file that does not match it. The others have nothing. Slot 1 alone
    // shows red.
    TemporaryFolder::write(slotPairPath(parts->slotFolder, 3), "a record of another save");
    for (int slot = 0; slot < MainWindow::SlotCount; ++slot)
        window->showSlotPicture(slot);

    for (int slot = 0; slot < MainWindow::SlotCount; ++slot) {
        SCOPED_TRACE(slot);
        const sf::Color expected = slot == 1 ? sf::Color(200, 30, 30) : sf::Color::Black;
        EXPECT_EQ(preview(slot).getPixel(0, 0), expected);
        EXPECT_EQ(preview(slot).getPixel(95, 47), expected);
    }
}

} // namespace

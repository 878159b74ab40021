#include "files/SlotFiles.h"

#include "files/StateFile.h"
#include "tests/files/VariedMachine.h"
#include "tests/platform/TemporaryFolder.h"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

namespace {

// Slot 1 of a fresh folder, saved once with an old machine and picture; each test then
// tries a second save of a new machine and picture.
class SlotSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = scratch.path + "/savestates";
        oldMachine->reset();
        oldMachine->V[0] = 1;
        oldPicture.create(96, 48, sf::Color(0, 200, 0));
        ASSERT_EQ(saveSlotFiles(folder, 1, *oldMachine, oldPicture).message(), "");
        old = slotFiles();
        makeVaried(*newMachine);
        newPicture.create(96, 48, sf::Color(1, 1, 1));
    }

    // Contents of the state, picture and pair record, in that order.
    std::vector<std::string> slotFiles() const
    {
        return {TemporaryFolder::read(slotStatePath(folder, 1)), TemporaryFolder::read(slotPicturePath(folder, 1)),
                TemporaryFolder::read(slotPairPath(folder, 1))};
    }

    // The state that slot 1 loads.
    Chip8::MachineState loaded() const
    {
        auto machine = std::make_unique<Chip8::VirtualMachine>();
        machine->reset();
        EXPECT_EQ(loadSlotFiles(folder, 1, *machine).message(), "");
        return machine->getState();
    }

    // A check that fails `failing` with `reason` and lets every other step run.
    static SlotSaveCheck failAt(SlotSaveStep failing, const std::string& reason = "simulated fault")
    {
        return [failing, reason](SlotSaveStep step) {
            return step == failing ? Chip8::Result::failure(reason) : Chip8::Result();
        };
    }

    TemporaryFolder scratch;
    std::string folder;
    std::unique_ptr<Chip8::VirtualMachine> oldMachine = std::make_unique<Chip8::VirtualMachine>();
    std::unique_ptr<Chip8::VirtualMachine> newMachine = std::make_unique<Chip8::VirtualMachine>();
    sf::Image oldPicture, newPicture;
    std::vector<std::string> old;
};

TEST_F(SlotSave, SavedPairLoadsAndShowsItsPreview)
{
    ASSERT_EQ(saveSlotFiles(folder, 1, *newMachine, newPicture).message(), "");
    EXPECT_EQ(loaded(), newMachine->getState());
    EXPECT_TRUE(slotPictureBelongs(folder, 1));
    EXPECT_NE(slotFiles()[1], old[1]);
    EXPECT_EQ(scratch.entries(folder), (std::set<std::string>{"savedstate1.c8state", "screenshot1.png", "slot1.pair"}));
}

// A failure before anything is replaced (a full disk while the picture or the record is
// written, a rename that fails) leaves all three files as they were, and no temporary.
TEST_F(SlotSave, FailureBeforeTheFirstRenameLeavesTheSlotAsItWas)
{
    for (SlotSaveStep step : {SlotSaveStep::WriteState, SlotSaveStep::WritePicture, SlotSaveStep::WritePair,
                              SlotSaveStep::PlacePicture}) {
        SCOPED_TRACE(static_cast<int>(step));
        const std::string message =
            saveSlotFiles(folder, 1, *newMachine, newPicture, failAt(step, "disk full")).message();
        EXPECT_EQ(message, "Slot 2 was not saved. disk full");
        EXPECT_EQ(slotFiles(), old);
        EXPECT_TRUE(slotPictureBelongs(folder, 1));
        EXPECT_EQ(scratch.entries(folder),
                  (std::set<std::string>{"savedstate1.c8state", "screenshot1.png", "slot1.pair"}));
    }
}

TEST_F(SlotSave, RealWriteFailureOfThePictureKeepsTheOldState)
{
    // A folder where the picture goes: its temporary is written, its rename fails.
    ASSERT_EQ(unlink(slotPicturePath(folder, 1).c_str()), 0);
    ASSERT_EQ(mkdir(slotPicturePath(folder, 1).c_str(), 0777), 0);
    const std::string message = saveSlotFiles(folder, 1, *newMachine, newPicture).message();
    EXPECT_NE(message.find("Slot 2 was not saved. Cannot write \"" + slotPicturePath(folder, 1)), std::string::npos)
        << message;
    EXPECT_EQ(TemporaryFolder::read(slotStatePath(folder, 1)), old[0]);
    EXPECT_EQ(TemporaryFolder::read(slotPairPath(folder, 1)), old[2]);
    EXPECT_EQ(scratch.entries(folder), (std::set<std::string>{"savedstate1.c8state", "screenshot1.png", "slot1.pair"}));
}

TEST_F(SlotSave, FailureBetweenTheRenamesHidesThePreviewButTheStateLoads)
{
    struct Case {
        SlotSaveStep step;
        bool newState;
        const char* messagePart;
    };
    for (const Case& c : {Case{SlotSaveStep::PlaceState, false, "keeps its old state, without a preview"},
                          Case{SlotSaveStep::PlacePair, true, "holds the new state, but its preview cannot be shown"}}) {
        SCOPED_TRACE(static_cast<int>(c.step));
        ASSERT_EQ(saveSlotFiles(folder, 1, *oldMachine, oldPicture).message(), "");
        const std::string message = saveSlotFiles(folder, 1, *newMachine, newPicture, failAt(c.step)).message();
        EXPECT_NE(message.find(c.messagePart), std::string::npos) << message;
        EXPECT_FALSE(slotPictureBelongs(folder, 1));
        EXPECT_EQ(loaded(), (c.newState ? newMachine : oldMachine)->getState());
    }
}

// A process killed at each step of a save: the slot never shows a preview of another
// state, its state always loads, and the next start removes what the save left.
TEST_F(SlotSave, KilledSaveNeverPairsAWrongPreviewAndItsLeftoversGo)
{
    for (SlotSaveStep killedAt : {SlotSaveStep::WritePicture, SlotSaveStep::PlacePicture, SlotSaveStep::PlaceState,
                                  SlotSaveStep::PlacePair}) {
        SCOPED_TRACE(static_cast<int>(killedAt));
        ASSERT_EQ(saveSlotFiles(folder, 1, *oldMachine, oldPicture).message(), "");
        const pid_t child = fork();
        if (child == 0) {
            const auto killAt = [killedAt](SlotSaveStep step) {
                if (step == killedAt)
                    _exit(0); // no destructor runs, as with a kill
                return Chip8::Result();
            };
            const Chip8::Result saved = saveSlotFiles(folder, 1, *newMachine, newPicture, killAt);
            static_cast<void>(saved); // the child never gets here
            _exit(1);
        }
        int status = -1;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

        const bool stateReplaced = killedAt == SlotSaveStep::PlacePair;
        const bool pictureReplaced = stateReplaced || killedAt == SlotSaveStep::PlaceState;
        EXPECT_EQ(loaded(), (stateReplaced ? newMachine : oldMachine)->getState());
        EXPECT_EQ(slotPictureBelongs(folder, 1), !pictureReplaced); // shown only with its own state
        EXPECT_GT(scratch.entries(folder).size(), 3u) << "the killed save left temporaries";

        // A user's own file named like a temporary, and a temporary of a running save, stay.
        const std::string running = ".screenshot1.png.tmp" + std::to_string(getpid()) + "-0";
        const std::set<std::string> users = {".notes.tmp1-1", "savedstate1.c8state.tmp1-1", "notes.txt"};
        for (const std::string& name : users)
            TemporaryFolder::write(folder + "/" + name, "mine");
        TemporaryFolder::write(folder + "/" + running, "half");
        removeSlotLeftovers(folder);
        std::set<std::string> expected = users;
        expected.insert({"savedstate1.c8state", "screenshot1.png", "slot1.pair", running});
        EXPECT_EQ(scratch.entries(folder), expected);
        unlink((folder + "/" + running).c_str());
        for (const std::string& name : users)
            unlink((folder + "/" + name).c_str());
    }
}

TEST_F(SlotSave, SlotsWithoutARecordShowTheirPictureAndADamagedRecordHidesIt)
{
    ASSERT_EQ(unlink(slotPairPath(folder, 1).c_str()), 0); // saved by an older version
    EXPECT_TRUE(slotPictureBelongs(folder, 1));
    for (const std::string& record : {std::string(""), old[2].substr(0, 30), old[2] + "x", std::string(500, 'a')}) {
        TemporaryFolder::write(slotPairPath(folder, 1), record);
        EXPECT_FALSE(slotPictureBelongs(folder, 1)) << record;
    }
    TemporaryFolder::write(slotPairPath(folder, 1), old[2]);
    EXPECT_TRUE(slotPictureBelongs(folder, 1));
}

} // namespace

/*
 * Checks loading a program file into a machine: accepted bytes must arrive unchanged in both the
 * image and memory from 0x200, and a refused file must change neither. The fixture holds one image
 * and one machine, which the tests load into repeatedly, because what an earlier load or run
 * leaves behind is part of what is checked. Success is an empty message; a refusal is recognised
 * by parts of its text.
 */
#include "files/ProgramFile.h"

#include "tests/platform/TemporaryFolder.h"
#include "vm/VirtualMachine.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

// The bytes are a std::string built with an explicit length, because a program may contain zeros
// that would end a C string.
struct LoadCase {
    const char* name;
    std::string bytes;
};

class ProgramFileLoad : public ::testing::Test {
protected:
    // Writes `bytes` as a program file and loads it into the machine.
    std::string load(const std::string& bytes)
    {
        TemporaryFolder::write(path, bytes);
        return loadProgramFile(path, image, *machine).message();
    }

    TemporaryFolder folder;
    // Initialised from folder, so folder has to be declared first.
    const std::string path = folder.path + "/program.ch8";
    // After a load the machine's program pointer refers to this vector. Declared before the
    // machine, it is destroyed after it.
    std::vector<std::uint8_t> image;
    std::unique_ptr<Chip8::VirtualMachine> machine = std::make_unique<Chip8::VirtualMachine>();
};

TEST_F(ProgramFileLoad, EveryByteReachesMemoryUnchanged)
{
    // Carriage return, line feed, 1A and zero are bytes that text-mode reading could change or
    // stop at. The largest program has 3583 bytes and fills 0x200 to 0xFFE.
    const LoadCase cases[] = {
        {"clear screen", std::string("\x00\xE0", 2)},
        {"line ends and end-of-file byte", std::string("\x0D\x0A\x1A\x00\x0A", 5)},
        {"largest that fits", std::string(maxProgramSize, '\xA5')},
    };
    for (const LoadCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        machine->memory[0x200] = 0x77; // a leftover that the reset must clear
        ASSERT_EQ(load(testCase.bytes), "");
        EXPECT_EQ(std::string(image.begin(), image.end()), testCase.bytes);
        EXPECT_EQ(machine->program, &image);
        EXPECT_EQ(machine->pc, 0x200);
        EXPECT_EQ(machine->status, Chip8::Initialized);
        const char* const programStart = reinterpret_cast<const char*>(machine->memory) + 0x200;
        EXPECT_EQ(std::string(programStart, testCase.bytes.size()), testCase.bytes);
        // The largest program has no byte of program space behind it, so only shorter ones can be
        // checked for a cleared byte.
        if (testCase.bytes.size() < maxProgramSize) {
            EXPECT_EQ(programStart[testCase.bytes.size()], 0) << "memory after the program is not reset";
        }
    }
}

// The program sets V0 to 5 and loops at 202. The second load follows a run and the third follows a
// plain load, so equal states show that running leaves no trace in a freshly loaded machine.
TEST_F(ProgramFileLoad, SameFileTwiceGivesTheSameMachine)
{
    ASSERT_EQ(load(std::string("\x60\x05\x12\x02", 4)), "");
    machine->runFrame();
    const std::vector<std::uint8_t> firstImage = image;
    ASSERT_EQ(load(std::string("\x60\x05\x12\x02", 4)), "");
    const Chip8::MachineState once = machine->getState();
    ASSERT_EQ(loadProgramFile(path, image, *machine).message(), "");
    EXPECT_EQ(image, firstImage) << "the image must be replaced, not appended to";
    EXPECT_EQ(machine->getState(), once);
}

TEST_F(ProgramFileLoad, RefusedFileLeavesMachineAndImageAsTheyWere)
{
    ASSERT_EQ(load(std::string("\x12\x00", 2)), "");
    machine->runFrame();
    // Together with the frame already run, this makes the state differ from a fresh one, so a
    // refusal that had reset the machine would be noticed.
    machine->V[3] = 9;
    const Chip8::MachineState before = machine->getState();
    const std::vector<std::uint8_t> imageBefore = image;

    struct Case {
        const char* name;
        std::string path;
        std::vector<std::string> messageParts;
    };
    const std::string tooLarge = folder.path + "/large.ch8";
    // 3583 + 1 = 3584 bytes, both numbers being expected in the message.
    TemporaryFolder::write(tooLarge, std::string(maxProgramSize + 1, '\x12'));
    const std::string empty = folder.path + "/empty.ch8";
    TemporaryFolder::write(empty, "");
    const std::string subfolder = folder.path + "/a folder.ch8";
    mkdir(subfolder.c_str(), 0777);
    // Each part has to occur in the message. /dev/zero never ends, so it must be refused by its
    // kind and not by reading it until it is too large.
    const Case cases[] = {
        {"one byte too large", tooLarge, {tooLarge, "3584 bytes", "3583"}},
        {"empty", empty, {empty, "empty"}},
        {"missing", folder.path + "/gone.ch8", {"gone.ch8", "No such file"}},
        {"folder", subfolder, {subfolder, "folder"}},
        {"device", "/dev/zero", {"/dev/zero", "not a regular file"}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const std::string message = loadProgramFile(testCase.path, image, *machine).message();
        for (const std::string& part : testCase.messageParts)
            EXPECT_NE(message.find(part), std::string::npos) << message;
        EXPECT_EQ(machine->getState(), before);
        EXPECT_EQ(image, imageBefore);
    }
}

// A path is shown in a refusal so that it can neither drive the terminal nor fill it: its
// control characters escaped, a huge one cut; a cartridge's refusal is told the same way.
TEST_F(ProgramFileLoad, ARefusedPathIsShownEscapedAndCut)
{
    // None of these files exists, so each load is refused. The escape byte 1B must appear as the
    // four characters \x1b, while the two UTF-8 bytes of a Greek letter stay as they are.
    const struct {
        const char* name;
        std::string path;
        std::string shown; // what the message holds of the path
    } cases[] = {
        {"a terminal's escape", folder.path + "/\x1b[2J.ch8", folder.path + "/\\x1b[2J.ch8"},
        {"a cartridge's", folder.path + "/\x1b[2J.gif", folder.path + "/\\x1b[2J.gif"},
        {"letters of any language", folder.path + "/\xCE\xBB.ch8", folder.path + "/\xCE\xBB.ch8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = loadProgramFile(c.path, image, *machine).message();
        EXPECT_NE(message.find("\"" + c.shown + "\""), std::string::npos) << message;
        EXPECT_EQ(message.find('\x1b'), std::string::npos) << message;
    }
    // Far longer than a file name may be, so opening it fails; the message must stay below 1200
    // bytes although the path has over 100000.
    const std::string huge = folder.path + "/" + std::string(100000, 'a');
    EXPECT_LT(loadProgramFile(huge, image, *machine).message().size(), 1200u);
}

TEST_F(ProgramFileLoad, UnreadableFileIsRefused)
{
    // Root is not held back by file permissions, so the load would succeed and the test would fail
    // for no reason.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads any file";
    TemporaryFolder::write(path, std::string("\x00\xE0", 2));
    chmod(path.c_str(), 0);
    const std::string message = loadProgramFile(path, image, *machine).message();
    EXPECT_NE(message.find("Permission denied"), std::string::npos) << message;
    // Nothing was loaded earlier in this test, so an untouched image is an empty one.
    EXPECT_TRUE(image.empty());
}

} // namespace

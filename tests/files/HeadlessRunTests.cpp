/*
 * Runs the headless mode in process with argument lists like those of a command line, and checks
 * the exit status, the printed text and the files left behind. The fixture parses the arguments,
 * hands them to runHeadless and gathers the text in two streams that keep growing until a test
 * clears them. Programs are written as raw bytes into a temporary folder. Results are read back
 * through SFML for pictures and at the StateOffset positions for machine states. The last tests
 * check displayPicture on a machine filled by hand, and the repeatability a seed gives.
 */
#include "app/HeadlessRun.h"

#include "app/CommandLine.h"
#include "files/DisplayPicture.h"
#include "files/ProgramFile.h"
#include "tests/platform/TemporaryFolder.h"
#include "vm/ByteOrder.h"
#include "vm/VirtualMachine.h"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

namespace {

// Draws pixels 5 and 6 of row 3 (one sprite row 0xC0 at (5, 3)) and then loops.
const std::string twoPixels("\x00\xE0\xA2\x0C\x60\x05\x61\x03\xD0\x11\x12\x0A\xC0", 13);

class HeadlessRun : public ::testing::Test {
protected:
    // Runs the headless command line; the printed text lands in out and err.
    int run(const std::vector<std::string>& arguments)
    {
        const CommandLine commandLine = parseCommandLine(arguments);
        // ASSERT macros need a void function, so a refused command line is only recorded here and
        // the run still goes on.
        EXPECT_EQ(commandLine.action, CommandLine::Action::Headless) << commandLine.error;
        return runHeadless(commandLine, out, err);
    }

    // Returns the full path, ready to be the program argument. The bytes may hold zeros, because
    // the std::string carries its own length.
    std::string file(const std::string& name, const std::string& bytes)
    {
        const std::string path = folder.path + "/" + name;
        TemporaryFolder::write(path, bytes);
        return path;
    }

    TemporaryFolder folder;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(HeadlessRun, WritesTheDisplayPictureAndTheState)
{
    const std::string program = file("two pixels.ch8", twoPixels);
    const std::string picturePath = folder.path + "/shot 1.png";
    const std::string statePath = folder.path + "/run.c8state";

    // The program lies at 200 to 20C and its jump at 20A goes to itself, so once there, more
    // instructions change nothing: pc stays 20A and the status stays Running.
    EXPECT_EQ(run({"--headless", "--frames", "2", "--screenshot", picturePath, "--state", statePath, program}), 0);
    EXPECT_EQ(out.str(), "Profile: native (not in the program database), 1000 instructions a second\nStatus: Running\n");
    EXPECT_EQ(err.str(), "");

    sf::Image picture;
    ASSERT_TRUE(picture.loadFromFile(picturePath));
    // getPixel does not check its coordinates, so a picture of another size must end the test
    // here.
    ASSERT_EQ(picture.getSize(), sf::Vector2u(128, 64));
    for (unsigned y = 0; y < 64; ++y)
        for (unsigned x = 0; x < 128; ++x) {
            // A CHIP-8 pixel covers 2 x 2 cells: pixels (5, 3) and (6, 3) are cells 10 to 13 of rows 6 and 7.
            const bool lit = x >= 10 && x <= 13 && y >= 6 && y <= 7;
            // An assertion, not an expectation: the first wrong pixel ends the test, instead of up
            // to 8192 messages.
            ASSERT_EQ(picture.getPixel(x, y), lit ? sf::Color(1, 1, 1) : sf::Color(0, 200, 0)) << x << "," << y;
        }

    std::string bytes;
    ASSERT_EQ(readFileBytes(statePath, Chip8::machineStateSize, bytes).message(), "");
    // std::copy does not check the room in state, so the size must be right before the bytes are
    // copied.
    ASSERT_EQ(bytes.size(), Chip8::machineStateSize);
    Chip8::MachineState state;
    std::copy(bytes.begin(), bytes.end(), state.begin());
    namespace Offset = Chip8::StateOffset;
    EXPECT_EQ(Chip8::loadLittleEndian(state, Offset::pc, 2), 0x20Au);
    EXPECT_EQ(Chip8::loadLittleEndian(state, Offset::I, 2), 0x20Cu);
    EXPECT_EQ(state[Offset::V + 0], 5);
    EXPECT_EQ(state[Offset::V + 1], 3);
    EXPECT_EQ(state[Offset::memory + 0x20C], 0xC0);
    // A cell is at row * 128 + column: 6 * 128 + 10 = 778 is the top left lit cell, 7 * 128 + 13 =
    // 909 the bottom right one, and 910 the first dark cell after it.
    EXPECT_EQ(state[Offset::display + 6 * 128 + 10], 1);
    EXPECT_EQ(state[Offset::display + 7 * 128 + 13], 1);
    EXPECT_EQ(state[Offset::display + 7 * 128 + 14], 0);
    EXPECT_EQ(Chip8::loadLittleEndian(state, Offset::status, 4), static_cast<std::uint32_t>(Chip8::Running));
}

TEST_F(HeadlessRun, MachineErrorStopsTheRunAndStillWritesTheResults)
{
    // 6001 at 200 runs, then FFFF at 202 is refused as an instruction, which stops the machine
    // although 100 frames were asked for.
    const std::string program = file("bad.ch8", std::string("\x60\x01\xFF\xFF", 4));
    const std::string statePath = folder.path + "/run.c8state";
    EXPECT_EQ(run({"--headless", "--frames", "100", "--state", statePath, program}), 1);
    EXPECT_EQ(out.str(), "Profile: native (not in the program database), 1000 instructions a second\nStatus: Stopped\n");
    EXPECT_NE(err.str().find("Instruction FFFF at 202: "), std::string::npos) << err.str();
    // The state begins with pc, low byte first, so 0x0202 is the byte 02 twice.
    EXPECT_EQ(TemporaryFolder::read(statePath).substr(0, 2), std::string("\x02\x02", 2)); // pc on the word
}

TEST_F(HeadlessRun, RefusedProgramOrUnwritableResultExitsWithOne)
{
    // One byte over the limit of 65024. The folder must then hold the program alone, with no state
    // file "s" beside it.
    const std::string large = file("large.ch8", std::string(largestProgramSize + 1, '\x12'));
    EXPECT_EQ(run({"--headless", "--frames", "1", "--state", folder.path + "/s", large}), 1);
    EXPECT_NE(err.str().find("65025 bytes"), std::string::npos) << err.str();
    EXPECT_EQ(folder.entries(), std::set<std::string>{"large.ch8"});

    // The stream still holds the first refusal; clearing it leaves only the second run's text for
    // the check below.
    err.str("");
    const std::string program = file("p.ch8", twoPixels);
    EXPECT_EQ(run({"--headless", "--frames", "1", "--state", folder.path + "/missing/s", program}), 1);
    EXPECT_NE(err.str().find(folder.path + "/missing/s"), std::string::npos) << err.str();
}

TEST_F(HeadlessRun, ResultsGoThroughLinksAndNeverReplaceAPipe)
{
    const std::string program = file("p.ch8", twoPixels);
    const std::string pipe = folder.path + "/pipe";
    // Opening a pipe for writing normally waits for a reader, and there is none here, so a run
    // that simply opened it would hang.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0666), 0);
    // The link's target is relative to the link's own folder and does not exist yet; writing the
    // state through the link creates it.
    ASSERT_EQ(symlink("kept.c8state", (folder.path + "/latest").c_str()), 0);
    EXPECT_EQ(run({"--headless", "--frames", "1", "--state", folder.path + "/latest", "--screenshot", pipe, program}),
              1);
    EXPECT_EQ(err.str(), "Cannot write \"" + pipe + "\": it is a pipe, not a regular file.\n");
    EXPECT_EQ(TemporaryFolder::read(folder.path + "/kept.c8state").size(), Chip8::machineStateSize);
    struct stat status;
    // lstat looks at the name itself and does not follow a link, so it shows whether the pipe and
    // the link are still what they were.
    ASSERT_EQ(lstat(pipe.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    ASSERT_EQ(lstat((folder.path + "/latest").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
}

TEST_F(HeadlessRun, WithoutAProgramRunsTheBuiltInOne)
{
    // The program database knows its bytes, but the built-in program runs on native.
    EXPECT_EQ(run({"--headless", "--frames", "0"}), 0);
    EXPECT_EQ(out.str(), "Profile: native (not in the program database), 1000 instructions a second\nStatus: Initialized\n");
}

TEST_F(HeadlessRun, SaysWhichProfileRunsAndWhy)
{
    const std::string program = file("two pixels.ch8", twoPixels);
    const std::string quirks = std::string(CHIP8VM_ROMS_DIR) + "/5-quirks.ch8";
    // A null profileLine skips the check of the printed profile. The parser accepts these lines,
    // as run() expects, so a poke's address is judged in runHeadless against the chosen profile:
    // 0xFFF is refused on native, whose memory ends at 0xFFE, but accepted on superchip. Such a
    // refusal exits with 2, not 1.
    struct Case {
        std::vector<std::string> arguments;
        int exitStatus;
        const char* profileLine;
        std::string error;
    } cases[] = {
        {{"--ipf", "7", program}, 0, "native (not in the program database), 7 instructions a frame", ""},
        {{"--profile", "chip48", "--quirks", "shift=off", program}, 0, "chip48 (command line), 30 instructions a frame",
         ""},
        {{"--profile", "superchip", "--poke", "0xFFF=1", program}, 0, "superchip (command line), 30 instructions a frame",
         ""},
        {{"--poke", "0xFFF=1", program}, 2, nullptr,
         commandLineErrorText("--poke 0xFFF is outside this machine's memory (0x000 to 0xFFE)")},
        {{"--profile", "modernChip8", "--poke", "0x1000=1", program}, 2, nullptr,
         commandLineErrorText("--poke 0x1000 is outside this machine's memory (0x000 to 0xFFF)")},
        {{quirks}, 0, "originalChip8 (program database: \"CHIP-8 test suite: Quirks test\"), 15 instructions a frame", ""},
    };
    for (const Case& c : cases) {
        // The last argument is the program, so this passes over the one case that needs a ROM file
        // when that file is absent.
        if (c.arguments.back() == quirks && !std::filesystem::exists(quirks))
            continue;
        SCOPED_TRACE(c.arguments.front());
        out.str("");
        err.str("");
        std::vector<std::string> arguments = {"--headless", "--frames", "1"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(run(arguments), c.exitStatus);
        if (c.profileLine) {
            EXPECT_EQ(out.str().substr(0, out.str().find('\n')), std::string("Profile: ") + c.profileLine);
        }
        EXPECT_EQ(err.str(), c.error);
    }
}

TEST(DisplayPicture, FollowsTheCurrentViewAndCellValues)
{
    auto machine = std::make_unique<Chip8::VirtualMachine>();
    machine->reset();
    // The large view is 256 x 192 with a cell at row * 256 + column, so 255 is the top right
    // corner and 256 * 191 the bottom left. A cell of 7 becomes the colour (7, 7, 7), while a cell
    // of 0 becomes (0, 200, 0).
    machine->largeDisplay = true;
    machine->display[255] = 1;
    machine->display[256 * 191] = 7;
    const sf::Image picture = displayPicture(*machine);
    ASSERT_EQ(picture.getSize(), sf::Vector2u(256, 192));
    EXPECT_EQ(picture.getPixel(255, 0), sf::Color(1, 1, 1));
    EXPECT_EQ(picture.getPixel(0, 191), sf::Color(7, 7, 7));
    EXPECT_EQ(picture.getPixel(254, 0), sf::Color(0, 200, 0));
}

} // namespace

// The same seed gives the same run; another seed gives other random numbers.
TEST_F(HeadlessRun, SeedMakesTheRunRepeat)
{
    // Random numbers into V0 to V3, then a loop.
    const std::string program = file("random.ch8", std::string("\xC0\xFF\xC1\xFF\xC2\xFF\xC3\xFF\x12\x08", 10));
    // Runs the program with one seed and returns V0 to V3 as four bytes, cut from the state file
    // it wrote.
    const auto registers = [this, &program](const std::string& seed, const std::string& name) {
        const std::string state = folder.path + "/" + name;
        EXPECT_EQ(run({"--headless", "--frames", "2", "--seed", seed, "--state", state, program}), 0) << err.str();
        const std::string bytes = TemporaryFolder::read(state);
        return bytes.substr(Chip8::StateOffset::V, 4);
    };
    const std::string first = registers("7", "a.c8state");
    EXPECT_EQ(registers("7", "b.c8state"), first);
    // The four registers are compared as one text, so a single equal number under both seeds does
    // no harm.
    EXPECT_NE(registers("8", "c.c8state"), first);
    // Repeats the sequence outside the machine: one rand() for each CXNN instruction in program
    // order, masked with its NN, here FF. An extra draw before or between them would shift the
    // numbers and fail this check.
    std::srand(7);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(static_cast<std::uint8_t>(first[i]), (std::rand() % 255) & 0xFF) << "V" << i;
}

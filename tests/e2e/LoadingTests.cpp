/*
 * Checks the ways a program gets into the running application: the file dialog, the command line
 * and a file dropped on the window. Most tests load the same small outline program, as bytes, as
 * source or as a saved state, and compare the screen with outlineShown. The logo test compares
 * with a machine run inside the test instead. For files that must be refused, the outline loaded
 * before has to stay on the screen.
 */
#include "tests/e2e/DesktopTest.h"

#include "tests/platform/XdndDragSource.h"
#include "vm/VirtualMachine.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Draws a 4 x 3 outline at column 10, row 5 and stays there.
const std::vector<std::uint8_t> outline = {
    0x60, 0x0A, // 200: V0 = 10
    0x61, 0x05, // 202: V1 = 5
    0xA2, 0x0C, // 204: I = 20C
    0xD0, 0x13, // 206: draw 3 rows at (V0, V1)
    0x12, 0x08, // 208: jump to itself
    0x00, 0x00, // 20A
    0xF0, 0x90, 0xF0, // 20C: the rows
};

// Compares all 64 x 32 pixels, so a stray lit pixel fails as surely as a missing one. The picture
// must have been read on a grid of at least that size.
bool outlineShown(const MachinePicture& shown)
{
    for (unsigned row = 0; row < 32; ++row)
        for (unsigned column = 0; column < 64; ++column) {
            const bool inside = column >= 10 && column < 14 && row >= 5 && row < 8;
            // The middle row is 0x90, binary 10010000: columns 10 and 13 are lit, 11 and 12 are
            // not.
            const bool hole = row == 6 && (column == 11 || column == 12);
            if (shown.lit(column, row) != (inside && !hole))
                return false;
        }
    return true;
}

using Loading = DesktopTest;

// Starts with no program given, so the outline can only come from the file picked in the dialog.
TEST_F(Loading, ControlOOpensTheFileDialogAndRunsTheChosenProgram)
{
    start();
    // Lit pixels show that the machine is already drawing before the dialog is opened.
    waitForPicture([](const MachinePicture& shown) { return shown.litCount() > 0; });
    loadThroughDialog(writeProgram("outline.ch8", outline));
    // waitForPicture also returns after its time runs out, with the last picture seen, so the
    // condition is checked again below.
    const MachinePicture picture = waitForPicture(outlineShown);
    EXPECT_TRUE(outlineShown(picture)) << picture.text();
}

// The expected picture is computed rather than stored, so it follows the virtual machine's own
// drawing code. What is tested is the path from the command line to the window.
TEST_F(Loading, ProgramGivenOnTheCommandLineShowsWhatTheMachineDraws)
{
    const std::filesystem::path rom = testProgram("2-ibm-logo.ch8");
    if (rom.empty())
        GTEST_SKIP() << "no 2-ibm-logo.ch8 in " << CHIP8VM_ROMS_DIR;
    std::ifstream file(rom, std::ios::binary);
    const std::vector<std::uint8_t> image{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};

    // The same program on a machine of the test's own, run until its picture is complete.
    Chip8::VirtualMachine reference;
    reference.frontend = nullptr;
    reference.debugger = nullptr;
    reference.reset();
    reference.loadProgram(image);
    // 120 frames are two seconds at 60 frames a second.
    for (int frame = 0; frame < 120; ++frame)
        reference.runFrame();
    const Chip8::DisplayView& cells = reference.getDisplay();
    std::string expected;
    // Builds the same form as MachinePicture::text(), so the two compare as strings. Row 1, column
    // 2 is read from index 1 * 128 + 2 = 130, whatever the visible width.
    for (unsigned row = 0; row < cells.height; ++row) {
        for (unsigned column = 0; column < cells.width; ++column)
            expected += cells.pixels[row * 128 + column] != 0 ? '#' : '.'; // rows are 128 cells apart
        expected += '\n';
    }
    // A blank reference would match a blank screen and prove nothing.
    ASSERT_NE(expected.find('#'), std::string::npos);

    start({rom.string()});
    // Read at the machine's own cell resolution, cell for cell.
    const MachinePicture picture = waitForPicture(
        [&](const MachinePicture& shown) { return shown.text() == expected; }, 10, cells.width, cells.height);
    EXPECT_EQ(picture.text(), expected);
}

// Drops the file at `path` on the application's window, as a file manager would.
XdndDragSource::Outcome dropOnWindow(const AppUnderTest& app, const std::string& path)
{
    XdndDragSource source;
    if (!source.isOpen())
        return XdndDragSource::Outcome::NoAnswer;
    std::string uri = "file://";
    for (const char c : path)
        uri += c == ' ' ? std::string("%20") : std::string(1, c);
    // The window number is kept as decimal text. A line in a URI list ends with a carriage return
    // and a line feed.
    return source.drop(std::stoul(app.window), uri + "\r\n");
}

TEST_F(Loading, DroppedProgramFileRuns)
{
    start();
    waitForPicture([](const MachinePicture& shown) { return shown.litCount() > 0; });
    // The space in the name makes the drop depend on the %20 being decoded.
    EXPECT_EQ(dropOnWindow(*app, writeProgram("out line.ch8", outline)), XdndDragSource::Outcome::Taken);
    const MachinePicture picture = waitForPicture(outlineShown);
    EXPECT_TRUE(outlineShown(picture)) << picture.text();
}

// The outline program as Octo source: assembled as it loads, from the command line or a drop.
const char* const outlineSource = "# a 4 x 3 outline at column 10, row 5\n"
                                  ": main\n"
                                  "  v0 := 10  v1 := 5\n"
                                  "  i := rows\n"
                                  "  sprite v0 v1 3\n"
                                  "  loop again\n"
                                  ": rows  0xF0 0x90 0xF0\n";

TEST_F(Loading, SourceOnTheCommandLineRunsAndADroppedFaultyOneChangesNothing)
{
    // The range ends at strlen, so the terminating zero does not become part of the source file.
    const std::string source = writeProgram("out line.8o", std::vector<std::uint8_t>(outlineSource, outlineSource +
                                                                                          strlen(outlineSource)));
    // No label "nowhere" is defined, so this source can't be assembled.
    const std::string faultyText = ": main\n  jump nowhere\n";
    const std::string faulty = writeProgram("faulty.8o", std::vector<std::uint8_t>(faultyText.begin(), faultyText.end()));

    // The argument holds a space too, and must reach the program as one path.
    start({source});
    MachinePicture picture = waitForPicture(outlineShown);
    EXPECT_TRUE(outlineShown(picture)) << picture.text() << errorOutput();

    EXPECT_EQ(dropOnWindow(*app, faulty), XdndDragSource::Outcome::Refused);
    // One fresh screenshot, taken after the refusal, rather than a wait, which would look past a
    // wrong picture until the outline came back.
    picture = MachinePicture(app->screenshot(), 64, 32);
    EXPECT_TRUE(outlineShown(picture)) << picture.text();
}

// The state file comes from a separate run without a window, so loading it must bring back the
// picture along with the rest of the machine.
TEST_F(Loading, DroppedStateFileIsLoadedAndABrokenOneChangesNothing)
{
    // The outline program's state, saved by a headless run.
    const std::string program = writeProgram("outline.ch8", outline);
    const std::string state = (folder.path / "outline.c8state").string();
    // Fatal on a failed run, as there would be no state file to drop.
    ASSERT_EQ(runTool({chip8vmPath(), "--headless", "--frames", "5", "--state", state, program}), 0);
    const std::string broken = writeProgram("broken.c8state", {1, 2, 3});

    start();
    waitForPicture([](const MachinePicture& shown) { return shown.litCount() > 0; });
    // The window was started without the outline program, so the outline can only come from the
    // state.
    EXPECT_EQ(dropOnWindow(*app, state), XdndDragSource::Outcome::Taken);
    MachinePicture picture = waitForPicture(outlineShown);
    EXPECT_TRUE(outlineShown(picture)) << picture.text();

    // Dropped while the outline is showing: a load that cleared the machine before checking the
    // file would lose it.
    EXPECT_EQ(dropOnWindow(*app, broken), XdndDragSource::Outcome::Refused);
    picture = MachinePicture(app->screenshot(), 64, 32);
    EXPECT_TRUE(outlineShown(picture)) << picture.text();
}

} // namespace

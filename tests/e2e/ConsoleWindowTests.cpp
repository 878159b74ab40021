#include "tests/e2e/DesktopTest.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Draws one pixel a loop, left to right along the top row: at 0x204 the loop's n-th pixel
// (n from 0) is drawn and V0 is still n.
const std::vector<std::uint8_t> pixelLoop = {
    0xA2, 0x0A, // 200: I = 20A, a one-pixel sprite
    0xD0, 0x11, // 202: draw it at (V0, V1)
    0x70, 0x01, // 204: V0 += 1
    0x12, 0x02, // 206: jump 202
    0x00, 0x00, // 208
    0x80,       // 20A: the sprite
};

// The application's standard input and output as pipes: the test writes commands and reads answers.
class ConsoleWindow : public DesktopTest {
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
    }
    void TearDown() override
    {
        for (int fd : {input[0], input[1], output[0], output[1]})
            if (fd >= 0)
                close(fd);
    }
    void startWith(const std::vector<std::string>& arguments)
    {
        start(arguments, output[1], input[0]);
        close(output[1]);
        close(input[0]);
        output[1] = input[0] = -1;
    }
    void send(const std::string& lines) const
    {
        ASSERT_EQ(write(input[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    }
    void endInput()
    {
        close(input[1]);
        input[1] = -1;
    }
    // Reads standard output until it holds `wanted` or a few seconds pass; all read so far.
    std::string outputUntil(const std::string& wanted)
    {
        waitUntil(10, [&] {
            pollfd ready{output[0], POLLIN, 0};
            while (poll(&ready, 1, 0) > 0) {
                char bytes[512];
                const ssize_t got = read(output[0], bytes, sizeof bytes);
                if (got <= 0)
                    break;
                shown.append(bytes, static_cast<std::size_t>(got));
            }
            return shown.find(wanted) != std::string::npos;
        });
        return shown;
    }
    // The picture once it has held still for half a second: the machine is not running.
    MachinePicture stillPicture()
    {
        MachinePicture before = waitForPicture([](const MachinePicture&) { return true; });
        for (int tries = 0; tries < 20; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            MachinePicture now = waitForPicture([](const MachinePicture&) { return true; });
            if (now.text() == before.text())
                return now;
            before = now;
        }
        ADD_FAILURE() << "the picture never held still";
        return before;
    }

    // How many times `text` is in what was shown.
    std::size_t timesShown(const std::string& text) const
    {
        std::size_t count = 0;
        for (std::size_t at = shown.find(text); at != std::string::npos; at = shown.find(text, at + 1))
            ++count;
        return count;
    }

    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    std::string shown;
};

} // namespace

// Commands from a pipe act on the machine the window shows: a breakpoint set by a command
// stops the running window's machine before the instruction, each continue goes on to the
// next stop, regs answers on standard output, and the end of the input ends the console but
// not the window.
TEST_F(ConsoleWindow, BreakpointFromACommandStopsTheWindowsMachine)
{
    startWith({"--console", writeProgram("loop.ch8", pixelLoop)});
    send("reset\nbreak 0x204\ncontinue\n");
    EXPECT_NE(outputUntil("Breakpoint 1: 0x204\n").find("Breakpoint 1: 0x204\n"), std::string::npos) << shown;
    // Where the window's machine stopped is said on the console too.
    EXPECT_NE(outputUntil("Breakpoint 1 at 0x204\n").find("Breakpoint 1 at 0x204\n"), std::string::npos) << shown;

    const MachinePicture first = stillPicture();
    EXPECT_EQ(first.litCount(), 1u) << first.text();
    EXPECT_TRUE(first.lit(0, 0)) << first.text();
    send("regs\n");
    EXPECT_NE(outputUntil("VF=").find("pc=0x204 I=0x20A sp=0 "), std::string::npos) << shown;
    EXPECT_NE(shown.find("V0=0x0 "), std::string::npos) << shown;

    send("continue\n");
    shown.clear();
    EXPECT_NE(outputUntil("Breakpoint 1 at 0x204\n").find("Breakpoint 1 at 0x204\n"), std::string::npos) << shown;
    const MachinePicture second = stillPicture();
    EXPECT_EQ(second.litCount(), 2u) << second.text();
    EXPECT_TRUE(second.lit(1, 0)) << second.text();
    send("regs\n");
    shown.clear();
    EXPECT_NE(outputUntil("VF=").find("pc=0x204 I=0x20A sp=0 "), std::string::npos) << shown;
    EXPECT_NE(shown.find("V0=0x1 "), std::string::npos) << shown;

    endInput();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(app->process.running()) << "the end of the console's input ended the window";
    ASSERT_TRUE(app->requestClose());
    EXPECT_TRUE(app->process.waitForExit(10));
    EXPECT_EQ(app->process.exitStatus, 0) << errorOutput();
}

// quit N from the console ends the window with N, as it ends a script.
TEST_F(ConsoleWindow, QuitEndsTheWindowWithItsStatus)
{
    startWith({"--console", writeProgram("loop.ch8", pixelLoop)});
    send("quit 3\n");
    EXPECT_TRUE(app->process.waitForExit(10));
    EXPECT_EQ(app->process.exitStatus, 3) << errorOutput();
}

// What the window's message line says is printed on the console as it happens, each once: the
// stop the window's play ran into, the reload of a saved source and a save that does not
// assemble. The start prints nothing: the self-check's verdicts only when one fails.
TEST_F(ConsoleWindow, TheWindowsStopsAndReloadsArePrintedOnce)
{
    const std::filesystem::path source = folder.path / "game.8o";
    std::ofstream(source) << ": main\n  v0 := 1\n: spin\n  v1 += 1\n  jump spin\n";
    startWith({"--console", source.string()});
    send("break spin\ncontinue\n");
    EXPECT_NE(outputUntil("Breakpoint 1 at spin (0x202)\n").find("Breakpoint 1 at spin (0x202)\n"), std::string::npos)
        << shown;
    EXPECT_EQ(shown.rfind("Breakpoint 1: spin\n", 0), 0u) << "nothing before the first command's answer: " << shown;
    EXPECT_EQ(errorOutput().find("passed"), std::string::npos) << errorOutput();

    send("delete 1\n");
    std::ofstream(source) << ": main\n  v0 := 2\n  v2 := 7\n: spin\n  v1 += 1\n  jump spin\n";
    EXPECT_NE(outputUntil("game.8o\n").find("Reloaded "), std::string::npos) << shown;
    std::ofstream(source) << ": main\n  jump nowhere\n";
    EXPECT_NE(outputUntil(":2:8: ").find("game.8o:2:8: "), std::string::npos) << shown;

    // Whatever was said by now is on the console before the answer to a command sent after it.
    send("echo end\n");
    EXPECT_NE(outputUntil("end\n").find("end\n"), std::string::npos) << shown;
    EXPECT_EQ(timesShown("Breakpoint 1 at spin"), 1u) << shown;
    EXPECT_EQ(timesShown("Reloaded "), 1u) << shown;
    EXPECT_EQ(timesShown(":2:8: "), 1u) << shown;

    ASSERT_TRUE(app->requestClose());
    EXPECT_TRUE(app->process.waitForExit(10));
}

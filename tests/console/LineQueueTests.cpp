#include "console/LineQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

const std::string prompt = "(chip8vm) ";

// A pseudo-terminal: the queue reads and echoes on its terminal side, the test types on the other.
struct Terminal {
    Terminal()
    {
        if (openpty(&keys, &side, nullptr, nullptr, nullptr) != 0)
            ADD_FAILURE() << "no pseudo-terminal";
        in = fdopen(side, "r");
        out = fdopen(dup(side), "w");
        tcgetattr(side, &modes);
    }
    ~Terminal()
    {
        std::fclose(in);
        std::fclose(out);
        close(keys);
    }
    void type(const std::string& text) const { ASSERT_EQ(write(keys, text.data(), text.size()), ssize_t(text.size())); }
    // Reads what the terminal shows until it holds `wanted` or `within` passes; answers whether it does.
    bool shows(const std::string& wanted, std::size_t times = 1,
               std::chrono::milliseconds within = std::chrono::seconds(5))
    {
        const auto end = std::chrono::steady_clock::now() + within;
        while (count(wanted) < times && std::chrono::steady_clock::now() < end) {
            pollfd ready{keys, POLLIN, 0};
            if (poll(&ready, 1, 20) > 0) {
                char bytes[256];
                const ssize_t got = read(keys, bytes, sizeof bytes);
                if (got > 0)
                    shown.append(bytes, static_cast<std::size_t>(got));
            }
        }
        return count(wanted) >= times;
    }
    std::size_t count(const std::string& part) const
    {
        std::size_t n = 0;
        for (std::size_t at = shown.find(part); at != std::string::npos; at = shown.find(part, at + 1))
            ++n;
        return n;
    }

    int keys = -1;
    int side = -1;
    std::FILE* in = nullptr;
    std::FILE* out = nullptr;
    termios modes{};
    std::string shown;
};

// The next line of `queue`, waiting a few seconds for it.
std::optional<std::string> nextLine(LineQueue& queue)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::optional<std::string> line;
    while (!(line = queue.take()) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return line;
}

bool sameModes(const termios& a, const termios& b)
{
    return a.c_lflag == b.c_lflag && a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag;
}

} // namespace

// On a terminal: lines are edited and recalled with readline's keys, the prompt comes back
// only once the line before was carried out, the end of input ends the queue, and the
// terminal gets its modes back.
TEST(LineQueue, TerminalLinesAreEditedRecalledAndPromptedAfterTheirOutput)
{
    Terminal terminal;
    {
        LineQueue queue(terminal.in, terminal.out, prompt);
        ASSERT_TRUE(terminal.shows(prompt));
        terminal.type("sep 2\x01\x06t\n"); // to the start, forward one, "t": "step 2"
        EXPECT_EQ(nextLine(queue), "step 2");
        EXPECT_FALSE(terminal.shows(prompt, 2, std::chrono::milliseconds(300))) << "prompted before the output";
        queue.carriedOut();
        EXPECT_TRUE(terminal.shows(prompt, 2));

        terminal.type("\x10\n"); // the previous line again
        EXPECT_EQ(nextLine(queue), "step 2");
        queue.carriedOut();
        EXPECT_FALSE(queue.ended());
        ASSERT_TRUE(terminal.shows(prompt, 3)); // keys typed before it are the terminal's own
        terminal.type("\x04"); // end of input on an empty line
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!queue.ended() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(queue.ended());
    }
    termios after{};
    tcgetattr(terminal.side, &after);
    EXPECT_TRUE(sameModes(after, terminal.modes));
}

// Text that comes unasked (where a playing machine stopped) shows above the prompt, which comes
// back under it with the line typed so far; the line then goes on as typed.
TEST(LineQueue, AnnouncementsShowAboveThePromptAndTheLineBeingTyped)
{
    Terminal terminal;
    LineQueue queue(terminal.in, terminal.out, prompt);
    ASSERT_TRUE(terminal.shows(prompt));
    terminal.type("reg");
    ASSERT_TRUE(terminal.shows(prompt + "reg"));
    queue.announce("Breakpoint 1 at 0x204\n");
    EXPECT_TRUE(terminal.shows("Breakpoint 1 at 0x204\r\n" + prompt + "reg")) << terminal.shown;
    terminal.type("s\n");
    EXPECT_EQ(nextLine(queue), "regs");
    queue.carriedOut();
}

// A queue reading a stream (a pipe) writes what it announces straight to its output.
TEST(LineQueue, AStreamQueueWritesAnnouncementsToItsOutput)
{
    std::istringstream in("step\n");
    std::ostringstream out;
    LineQueue queue(in, out);
    EXPECT_EQ(nextLine(queue), "step");
    queue.announce("Watchpoint 2 (write 0x300): 0x300 written at 0x206, 0x0 to 0x1\n");
    EXPECT_EQ(out.str(), "Watchpoint 2 (write 0x300): 0x300 written at 0x206, 0x0 to 0x1\n");
}

// A stream's lines all come, in order, however many wait; a line without an end (a device
// of zeros) ends the input once it passes its bound, with the reason told once.
TEST(LineQueue, AStreamQueueGivesEveryLineAndStopsAtAnEndlessOne)
{
    std::string text;
    for (int k = 0; k < 100; ++k)
        text += "step " + std::to_string(k) + "\n";
    std::istringstream many(text);
    std::ostringstream out;
    {
        LineQueue queue(many, out);
        for (int k = 0; k < 100; ++k)
            EXPECT_EQ(nextLine(queue), "step " + std::to_string(k));
        EXPECT_EQ(queue.takeProblem(), "");
    }

    std::ifstream zeros("/dev/zero", std::ios::binary);
    LineQueue queue(zeros, out);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!queue.ended() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(queue.ended());
    EXPECT_EQ(queue.take(), std::nullopt);
    EXPECT_EQ(queue.takeProblem(), "line 1 is longer than 65,536 characters; the console reads no further");
    EXPECT_EQ(queue.takeProblem(), "");
}

// A queue that goes while a line is half typed (the window closed) gives the terminal its modes back.
TEST(LineQueue, TerminalModesComeBackWhenTheQueueGoesMidLine)
{
    Terminal terminal;
    {
        LineQueue queue(terminal.in, terminal.out, prompt);
        terminal.type("half");
        ASSERT_TRUE(terminal.shows(prompt + "half"));
        termios editing{};
        tcgetattr(terminal.side, &editing);
        EXPECT_FALSE(sameModes(editing, terminal.modes)); // readline has the terminal
    }
    termios after{};
    tcgetattr(terminal.side, &after);
    EXPECT_TRUE(sameModes(after, terminal.modes));
}

// Ctrl-C ends the process as it would without the console, with the terminal's modes put back.
TEST(LineQueue, InterruptEndsTheProcessWithTheTerminalsModesBack)
{
    Terminal terminal;
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        setsid(); // the terminal becomes the child's own, so that Ctrl-C reaches it
        ioctl(terminal.side, TIOCSCTTY, 0);
        LineQueue queue(terminal.in, terminal.out, prompt);
        std::this_thread::sleep_for(std::chrono::seconds(10));
        _exit(0);
    }
    ASSERT_TRUE(terminal.shows(prompt));
    terminal.type("\x03");
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    termios after{};
    tcgetattr(terminal.side, &after);
    EXPECT_TRUE(sameModes(after, terminal.modes));
}

/*
 * Checks that the application ends properly, whether asked through its window or by a signal. Both
 * suites start it, wait until the machine has drawn something, end it, and only then look at the
 * exit status. The signal suite also reads the trace file and, with the console on, compares the
 * terminal's modes before, during and after the run.
 */
#include "tests/e2e/DesktopTest.h"

#include <algorithm>
#include <csignal>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct QuitCase {
    const char* name;
    // A plain function pointer: the lambdas below convert to it because they capture nothing.
    void (*quit)(AppUnderTest&);
};

class Quit : public DesktopTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(Quit, EndsTheProcessWithExitStatusZero)
{
    start();
    // Let the machine run for a moment so the quit meets a working loop.
    waitForPicture([](const MachinePicture& shown) { return shown.litCount() > 0; });
    GetParam().quit(*app);
    // Fatal, because the exit status means something only once the process has ended.
    ASSERT_TRUE(app->process.waitForExit(10)) << "still running";
    EXPECT_EQ(app->process.exitStatus, 0) << errorOutput();
}

// The last argument names each case in the test's full name, as in
// Ways/Quit.EndsTheProcessWithExitStatusZero/EscapeKey. GoogleTest needs these names to be unique
// and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Ways, Quit,
    ::testing::Values(QuitCase{"EscapeKey", [](AppUnderTest& app) { app.pressKeys("Escape"); }},
                      QuitCase{"CloseRequest", [](AppUnderTest& app) { ASSERT_TRUE(app.requestClose()); }}),
    [](const ::testing::TestParamInfo<QuitCase>& testInfo) { return std::string(testInfo.param.name); });

struct SignalCase {
    const char* name;
    int signal;
    bool console; // with --console on a terminal, which readline holds in its own modes
};

class EndSignal : public DesktopTest, public ::testing::WithParamInterface<SignalCase> {};

// Compares the local, input and output flags only. Control flags and control characters are left
// out.
bool sameModes(const termios& a, const termios& b)
{
    return a.c_lflag == b.c_lflag && a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag;
}

// A signal ends the window as Escape does: the trace is written whole, the terminal gets its
// modes back, and the status says which signal it was.
TEST_P(EndSignal, EndsTheWindowAsEscapeDoes)
{
    // Left at -1 without the console, which is start's own default for both descriptors.
    int keys = -1, terminal = -1;
    termios modes{};
    if (GetParam().console) {
        ASSERT_EQ(openpty(&keys, &terminal, nullptr, nullptr, nullptr), 0);
        // Read before the application starts, as the modes it has to restore.
        tcgetattr(terminal, &modes);
    }
    const std::string trace = (folder.path / "trace.txt").string();
    std::vector<std::string> arguments = {"--trace", trace};
    if (GetParam().console)
        arguments.push_back("--console");
    // The application reads and writes the terminal end, while the test keeps the other end, keys,
    // to see what is printed.
    start(arguments, terminal, terminal);
    waitForPicture([](const MachinePicture& shown) { return shown.litCount() > 0; });
    if (GetParam().console) {
        // The prompt shows once readline has the terminal.
        std::string shown;
        // Text is gathered over all the attempts, since the prompt may arrive in pieces.
        EXPECT_TRUE(waitUntil(10, [&] {
            pollfd ready{keys, POLLIN, 0};
            char bytes[256];
            // The zero timeout makes poll return at once, so read is called only when bytes are
            // waiting and can't block the test.
            while (poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN)) {
                const ssize_t got = read(keys, bytes, sizeof bytes);
                if (got <= 0)
                    break;
                shown.append(bytes, static_cast<std::size_t>(got));
            }
            return shown.find("(chip8vm) ") != std::string::npos;
        })) << shown;
        termios editing{};
        tcgetattr(terminal, &editing);
        // Proves that readline did change the modes. Otherwise finding them unchanged at the end
        // would show nothing.
        EXPECT_FALSE(sameModes(editing, modes));
    }

    ASSERT_EQ(kill(app->process.pid, GetParam().signal), 0);
    ASSERT_TRUE(app->process.waitForExit(10)) << "still running";
    // The shell's convention for a process ended by a signal: SIGTERM is 15, so the status is 143,
    // and SIGINT, 2, gives 130.
    EXPECT_EQ(app->process.exitStatus, 128 + GetParam().signal) << errorOutput();
    const std::string written = readFile(trace);
    EXPECT_GT(std::count(written.begin(), written.end(), '\n'), 100) << "the machine ran for frames";
    // Fatal, since back() on an empty string is undefined.
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), '\n') << "the last line is whole";
    if (GetParam().console) {
        termios after{};
        // The test still holds the terminal end open, so its modes can be read after the
        // application has gone.
        tcgetattr(terminal, &after);
        EXPECT_TRUE(sameModes(after, modes));
        close(keys);
        close(terminal);
    }
}

// Only SIGTERM is also tried with the console. The other cases run without a terminal.
INSTANTIATE_TEST_SUITE_P(Signals, EndSignal,
                         ::testing::Values(SignalCase{"Terminate", SIGTERM, false},
                                           SignalCase{"Interrupt", SIGINT, false},
                                           SignalCase{"HangUp", SIGHUP, false},
                                           SignalCase{"TerminateWithConsole", SIGTERM, true}),
                         [](const ::testing::TestParamInfo<SignalCase>& testInfo) {
                             return std::string(testInfo.param.name);
                         });

} // namespace

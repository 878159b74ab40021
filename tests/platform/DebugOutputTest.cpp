#include "platform/DebugOutput.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <string>

namespace {

// Points standard error at `descriptor` for the lifetime of the object.
class StderrRedirect {
public:
    explicit StderrRedirect(int descriptor) : m_saved(dup(STDERR_FILENO)) { dup2(descriptor, STDERR_FILENO); }
    ~StderrRedirect()
    {
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
    }

private:
    int m_saved;
};

} // namespace

TEST(DebugOutput, WritesEachPieceExactlyAsGiven)
{
    const std::string longLine(10000, 'x'); // more than one pipe buffer's atomic write
    const char* const pieces[] = {"Check 00E0 passed\n", "", "no newline", " then\n\n", "tab\there", longLine.c_str()};
    std::string expected;
    for (const char* piece : pieces)
        expected += piece;

    testing::internal::CaptureStderr();
    for (const char* piece : pieces)
        Platform::debugOutput(piece);
    Platform::debugOutput(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
}

TEST(DebugOutput, SurvivesAStreamNobodyReads)
{
    int full[2];
    int broken[2];
    ASSERT_EQ(pipe(full), 0);
    ASSERT_EQ(pipe(broken), 0);
    // Any hang below ends the test run instead of stalling it.
    alarm(10);
    {
        // A full pipe: the text is dropped rather than waiting for a reader.
        fcntl(full[1], F_SETFL, O_NONBLOCK);
        const std::string filler(4096, 'f');
        while (write(full[1], filler.data(), filler.size()) > 0) {
        }
        fcntl(full[1], F_SETFL, 0);
        StderrRedirect redirect(full[1]);
        Platform::debugOutput("lost in a full pipe\n");
    }
    {
        // The reader has gone: no SIGPIPE may end the program.
        close(broken[0]);
        StderrRedirect redirect(broken[1]);
        Platform::debugOutput("lost in a broken pipe\n");
    }
    alarm(0);
    for (int descriptor : {full[0], full[1], broken[1]})
        close(descriptor);

    sigset_t pending;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    EXPECT_FALSE(sigismember(&mask, SIGPIPE)) << "the signal mask must be restored";
}

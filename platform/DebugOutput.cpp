#include "platform/DebugOutput.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

namespace Platform {

namespace {

// Writes in pieces no larger than PIPE_BUF, each only once the stream says it
// can take one, so a pipe nobody reads drops text instead of stalling us.
void writeWithoutBlocking(const char* text, std::size_t size)
{
    while (size > 0) {
        pollfd stream{STDERR_FILENO, POLLOUT, 0};
        if (poll(&stream, 1, 0) != 1 || (stream.revents & POLLOUT) == 0)
            return;
        const std::size_t piece = size < PIPE_BUF ? size : PIPE_BUF;
        const ssize_t written = write(STDERR_FILENO, text, piece);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        text += written;
        size -= static_cast<std::size_t>(written);
    }
}

} // namespace

void debugOutput(const char* text)
{
    if (text == nullptr)
        return;
    const int savedErrno = errno;

    // A stderr pipe whose reader has gone would raise SIGPIPE and end the
    // program; hold the signal back for the write and discard it afterwards.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t previousMask;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previousMask);
    sigset_t alreadyPending;
    sigpending(&alreadyPending);

    writeWithoutBlocking(text, std::strlen(text));

    if (!sigismember(&alreadyPending, SIGPIPE)) {
        const timespec noWait{0, 0};
        while (sigtimedwait(&pipeSignal, nullptr, &noWait) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    errno = savedErrno;
}

} // namespace Platform

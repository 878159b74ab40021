/*
 * Forks and executes programs with redirected standard streams, either as a child that lives on
 * beside the test or as a tool run to its end. Both go through the same fork and exec step. For a
 * lasting child, pid is the shared state: polling, waiting and killing all end in one reaping
 * step, which records how the child ended and then clears pid.
 */
#include "tests/e2e/ChildProcess.h"

#include "tests/e2e/WaitUntil.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// Starts the program in a new process group; the child dies with the thread that
// started it, so a test killed by its time-out leaves nothing behind.
pid_t startProcess(const std::vector<std::string>& arguments, int outputFd, int inputFd, const std::string& errorFile)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // Taken before the fork: if the parent dies before prctl takes effect, no death signal comes,
    // and the changed getppid() tells the child to exit.
    const pid_t parent = getpid();

    const pid_t child = fork();
    if (child != 0)
        return child;
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127);
    const int nothing = open("/dev/null", O_RDWR);
    // dup2 leaves close-on-exec off on the copy, so a pipe end opened with O_CLOEXEC survives the
    // exec only as a standard stream.
    dup2(inputFd >= 0 ? inputFd : nothing, STDIN_FILENO);
    dup2(outputFd >= 0 ? outputFd : nothing, STDOUT_FILENO);
    if (!errorFile.empty()) {
        const int error = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(error, STDERR_FILENO);
    }
    execvp(argv[0], argv.data());
    // Reached only when execvp fails; _exit skips the exit handlers and stdio buffers copied from
    // the test process.
    _exit(127);
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const std::string& errorFile,
                           int outputFd, int inputFd)
    : pid(startProcess(arguments, outputFd, inputFd, errorFile))
{
}

ChildProcess::~ChildProcess()
{
    kill();
}

bool ChildProcess::reap(bool block)
{
    if (pid <= 0)
        return true;
    int status = 0;
    pid_t result;
    do
        result = waitpid(pid, &status, block ? 0 : WNOHANG);
    while (result < 0 && errno == EINTR);
    // Only WNOHANG gives 0: the child has not ended yet.
    if (result == 0)
        return false;
    if (result == pid && WIFEXITED(status))
        exitStatus = WEXITSTATUS(status);
    if (result == pid && WIFSIGNALED(status))
        endSignal = WTERMSIG(status);
    // The system may reuse a reaped id, so it must not be signalled or waited for again.
    pid = -1;
    return true;
}

bool ChildProcess::running()
{
    return !reap(false);
}

bool ChildProcess::waitForExit(double seconds)
{
    return waitUntil(seconds, [this] { return !running(); });
}

void ChildProcess::kill()
{
    // After a failed fork pid is -1, and -pid would name process 1.
    if (pid <= 0)
        return;
    ::kill(-pid, SIGKILL);
    reap(true);
}

int runTool(const std::vector<std::string>& arguments, std::string* output)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return -1;
    const pid_t child = startProcess(arguments, ends[1], -1, "");
    // While this copy of the write end stays open, the read below never sees the end of the
    // output.
    close(ends[1]);
    if (child < 0) {
        close(ends[0]);
        return -1;
    }
    char buffer[65536];
    for (;;) {
        // Drained even when output is null, and before waitpid, since a tool blocked on a full
        // pipe would never exit.
        const ssize_t received = read(ends[0], buffer, sizeof buffer);
        if (received > 0 && output != nullptr)
            output->append(buffer, static_cast<std::size_t>(received));
        else if (received == 0 || (received < 0 && errno != EINTR))
            break;
    }
    close(ends[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A program started for a test, in a process group of its own so that ending it also
// ends what it started (such as a file dialog). It dies with the test process.
class ChildProcess {
public:
    // Starts `arguments[0]` (searched on PATH) with the rest as its arguments; standard
    // error goes to `errorFile` when one is named, otherwise it is kept; standard output
    // goes to `outputFd` when given, otherwise nowhere; standard input comes from `inputFd`
    // when given, otherwise from nothing.
    explicit ChildProcess(const std::vector<std::string>& arguments, const std::string& errorFile = "",
                          int outputFd = -1, int inputFd = -1);
    // Kills the whole group if it is still running.
    ~ChildProcess();

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Waits up to `seconds` for the process to end; true when it did.
    bool waitForExit(double seconds);
    // Whether the process is still running (not yet reaped).
    bool running();
    // Kills the process group and reaps the process.
    void kill();

    pid_t pid = -1;       // process id, also the id of its process group
    int exitStatus = -1;  // exit status once ended normally; -1 while running or when killed by a signal
    int endSignal = 0;    // the signal that ended the process, once it did; 0 otherwise

private:
    bool reap(bool block);
};

// Runs a tool to its end and returns its exit status (-1 if it could not run or was
// killed); its standard output goes to `output` when given.
int runTool(const std::vector<std::string>& arguments, std::string* output = nullptr);

#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the command line asks for.
struct CommandLine {
    enum class Action {
        Window,   // open the window, with `program` loaded when one is given
        Headless, // run `frames` machine frames without any window, then write the results
        Help,     // print usageText, exit 0
        Version,  // print versionText, exit 0
        Invalid   // print `error` and usageText on standard error, exit 2
    };

    Action action = Action::Window;
    std::string program;        // program file to load; "" runs the built-in program
    std::uint64_t frames = 0;   // headless: machine frames to run
    std::string screenshotPath; // headless: where to write the display as PNG; "" for none
    std::string statePath;      // headless: where to write the state block; "" for none
    std::string error;          // Invalid: what is wrong, for the user
};

// Reads the arguments that follow the program name.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The text of --help.
extern const char* const usageText;
// The text of --version, without a line break.
extern const char* const versionText;

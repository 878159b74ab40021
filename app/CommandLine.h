#pragma once

#include "session/MachineSetup.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the command line asks for.
struct CommandLine {
    enum class Action {
        Window,   // open the window, with `program` loaded when one is given
        Headless, // run `frames` machine frames without any window, then write the results
        Script,   // run the console commands of `scriptPath` without any window
        Check,    // run every *.c8script of `checkFolder`, each as Script would
        Assemble, // assemble `sourcePath` into `outputPath`, then exit
        Disassemble, // write `sourcePath`'s program as Octo source into `outputPath`, then exit
        Help,         // print usageText, exit 0
        Version,      // print versionText, exit 0
        ListProfiles, // print each profile and its switches, exit 0
        Invalid       // print `error` and usageText on standard error, exit 2
    };

    // One switch named on --quirks.
    struct QuirkChoice {
        std::string id; // a known switch's id
        bool on;
    };


    Action action = Action::Window;
    std::string program;        // program file to load; "" runs the built-in program
    std::uint64_t frames = 0;   // headless: machine frames to run
    std::string screenshotPath; // headless: where to write the display as PNG; "" for none
    std::string statePath;      // headless: where to write the state block; "" for none
    std::string profile = "auto"; // a known profile id, or "auto": the program database, else native
    std::vector<QuirkChoice> quirks; // --quirks, in the order given
    std::uint32_t instructionsPerFrame = 0; // --ipf; 0 when not given
    std::optional<std::uint32_t> seed; // --seed: the random generator's seed at every reset
    std::vector<MemoryPoke> pokes; // --poke in the order given, at most 0xFFFF; the machine's size is checked later
    std::string scriptPath;     // Script: the script file, "-" for standard input
    std::string checkFolder;    // Check: the folder of scripts
    std::string tracePath;      // --trace: where to write every instruction run; "" for none
    std::string sourcePath;     // Assemble: the source file; Disassemble: the program file
    std::string outputPath;     // Assemble, Disassemble: the file to write (--output, else sourcePath with .ch8 or .8o)
    std::vector<std::string> defines; // --define in the order given: options set for every source assembled
    bool console = false;       // Window: also read console commands from standard input
    bool verbose = false;       // Window: the start-up self-check's verdicts on standard error, even when all pass
    std::string error;          // Invalid: what is wrong, for the user
};

// The text of --list-profiles: each profile with its speed and switches, then what each switch does.
std::string profileListText();

// What --profile, --quirks, --ipf and --poke ask of every program.
SetupOverrides setupOverrides(const CommandLine& commandLine);

// Reads the arguments that follow the program name.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The text of --help.
extern const char* const usageText;
// What a wrong command line prints on standard error, in every mode: the program's name,
// `message` and the usage.
std::string commandLineErrorText(const std::string& message);
// The text of --version, without a line break.
extern const char* const versionText;

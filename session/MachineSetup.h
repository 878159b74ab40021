#pragma once

#include "vm/Profile.h"
#include "vm/Result.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct ProgramFacts;
struct ProgramChoices;

// Where a program's profile came from, for the user.
enum class SetupOrigin {
    Default,      // not in the program database: native
    Guessed,      // not in the program database: the profile its code asks for (see Chip8::guessProfile)
    OctoDefaults, // a source not in the program database: xochip as Octo runs a source it has no options for
    Database,     // the program database's preferred platform
    UserChoice,   // chosen by the user in the window, remembered for this program
    ThisRun,      // chosen in the console or a script, for as long as the program stays loaded
    CommandLine,  // --profile
    SavedState,   // brought back by a saved state
    Cartridge,    // the options of the cartridge the program came from
};

// The profile, switches and speed a program runs with.
struct MachineSetup {
    const Chip8::Profile* profile = &Chip8::nativeProfile; // never null
    Chip8::QuirkSet quirks;                 // the profile's switches with every override applied
    std::uint32_t instructionsPerFrame = 0; // 0 in native: its rate of 1000 a second
    SetupOrigin origin = SetupOrigin::Default;
    std::string title;                      // the database's title, "" when unknown
};

// One byte written into memory after a program is loaded, before its first frame.
struct MemoryPoke {
    std::uint32_t address;
    std::uint8_t value;
};

// What the command line asks of every program (empty fields ask nothing).
struct SetupOverrides {
    const Chip8::Profile* profile = nullptr;          // --profile other than auto
    std::map<std::string, bool> quirks;               // --quirks, by known quirk id
    std::uint32_t instructionsPerFrame = 0;           // --ipf; 0 when not given
    std::vector<MemoryPoke> pokes;                    // --poke, written after every load and Stop
};

// What a program was loaded from, which decides the machine of a program nothing describes.
enum class ProgramForm {
    Binary, // its bytes as they are: the machine is guessed from them
    Source, // assembled from Octo's language: it runs as Octo runs it, whatever the bytes
};

// Decides how a program runs, each layer over the one before: the database's platform,
// switches and speed (a miss gives Octo's defaults to a `Source`, else the profile guessed
// from `program`, the bytes from 0x200, or native at its own rate without them), then the
// user's remembered choices for this program, then the command line. Ids the machine does not
// know (from a newer settings file or database) are passed over.
MachineSetup resolveMachineSetup(const ProgramFacts* facts, const ProgramChoices* choices,
                                 const SetupOverrides& overrides,
                                 const std::vector<std::uint8_t>* program = nullptr,
                                 ProgramForm form = ProgramForm::Binary);

// Largest program file `profile` runs: 65,024 bytes on XO-CHIP (0x200 to 0xFFFF),
// 3583 on every other profile, as always.
std::uint64_t programSizeLimit(const Chip8::Profile& profile);

// Success when every poke lands in `memorySize` bytes of memory, else a message naming the
// first that does not.
Chip8::Result checkPokes(const std::vector<MemoryPoke>& pokes, std::size_t memorySize);

// "superchip (program database: "Title"), 30 instructions a frame", as the headless run prints it.
std::string describeSetup(const MachineSetup& setup);

#pragma once

#include "files/DisplayPicture.h"
#include "files/ProgramDatabase.h"
#include "vm/Profile.h"
#include "vm/Result.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

// A cartridge's options as Octo means them, each at Octo's default until the payload says
// otherwise.
struct OctoOptions {
    std::uint32_t tickrate = 20;   // instructions a frame
    bool shiftQuirks = false;      // 8XY6 / 8XYE shift VX in place
    bool loadStoreQuirks = false;  // FX55 / FX65 leave I unchanged
    bool vfOrderQuirks = false;    // VF gets the result, not the flag, when it is also VX (no switch here)
    bool clipQuirks = false;       // sprites are clipped at the edges instead of wrapping
    bool jumpQuirks = false;       // BNNN jumps to XNN + VX
    bool logicQuirks = false;      // 8XY1 / 8XY2 / 8XY3 reset VF
    bool vBlankQuirks = false;     // DXYN waits for the next frame
    std::uint32_t maxSize = 3584;  // bytes the program may have; 65,024 on XO-CHIP
    std::uint32_t backgroundColor = 0x996600; // 0xRRGGBB of cells 0, 1, 2 and 3
    std::uint32_t fillColor = 0xFFCC00;
    std::uint32_t fillColor2 = 0xFF6600;
    std::uint32_t blendColor = 0x662200;
    std::uint32_t buzzColor = 0xFFAA00;  // the background while the tone plays
    std::uint32_t quietColor = 0x000000; // the background while it is silent

    bool operator==(const OctoOptions& other) const;
    bool operator!=(const OctoOptions& other) const { return !(*this == other); }
};

// Octo's program size for XO-CHIP: a cartridge made for it says so with this maxSize.
constexpr std::uint32_t octoXoChipMaxSize = 65024;

// A colour as Octo's options write it: "#rrggbb", "#rgb" or one of CSS's names, in any case.
std::optional<std::uint32_t> octoColour(const std::string& text);

// Reads the options object `options` over the defaults in `read`. Switches are true / false
// or numbers (0 is off), numbers may be decimal text, colours as octoColour reads them;
// null and unknown entries are passed over. On failure the message names the option and
// `read` is left as it was.
Chip8::Result readOctoOptions(const nlohmann::json& options, OctoOptions& read);

// The JSON text of an options object (as NAME.options.json holds one) read as readOctoOptions does.
Chip8::Result readOctoOptionsText(const std::string& text, OctoOptions& read);

// `options` as a JSON object, every option written.
nlohmann::json octoOptionsJson(const OctoOptions& options);

// How a program with `source` and these options runs here: xochip for XO-CHIP's maxSize,
// else modernSuperchip when the source uses SUPER-CHIP's words, else modernChip8; the
// switches, the speed and the colours as the options say.
ProgramFacts runningFacts(const OctoOptions& options, const std::string& source);

// `base` changed so that Octo runs a program as a machine with these switches, speed (0:
// native's 1000 a second) and palette does, for a program of at most `maxSize` bytes. What
// the machine has no say in (vfOrderQuirks, the tone's colours) stays as `base` has it; what
// Octo cannot say (memoryIncrementByX, the SUPER-CHIP display switches) is left out.
OctoOptions octoOptionsFor(OctoOptions base, Chip8::QuirkSet quirks, std::uint32_t instructionsPerFrame,
                           const Palette& palette, std::uint32_t maxSize);

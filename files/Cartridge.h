#pragma once

#include "files/CartridgeOptions.h"
#include "files/ProgramDatabase.h"
#include "vm/Result.h"

#include <cstdint>
#include <string>

// An Octo cartridge: a GIF picture whose palette colours carry a program's source and the
// options it runs with. Each pixel's colour gives four bits, two pixels a byte (high half
// first), through the frames in order; the first four bytes are the length of the JSON
// payload that follows, most significant first. The payload is read a byte to a character
// (Latin-1), as Octo writes it.
struct Cartridge {
    std::string source;   // the program's Octo source (the payload's "program"), a byte a character
    OctoOptions octo;     // the payload's options as Octo reads them, its defaults where they are missing
    ProgramFacts options; // how those options run here: the profile, switches, speed and colours
};

// Largest payload a cartridge may carry: far beyond any real program's source, small enough
// that reading one costs little.
constexpr std::uint64_t maxPayloadSize = 4 * 1024 * 1024;
// Deepest nesting of arrays and objects a payload may have: real ones have two levels.
constexpr int maxPayloadDepth = 64;

// The four bits a pixel of colour `rgb` (0xRRGGBB) carries.
std::uint8_t cartridgeNibble(std::uint32_t rgb);

// Reads the cartridge at `path` into `cartridge` (see runningFacts for its profile). A picture
// without a payload that makes sense is refused as "not a cartridge (why)"; the message for
// the user names the file. On failure `cartridge` is left as it was.
Chip8::Result readCartridge(const std::string& path, Cartridge& cartridge);

// Reads a cartridge's payload (see readCartridge). On failure the message says what is
// wrong with it, and `cartridge` is left as it was.
Chip8::Result readCartridgePayload(const std::string& payload, Cartridge& cartridge);

// The payload that carries `source` (a byte a character) with `options`, as
// readCartridgePayload reads it back.
std::string cartridgePayload(const std::string& source, const OctoOptions& options);

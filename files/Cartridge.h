#pragma once

#include "files/ProgramDatabase.h"
#include "vm/Result.h"

#include <cstdint>
#include <string>
#include <vector>

// An Octo cartridge: a GIF picture whose palette colours carry a program's source and the
// options it runs with. Each pixel's colour gives four bits, two pixels a byte (high half
// first), through the frames in order; the first four bytes are the length of the JSON
// payload that follows, most significant first.
struct Cartridge {
    std::string source;   // the program's Octo source (the payload's "program")
    ProgramFacts options; // how its options say it runs: the profile, switches, speed and colours
};

// True when `path` names a cartridge (.gif, in any case).
bool isCartridgePath(const std::string& path);

// The four bits a pixel of colour `rgb` (0xRRGGBB) carries.
std::uint8_t cartridgeNibble(std::uint32_t rgb);

// Reads the cartridge at `path` into `cartridge`. The profile follows from the options:
// xochip for a 65,024-byte maxSize, else modernSuperchip when the source uses SUPER-CHIP
// instructions, else modernChip8. On failure the message for the user names the file and
// what is damaged, and `cartridge` is left as it was.
Chip8::Result readCartridge(const std::string& path, Cartridge& cartridge);

// Reads a cartridge's JSON payload (see readCartridge). On failure the message says what is
// wrong with it, and `cartridge` is left as it was.
Chip8::Result readCartridgePayload(const std::string& payload, Cartridge& cartridge);

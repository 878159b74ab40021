#pragma once

#include "assembler/Assembler.h"
#include "files/ProgramDatabase.h"
#include "vm/Result.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Chip8 {
class VirtualMachine;
}

// Largest program that fits in memory from 0x200 up to 0xFFE.
constexpr std::uint64_t maxProgramSize = 3583;
// Largest program of any profile: XO-CHIP's, from 0x200 up to 0xFFFF.
constexpr std::uint64_t largestProgramSize = 65024;

struct FileProgram;

// The size a program may have, decided from it (the profile it runs on follows from its bytes
// or its cartridge).
using ProgramSizeLimit = std::function<std::uint64_t(const FileProgram& program)>;

// Largest assembly source read: far beyond any real program's, small enough to hold in memory.
constexpr std::uint64_t maxSourceSize = 64 * 1024 * 1024;

// True when `path` ends in `extension` (given in lower case, with its dot), in any case.
bool hasFileExtension(const std::string& path, std::string_view extension);

// "Cannot load "PATH": reason", with the path's control characters escaped and a huge path cut,
// as every loader refuses a file.
std::string loadFailureText(const std::string& path, const std::string& reason);

// Reads every byte of the file at `path` into `bytes`, untranslated (zero bytes,
// CR LF and 0x1A included). A file larger than `maxSize` is refused before it is
// read. On failure the message names the file and the reason, and `bytes` is left as it was.
Chip8::Result readFileBytes(const std::string& path, std::uint64_t maxSize, std::string& bytes);

// A program as its file gives it.
struct FileProgram {
    std::vector<std::uint8_t> bytes;       // the program from 0x200
    std::optional<ProgramFacts> cartridge; // a cartridge's options; none for any other file
    std::optional<Assembler::DebugInfo> debug; // what the source says of the bytes; none for a binary
    std::string options; // what the source's `:dump-options` lines print; "" for none
    std::string source;  // the source as one text, its included files in place and its conditions decided; "" for a binary
};

// The options set for every source assembled (`--define NAME`), as `:if NAME` reads them.
using Defines = std::vector<std::string>;

// Reads the source at `path` and assembles it into `program`: a cartridge's (see
// Cartridge.h), else the file's text whatever its name, with the files it includes read
// relative to it and `defines` set (see Assembler::preprocess). On failure the message for
// the user is "FILE:LINE:COLUMN: message" for a fault in the source, with FILE as `path` says
// or as the `:include` that brought the file in says; `program` is then left as it was.
Chip8::Result assembleFile(const std::string& path, FileProgram& program, const Defines& defines = {});

// Reads the program of the file at `path`: what an assembly source (.8o) or a cartridge (.gif)
// assembles to (see assembleFile), else a program file's bytes as they are (one larger than
// `maxSize` is refused before it is read). On failure `program` is left as it was.
Chip8::Result readProgram(const std::string& path, std::uint64_t maxSize, FileProgram& program,
                          const Defines& defines = {});

// Reads the program of the file at `path` (see readProgram) into `image` and has the machine
// load it (reset, image at 0x200, status Initialized). An empty program, and one larger than
// `limit` says (maxProgramSize without one), are refused. On failure the machine, `image` and
// `loaded` are left as they were. On success
// `loaded`, when given, holds the cartridge's options and the source's debug information
// (none for a binary); its bytes are left empty, as `image` holds them. A source is
// assembled with `defines`.
Chip8::Result loadProgramFile(const std::string& path, std::vector<std::uint8_t>& image,
                              Chip8::VirtualMachine& machine, const ProgramSizeLimit& limit = nullptr,
                              FileProgram* loaded = nullptr, const Defines& defines = {});

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Chip8 {
class VirtualMachine;
}

// Largest program that fits in memory from 0x200 up to 0xFFE.
constexpr std::uint64_t maxProgramSize = 3583;
// Largest program of any profile: XO-CHIP's, from 0x200 up to 0xFFFF.
constexpr std::uint64_t largestProgramSize = 65024;

// The size a program may have, decided from its bytes (the profile it runs on follows from them).
using ProgramSizeLimit = std::function<std::uint64_t(const std::vector<std::uint8_t>& bytes)>;

// Reads every byte of the file at `path` into `bytes`, untranslated (zero bytes,
// CR LF and 0x1A included). A file larger than `maxSize` is refused before it is
// read. Returns "" on success, else a message naming the file and the reason;
// `bytes` is then left as it was.
std::string readFileBytes(const std::string& path, std::uint64_t maxSize, std::string& bytes);

// Reads the program file at `path` into `image` and has the machine load it
// (reset, image at 0x200, status Initialized). An empty file, and a program larger than
// `limit` says (maxProgramSize without one), are refused. Returns "" on success, else the message for
// the user; the machine and `image` are then left as they were.
std::string loadProgramFile(const std::string& path, std::vector<std::uint8_t>& image, Chip8::VirtualMachine& machine,
                            const ProgramSizeLimit& limit = nullptr);

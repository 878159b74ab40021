#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vm/Result.h"

namespace Chip8 {

class VirtualMachine;

// The saved state of a machine outside native: a header, then tagged sections.
//
//   header   magic "C8VMSTAT", format version (32 bits), total size in bytes (32 bits),
//            profile id (NUL-padded to 32 bytes)
//   section  tag (4 ASCII bytes), flags (32 bits), payload size (32 bits), payload
//
// All numbers are little-endian. A section with the required flag must be understood by
// the reader, which refuses the state otherwise; one without it may be skipped. A native
// machine keeps writing and reading the machineStateSize-byte block of getState, which
// never has this format's size, so the two can always be told apart.
namespace VersionedStateLayout {
constexpr char magic[8] = {'C', '8', 'V', 'M', 'S', 'T', 'A', 'T'}; // first bytes of every such state
constexpr std::uint32_t version = 1;          // format this build writes, and the newest it reads
constexpr std::size_t versionOffset = 8;      // 4 bytes
constexpr std::size_t sizeOffset = 12;        // 4 bytes: the whole state, header included
constexpr std::size_t profileOffset = 16;     // the profile id, NUL-padded
constexpr std::size_t profileIdSize = 32;     // room for the profile id, at least one NUL included
constexpr std::size_t headerSize = 48;        // where the first section starts
constexpr std::size_t sectionHeaderSize = 12; // tag, flags and payload size before each payload
constexpr std::uint32_t requiredFlag = 1;     // section flag: a reader that does not know the tag must refuse
} // namespace VersionedStateLayout

// True when the bytes claim to be a versioned state: they start with its magic and are not
// an old native block, which is exactly machineStateSize bytes whatever it holds.
bool isVersionedState(const std::uint8_t* bytes, std::size_t size);

// The machine as a versioned state: profile, quirks, speed, the getState block, the memory
// beyond it and the run state between frames. Empty for a native machine, whose state stays
// the machineStateSize-byte block that getState makes.
std::vector<std::uint8_t> saveVersionedState(const VirtualMachine& machine);

// Puts a versioned state into the machine: its profile, quirks, speed and every field, with
// keyPolled cleared and frontend, debugger and program kept. On failure the message is the
// reason for the user (lowercase, ending in a full stop), with the machine untouched.
Result loadVersionedState(VirtualMachine& machine, const std::uint8_t* bytes, std::size_t size);

} // namespace Chip8

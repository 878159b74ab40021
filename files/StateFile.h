#pragma once

#include "vm/Result.h"

#include <cstdint>
#include <string>

namespace Chip8 {
class VirtualMachine;
}

// Files of save-state slot `slot` in the save-state folder `folder`:
// folder/savedstate<slot>.c8state and folder/screenshot<slot>.png.
std::string slotStatePath(const std::string& folder, int slot);
std::string slotPicturePath(const std::string& folder, int slot);

// Largest state file read: a versioned state of any profile, with room to grow.
constexpr std::uint64_t maxStateFileSize = 1 << 20;

// The machine's state as its file holds it: a native machine's state block (exactly
// machineStateSize bytes, as files of earlier versions hold it), or the versioned state
// of any other profile, which also brings back its profile, switches and speed.
std::string stateFileBytes(const Chip8::VirtualMachine& machine);

// Puts the content of a state file into the machine when it is a whole state it can run
// safely: a native block (which puts the machine back on native) or a versioned state;
// clears keyPolled. On failure the message is the reason for the user, with the machine
// untouched. Never reads past `bytes`, whatever they hold.
Chip8::Result applyStateFile(Chip8::VirtualMachine& machine, const std::string& bytes);

// Reads the state file at `path` and puts it into the machine (see applyStateFile).
// On failure the message for the user names the file; the machine is then untouched.
Chip8::Result loadStateFile(const std::string& path, Chip8::VirtualMachine& machine);

// Writes the machine's state file to `path` so that a failure never destroys
// the file that was there.
Chip8::Result writeStateFile(const Chip8::VirtualMachine& machine, const std::string& path);

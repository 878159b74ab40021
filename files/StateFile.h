#pragma once

#include <string>

namespace Chip8 {
class VirtualMachine;
}

// Files of save-state slot `slot` in the save-state folder `folder`:
// folder/savedstate<slot>.c8state and folder/screenshot<slot>.png.
std::string slotStatePath(const std::string& folder, int slot);
std::string slotPicturePath(const std::string& folder, int slot);

// Puts the content of a state file into the machine when it is a whole state
// block (exactly machineStateSize bytes) that the machine can run safely, and
// clears keyPolled. Returns "" on success, else the reason for the user, with the
// machine untouched. Never reads past `bytes`, whatever they hold.
std::string applyStateFile(Chip8::VirtualMachine& machine, const std::string& bytes);

// Writes the machine's state block to `path` so that a failure never destroys
// the file that was there. Returns "" on success, else a message for the user.
std::string writeStateFile(const Chip8::VirtualMachine& machine, const std::string& path);

#pragma once

#include <string>

namespace Chip8 {
class VirtualMachine;
}
namespace sf {
class Image;
}

// Writes the machine's state and `picture` into slot `slot` of `folder`, creating
// the folder when it is missing. Returns "" or the message for the user.
std::string saveSlotFiles(const std::string& folder, int slot, const Chip8::VirtualMachine& machine,
                          const sf::Image& picture);

// Puts the state of slot `slot` of `folder` into the machine. Returns "" or the message
// for the user, with the machine untouched.
std::string loadSlotFiles(const std::string& folder, int slot, Chip8::VirtualMachine& machine);

#pragma once

#include <stdexcept>

namespace Chip8 {

// Raised by the machine for a program word it cannot carry out (an unsupported
// instruction, a call on a full stack, a return on an empty one). The machine is
// left exactly as it was before the word; what() is the message for the user.
class MachineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace Chip8

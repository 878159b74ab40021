#pragma once

#include <cstdint>

namespace Chip8 {

class VirtualMachine;

// Sees every instruction before the machine executes it and may stop the machine.
class IDebugger {
public:
    // Called once by the owner to tell the debugger which machine it watches.
    virtual void attach(VirtualMachine* machine) = 0;
    // Called before every instruction; answer false to stop the machine before it.
    virtual bool onInstruction(std::uint16_t opcode) = 0;

protected:
    ~IDebugger() = default;
};

} // namespace Chip8

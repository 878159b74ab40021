#include "vm/VirtualMachine.h"

namespace Chip8 {

void VirtualMachine::execute(std::uint16_t) {}

} // namespace Chip8

#include "vm/VirtualMachine.h"

namespace Chip8 {

void VirtualMachine::runFrame() {}
void VirtualMachine::singleStep(std::uint64_t) {}
void VirtualMachine::stepInstruction() {}
void VirtualMachine::updateTimers(float) {}
void VirtualMachine::logModeAndStatus() {}

} // namespace Chip8

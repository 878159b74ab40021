#include "vm/MachineState.h"

namespace Chip8 {

std::string checkState(const MachineState&) { return {}; }

} // namespace Chip8

#include "vm/VirtualMachine.h"

namespace Chip8 {

// The COSMAC VIP pad, row by row: 1 2 3 C / 4 5 6 D / 7 8 9 E / A 0 B F.
const std::uint8_t keypadGridToKey[16] = {0x1, 0x2, 0x3, 0xC, 0x4, 0x5, 0x6, 0xD,
                                          0x7, 0x8, 0x9, 0xE, 0xA, 0x0, 0xB, 0xF};
const std::uint8_t keypadKeyToGrid[16] = {13, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 14, 3, 7, 11, 15};

} // namespace Chip8

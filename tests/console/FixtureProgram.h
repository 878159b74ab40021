#pragma once

#include <cstdint>
#include <vector>

// The console's fixture program: 0x200 VA = 5, I = 0x300, BCD of VA at I, call 0x20A, then
// loop at 0x208; 0x20A VA += 1, return.
inline const std::vector<std::uint8_t> fixtureProgram = {0x6A, 0x05, 0xA3, 0x00, 0xFA, 0x33, 0x22, 0x0A,
                                                         0x12, 0x08, 0x7A, 0x01, 0x00, 0xEE};

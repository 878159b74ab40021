#pragma once

#include <cstdint>
#include <vector>

// Lights one more pixel of the top rows about every frame (waiting on the delay timer),
// left to right, row after row: a picture that keeps changing while the machine runs.
// From 0x200 one pixel takes 2 instructions, every later one 9; the loop comes back to the
// draw at 0x202 once a frame.
inline const std::vector<std::uint8_t> slowFill = {
    0xA2, 0x1A, // 200: I = 21A, a one-pixel sprite
    0xD0, 0x11, // 202: draw it at (V0, V1)
    0x70, 0x01, // 204: V0 += 1
    0x30, 0x40, // 206: if V0 = 64 (end of the row) ...
    0x12, 0x0E, // 208: ... else jump 20E
    0x60, 0x00, // 20A: V0 = 0
    0x71, 0x01, // 20C: V1 += 1
    0x62, 0x01, // 20E: V2 = 1
    0xF2, 0x15, // 210: delay timer = V2
    0xF2, 0x07, // 212: V2 = delay timer
    0x32, 0x00, // 214: if V2 = 0 skip ...
    0x12, 0x12, // 216: ... the jump back to 212
    0x12, 0x02, // 218: jump 202
    0x80,       // 21A: the sprite
};

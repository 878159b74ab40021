#pragma once

#include <array>
#include <cstdint>

// The built-in program booted at start-up (loaded at 0x200): it draws a monogram
// of "C8" from 32 tiles of 8 x 8 pixels and then stays in an endless jump.
extern const std::array<std::uint8_t, 288> bootImage;

#pragma once

#include "vm/Result.h"

#include <cstdint>
#include <string>

namespace sf {
class Image;
}

// A cartridge's frames: 160 x 128 pixels, 10,240 bytes of payload each.
constexpr int cartridgeWidth = 160, cartridgeHeight = 128;

// `rgb` (0xRRGGBB) with the bits a cartridge's pixel carries set to `nibble` (see cartridgeNibble).
std::uint32_t cartridgeColour(std::uint32_t rgb, std::uint8_t nibble);

// Encodes `payload` (see cartridgePayload) into the bytes of a cartridge GIF: its length in
// four bytes, then the payload, carried by the pixels of as many frames as it needs. Each
// frame shows `screen` (a machine's display, any size; none when empty) scaled onto a label,
// in colours that differ from the picture's only in the carrying bits. On failure (a payload
// beyond maxPayloadSize) the message says why and `gif` is left as it was.
Chip8::Result encodeCartridge(const std::string& payload, const sf::Image& screen, std::string& gif);

// Encodes `carried` as the pixels' bytes, as they are: encodeCartridge puts the length
// before the payload; a damaged cartridge may say another.
Chip8::Result encodeCartridgeBytes(const std::string& carried, const sf::Image& screen, std::string& gif);

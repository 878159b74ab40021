#pragma once

#include "vm/Result.h"

#include <cstdint>
#include <string>
#include <vector>

// One picture of a GIF: its pixels as indices into its palette.
struct GifFrame {
    std::vector<std::uint32_t> palette; // 0xRRGGBB, 1 to 256 colours; empty: the file's palette
    std::vector<std::uint8_t> pixels;   // width x height indices, row by row
};

// Encodes `frames`, each `width` x `height` pixels, into the bytes of a GIF89a file, with
// `palette` (1 to 256 colours, 0xRRGGBB) for the frames that have none of their own. On
// failure the message says why and `gif` is left as it was.
Chip8::Result encodeGif(int width, int height, const std::vector<std::uint32_t>& palette,
                        const std::vector<GifFrame>& frames, std::string& gif);

#pragma once

#include "vm/Result.h"

#include <string>

namespace sf {
class Image;
}

// Encodes `picture` as PNG bytes into `bytes`, for a file at `path` (named in the
// message). On failure `bytes` is left as it was.
Chip8::Result encodePicture(const sf::Image& picture, const std::string& path, std::string& bytes);

// Writes `picture` as a PNG file at `path` so that a failure never destroys the
// file that was there.
Chip8::Result writePictureFile(const sf::Image& picture, const std::string& path);

// Removes the scratch files of pictures that a process, killed while it encoded,
// left in the temporary folder; those of running processes stay.
void removePictureScratchLeftovers();

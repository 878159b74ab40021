#pragma once

#include <string>

namespace sf {
class Image;
}

// Encodes `picture` as PNG bytes into `bytes`, for a file at `path` (named in the
// message). Returns "" on success, else a message for the user; `bytes` is then
// left as it was.
std::string encodePicture(const sf::Image& picture, const std::string& path, std::string& bytes);

// Writes `picture` as a PNG file at `path` so that a failure never destroys the
// file that was there. Returns "" on success, else a message for the user.
std::string writePictureFile(const sf::Image& picture, const std::string& path);

// Removes the scratch files of pictures that a process, killed while it encoded,
// left in the temporary folder; those of running processes stay.
void removePictureScratchLeftovers();

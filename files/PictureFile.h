#pragma once

#include <string>

namespace sf {
class Image;
}

// Writes `picture` as a PNG file at `path` so that a failure never destroys the
// file that was there. Returns "" on success, else a message for the user.
std::string writePictureFile(const sf::Image& picture, const std::string& path);

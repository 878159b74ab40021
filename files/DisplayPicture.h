#pragma once

#include <SFML/Graphics/Color.hpp>

#include <cstdint>

namespace Chip8 {
class VirtualMachine;
}
namespace sf {
class Image;
}

// The colour of a display cell wherever the machine picture is shown (the window's
// screen, --screenshot, slot previews): a cell of value v is (v, v, v), an unlit cell
// (value 0) the green backdrop.
sf::Color cellColour(std::uint8_t cell);

// The machine's current display view, one pixel per cell, in cellColour.
sf::Image displayPicture(Chip8::VirtualMachine& machine);

#include "files/DisplayPicture.h"

#include "vm/VirtualMachine.h"

#include <SFML/Graphics/Image.hpp>

sf::Color cellColour(std::uint8_t cell)
{
    return cell == 0 ? sf::Color(0, 200, 0) : sf::Color(cell, cell, cell);
}

sf::Image displayPicture(Chip8::VirtualMachine& machine)
{
    const Chip8::DisplayView& view = machine.getDisplay();
    sf::Image picture;
    picture.create(view.width, view.height, cellColour(0));
    for (unsigned y = 0; y < view.height; ++y)
        for (unsigned x = 0; x < view.width; ++x) {
            const std::uint8_t cell = view.pixels[y * view.width + x];
            if (cell != 0)
                picture.setPixel(x, y, cellColour(cell));
        }
    return picture;
}

/*
 * Paints display cells as a picture, one pixel each, through a palette of four colours.
 * programPalette chooses that palette from the machine and the origin of the program's facts,
 * filling gaps from the machine's default.
 */
#include "files/DisplayPicture.h"

#include "vm/VirtualMachine.h"

#include <SFML/Graphics/Image.hpp>

#include <algorithm>

const Palette classicPalette = {sf::Color(0, 200, 0), sf::Color(1, 1, 1), sf::Color(2, 2, 2), sf::Color(3, 3, 3)};
const Palette xoChipPalette = {sf::Color(0, 200, 0), sf::Color(1, 1, 1), sf::Color(200, 40, 40),
                               sf::Color(240, 220, 60)};

Palette paletteFromRgb(const std::vector<std::uint32_t>& colours, const Palette& fallback)
{
    Palette palette = fallback;
    // sf::Color takes 0xRRGGBBAA, so the value moves up a byte and gets full opacity: 0x00C800
    // becomes 0x00C800FF.
    for (std::size_t index = 0; index < std::min(colours.size(), palette.size()); ++index)
        palette[index] = sf::Color(colours[index] << 8 | 0xFFu);
    return palette;
}

Palette programPalette(const Chip8::Profile& profile, const ProgramFacts* facts)
{
    const bool xoChip = Chip8::runsXoChip(profile);
    const Palette& fallback = xoChip ? xoChipPalette : classicPalette;
    // Facts that are not from a cartridge count only on XO-CHIP; null facts give the default.
    return facts && (xoChip || facts->fromCartridge) ? paletteFromRgb(facts->pixelColours, fallback) : fallback;
}

sf::Image displayPicture(Chip8::VirtualMachine& machine, const Palette& palette)
{
    return displayPicture(machine.getDisplay(), palette);
}

sf::Image displayPicture(const Chip8::DisplayView& view, const Palette& palette)
{
    sf::Image picture;
    // Filled with the background first, so the loop only has to set non-zero cells.
    picture.create(view.width, view.height, cellColour(0, palette));
    for (unsigned y = 0; y < view.height; ++y)
        for (unsigned x = 0; x < view.width; ++x) {
            const std::uint8_t cell = view.pixels[y * view.width + x];
            if (cell != 0)
                picture.setPixel(x, y, cellColour(cell, palette));
        }
    return picture;
}

#pragma once

#include "files/ProgramDatabase.h"

#include <SFML/Graphics/Color.hpp>

#include <array>
#include <cstdint>
#include <vector>

namespace Chip8 {
class VirtualMachine;
struct DisplayView;
struct Profile;
}
namespace sf {
class Image;
}

// Four colours, one per display cell value: 0 the background, 1 plane 1, 2 plane 2,
// 3 where both planes are lit.
using Palette = std::array<sf::Color, 4>;

// The single-plane machines' look: a green backdrop and lit cells of (1, 1, 1).
extern const Palette classicPalette;
// XO-CHIP's default: the classic two, then a red plane 2 and a yellow overlap.
extern const Palette xoChipPalette;

// A palette of 0xRRGGBB values (the program database's and the settings' form);
// values beyond the fourth are ignored, missing ones come from `fallback`.
Palette paletteFromRgb(const std::vector<std::uint32_t>& colours, const Palette& fallback);

// The colours a program shows in on `profile`, the user's palette aside: a cartridge's own
// (`facts` from it) on any machine, the database's `facts` on XO-CHIP over its default, else
// the classic look.
Palette programPalette(const Chip8::Profile& profile, const ProgramFacts* facts);

// The colour of a display cell wherever the machine picture is shown (the window's
// screen, --screenshot, slot previews): the palette's entry for values 0 to 3; a larger
// value (only a state file can put one there) shows as the grey (v, v, v) it always did.
inline sf::Color cellColour(std::uint8_t cell, const Palette& palette = classicPalette)
{
    return cell < palette.size() ? palette[cell] : sf::Color(cell, cell, cell);
}

// The machine's current display view, one pixel per cell, in cellColour.
sf::Image displayPicture(Chip8::VirtualMachine& machine, const Palette& palette = classicPalette);
// The display cells of `view`, one pixel per cell, in cellColour.
sf::Image displayPicture(const Chip8::DisplayView& view, const Palette& palette = classicPalette);

/*
 * Stores bytes in the palette indices of a GIF's pixels. A four-byte length goes before the
 * payload, then each byte is split into two nibbles, one a pixel, over as many copies of one label
 * picture as they fill. Each label colour has 16 palette entries that differ only in four low
 * colour bits, so the choice of entry carries a nibble while the picture hardly changes. encodeGif
 * makes the file from the palette and frames.
 */
#include "files/CartridgeWriter.h"

#include "files/Cartridge.h"
#include "files/GifEncoder.h"

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <map>
#include <vector>

using Chip8::Result;

namespace {

constexpr std::uint32_t bodyColour = 0x505058, rimColour = 0x202024;
// Where the screen sits on the label, 128 x 64 pixels.
constexpr int screenLeft = 16, screenTop = 20, screenWidth = 128, screenHeight = 64;
// A palette of 256 colours has room for 16 picture colours, each in its 16 carrying variants.
constexpr std::size_t maxPictureColours = 16;

// The label every frame shows: the screen, scaled to fill its place, in a rim on the body.
std::vector<std::uint32_t> labelPicture(const sf::Image& screen)
{
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(cartridgeWidth * cartridgeHeight), bodyColour);
    const auto put = [&picture](int x, int y, std::uint32_t rgb) {
        picture[static_cast<std::size_t>(y * cartridgeWidth + x)] = rgb;
    };
    // The rim is first filled as a whole, x 14 to 145 and y 18 to 85; the screen then covers all
    // but its two-pixel border.
    for (int y = screenTop - 2; y < screenTop + screenHeight + 2; ++y)
        for (int x = screenLeft - 2; x < screenLeft + screenWidth + 2; ++x)
            put(x, y, rimColour);
    const sf::Vector2u size = screen.getSize();
    // An empty image has no pixel to sample, so its place stays in the rim colour.
    if (size.x == 0 || size.y == 0)
        return picture;
    for (int y = 0; y < screenHeight; ++y)
        for (int x = 0; x < screenWidth; ++x) {
            // Nearest cell, multiplied before dividing so that nothing is lost: at width 64, x =
            // 127 reads column 127 * 64 / 128 = 63, the last.
            const sf::Color cell = screen.getPixel(static_cast<unsigned>(x) * size.x / screenWidth,
                                                   static_cast<unsigned>(y) * size.y / screenHeight);
            put(screenLeft + x, screenTop + y, std::uint32_t(cell.r) << 16 | std::uint32_t(cell.g) << 8 | cell.b);
        }
    return picture;
}

} // namespace

std::uint32_t cartridgeColour(std::uint32_t rgb, std::uint8_t nibble)
{
    // Bit 3 goes to red's lowest bit, bits 2 and 1 to green's lowest two, bit 0 to blue's lowest:
    // 0x505058 with 15 gives 0x515359.
    return (rgb & 0xFEFCFEu) | std::uint32_t(nibble & 8u) << 13 | std::uint32_t(nibble & 6u) << 7 | (nibble & 1u);
}

Result encodeCartridge(const std::string& payload, const sf::Image& screen, std::string& gif)
{
    if (payload.size() > maxPayloadSize)
        return Result::failure("its cartridge payload would be " + std::to_string(payload.size()) +
                               " bytes, more than the " + std::to_string(maxPayloadSize) + " a cartridge may carry");
    std::string carried;
    // Highest byte first: a length of 300 is written 00 00 01 2C.
    for (int shift = 24; shift >= 0; shift -= 8)
        carried += static_cast<char>(payload.size() >> shift & 0xFF);
    return encodeCartridgeBytes(carried + payload, screen, gif);
}

Result encodeCartridgeBytes(const std::string& carried, const sf::Image& screen, std::string& gif)
{
    // The picture's colours, each given 16 palette entries: index 16 c + n shows colour c carrying n.
    const std::vector<std::uint32_t> picture = labelPicture(screen);
    std::map<std::uint32_t, std::uint8_t> colourIndex;
    std::vector<std::uint32_t> palette;
    // Entries are pushed in the order the colours get their index, which is what makes 16 c + n
    // hold. The corner pixel comes first, so colour 0 is the body's.
    for (const std::uint32_t rgb : picture)
        if (colourIndex.size() < maxPictureColours && colourIndex.emplace(rgb, static_cast<std::uint8_t>(colourIndex.size())).second)
            for (std::uint8_t nibble = 0; nibble < 16; ++nibble)
                palette.push_back(cartridgeColour(rgb, nibble));
    std::vector<std::uint8_t> base(picture.size());
    for (std::size_t pixel = 0; pixel < picture.size(); ++pixel) {
        const auto found = colourIndex.find(picture[pixel]);
        base[pixel] = static_cast<std::uint8_t>(16 * (found == colourIndex.end() ? 0 : found->second)); // beyond 16 colours: the first
    }

    const std::size_t nibbles = 2 * carried.size();
    // Rounded up, and at least one frame so that empty input still gives a picture: 10,240 bytes
    // fill 20,480 pixels exactly, one byte more needs a second frame.
    std::vector<GifFrame> frames(std::max<std::size_t>(1, (nibbles + picture.size() - 1) / picture.size()));
    for (std::size_t frame = 0; frame < frames.size(); ++frame) {
        std::vector<std::uint8_t>& pixels = frames[frame].pixels;
        pixels = base;
        for (std::size_t pixel = 0; pixel < pixels.size(); ++pixel) {
            const std::size_t at = frame * pixels.size() + pixel;
            // Pixels after the last nibble keep their base index, which carries 0.
            if (at >= nibbles)
                break;
            const auto byte = static_cast<unsigned char>(carried[at / 2]);
            // High nibble first: 0xA7 adds 10 to one pixel and 7 to the next. The base is a
            // multiple of 16, so the sum stays within its colour's entries.
            pixels[pixel] = static_cast<std::uint8_t>(pixels[pixel] + (at % 2 == 0 ? byte >> 4 : byte & 15));
        }
    }
    return encodeGif(cartridgeWidth, cartridgeHeight, palette, frames, gif);
}

// Writes an Octo cartridge: a GIF whose pixels' palette colours carry a JSON payload (a
// program's source and its options), four bits a pixel, as chip8vm reads one.
//
//   make_cartridge PAYLOAD.json OUT.gif [--frame-bytes N] [--length N]
//
// The payload is stored as it is, after its length in four bytes (most significant first;
// --length writes another length, for a damaged cartridge).
// The pixels fill frames of 32 x 16 (256 bytes each; N bytes, 32 pixels wide when they fit); every frame has a palette of its
// own with the sixteen colours in a different order, so that a reader must look each pixel
// up in its own frame's palette.

#include <gif_lib.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The colour whose low bits carry `nibble`, over a grey so that the picture is not black.
GifColorType colourOf(unsigned nibble)
{
    const std::uint32_t rgb = 0x606060u | (nibble & 8u) << 13 | (nibble & 6u) << 7 | (nibble & 1u);
    return GifColorType{static_cast<GifByteType>(rgb >> 16), static_cast<GifByteType>(rgb >> 8),
                        static_cast<GifByteType>(rgb)};
}

int fail(const std::string& message)
{
    std::cerr << "make_cartridge: " << message << '\n';
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    const char* const usage = "usage: make_cartridge PAYLOAD.json OUT.gif [--frame-bytes N] [--length N]";
    if (argc < 3 || argc % 2 == 0)
        return fail(usage);
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
        return fail(std::string("cannot read ") + argv[1]);
    const std::string payload{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    int frameBytes = 256;
    std::uint32_t length = static_cast<std::uint32_t>(payload.size());
    for (int index = 3; index + 1 < argc; index += 2) {
        const std::string name = argv[index];
        if (name == "--frame-bytes")
            frameBytes = std::stoi(argv[index + 1]);
        else if (name == "--length")
            length = static_cast<std::uint32_t>(std::stoul(argv[index + 1]));
        else
            return fail(usage);
    }
    if (frameBytes < 1 || frameBytes > 4096)
        return fail("--frame-bytes takes 1 to 4096");

    std::vector<unsigned> nibbles;
    for (int shift = 28; shift >= 0; shift -= 4)
        nibbles.push_back(length >> shift & 15u);
    for (const char byte : payload) {
        nibbles.push_back(static_cast<unsigned char>(byte) >> 4);
        nibbles.push_back(static_cast<unsigned char>(byte) & 15u);
    }
    const int width = frameBytes % 16 == 0 ? 32 : frameBytes * 2;
    const int height = frameBytes * 2 / width;
    const std::size_t framePixels = static_cast<std::size_t>(width * height);
    nibbles.resize((nibbles.size() + framePixels - 1) / framePixels * framePixels, 0); // the last frame filled up

    int error = 0;
    GifFileType* gif = EGifOpenFileName(argv[2], false, &error);
    if (!gif)
        return fail(std::string("cannot write ") + argv[2] + ": " + GifErrorString(error));
    EGifSetGifVersion(gif, true);
    bool written = EGifPutScreenDesc(gif, width, height, 4, 0, nullptr) != GIF_ERROR;
    for (std::size_t frame = 0; written && frame * framePixels < nibbles.size(); ++frame) {
        // Frame k shows nibble n with palette index (n + k) % 16.
        ColorMapObject* palette = GifMakeMapObject(16, nullptr);
        for (unsigned index = 0; index < 16; ++index)
            palette->Colors[index] = colourOf((index + 16 - frame % 16) % 16);
        written = EGifPutImageDesc(gif, 0, 0, width, height, false, palette) != GIF_ERROR;
        GifFreeMapObject(palette);
        std::vector<GifPixelType> line(static_cast<std::size_t>(width));
        for (int row = 0; written && row < height; ++row) {
            for (int column = 0; column < width; ++column)
                line[static_cast<std::size_t>(column)] = static_cast<GifPixelType>(
                    (nibbles[frame * framePixels + static_cast<std::size_t>(row * width + column)] + frame) % 16);
            written = EGifPutLine(gif, line.data(), width) != GIF_ERROR;
        }
    }
    if (!written)
        error = gif->Error;
    int closeError = 0;
    const bool closed = EGifCloseFile(gif, &closeError) != GIF_ERROR;
    if (!written || !closed)
        return fail(std::string("cannot write ") + argv[2] + ": " + GifErrorString(written ? closeError : error));
    return 0;
}

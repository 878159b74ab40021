/*
 * Builds a GIF in memory through giflib. encodeGif opens a giflib file whose output callback
 * appends to a local string, putFrames checks and writes the screen description and the frames,
 * and closing completes the file. The string moves into the caller's `gif` only after both writing
 * and closing have succeeded, so a failure half-way leaves that as it was.
 */
#include "files/GifEncoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <memory>

using Chip8::Result;

namespace {

Result gifFailure(int code)
{
    // giflib gives null for a code it has no text for, and a string cannot be built from null.
    const char* const text = GifErrorString(code);
    return Result::failure(text ? text : "the GIF cannot be written");
}

// Collects what giflib writes.
int writeGifOutput(GifFileType* gif, const GifByteType* data, int size)
{
    // UserData is the string given to EGifOpen. giflib takes a returned count other than `size` as
    // a failed write.
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
    return size;
}

struct PaletteFree {
    void operator()(ColorMapObject* palette) const { GifFreeMapObject(palette); }
};
using GifPalette = std::unique_ptr<ColorMapObject, PaletteFree>;

// giflib's palette of `colours`, padded to the power of two it needs; null for none.
GifPalette gifPalette(const std::vector<std::uint32_t>& colours)
{
    if (colours.empty() || colours.size() > 256)
        return nullptr;
    int size = 2;
    // Doubles until all fit: 5 colours get 8 entries, a single one gets 2, and 256 stay 256.
    while (size < static_cast<int>(colours.size()))
        size *= 2;
    GifPalette palette(GifMakeMapObject(size, nullptr));
    // The casts keep the low eight bits of each shift: 0x505058 gives 0x50, 0x50, 0x58. The
    // palette is null here when giflib could not allocate it.
    for (std::size_t index = 0; palette && index < colours.size(); ++index)
        palette->Colors[index] = GifColorType{static_cast<GifByteType>(colours[index] >> 16),
                                              static_cast<GifByteType>(colours[index] >> 8),
                                              static_cast<GifByteType>(colours[index])};
    return palette;
}

// Writes the frames after the file's header; on failure, why.
Result putFrames(GifFileType* gif, int width, int height, const std::vector<std::uint32_t>& colours,
                 const std::vector<GifFrame>& frames)
{
    const GifPalette palette = gifPalette(colours);
    if (!palette)
        return Result::failure("a GIF palette holds 1 to 256 colours");
    // Must come before the screen description, which writes the version into the header.
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, width, height, palette->BitsPerPixel, 0, palette.get()) == GIF_ERROR)
        return gifFailure(gif->Error);
    const std::size_t framePixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (const GifFrame& frame : frames) {
        const GifPalette own = gifPalette(frame.palette);
        // This is the padded count, so with 5 colours the indices up to 7 pass the check below.
        const int colourCount = own ? own->ColorCount : palette->ColorCount;
        // The size must match before the rows are copied, as each copy reads a full `width`
        // pixels. A null `own` is fine only for a frame that asked for the file's palette.
        if (frame.pixels.size() != framePixels || (!frame.palette.empty() && !own))
            return Result::failure("a GIF frame does not match the picture's size or has no palette");
        for (const std::uint8_t pixel : frame.pixels)
            if (pixel >= colourCount)
                return Result::failure("a GIF frame's pixel is not in its palette");
        if (EGifPutImageDesc(gif, 0, 0, width, height, false, own.get()) == GIF_ERROR)
            return gifFailure(gif->Error);
        // giflib wants a line it may write to, while the frame is const, so each row is copied
        // here first.
        std::vector<GifPixelType> line(static_cast<std::size_t>(width));
        for (std::size_t row = 0; row < static_cast<std::size_t>(height); ++row) {
            std::copy_n(frame.pixels.begin() + static_cast<std::ptrdiff_t>(row * line.size()), line.size(), line.begin());
            if (EGifPutLine(gif, line.data(), width) == GIF_ERROR)
                return gifFailure(gif->Error);
        }
    }
    return {};
}

} // namespace

Result encodeGif(int width, int height, const std::vector<std::uint32_t>& palette, const std::vector<GifFrame>& frames,
                 std::string& gif)
{
    // The format stores width and height in 16 bits each.
    if (width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF)
        return Result::failure("a GIF picture is 1 to 65535 pixels wide and high");
    std::string bytes;
    int error = 0;
    GifFileType* file = EGifOpen(&bytes, writeGifOutput, &error);
    if (!file)
        return gifFailure(error);
    const Result put = putFrames(file, width, height, palette, frames);
    // Closing writes the trailer and frees the file, whatever happened before.
    const bool closed = EGifCloseFile(file, &error) != GIF_ERROR;
    // The writing error goes first: it is the cause, whatever closing reported after it.
    if (!put)
        return put;
    if (!closed)
        return gifFailure(error);
    gif = std::move(bytes);
    return {};
}

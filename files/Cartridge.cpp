#include "files/Cartridge.h"

#include "files/ProgramFile.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

using Chip8::Result;

namespace {

// Largest cartridge file read: far beyond any real cartridge's.
constexpr std::uint64_t maxCartridgeSize = 64 * 1024 * 1024;

Result refused(const std::string& path, const std::string& reason)
{
    return Result::failure(loadFailureText(path, reason + "."));
}

Result notCartridge(const std::string& path, const Result& reason)
{
    return refused(path, "not a cartridge (" + reason.message() + ")");
}

// Hands giflib the file's bytes from memory.
struct GifInput {
    const std::string* bytes;
    std::size_t offset = 0;
};

int readGifInput(GifFileType* gif, GifByteType* buffer, int size)
{
    auto& input = *static_cast<GifInput*>(gif->UserData);
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(size), input.bytes->size() - input.offset);
    std::memcpy(buffer, input.bytes->data() + input.offset, count);
    input.offset += count;
    return static_cast<int>(count);
}

// giflib's reason in the user's words where ours are plainer.
std::string gifError(int code)
{
    if (code == D_GIF_ERR_READ_FAILED)
        return "the file ends too soon";
    const char* const text = GifErrorString(code);
    return text ? text : "unreadable GIF data";
}

struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
    }
};

// The rows of an interlaced frame come in four passes; the row each line read goes to.
std::vector<int> rowOrder(int height, bool interlaced)
{
    std::vector<int> rows;
    if (!interlaced) {
        for (int row = 0; row < height; ++row)
            rows.push_back(row);
        return rows;
    }
    const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int row = starts[pass]; row < height; row += steps[pass])
            rows.push_back(row);
    return rows;
}

// Reads the bits the frames' pixels carry until the payload is whole; on failure, what is wrong.
Result readNibbles(GifFileType* gif, std::vector<std::uint8_t>& nibbles)
{
    std::uint64_t wanted = 8; // the length first; then the payload's two pixels a byte
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    while (nibbles.size() < wanted) {
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            return Result::failure(gifError(gif->Error));
        if (type == TERMINATE_RECORD_TYPE)
            return Result::failure(nibbles.size() < 8 ? "it holds no payload" : "its payload is cut short");
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* extension = nullptr;
            if (DGifGetExtension(gif, &code, &extension) == GIF_ERROR)
                return Result::failure(gifError(gif->Error));
            while (extension)
                if (DGifGetExtensionNext(gif, &extension) == GIF_ERROR)
                    return Result::failure(gifError(gif->Error));
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR)
            return Result::failure(gifError(gif->Error));
        const GifImageDesc& frame = gif->Image;
        const ColorMapObject* palette = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
        if (!palette)
            return Result::failure("a frame has no palette");
        // A frame's rows may come interlaced, but its pixels count in picture order.
        const std::size_t start = nibbles.size();
        const std::size_t width = static_cast<std::size_t>(std::max(frame.Width, 0));
        const std::size_t pixels = width * static_cast<std::size_t>(std::max(frame.Height, 0));
        // Held whole in memory: a frame beyond any payload's needs is not a cartridge's.
        if (pixels > 8 + 2 * maxPayloadSize)
            return Result::failure("a frame of " + std::to_string(frame.Width) + " x " + std::to_string(frame.Height) +
                                   " pixels is larger than any cartridge's");
        nibbles.resize(start + pixels);
        std::vector<GifPixelType> line(width);
        for (const int row : rowOrder(frame.Height, frame.Interlace)) {
            if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR)
                return Result::failure(gifError(gif->Error));
            for (std::size_t column = 0; column < width; ++column) {
                if (line[column] >= palette->ColorCount)
                    return Result::failure("a pixel's colour is not in its frame's palette");
                const GifColorType& colour = palette->Colors[line[column]];
                nibbles[start + static_cast<std::size_t>(row) * width + column] =
                    cartridgeNibble(std::uint32_t(colour.Red) << 16 | std::uint32_t(colour.Green) << 8 | colour.Blue);
            }
        }
        if (nibbles.size() >= 8 && wanted == 8) {
            std::uint64_t length = 0;
            for (int index = 0; index < 8; ++index)
                length = length << 4 | nibbles[static_cast<std::size_t>(index)];
            if (length > maxPayloadSize)
                return Result::failure("its payload would be " + std::to_string(length) + " bytes long, more than the " +
                                       std::to_string(maxPayloadSize) + " a cartridge may carry");
            wanted = 8 + 2 * length;
        }
    }
    nibbles.resize(wanted);
    return {};
}

} // namespace

std::uint8_t cartridgeNibble(std::uint32_t rgb)
{
    return static_cast<std::uint8_t>(((rgb >> 13) & 8) | ((rgb >> 7) & 6) | (rgb & 1));
}

Result readCartridge(const std::string& path, Cartridge& cartridge)
{
    std::string bytes;
    if (Result read = readFileBytes(path, maxCartridgeSize, bytes); !read)
        return read;
    GifInput input{&bytes};
    int error = 0;
    const std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&input, readGifInput, &error));
    if (!gif)
        return notCartridge(path, Result::failure(gifError(error)));
    std::vector<std::uint8_t> nibbles;
    if (const Result read = readNibbles(gif.get(), nibbles); !read)
        return notCartridge(path, read);
    std::string payload;
    for (std::size_t index = 8; index + 1 < nibbles.size(); index += 2)
        payload += static_cast<char>(nibbles[index] << 4 | nibbles[index + 1]);
    if (const Result read = readCartridgePayload(payload, cartridge); !read)
        return refused(path, read.message());
    return {};
}

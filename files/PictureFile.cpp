#include "files/PictureFile.h"

#include "files/ProgramFile.h"
#include "platform/AtomicFile.h"

#include <SFML/Graphics/Image.hpp>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

using Chip8::Result;

namespace {

// Scratch pictures are "chip8vm-picture-PID-XXXXXX.png", so that a leftover can be
// told from the file of an encoding that is still running.
const std::string scratchPrefix = "chip8vm-picture-";
constexpr std::size_t scratchRandomLength = 6;

std::filesystem::path temporaryFolder()
{
    std::error_code noTemporaryFolder;
    std::filesystem::path folder = std::filesystem::temp_directory_path(noTemporaryFolder);
    return noTemporaryFolder ? std::filesystem::path("/tmp") : folder;
}

// The process that made scratch file `name`: 0 for a name of the older form without
// one, -1 for any other name.
long scratchOwner(const std::string& name)
{
    const std::size_t tail = scratchRandomLength + 4; // "XXXXXX.png"
    if (name.rfind(scratchPrefix, 0) != 0 || name.size() < scratchPrefix.size() + tail ||
        name.compare(name.size() - 4, 4, ".png") != 0)
        return -1;
    const std::string middle = name.substr(scratchPrefix.size(), name.size() - scratchPrefix.size() - tail);
    if (middle.empty())
        return 0;
    if (middle.size() < 2 || middle.back() != '-' || middle.size() > 10)
        return -1;
    for (std::size_t i = 0; i + 1 < middle.size(); ++i)
        if (middle[i] < '0' || middle[i] > '9')
            return -1;
    return std::stol(middle.substr(0, middle.size() - 1));
}

} // namespace

Result encodePicture(const sf::Image& picture, const std::string& path, std::string& bytes)
{
    // The graphics library only encodes into a named file (chosen by its
    // extension), so the PNG is made in a scratch file and read back.
    std::string scratch =
        (temporaryFolder() / (scratchPrefix + std::to_string(getpid()) + "-XXXXXX.png")).string();
    const int descriptor = mkstemps(scratch.data(), 4);
    if (descriptor < 0)
        return Result::failure("Cannot write \"" + path + "\": no scratch file for the picture.");
    close(descriptor);

    std::string encoded;
    const bool done = picture.saveToFile(scratch) && readFileBytes(scratch, UINT64_MAX, encoded);
    unlink(scratch.c_str());
    if (!done)
        return Result::failure("Cannot write \"" + path + "\": the picture could not be encoded.");
    bytes = std::move(encoded);
    return {};
}

Result writePictureFile(const sf::Image& picture, const std::string& path)
{
    std::string bytes;
    if (Result encoded = encodePicture(picture, path, bytes); !encoded)
        return encoded;
    return Platform::writeFileAtomically(path, bytes.data(), bytes.size());
}

void removePictureScratchLeftovers()
{
    namespace fs = std::filesystem;
    std::error_code error;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator entry(temporaryFolder(), error), end; !error && entry != end; entry.increment(error)) {
        const long owner = scratchOwner(entry->path().filename().string());
        std::error_code ignored;
        if (owner < 0 || !entry->is_regular_file(ignored) || entry->is_symlink(ignored))
            continue;
        // A name without its process comes from an older version: only an hour's age
        // tells that its encoding is over.
        const bool over = owner > 0 ? !Platform::processExists(owner)
                                    : now - entry->last_write_time(ignored) > std::chrono::hours(1);
        if (over)
            fs::remove(entry->path(), ignored);
    }
}

#include "files/PictureFile.h"

#include "files/ProgramFile.h"
#include "platform/AtomicFile.h"

#include <SFML/Graphics/Image.hpp>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

std::string writePictureFile(const sf::Image& picture, const std::string& path)
{
    // The graphics library only encodes into a named file (chosen by its
    // extension), so the PNG is made in a scratch file and then placed with the
    // same atomic write as every other file.
    std::error_code noTemporaryFolder;
    std::filesystem::path folder = std::filesystem::temp_directory_path(noTemporaryFolder);
    if (noTemporaryFolder)
        folder = "/tmp";
    std::string scratch = (folder / "chip8vm-picture-XXXXXX.png").string();
    const int descriptor = mkstemps(scratch.data(), 4);
    if (descriptor < 0)
        return "Cannot write \"" + path + "\": no scratch file for the picture.";
    close(descriptor);

    std::string bytes;
    const bool encoded = picture.saveToFile(scratch) && readFileBytes(scratch, UINT64_MAX, bytes).empty();
    unlink(scratch.c_str());
    if (!encoded)
        return "Cannot write \"" + path + "\": the picture could not be encoded.";
    return Platform::writeFileAtomically(path, bytes.data(), bytes.size());
}

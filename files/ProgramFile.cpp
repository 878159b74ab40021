#include "files/ProgramFile.h"

#include "vm/VirtualMachine.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

std::string refusal(const std::string& path, const std::string& reason)
{
    return "Cannot load \"" + path + "\": " + reason;
}

std::string sizeRefusal(const std::string& path, std::uint64_t size, std::uint64_t maxSize)
{
    return refusal(path, "it is " + std::to_string(size) + " bytes, more than the " + std::to_string(maxSize) +
                             " bytes that fit.");
}

} // namespace

std::string readFileBytes(const std::string& path, std::uint64_t maxSize, std::string& bytes)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error)
        return refusal(path, error.message() + ".");
    if (fs::is_directory(status))
        return refusal(path, "it is a folder, not a file.");
    // A device or pipe may never end; only plain files have a size to check.
    if (!fs::is_regular_file(status))
        return refusal(path, "it is not a regular file.");
    const std::uintmax_t size = fs::file_size(path, error);
    if (error)
        return refusal(path, error.message() + ".");
    if (size > maxSize)
        return sizeRefusal(path, size, maxSize);

    std::ifstream file(path, std::ios::binary);
    if (!file)
        return refusal(path, std::string(std::strerror(errno)) + ".");
    std::string content(static_cast<std::size_t>(size), '\0');
    file.read(content.data(), static_cast<std::streamsize>(size));
    if (static_cast<std::uintmax_t>(file.gcount()) != size || file.peek() != std::ifstream::traits_type::eof())
        return refusal(path, "it changed or could not be read to its end.");
    bytes = std::move(content);
    return "";
}

std::string loadProgramFile(const std::string& path, std::vector<std::uint8_t>& image, Chip8::VirtualMachine& machine,
                            const ProgramSizeLimit& limit)
{
    std::string bytes;
    const std::string error = readFileBytes(path, limit ? largestProgramSize : maxProgramSize, bytes);
    if (!error.empty())
        return error;
    // An empty file is most likely a failed download or copy: running it would only
    // throw the user's game away for a blank machine.
    if (bytes.empty())
        return refusal(path, "it is empty, and a program needs at least one instruction.");
    std::vector<std::uint8_t> program(bytes.begin(), bytes.end());
    if (limit) {
        const std::uint64_t maxSize = limit(program);
        if (program.size() > maxSize)
            return sizeRefusal(path, program.size(), maxSize);
    }
    // The machine keeps a pointer to `image` to reload it on Stop, so the vector
    // itself stays; only its contents change.
    image.assign(program.begin(), program.end());
    machine.loadProgram(image);
    return "";
}

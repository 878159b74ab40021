#include "files/ProgramFile.h"

#include "assembler/Project.h"
#include "files/Cartridge.h"
#include "files/FileKind.h"
#include "vm/PrintableText.h"
#include "vm/VirtualMachine.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

using Chip8::Result;

std::string loadFailureText(const std::string& path, const std::string& reason)
{
    // A name is the user's or a file's: shown so that it can neither drive the terminal nor fill it.
    return "Cannot load \"" + Chip8::printableText(path, 1024) + "\": " + reason;
}

namespace {

Result refusal(const std::string& path, const std::string& reason)
{
    return Result::failure(loadFailureText(path, reason));
}

// `what` is "it is" for a file, "it assembles to" for a source's program.
std::string sizeReason(const std::string& what, std::uint64_t size, std::uint64_t maxSize)
{
    return what + " " + std::to_string(size) + " bytes, more than the " + std::to_string(maxSize) + " bytes that fit.";
}

} // namespace

bool hasFileExtension(const std::string& path, std::string_view extension)
{
    if (path.size() < extension.size())
        return false;
    return std::equal(extension.begin(), extension.end(), path.end() - static_cast<std::ptrdiff_t>(extension.size()),
                      [](char wanted, char found) {
                          return wanted == std::tolower(static_cast<unsigned char>(found));
                      });
}

namespace {

// Reads the file whole into `bytes`; answers why it cannot, "" when it could.
std::string readFailure(const std::string& path, std::uint64_t maxSize, std::string& bytes)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error)
        return error.message() + ".";
    if (fs::is_directory(status))
        return "it is a folder, not a file.";
    // A device or pipe may never end; only plain files have a size to check.
    if (!fs::is_regular_file(status))
        return "it is not a regular file.";
    const std::uintmax_t size = fs::file_size(path, error);
    if (error)
        return error.message() + ".";
    if (size > maxSize)
        return sizeReason("it is", size, maxSize);

    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::string(std::strerror(errno)) + ".";
    std::string content(static_cast<std::size_t>(size), '\0');
    file.read(content.data(), static_cast<std::streamsize>(size));
    if (static_cast<std::uintmax_t>(file.gcount()) != size || file.peek() != std::ifstream::traits_type::eof())
        return "it changed or could not be read to its end.";
    bytes = std::move(content);
    return "";
}

} // namespace

Result readFileBytes(const std::string& path, std::uint64_t maxSize, std::string& bytes)
{
    const std::string failure = readFailure(path, maxSize, bytes);
    return failure.empty() ? Result() : refusal(path, failure);
}

Result assembleFile(const std::string& path, FileProgram& program, const Defines& defines)
{
    const bool cartridgeFile = fileKindOf(path) == FileKind::Cartridge;
    Cartridge cartridge;
    if (Result read = cartridgeFile ? readCartridge(path, cartridge)
                                    : readFileBytes(path, maxSourceSize, cartridge.source);
        !read)
        return read;
    // The preprocessor's fault names the file as its `:include` does; the reader says only why.
    const Assembler::FileReader readIncluded = [](const std::string& included, std::string& bytes) {
        const std::string failure = readFailure(included, maxSourceSize, bytes);
        return failure.empty() ? Result() : Result::failure(failure);
    };
    Assembler::ProjectAssembly assembled = Assembler::assembleProject(path, cartridge.source, readIncluded, defines);
    if (!assembled.result)
        return Result::failure(assembled.result.fault().text());
    program.bytes = std::move(assembled.result.program().bytes);
    program.debug = std::move(assembled.result.program().debug);
    program.options = std::move(assembled.options);
    program.source = std::move(assembled.text);
    program.cartridge.reset();
    if (cartridgeFile)
        program.cartridge = std::move(cartridge.options);
    return {};
}

Result readProgram(const std::string& path, std::uint64_t maxSize, FileProgram& program, const Defines& defines)
{
    if (isAssembled(fileKindOf(path)))
        return assembleFile(path, program, defines);
    std::string bytes;
    if (Result read = readFileBytes(path, maxSize, bytes); !read)
        return read;
    program = FileProgram();
    program.bytes.assign(bytes.begin(), bytes.end());
    return {};
}

Result loadProgramFile(const std::string& path, std::vector<std::uint8_t>& image, Chip8::VirtualMachine& machine,
                       const ProgramSizeLimit& limit, FileProgram* loaded, const Defines& defines)
{
    FileProgram program;
    if (Result read = readProgram(path, limit ? largestProgramSize : maxProgramSize, program, defines); !read)
        return read;
    // An empty file is most likely a failed download or copy: running it would only
    // throw the user's game away for a blank machine.
    const bool source = program.debug.has_value();
    if (program.bytes.empty())
        return refusal(path, std::string(source ? "it assembles to no bytes" : "it is empty") +
                                 ", and a program needs at least one instruction.");
    // A source's program is checked here, as its file's size says nothing of it.
    const std::uint64_t maxSize = limit ? limit(program) : maxProgramSize;
    if (program.bytes.size() > maxSize)
        return refusal(path, sizeReason(source ? "it assembles to" : "it is", program.bytes.size(), maxSize));
    // The machine keeps a pointer to `image` to reload it on Stop, so the vector
    // itself stays; only its contents change.
    image.assign(program.bytes.begin(), program.bytes.end());
    machine.loadProgram(image);
    if (loaded) {
        program.bytes.clear();
        *loaded = std::move(program);
    }
    return {};
}

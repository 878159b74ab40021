#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Platform {

namespace {

std::string failure(const std::string& path, int error)
{
    return "Cannot write \"" + path + "\": " + std::strerror(error);
}

std::string folderOf(const std::string& path)
{
    const std::size_t separator = path.rfind('/');
    if (separator == std::string::npos)
        return ".";
    return separator == 0 ? "/" : path.substr(0, separator);
}

// Creates a new, hidden temporary beside `path`; the mode goes through the
// umask like any new file, so the result gets ordinary permissions.
int createTemporary(const std::string& path, std::string& temporary)
{
    const std::size_t separator = path.rfind('/');
    const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    for (unsigned attempt = 0;; ++attempt) {
        temporary = path.substr(0, nameStart) + "." + path.substr(nameStart) + ".tmp" + std::to_string(getpid()) +
                    "-" + std::to_string(attempt);
        const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST || attempt == 100)
            return descriptor;
    }
}

int writeAll(int descriptor, const char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = write(descriptor, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

} // namespace

std::string writeFileAtomically(const std::string& path, const void* bytes, std::size_t size)
{
    std::string temporary;
    const int descriptor = createTemporary(path, temporary);
    if (descriptor < 0)
        return failure(path, errno);

    int error = writeAll(descriptor, static_cast<const char*>(bytes), size);
    if (error == 0 && fsync(descriptor) != 0)
        error = errno;
    if (close(descriptor) != 0 && error == 0)
        error = errno;
    if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        unlink(temporary.c_str());
        return failure(path, error);
    }

    // Make the rename itself durable; the file is already in place, so a
    // failure here is not worth reporting.
    const int folder = open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return "";
}

} // namespace Platform

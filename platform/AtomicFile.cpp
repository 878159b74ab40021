/*
 * Replaces a file's content in two steps. write() follows links to the real target, refuses one
 * that is not a regular file, then fills and flushes a temporary in the target's folder; place()
 * renames that temporary over the target. The stored temporary name carries the state between
 * them, and place() fails while it is empty. The cleanup at the end parses the names
 * createTemporary() builds, taking the process number from them to tell whether the writer still
 * runs.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace Platform {

using Chip8::Result;

namespace {

const char* const temporaryMark = ".tmp";

Result failure(const std::string& path, int error)
{
    return Result::failure("Cannot write \"" + path + "\": " + std::strerror(error));
}

// A bare name gives "." and "/name" gives "/", so the result can always be opened as a folder or
// prefixed to a relative name.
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
    // O_EXCL makes open() fail with EEXIST on a name already taken, so an existing file is never
    // reused; the next number is tried, up to 100. Other errors return at once, with errno left
    // for the caller.
    for (unsigned attempt = 0;; ++attempt) {
        temporary = path.substr(0, nameStart) + "." + path.substr(nameStart) + temporaryMark +
                    std::to_string(getpid()) + "-" + std::to_string(attempt);
        const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST || attempt == 100)
            return descriptor;
    }
}

int writeAll(int descriptor, const char* bytes, std::size_t size)
{
    // write() may take only part of the bytes, so the loop advances by what was taken; a call
    // interrupted by a signal is repeated.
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

bool allDigits(const std::string& text)
{
    // At most nine digits, so that std::stol in parseStagedName() cannot overflow, even with a
    // 32-bit long.
    if (text.empty() || text.size() > 9)
        return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Follows `path` through symbolic links to the file they name (which may not exist
// yet), so that the write replaces that file and the links stay. Returns 0 or an errno.
int resolveLinks(const std::string& path, std::string& resolved)
{
    resolved = path;
    // The limit ends a cycle of links, which would otherwise loop forever, with ELOOP.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status;
        if (lstat(resolved.c_str(), &status) != 0)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(status.st_mode))
            return 0;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = readlink(resolved.c_str(), target.data(), target.size());
        if (length <= 0)
            return length < 0 ? errno : ENOENT;
        // readlink() adds no terminating NUL; the returned length alone marks the end of the
        // target.
        target.resize(static_cast<std::size_t>(length));
        // A relative target counts from the link's own folder: "/a/link" pointing to "b/c" becomes
        // "/a/b/c".
        resolved = target.front() == '/' ? target : folderOf(resolved) + "/" + target;
    }
    return ELOOP;
}

// "" when `path` is missing or a regular file, else why it must not be replaced.
std::string refusalOfNonRegular(const std::string& path)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode))
        return "";
    if (S_ISDIR(status.st_mode))
        return std::strerror(EISDIR);
    if (S_ISFIFO(status.st_mode))
        return "it is a pipe, not a regular file.";
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        return "it is a device, not a regular file.";
    return "it is not a regular file.";
}

} // namespace

StagedFile::~StagedFile()
{
    if (!temporary.empty())
        unlink(temporary.c_str());
}

Result StagedFile::write(const std::string& destination, const void* bytes, std::size_t size)
{
    if (!temporary.empty())
        unlink(temporary.c_str());
    path = destination;
    std::string target;
    if (const int error = resolveLinks(destination, target))
        return failure(destination, error);
    const std::string refusal = refusalOfNonRegular(target);
    if (!refusal.empty())
        return Result::failure("Cannot write \"" + destination + "\": " + refusal);
    path = target;
    const int descriptor = createTemporary(path, temporary);
    if (descriptor < 0) {
        // Kept before any other call can change errno.
        const int error = errno;
        temporary.clear();
        return failure(path, error);
    }
    int error = writeAll(descriptor, static_cast<const char*>(bytes), size);
    // The content must reach the disk before place() renames it, or a crash could leave the new
    // name on incomplete data.
    if (error == 0 && fsync(descriptor) != 0)
        error = errno;
    // Closes even after a failed write, and keeps the earlier error when there is one.
    if (close(descriptor) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        unlink(temporary.c_str());
        temporary.clear();
        return failure(path, error);
    }
    return {};
}

Result StagedFile::place()
{
    if (temporary.empty())
        return failure(path, ENOENT);
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
        return failure(path, errno); // the temporary goes with this object
    // The name now belongs to no file of ours: the destructor has nothing to remove, and a second
    // place() fails with ENOENT.
    temporary.clear();

    // Make the rename itself durable; the file is already in place, so a
    // failure here is not worth reporting.
    const int folder = open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return {};
}

Result writeFileAtomically(const std::string& path, const void* bytes, std::size_t size)
{
    StagedFile file;
    if (Result written = file.write(path, bytes, size); !written)
        return written;
    return file.place();
}

bool parseStagedName(const std::string& name, std::string& target, long& process)
{
    // Searches from the end, as the target's own name may contain the mark. ".save.bin.tmp123-0"
    // has it at 9, giving target "save.bin" and process 123; a mark below 2 would mean an empty
    // target.
    const std::size_t mark = name.rfind(temporaryMark);
    if (name.size() < 2 || name[0] != '.' || mark == std::string::npos || mark < 2)
        return false;
    const std::string suffix = name.substr(mark + std::strlen(temporaryMark));
    const std::size_t dash = suffix.find('-');
    if (dash == std::string::npos || !allDigits(suffix.substr(0, dash)) || !allDigits(suffix.substr(dash + 1)))
        return false;
    target = name.substr(1, mark - 1);
    process = std::stol(suffix.substr(0, dash));
    return true;
}

bool processExists(long process)
{
    // Signal 0 delivers nothing and only checks; EPERM still proves the process exists. Zero and
    // negative numbers address process groups, so they are excluded.
    return process > 0 && (kill(static_cast<pid_t>(process), 0) == 0 || errno == EPERM);
}

void removeStagedLeftovers(const std::string& folder, const std::function<bool(const std::string& target)>& ours)
{
    namespace fs = std::filesystem;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        std::string target;
        long process = 0;
        std::error_code ignored;
        // is_regular_file() follows links, hence the separate symlink test.
        if (parseStagedName(entry->path().filename().string(), target, process) && ours(target) &&
            entry->is_regular_file(ignored) && !entry->is_symlink(ignored) && !processExists(process))
            fs::remove(entry->path(), ignored);
    }
}

} // namespace Platform

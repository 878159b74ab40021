#include "platform/FileWatcher.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include <sys/inotify.h>
#include <unistd.h>

namespace Platform {

namespace {

// A write ends with the file closed; a save by rename ends with the new file moved to the name.
constexpr std::uint32_t savedEvents = IN_CLOSE_WRITE | IN_MOVED_TO;

} // namespace

FileWatcher::FileWatcher() = default;

FileWatcher::~FileWatcher()
{
    close();
}

void FileWatcher::close()
{
    if (inotifyFd >= 0)
        ::close(inotifyFd); // removes its watches too
    inotifyFd = -1;
    folderWatch = -1;
    path.clear();
    name.clear();
    pending = false;
}

Chip8::Result FileWatcher::watch(const std::string& file)
{
    close();
    if (file.empty())
        return {};
    const std::filesystem::path full(file);
    const std::string folder = full.has_parent_path() ? full.parent_path().string() : ".";
    inotifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotifyFd < 0)
        return Chip8::Result::failure("Cannot watch \"" + file + "\": " + std::strerror(errno) + ".");
    folderWatch = inotify_add_watch(inotifyFd, folder.c_str(), savedEvents | IN_ONLYDIR);
    if (folderWatch < 0) {
        const std::string reason = std::strerror(errno);
        close();
        return Chip8::Result::failure("Cannot watch \"" + file + "\": " + reason + ".");
    }
    path = file;
    name = full.filename().string();
    return {};
}

bool FileWatcher::drain()
{
    // Large enough for many events at once; a name is at most NAME_MAX bytes.
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    bool seen = false;
    for (;;) {
        const ssize_t length = read(inotifyFd, buffer, sizeof buffer);
        if (length <= 0)
            return seen; // EAGAIN: nothing more waits
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Events lost to a full queue may have been the file's.
            if ((event->mask & IN_Q_OVERFLOW) ||
                (event->wd == folderWatch && (event->mask & savedEvents) && event->len > 0 && name == event->name))
                seen = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

bool FileWatcher::poll()
{
    if (inotifyFd < 0)
        return false;
    const auto now = std::chrono::steady_clock::now();
    if (drain()) {
        pending = true;
        lastEvent = now;
    }
    if (!pending || now - lastEvent < quiet)
        return false;
    pending = false;
    return true;
}

} // namespace Platform

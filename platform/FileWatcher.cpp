#include "platform/FileWatcher.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include <sys/inotify.h>
#include <unistd.h>

namespace Platform {

namespace fs = std::filesystem;

namespace {

// A write ends with the file closed; a save by rename ends with the new file moved to the name.
constexpr std::uint32_t savedEvents = IN_CLOSE_WRITE | IN_MOVED_TO;
// What else happens to a name that may change where a link leads, or whether the file is there.
constexpr std::uint32_t nameEvents = savedEvents | IN_CREATE | IN_DELETE | IN_MOVED_FROM;
// The folder itself going away; IN_IGNORED comes whenever a watch ends.
constexpr std::uint32_t folderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED;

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
    files.clear();
    spots.clear();
    gone.clear();
    stale = pending = false;
}

Chip8::Result FileWatcher::watch(const std::string& path)
{
    return watch(path.empty() ? std::vector<std::string>() : std::vector<std::string>{path});
}

Chip8::Result FileWatcher::watch(const std::vector<std::string>& paths)
{
    if (paths.empty()) {
        close();
        return {};
    }
    if (inotifyFd < 0)
        inotifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotifyFd < 0)
        return Chip8::Result::failure("Cannot watch \"" + paths.front() + "\": " + std::strerror(errno) + ".");
    // The watches stay open across a change of files, so that no save between is lost: events
    // that came before are read against the files watched then, and a save of a file watched
    // still is told.
    if (drain()) {
        pending = true;
        lastEvent = std::chrono::steady_clock::now();
    }
    pending = pending && std::any_of(paths.begin(), paths.end(), [this](const std::string& path) {
        return std::find(files.begin(), files.end(), path) != files.end();
    });
    files = paths;
    static_cast<void>(resolve());
    for (std::size_t k = 0; k < files.size(); ++k)
        if (spots[k].watch < 0) {
            std::error_code error;
            const std::string failure = "Cannot watch \"" + files[k] + "\": its folder \"" + spots[k].folder +
                                        (fs::is_directory(spots[k].folder, error) ? "\" cannot be watched."
                                                                                   : "\" is not there.");
            close();
            return Chip8::Result::failure(failure);
        }
    return {};
}

bool FileWatcher::resolve()
{
    // The files' own places first, one each and in order, then where links lead.
    std::vector<Spot> found;
    const auto add = [&found](const fs::path& place) {
        const Spot spot{place.parent_path().string(), place.filename().string(), -1};
        found.push_back(spot);
    };
    for (const std::string& file : files) {
        std::error_code error;
        const fs::path absolute = fs::absolute(file, error);
        add(error ? fs::path(file) : absolute.lexically_normal());
    }
    for (std::size_t k = 0; k < files.size(); ++k) {
        std::error_code error;
        const fs::path own = fs::path(found[k].folder) / found[k].name;
        const fs::path real = fs::weakly_canonical(own, error);
        if (!error && real != own)
            add(real);
    }
    bool back = false;
    gone.clear();
    for (Spot& spot : found) {
        spot.watch = inotify_add_watch(inotifyFd, spot.folder.c_str(), nameEvents | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
        const auto before = std::find_if(spots.begin(), spots.end(), [&spot](const Spot& old) {
            return old.folder == spot.folder && old.name == spot.name;
        });
        std::error_code error;
        const bool there = fs::exists(fs::symlink_status(fs::path(spot.folder) / spot.name, error));
        // Written while its folder was away: nothing saw the save.
        if (before != spots.end() && before->watch < 0 && spot.watch >= 0 && there)
            back = true;
    }
    for (const Spot& old : spots)
        if (old.watch >= 0 && std::none_of(found.begin(), found.end(), [&old](const Spot& spot) {
                return spot.watch == old.watch;
            }))
            inotify_rm_watch(inotifyFd, old.watch);
    spots = std::move(found);
    for (const std::string& file : files) {
        std::error_code error;
        if (!fs::exists(file, error)) {
            gone = file;
            break;
        }
    }
    return back;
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
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            // Events lost to a full queue may have been the files'.
            if (event->mask & IN_Q_OVERFLOW) {
                seen = stale = true;
                continue;
            }
            for (Spot& spot : spots) {
                if (spot.watch != event->wd)
                    continue;
                if (event->mask & folderGone) {
                    // A folder moved away is no longer where the file is looked for.
                    if (event->mask & IN_MOVE_SELF)
                        inotify_rm_watch(inotifyFd, spot.watch);
                    spot.watch = -1;
                    stale = true;
                    continue;
                }
                if (event->len == 0 || spot.name != event->name || !(event->mask & nameEvents))
                    continue;
                stale = true; // a link may lead elsewhere, or the file be gone
                std::error_code error;
                if ((event->mask & savedEvents) ||
                    ((event->mask & IN_CREATE) && fs::is_symlink(fs::symlink_status(fs::path(spot.folder) / spot.name, error))))
                    seen = true;
            }
        }
    }
}

bool FileWatcher::poll()
{
    if (inotifyFd < 0)
        return false;
    const auto now = std::chrono::steady_clock::now();
    bool seen = drain();
    // While a folder is away it is looked for again at every poll: no event tells of its return.
    const bool folderAway = std::any_of(spots.begin(), spots.end(), [](const Spot& spot) { return spot.watch < 0; });
    if (stale || folderAway) {
        stale = false;
        seen = resolve() || seen;
    }
    if (seen) {
        pending = true;
        lastEvent = now;
    }
    if (!pending || now - lastEvent < quiet)
        return false;
    pending = false;
    return true;
}

} // namespace Platform

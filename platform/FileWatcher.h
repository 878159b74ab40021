#pragma once

#include "vm/Result.h"

#include <chrono>
#include <string>

namespace Platform {

// Tells when one file has been saved again, for a window that looks once a frame: never
// blocks, needs no thread. It watches the file's folder rather than the file, since editors
// that save by writing a new file and renaming it over the old one replace the file a watch
// on it would follow; a file deleted and written anew is seen the same way. Events come in
// bursts (an editor may write a file twice, or write it and rename it), so a change is told
// once the file has been quiet for `quiet`.
class FileWatcher {
public:
    // Watches nothing yet.
    FileWatcher();
    ~FileWatcher();

    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    // Watches the file at `path` from now on, and no other; "" watches nothing. On failure the
    // message tells why it cannot be watched, and nothing is watched.
    Chip8::Result watch(const std::string& path);
    // The file watched, as given to watch(); "" when none.
    const std::string& watched() const { return path; }
    // True once for each burst of saves that has ended: the file was written and closed, or
    // another file was renamed to its name, and nothing more happened to it for `quiet`.
    bool poll();

    std::chrono::milliseconds quiet{20}; // how long a burst's last event lies back before it is told

private:
    // Reads every event waiting; true when one was about the file.
    bool drain();
    void close();

    int inotifyFd = -1;
    int folderWatch = -1;
    std::string path;
    std::string name; // the file's name within its folder
    bool pending = false; // a burst has begun and not been told
    std::chrono::steady_clock::time_point lastEvent;
};

} // namespace Platform

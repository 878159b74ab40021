#pragma once

#include "vm/Result.h"

#include <chrono>
#include <string>
#include <vector>

namespace Platform {

// Tells when any of a few files (a program's source and the files it includes) has been saved
// again, for a window that looks once a frame: never blocks, needs no thread. It watches each
// file's folder rather than the file, since editors that save by writing a new file and
// renaming it over the old one replace the file a watch on it would follow; a file deleted and
// written anew is seen the same way. A file reached through a symbolic link is watched where
// the link is and where it leads, and a folder deleted and made again is watched again. Events
// come in bursts (an editor may write a file twice, or write it and rename it), so a change is
// told once the files have been quiet for `quiet`.
class FileWatcher {
public:
    // Watches nothing yet.
    FileWatcher();
    ~FileWatcher();

    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    // Watches the files at `paths` from now on, and no other; none watches nothing. On failure
    // (a folder that is not there) the message tells why a file cannot be watched, and nothing
    // is watched.
    Chip8::Result watch(const std::vector<std::string>& paths);
    // Watches the file at `path` alone; "" watches nothing.
    Chip8::Result watch(const std::string& path);
    // The files watched, as given to watch().
    const std::vector<std::string>& watched() const { return files; }
    // True once for each burst of saves that has ended: a file was written and closed, another
    // file was renamed to its name, a link to it was made anew, or its folder came back with it
    // in it; and nothing more happened for `quiet`.
    bool poll();
    // The first file watched that is not there now (deleted, or its folder gone), as given to
    // watch(); "" while every one is there. Known as of the last poll().
    const std::string& missing() const { return gone; }

    std::chrono::milliseconds quiet{20}; // how long a burst's last event lies back before it is told

private:
    // A name in a folder that stands for a watched file: its own, or where its links lead.
    struct Spot {
        std::string folder;
        std::string name;
        int watch = -1; // the folder's watch; -1 while the folder is not there
    };

    // Finds every file's spots anew (links may lead elsewhere now) and watches their folders;
    // true when a folder that was missing is back with its file in it.
    bool resolve();
    // Reads every event waiting; true when one was a save of a watched file.
    bool drain();
    void close();

    int inotifyFd = -1;
    std::vector<std::string> files;
    std::vector<Spot> spots;
    std::string gone;
    bool stale = false;   // an event may have moved a link or a folder: resolve() before the next look
    bool pending = false; // a burst has begun and not been told
    std::chrono::steady_clock::time_point lastEvent;
};

} // namespace Platform

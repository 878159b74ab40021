#pragma once

#include "vm/Result.h"

#include <cstddef>
#include <functional>
#include <string>

namespace Platform {

// A file's new content written in full to a temporary beside it and flushed to disk,
// put in place only by place(): until then the old file stays untouched. A temporary
// is named ".NAME.tmpPID-N" after the file NAME and the writing process. A path that is
// a symbolic link writes the file it names; an existing target that is not a regular
// file (a device, a pipe, a folder) is refused, never replaced.
class StagedFile {
public:
    StagedFile() = default;
    // Removes the temporary unless it was placed.
    ~StagedFile();

    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Writes `bytes` to a new temporary for `path` (through its links) and flushes it.
    // On failure the message names the file and the reason.
    Chip8::Result write(const std::string& path, const void* bytes, std::size_t size);
    // Renames the written temporary over the file and makes the rename durable.
    // On failure the message names the file and the reason.
    Chip8::Result place();

private:
    std::string path;      // the file to replace, links followed
    std::string temporary; // "" when there is none
};

// Writes `bytes` to `path` so that an interrupted or failed write never destroys the
// old file: a StagedFile written and placed at once.
// On failure the message names the file and the reason.
Chip8::Result writeFileAtomically(const std::string& path, const void* bytes, std::size_t size);

// When `name` is the name of a StagedFile temporary, the name of the file it was
// for and the writing process; else false.
bool parseStagedName(const std::string& name, std::string& target, long& process);

// True while process `process` exists (possibly another user's).
bool processExists(long process);

// Removes from `folder` the StagedFile temporaries that a killed process left for files
// whose names `ours` accepts; other files, and temporaries of running processes, stay.
void removeStagedLeftovers(const std::string& folder, const std::function<bool(const std::string& target)>& ours);

} // namespace Platform

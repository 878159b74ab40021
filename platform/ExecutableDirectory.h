#pragma once

#include <functional>
#include <string>

namespace Platform {

// Folder of the running executable (from /proc/self/exe), without a trailing
// separator. The program finds resources/ and savestates/ relative to it.
// Returns "" when the link cannot be read.
std::string executableDirectory();

// The folder of the program's font, icons and database for an executable in
// `executableFolder`: resources/ beside it (a portable build), else
// ../share/chip8vm/resources (an installed one); the first when neither exists.
std::string resourceDirectory(const std::string& executableFolder);
// The same for the running executable.
std::string resourceDirectory();

// A folder of the user's from the environment: $`variable` when set and not empty, else
// `underHome` inside $HOME (or the account's home folder when $HOME is unset or empty).
std::string userFolder(const char* variable, const char* underHome);

// True when files can be made in `folder`: it is writable, or it is missing and its
// parent folder is writable.
bool canWriteInto(const std::string& folder);

// Where the save slots go for an executable in `executableFolder`: savestates/ beside it
// when `writable` says files can be made there (a portable build), else
// `dataHome`/chip8vm/savestates (an installed program).
std::string saveStateFolder(const std::string& executableFolder, const std::string& dataHome,
                            const std::function<bool(const std::string& folder)>& writable);
// The same for the running executable, with $XDG_DATA_HOME (~/.local/share when unset)
// and canWriteInto.
std::string saveStateFolder();

// When the slots go to `chosen` although savestates/ beside the executable in
// `executableFolder` exists (so the slots there are no longer shown), the message that
// says where the slots are; else "".
std::string saveStateFolderNotice(const std::string& executableFolder, const std::string& chosen);

} // namespace Platform

/*
 * Works out where the program's resources and save slots lie. The overloads that take folders
 * decide from their arguments and the file system; those without arguments feed them the running
 * executable's folder and the environment. A folder beside the executable is preferred, and a
 * shared or per-user one is the fallback.
 */
#include "platform/ExecutableDirectory.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace Platform {

std::string executableDirectory()
{
    // readlink does not say whether it truncated, so grow until the result fits.
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return "";
        // A length equal to the buffer size may be a cut path, so 256 bytes in the first buffer
        // are read again with 512.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            const std::string path(buffer.data(), static_cast<std::size_t>(length));
            // "/opt/vm/chip8" gives "/opt/vm"; an executable directly in "/" gives "", to which
            // callers can still append "/resources".
            const std::size_t separator = path.rfind('/');
            return separator == std::string::npos ? "" : path.substr(0, separator);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string resourceDirectory(const std::string& executableFolder)
{
    const std::string beside = executableFolder + "/resources";
    const std::string installed = executableFolder + "/../share/chip8vm/resources";
    std::error_code error;
    // With the error code, a folder that cannot be examined counts as absent instead of throwing.
    // From "/usr/bin" the installed path is normalized to "/usr/share/chip8vm/resources".
    if (!std::filesystem::is_directory(beside, error) && std::filesystem::is_directory(installed, error))
        return std::filesystem::path(installed).lexically_normal().string();
    return beside;
}

std::string resourceDirectory()
{
    return resourceDirectory(executableDirectory());
}

std::string userFolder(const char* variable, const char* underHome)
{
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0')
        return value;
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        const passwd* user = getpwuid(getuid());
        home = user != nullptr ? user->pw_dir : "";
    }
    return std::string(home) + "/" + underHome;
}

bool canWriteInto(const std::string& folder)
{
    if (access(folder.c_str(), W_OK | X_OK) == 0)
        return true;
    // errno is still that of the access call above. Only a missing folder goes on to the parent
    // check; one that exists but refuses writing ends here.
    if (errno != ENOENT)
        return false;
    // Looks one level up only, so a missing parent gives false. A bare relative name has an empty
    // parent, meaning the current folder.
    const std::string parent = std::filesystem::path(folder).parent_path().string();
    return access(parent.empty() ? "." : parent.c_str(), W_OK | X_OK) == 0;
}

std::string saveStateFolder(const std::string& executableFolder, const std::string& dataHome,
                            const std::function<bool(const std::string& folder)>& writable)
{
    const std::string beside = executableFolder + "/savestates";
    return writable(beside) ? beside : dataHome + "/chip8vm/savestates";
}

std::string saveStateFolder()
{
    return saveStateFolder(executableDirectory(), userFolder("XDG_DATA_HOME", ".local/share"), canWriteInto);
}

std::string saveStateFolderNotice(const std::string& executableFolder, const std::string& chosen)
{
    const std::string beside = executableFolder + "/savestates";
    std::error_code ignored;
    // Compared as text, so `chosen` must be built from the same `executableFolder` spelling.
    if (chosen == beside || !std::filesystem::is_directory(beside, ignored))
        return "";
    return "The folder \"" + beside + "\" cannot be written: the save slots are in \"" + chosen + "\".";
}

} // namespace Platform

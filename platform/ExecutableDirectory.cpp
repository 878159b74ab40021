#include "platform/ExecutableDirectory.h"

#include <unistd.h>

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
        if (static_cast<std::size_t>(length) < buffer.size()) {
            const std::string path(buffer.data(), static_cast<std::size_t>(length));
            const std::size_t separator = path.rfind('/');
            return separator == std::string::npos ? "" : path.substr(0, separator);
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace Platform

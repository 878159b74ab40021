#pragma once

#include <string>

namespace Platform {

// Folder of the running executable (from /proc/self/exe), without a trailing
// separator. The program finds resources/ and savestates/ relative to it.
// Returns "" when the link cannot be read.
std::string executableDirectory();

} // namespace Platform

#pragma once

#include <cstddef>
#include <string>

namespace Platform {

// Writes `bytes` to `path` so that an interrupted or failed write never
// destroys the old file: a temporary file in the same folder is written,
// flushed to disk and then renamed over `path`.
// Returns "" on success, else a message naming the file and the reason.
std::string writeFileAtomically(const std::string& path, const void* bytes, std::size_t size);

} // namespace Platform

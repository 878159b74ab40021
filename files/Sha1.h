#pragma once

#include <cstddef>
#include <string>

// SHA-1 of `size` bytes at `bytes` as 40 lower-case hex digits: the key of the
// program database and of the per-program settings.
std::string sha1Hex(const void* bytes, std::size_t size);

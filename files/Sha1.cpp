/*
 * Hashes a byte range with Nettle and writes the digest as hex, high nibble first, so a byte 0x0F
 * gives "0f" and keeps its zero.
 */
#include "files/Sha1.h"

#include <nettle/sha1.h>

std::string sha1Hex(const void* bytes, std::size_t size)
{
    sha1_ctx context;
    sha1_init(&context);
    sha1_update(&context, size, static_cast<const std::uint8_t*>(bytes));
    std::uint8_t digest[SHA1_DIGEST_SIZE];
    sha1_digest(&context, sizeof digest, digest);
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * sizeof digest);
    for (const std::uint8_t byte : digest) {
        hex += digits[byte >> 4];
        hex += digits[byte & 0xF];
    }
    return hex;
}

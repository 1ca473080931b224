/*
 * Hashes the bytes with nettle's SHA-256 and writes the 32-byte digest as hex, high nibble first,
 * so the byte 0x3A becomes "3a".
 */
#include "Sha256.h"

#include <nettle/sha2.h>

#include <cstdint>

namespace zak::history {

std::string Sha256Hex(std::string_view bytes) {
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
    std::uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&ctx, sizeof digest, digest);
    static const char hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * sizeof digest);
    for (const std::uint8_t b : digest) {
        text += hex[b >> 4];
        text += hex[b & 0xF];
    }
    return text;
}

}  // namespace zak::history

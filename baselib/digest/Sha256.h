#pragma once

// SHA-256 (FIPS 180-4) in one call.

#include <string>
#include <string_view>

// The 32 bytes of the digest of the bytes.
std::string Sha256Digest(std::string_view bytes);
// 64 lower-case hexadecimal digits of the digest of the bytes.
std::string Sha256Hex(std::string_view bytes);

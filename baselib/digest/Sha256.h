#pragma once

// SHA-256 (FIPS 180-4) in one call.

#include <string>
#include <string_view>

// 64 lower-case hexadecimal digits of the digest of the bytes.
std::string Sha256Hex(std::string_view bytes);

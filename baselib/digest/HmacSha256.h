#pragma once

// HMAC-SHA-256 (RFC 2104 over FIPS 180-4 SHA-256), for keys derived and values authenticated by the suite.

#include <string>
#include <string_view>

// The 32 bytes of the keyed digest of the message; a key longer than the 64-byte block is hashed first,
// as the construction prescribes.
std::string HmacSha256(std::string_view key, std::string_view message);

// Whether two byte strings are equal, taking the same time for every difference of equal-length inputs, so
// that comparing a received digest with the right one tells nothing about how many leading bytes matched.
bool DigestsEqual(std::string_view a, std::string_view b);

#pragma once

// The password of encrypted export packets.

#include <array>
#include <string>

// The five words mixed into the password. They are the shared secret of the packets' sender and receiver:
// whoever opens the packets holds the same list. The export options pass their own list; the built-in one
// is the default.
using VPacketPasswordWords = std::array<std::string, 5>;
const VPacketPasswordWords& DefaultPacketPasswordWords();

// The SHA-256 of a, b, c, d and one of the five words (picked by the current time), as 32 upper-case
// hexadecimal pairs joined by "-" (95 characters). Which word was used is not recorded, so a receiver
// tries all five.
std::string BuildPasswordFromNames(const std::string& a, const std::string& b, const std::string& c,
                                   const std::string& d,
                                   const VPacketPasswordWords& words = DefaultPacketPasswordWords());

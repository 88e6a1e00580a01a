#pragma once

// The password of encrypted export packets.

#include <array>
#include <string>

// The five words mixed into the password. They are the shared secret of the packets' sender and receiver:
// whoever opens the packets holds the same list.
using VPacketPasswordWords = std::array<std::string, 5>;

// The built-in list, the default of the setting below.
const VPacketPasswordWords& DefaultPacketPasswordWords();
// The words of the line "PACKET_PASSWORD_WORDS=w1;w2;w3;w4;w5" of the settings file at the path; the built-in
// list when the file or the line is missing or the line does not hold five non-empty words.
VPacketPasswordWords ReadPacketPasswordWords(const std::string& settingsPath);
// The process's words: ReadPacketPasswordWords of the developer settings file ".debug", read on first use.
const VPacketPasswordWords& PacketPasswordWords();

// The SHA-256 of a, b, c, d and one of the five words (picked at random), as 32 upper-case hexadecimal pairs
// joined by "-" (95 characters). Which word was used is not recorded, so a receiver tries all five.
std::string BuildPasswordFromNames(const std::string& a, const std::string& b, const std::string& c,
                                   const std::string& d, const VPacketPasswordWords& words = PacketPasswordWords());

#pragma once

// The password of encrypted export packets.

#include <array>
#include <optional>
#include <string>

// The five words mixed into the password. They are the shared secret of the packets' sender and receiver:
// whoever opens the packets holds the same list. The program carries none: they are configured where packets are
// made and opened.
using VPacketPasswordWords = std::array<std::string, 5>;

// The words of the line "PACKET_PASSWORD_WORDS=w1;w2;w3;w4;w5" of the settings file at the path; nothing when the
// file or the line is missing or the line does not hold five non-empty words.
std::optional<VPacketPasswordWords> ReadPacketPasswordWords(const std::string& settingsPath);
// Whether the process has words: those of the developer settings file ".debug" (read on first use), or those set.
bool HasPacketPasswordWords();
// The process's words; a runtime error NoPacketPasswordWordsText when it has none.
VPacketPasswordWords PacketPasswordWords();
// The process's words from now on instead of the settings' (the tests set theirs, or none).
void SetPacketPasswordWords(const std::optional<VPacketPasswordWords>& words);
inline constexpr const wchar_t* NoPacketPasswordWordsText =
    L"Не заданы слова пароля пакетов: строка PACKET_PASSWORD_WORDS=слово1;слово2;слово3;слово4;слово5 файла .debug";

// The SHA-256 of a, b, c, d and one of the five words (picked at random), as 32 upper-case hexadecimal pairs
// joined by "-" (95 characters). Which word was used is not recorded, so a receiver tries all five.
std::string BuildPasswordFromNames(const std::string& a, const std::string& b, const std::string& c,
                                   const std::string& d, const VPacketPasswordWords& words = PacketPasswordWords());

#pragma once

// A whole text file, read as the log files of the suite are written: UTF-8, up to the first NUL byte.

#include <optional>
#include <string>
#include <string_view>

// The bytes before the first NUL; nothing when the file cannot be opened or read.
std::optional<std::string> TryReadFileBytes(const std::wstring& path);
// Appends the UTF-8 bytes decoded: an invalid sequence becomes U+FFFD, a byte-order mark the character U+FEFF.
// Decoding a text piece by piece, cut at ASCII bytes (line ends), gives the same as decoding it whole.
void AppendDecodedUtf8(std::wstring& text, std::string_view bytes);
// The file decoded; nothing when it cannot be opened or read.
std::optional<std::wstring> TryReadFileText(const std::wstring& path);
// The same, with an empty text for a file that cannot be read.
std::wstring ReadFileText(const std::wstring& path);

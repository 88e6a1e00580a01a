#pragma once

// A whole text file, read as the log files of the suite are written: UTF-8, up to the first NUL byte.

#include <optional>
#include <string>

// Decoded as UTF-8: an invalid sequence becomes U+FFFD, a byte-order mark the character U+FEFF. Nothing when
// the file cannot be opened or read.
std::optional<std::wstring> TryReadFileText(const std::wstring& path);
// The same, with an empty text for a file that cannot be read.
std::wstring ReadFileText(const std::wstring& path);

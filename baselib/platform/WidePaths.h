#pragma once

// The one meeting point of the suite's wide path texts and std::filesystem. The standard library's own conversions
// of a wide text (building a path from a std::wstring, path::wstring()) go through the C++ locale's converter and
// throw on any letter outside ASCII, whatever the program's locale; these two go through UTF-8, the encoding of the
// file names on disk. Every other file-system call of the suite takes its path from ToPath and gives a path's text
// back through ToWide.

#include <filesystem>
#include <string>

namespace platform
{
std::filesystem::path ToPath(const std::wstring& text);
// A byte of the name that is no UTF-8 becomes '?'.
std::wstring ToWide(const std::filesystem::path& path);
}

#pragma once

// Renaming a ride file in one step and never over another file: a ride of the new name stays as it is.

#include <string>

// Moves the file to the new path; the empty text, or the message why it stayed where it was ("Файл ... уже
// существует" when the new path is taken).
std::wstring RenameRideFile(const std::wstring& from, const std::wstring& to);

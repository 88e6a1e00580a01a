#pragma once

// Renaming a ride file in one step and never over another file (MoveWithoutReplacing): a ride of the new name stays
// as it is, also one that took the name while the user chose it.

#include <string>

// Moves the file to the new path; the empty text, or the message why it stayed where it was ("Файл ... уже
// существует" when the new path is taken).
std::wstring RenameRideFile(const std::wstring& from, const std::wstring& to);

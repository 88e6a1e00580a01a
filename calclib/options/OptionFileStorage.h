#pragma once

// Reading and replacing small whole files by their local path (narrow text, as the file system takes it).

#include <optional>
#include <string>

// The file's bytes; nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Replaces the file with the bytes (ReplaceFile): the old file stays whole until the new one is, and the new one
// keeps its mode and owners. False when any step fails (the new file is removed), with errno of the failed write of
// the bytes in error when given (0 when another step failed).
bool ReplaceFileContents(const std::string& path, const std::string& bytes, int* error = nullptr);

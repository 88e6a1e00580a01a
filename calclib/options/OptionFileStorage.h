#pragma once

// Reading small whole files by their local path (narrow text, as the file system takes it); they are replaced
// through ReplaceFileContents (baselib/strlib/WholeFiles.h).

#include <optional>
#include <string>

// The file's bytes; nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);

#pragma once

// Moving a file to a new name in one step and never over another file: whatever has that name stays as it is.

#include <filesystem>

// Moves the entry from to the path to; 0, or the errno why it stayed where it was (EEXIST when the name is taken).
// The kernel takes the new name atomically (renameat2 with RENAME_NOREPLACE); a file system without that refusal
// gets a hard link, which refuses an existing name as well, and the old name removed.
int MoveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

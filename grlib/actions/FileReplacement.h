#pragma once

// Writing a file so that a reader never meets a half-written one: the content goes to a temporary file beside the
// target, which then replaces the target in one rename. A failure removes the temporary file and leaves the old
// target as it was.

#include <filesystem>
#include <functional>

// The writer writes the whole file at the temporary path it is given and answers whether it succeeded. False when
// it did not or the rename failed (the target is then untouched); an exception of the writer removes the temporary
// file and passes on.
bool ReplaceFile(const std::filesystem::path& target,
                 const std::function<bool(const std::filesystem::path& temporary)>& writer);

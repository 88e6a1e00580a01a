#pragma once

// Writing a file so that a reader never meets a half-written one: the content goes to a temporary file beside the
// target, which then replaces the target in one rename. A failure removes the temporary file and leaves the old
// target as it was.

#include <filesystem>
#include <functional>
#include <ostream>

// The writer fills the stream; false when the file could not be written or renamed (the target is then untouched).
// An exception of the writer removes the temporary file and passes on.
bool ReplaceFile(const std::filesystem::path& target, const std::function<void(std::ostream&)>& writer);

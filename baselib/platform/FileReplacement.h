#pragma once

// Writing a file so that a reader never meets a half-written one, also after a kill or a power cut: the content
// goes to a temporary file beside the target (the target's name with ".part", in the same folder so that the
// rename is atomic), which is flushed to the disk and then replaces the target in one rename. A failure removes
// the temporary file and leaves the old target as it was; a killed save's ".part" file is replaced by the next.
// A target that is a link has the file it leads to replaced; one that is no regular file (a device, a pipe) is
// written in place.

#include <filesystem>
#include <functional>

// The file a save of the target replaces: the target, or the file a link at the target leads to, existing or not.
// Empty when the link cannot be read or leads round in a circle.
std::filesystem::path ReplacedFileOf(const std::filesystem::path& target);

// Where ReplaceFile has the writer build the file: the target's name with ".part".
std::filesystem::path TemporaryPathOf(const std::filesystem::path& target);

// The writer writes the whole file at the temporary path it is given, closes it and answers whether it succeeded.
// False when it did not, or the file could not be synced or renamed (the target is then untouched); an exception
// of the writer removes the temporary file and passes on.
bool ReplaceFile(const std::filesystem::path& target,
                 const std::function<bool(const std::filesystem::path& temporary)>& writer);

// Puts a file written whole at the temporary path in the place of the target with one rename, once its content is
// on the disk. False when it could not be synced or renamed: the target is then untouched and the temporary file
// stays for its writer to remove.
bool MoveIntoPlace(const std::filesystem::path& temporary, const std::filesystem::path& target);

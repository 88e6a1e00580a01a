#pragma once

// The user's trash as the freedesktop.org trash specification keeps it: the file goes into
// "Trash/files" and a ".trashinfo" record of where it came from into "Trash/info".

#include <string>

namespace platform
{
enum class VTrashResult
{
    Moved,
    // There is no trash that can take this file (none can be made, or it lies on another file system).
    NoTrash,
    // The file could not be moved (it does not exist, or it may not be moved).
    Failed,
};

// The trash folder: $XDG_DATA_HOME/Trash, else the profile folder's ".local/share/Trash".
std::string UserTrashDir();
VTrashResult MoveToTrash(const std::string& path);
} // namespace platform

/*
 * Replaces an overlong TMPDIR in this process's environment, which child processes started later
 * inherit, with the first candidate that is short enough and writable.
 */
#include "baselib/platform/SocketTemporaryFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <sys/stat.h>

namespace
{
bool IsWritableFolder(const char* path)
{
    struct stat status{};
    return ::stat(path, &status) == 0 && S_ISDIR(status.st_mode) && ::access(path, W_OK | X_OK) == 0;
}

bool FitsSockets(const char* path)
{
    return path != nullptr && *path != '\0' && std::char_traits<char>::length(path) <=
                                                     platform::LongestSocketTemporaryFolder;
}
} // namespace

namespace platform
{
std::string KeepTemporaryFolderShortForSockets()
{
    const char* given = std::getenv("TMPDIR");
    if (given == nullptr || *given == '\0' || FitsSockets(given))
        return std::string();
    // Copied before setenv, which may invalidate the text getenv pointed to.
    const std::string was = given;
    const char* const candidates[] = {std::getenv("XDG_RUNTIME_DIR"), "/tmp"};
    for (const char* candidate : candidates)
        if (FitsSockets(candidate) && IsWritableFolder(candidate))
        {
            ::setenv("TMPDIR", candidate, 1);
            return was;
        }
    // No candidate served: TMPDIR keeps its long value, and the result is the same as when it was
    // short enough.
    return std::string();
}
}

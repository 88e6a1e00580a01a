/*
 * Moves a file only onto a free name, returning 0 or the errno.
 */
#include "baselib/platform/MoveWithoutReplacing.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

int MoveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // Without kernel or filesystem support for the flag, link still refuses a taken name with
    // EEXIST.
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    if (::unlink(from.c_str()) != 0)
    {
        // Kept before the rollback's unlink can overwrite errno.
        const int error = errno;
        ::unlink(to.c_str());
        return error;
    }
    return 0;
}

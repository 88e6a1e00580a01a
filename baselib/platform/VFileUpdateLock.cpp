#include "baselib/platform/VFileUpdateLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Whether the descriptor is of the file at the name now.
bool IsTheFileAt(int descriptor, const std::filesystem::path& file)
{
    struct stat held
    {
    };
    struct stat named
    {
    };
    return ::fstat(descriptor, &held) == 0 && ::stat(file.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}
} // namespace

VFileUpdateLock::VFileUpdateLock(const std::filesystem::path& file)
{
    for (;;)
    {
        descriptor = ::open(file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
        if (descriptor < 0)
            return;
        if (::flock(descriptor, LOCK_EX) != 0)
            break;
        if (IsTheFileAt(descriptor, file))
            return;
        // Replaced while the lock was awaited: the new file at the name is locked instead.
        ::close(descriptor);
    }
    ::close(descriptor);
    descriptor = -1;
}

VFileUpdateLock::~VFileUpdateLock()
{
    if (descriptor >= 0)
        ::close(descriptor);
}

#include "baselib/platform/VFileUpdateLock.h"

#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Whether the descriptor's file got its lock before the deadline; a refusal other than another holder's ends the wait.
bool LockedBefore(int descriptor, std::chrono::steady_clock::time_point deadline)
{
    for (;;)
    {
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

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

VFileUpdateLock::VFileUpdateLock(const std::filesystem::path& file, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;)
    {
        descriptor = ::open(file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
        if (descriptor < 0)
            return;
        if (!LockedBefore(descriptor, deadline))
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

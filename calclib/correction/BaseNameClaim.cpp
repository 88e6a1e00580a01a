#include "calclib/correction/BaseNameClaim.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>

#include "baselib/folders/VFileName.h"
#include "baselib/platform/MoveWithoutReplacing.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "calclib/dataset/VDataSetExport.h"
#include "calclib/options/VDetectOptions.h"

namespace
{
namespace fs = std::filesystem;

// The claim's lock: a lock of the open file of its own (not flock, which the writer of the file that takes the claim's
// place takes on it); false when another holds it.
bool Lock(int handle)
{
    struct flock whole
    {
    };
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return ::fcntl(handle, F_OFD_SETLK, &whole) == 0;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// An empty claim file at the path that nobody holds, taken over under its lock; -1 when it is held, filled, or gone.
int TakeOver(const fs::path& claim)
{
    const int handle = ::open(claim.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0)
        return -1;
    struct stat opened
    {
    };
    struct stat named
    {
    };
    if (Lock(handle) && fstat(handle, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_size == 0 &&
        lstat(claim.c_str(), &named) == 0 && SameFile(opened, named))
        return handle;
    ::close(handle);
    return -1;
}

// The claim file created at the path under its lock, which it holds before the name appears: a file of its own
// beside it, locked, then moved to the name, which is refused when the name is taken (EEXIST). -1 with errno set
// when it is not created.
int CreateHeld(const fs::path& claim)
{
    static std::atomic<unsigned> counter{0};
    fs::path own = claim;
    own += "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".claim";
    const int handle = ::open(own.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (handle < 0)
        return -1;
    const int error = Lock(handle) ? MoveWithoutReplacing(own, claim) : errno;
    if (error == 0)
        return handle;
    ::unlink(own.c_str());
    ::close(handle);
    errno = error;
    return -1;
}

// The claim file created at the path, closed at once; -1 with errno set when it is not created, else 0.
int CreateFree(const fs::path& claim)
{
    const int handle = ::open(claim.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (handle < 0)
        return -1;
    ::close(handle);
    return 0;
}
} // namespace

VClaimHold::~VClaimHold()
{
    Release();
}

VClaimHold::VClaimHold(VClaimHold&& other) noexcept
    : claim(std::move(other.claim)), handle(std::exchange(other.handle, -1))
{
}

VClaimHold& VClaimHold::operator=(VClaimHold&& other) noexcept
{
    if (this != &other)
    {
        Release();
        claim = std::move(other.claim);
        handle = std::exchange(other.handle, -1);
    }
    return *this;
}

void VClaimHold::Release()
{
    if (handle < 0)
        return;
    // Removed while it is held: no claimer takes it over in between.
    ::unlink(claim.c_str());
    ::close(handle);
    handle = -1;
}

VBaseNameClaim ClaimFreeBaseName(const VAprinfo& aprinfo, const std::wstring& folder, std::int64_t startTime,
                                 const std::wstring& suffix, bool held)
{
    const VDetectOptions& options = VDetectOptions::Instance();
    for (;; ++startTime)
    {
        std::wstring baseName = MakeRedecodeFileName(aprinfo, startTime, options);
        const fs::path name = platform::ToPath(VFileName(folder, baseName + suffix).GetFullName());
        fs::path claim = name;
        if (held)
            claim += ".claim";
        int handle = held ? CreateHeld(claim) : CreateFree(claim);
        if (handle < 0 && errno != EEXIST)
            return {std::move(baseName), StringToWString(claim.string()), VClaimHold()};
        if (handle < 0 && held)
            handle = TakeOver(claim);
        if (handle < 0)
            continue;
        if (!held)
            return {std::move(baseName), {}, VClaimHold()};
        VClaimHold hold(std::move(claim), handle);
        struct stat facts
        {
        };
        if (lstat(name.c_str(), &facts) != 0 && errno == ENOENT)
            return {std::move(baseName), {}, std::move(hold)};
    }
}

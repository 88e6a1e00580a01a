#include "dblib/dblib/VEmbeddedFileClaim.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace
{
// The claims' bytes, [kClaimsStart, kClaimsEnd): far beyond the end of any database file, so that no lock of the
// file's data ever meets them.
constexpr off_t kClaimsStart = off_t(1) << 61;
constexpr off_t kClaimsEnd = off_t(1) << 62;

std::uint64_t Mixed(std::uint64_t value)
{
    // The finaliser of splitmix64: neighbouring inodes of one device fall far apart.
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

// The byte of the lock table of the folder. A folder not there yet is made now, as the engine would make it at its
// attach: known by its path before and by its inode after, one process would claim the file twice. One that cannot
// be made is known by its path, and the engine's attach then fails on it.
off_t ClaimByte(const std::string& lockFolder)
{
    std::error_code error;
    std::filesystem::create_directories(lockFolder, error);
    struct stat folder = {};
    const std::uint64_t key = ::stat(lockFolder.c_str(), &folder) == 0
                                  ? Mixed(Mixed(static_cast<std::uint64_t>(folder.st_dev)) ^ folder.st_ino)
                                  : Mixed(std::hash<std::string>{}(lockFolder));
    return kClaimsStart + static_cast<off_t>(key % static_cast<std::uint64_t>(kClaimsEnd - kClaimsStart));
}

// Another open file holds a claim in the bytes [start, end); an empty range holds none. Only a lock of one byte among
// the claims' is one: where the kernel stands in for flock with a lock of the whole file (NFS), that lock is none.
bool HeldByAnother(int descriptor, off_t start, off_t end)
{
    if (start >= end)
        return false;
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = start;
    probe.l_len = end - start;
    return ::fcntl(descriptor, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK && probe.l_len == 1 &&
           probe.l_start >= kClaimsStart;
}

// An engine has the file open: its lock of the whole file (flock) is among the kernel's locks, which name a file by
// its device and inode. Read there, not tried: a trial exclusive lock would, for its moment, refuse the file to a
// sharer's engine that opens it then.
bool EngineHolds(int descriptor)
{
    struct stat file = {};
    if (::fstat(descriptor, &file) != 0)
        return false;
    char name[64];
    std::snprintf(name, sizeof name, " %02x:%02x:%llu ", ::major(file.st_dev), ::minor(file.st_dev),
                  static_cast<unsigned long long>(file.st_ino));
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line))
        if (line.find(" FLOCK ") != std::string::npos && (line + " ").find(name) != std::string::npos)
            return true;
    return false;
}
} // namespace

VEmbeddedFileClaim::VEmbeddedFileClaim(const std::string& path, const std::string& lockFolder)
{
    descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    const off_t own = ClaimByte(lockFolder);
    struct flock claim = {};
    claim.l_type = F_RDLCK;
    claim.l_whence = SEEK_SET;
    claim.l_start = own;
    claim.l_len = 1;
    // Shared claims never wait for each other.
    if (::fcntl(descriptor, F_OFD_SETLK, &claim) != 0)
    {
        ::close(descriptor);
        descriptor = -1;
        return;
    }
    // The claim is made before the others are looked at: of two processes of two lock tables that come at once, the
    // later one to look sees the earlier one's claim, so that they never both go on (at worst both are refused). A
    // sharer claims before its engine opens the file and ends its claim after: an engine seen first and a claim of
    // this lock table seen after it may be that sharer's.
    const bool anotherTable =
        HeldByAnother(descriptor, kClaimsStart, own) || HeldByAnother(descriptor, own + 1, kClaimsEnd);
    const bool engine = EngineHolds(descriptor);
    const bool engineWithoutClaim = engine && !HeldByAnother(descriptor, own, own + 1);
    if (anotherTable || engineWithoutClaim)
    {
        ::close(descriptor);
        descriptor = -1;
        ThrowFileHeldByAnotherProgram(path);
    }
}

VEmbeddedFileClaim::~VEmbeddedFileClaim()
{
    // Closing the descriptor ends its claim.
    if (descriptor >= 0)
        ::close(descriptor);
}

void ThrowFileHeldByAnotherProgram(const std::string& path)
{
    throw VSIMPLE_EXCEPTION(L"База данных открыта другой программой.",
                            L"Файл " + StringToWString(path) +
                                L" сейчас открыт программой, с которой эта программа не может делить его: программой "
                                L"другого пользователя или запущенной через sudo, isql-fb или программой прежней "
                                L"версии. Закройте её и запустите программу снова.");
}

#include "dblib/dblib/VEmbeddedFileClaim.h"

#include "dblib/dblib/EmbeddedEngineFile.h"
#include "dblib/dblib/EmbeddedRefusal.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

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

// The byte of the lock table of the folder. A missing folder is made first, as the engine would make it at its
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

// The kernel's name of the file of the device and inode in its list of locks.
std::string LockListName(dev_t device, ino_t inode)
{
    char name[64];
    std::snprintf(name, sizeof name, "%02x:%02x:%llu", ::major(device), ::minor(device),
                  static_cast<unsigned long long>(inode));
    return name;
}

// The name of the lock table of the lock folder for the file, "fb_lock_" and the bytes of the file's device and
// inode numbers in hex, as the engine names it.
std::string LockTablePath(const std::string& lockFolder, const struct stat& file)
{
    std::array<unsigned char, sizeof file.st_dev + sizeof file.st_ino> id{};
    std::memcpy(id.data(), &file.st_dev, sizeof file.st_dev);
    std::memcpy(id.data() + sizeof file.st_dev, &file.st_ino, sizeof file.st_ino);
    std::string name = "fb_lock_";
    for (const unsigned char byte : id)
    {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", byte);
        name += digits;
    }
    return (std::filesystem::path(lockFolder) / name).string();
}

// One read of the kernel's list of locks: the processes whose engines have the file open (each engine's lock of a
// whole file, flock, names the file by its device and inode and the process by its id), and those that work through
// the lock table of the lock folder for it (each engine that maps the table holds such a lock of it). Read there, not
// tried: a trial exclusive lock would, for its moment, refuse the file to a sharer's engine that opens it then.
struct VLockRead
{
    std::set<long> holders;
    std::set<long> sharers;
};

VLockRead ReadLockList(const struct stat& file, const std::string& lockFolder)
{
    const std::string fileName = LockListName(file.st_dev, file.st_ino);
    struct stat table = {};
    const std::string tableName = ::stat(LockTablePath(lockFolder, file).c_str(), &table) == 0
                                      ? LockListName(table.st_dev, table.st_ino)
                                      : std::string();
    VLockRead read;
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line))
    {
        // "1: FLOCK  ADVISORY  READ 1940 fe:00:10954482 0 EOF"; a waiter's line has "->" after its number.
        std::istringstream fields(line);
        std::string number, kind, mode, access, name;
        long process = 0;
        if (!(fields >> number >> kind >> mode >> access >> process >> name) || kind != "FLOCK")
            continue;
        if (name == fileName)
            read.holders.insert(process);
        else if (!tableName.empty() && name == tableName)
            read.sharers.insert(process);
    }
    // This process's own engine is the one that the connection goes through: a second attach of the process shares
    // its file and its lock table, whatever the table's file shows.
    read.holders.erase(static_cast<long>(::getpid()));
    return read;
}

// The kernel hands its list of locks out a page at a time, and where locks ahead of the reader's place go between
// two pages (a program that ends drops all of its own at once), the reader skips as many lines of locks that stay:
// any one read may miss an engine that holds the file. A process counts as a holder, and as a sharer, while any of
// the last reads showed it as one, and nothing is judged before that many reads.
class VHoldersSeen
{
public:
    explicit VHoldersSeen(const struct stat& file) : file(file) {}

    void Read(const std::string& lockFolder)
    {
        reads.push_back(ReadLockList(file, lockFolder));
        if (reads.size() > kReads)
            reads.pop_front();
    }
    bool Enough() const { return reads.size() >= kReads; }
    // Every engine that has the file open works through the lock table of the lock folder: a program that makes no
    // claim (isql-fb given the same FIREBIRD and FIREBIRD_LOCK) is a sharer all the same.
    bool OnlySharers() const
    {
        std::set<long> holders;
        std::set<long> sharers;
        for (const VLockRead& read : reads)
        {
            holders.insert(read.holders.begin(), read.holders.end());
            sharers.insert(read.sharers.begin(), read.sharers.end());
        }
        return std::includes(sharers.begin(), sharers.end(), holders.begin(), holders.end());
    }

private:
    // A stranger's line is missed by that many reads in a row only if the list changes under each of them at its
    // place.
    static constexpr std::size_t kReads = 16;
    struct stat file;
    std::deque<VLockRead> reads;
};

// The longest a sharer's engine takes from its open of the file to its lock of the table, in which it holds the
// file and not yet the table (and, at its detach, the other way round).
constexpr std::chrono::seconds kSharerWindow{5};

// Only engines of this lock table hold the file. A holder not among the table's holders is a sharer only while it is
// on its way in or out, and then a claim of this lock table is held for it: it is waited for so long, and an engine
// that holds the file through another table stays refused beside a sharer's claim as it is without one.
bool OnlySharersHold(int descriptor, const std::string& lockFolder, off_t own)
{
    struct stat file = {};
    if (::fstat(descriptor, &file) != 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + kSharerWindow;
    VHoldersSeen seen(file);
    for (;;)
    {
        seen.Read(lockFolder);
        if (!seen.Enough())
            continue;
        if (seen.OnlySharers())
            return true;
        if (!HeldByAnother(descriptor, own, own + 1) || std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The file of the engine's name opened for its claim, or -1 when there is none to claim (no file, one this process
// may not read): then the engine's own refusal tells why. Nothing is opened that can wait: a name whose file is no
// plain file is refused before it is opened, and one that became another meanwhile after.
int OpenForClaim(const std::string& name, const std::string& path)
{
    struct stat named = {};
    if (::stat(path.c_str(), &named) != 0)
        return -1;
    if (!S_ISREG(named.st_mode))
        ThrowNoDatabaseFile(name, path, named.st_mode);
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0)
        return -1;
    struct stat opened = {};
    if (::fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode))
        return descriptor;
    ::close(descriptor);
    ThrowNoDatabaseFile(name, path, opened.st_mode);
}
} // namespace

VEmbeddedFileClaim::VEmbeddedFileClaim(const std::string& name, const std::string& lockFolder)
{
    const std::string path = EmbeddedEngineFile(name);
    descriptor = OpenForClaim(name, path);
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
    // later one to look sees the earlier one's claim, so that they never both go on (at worst both are refused).
    const bool anotherTable =
        HeldByAnother(descriptor, kClaimsStart, own) || HeldByAnother(descriptor, own + 1, kClaimsEnd);
    if (anotherTable || !OnlySharersHold(descriptor, lockFolder, own))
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

#include "dblib/dblib/EmbeddedLockClaim.h"

#include "baselib/platform/TreeRemoval.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace
{
// The hexadecimal digits of the hash that ends a lock folder's name.
constexpr std::size_t HashDigits = 16;

// The claim this process holds: its folder and the file it holds the shared lock of (its own, not one inherited
// from the process it was forked from).
struct VClaim
{
    std::mutex mutex;
    std::filesystem::path folder;
    int descriptor = -1;
    pid_t process = 0;
};

VClaim& Claim()
{
    // Never destroyed: a program's end may still clear its folder.
    static VClaim* const claim = new VClaim;
    return *claim;
}

bool IsOwnPrivateFolder(const struct stat& state)
{
    return S_ISDIR(state.st_mode) && state.st_uid == ::geteuid() && (state.st_mode & 077) == 0;
}

// "tg-firebird-<user>-<16 hexadecimal digits>", as OwnEmbeddedLockFolder names the folders of the user's homes.
bool IsLockFolderName(const std::string& name, uid_t user)
{
    const std::string start = "tg-firebird-" + std::to_string(user) + "-";
    if (!name.starts_with(start) || name.size() != start.size() + HashDigits)
        return false;
    for (std::size_t i = start.size(); i < name.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// Locks the folder opened (flock): shared or exclusive, waiting for it or not; 0 or the error.
int LockFolder(int folder, int kind)
{
    while (::flock(folder, kind) != 0)
        if (errno != EINTR)
            return errno;
    return 0;
}

// Opens the folder itself, never a link at its name; -1 when it is no folder of the user's own.
int OpenOwnFolder(const std::filesystem::path& path)
{
    const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat opened = {};
    if (folder >= 0 && (::fstat(folder, &opened) != 0 || !IsOwnPrivateFolder(opened)))
    {
        ::close(folder);
        return -1;
    }
    return folder;
}

// A folder changed within the last minute may be one that a program of an older release, which claims none, has
// just made and not yet opened its files in.
bool IsFresh(const struct stat& folder)
{
    constexpr time_t Minute = 60;
    return folder.st_mtime > std::time(nullptr) - Minute;
}

bool IsProcessFolder(const std::string& name)
{
    if (name.empty())
        return false;
    for (const char letter : name)
        if (!std::isdigit(static_cast<unsigned char>(letter)))
            return false;
    return true;
}

// Whether the process maps a file of the folder or holds one open, as far as this process may see it.
bool ProcessUses(const std::filesystem::path& process, const std::string& prefix)
{
    std::ifstream maps(process / "maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(prefix) != std::string::npos)
            return true;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(process / "fd", error))
    {
        std::error_code unread;
        if (std::filesystem::read_symlink(entry.path(), unread).string().starts_with(prefix))
            return true;
    }
    return false;
}

// Whether a process other than this one maps or holds open a file of the folder.
bool UsedByAnotherProcess(const std::filesystem::path& folder)
{
    const std::string prefix = folder.string() + "/";
    const std::string self = std::to_string(::getpid());
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error))
    {
        const std::string name = entry.path().filename().string();
        if (IsProcessFolder(name) && name != self && ProcessUses(entry.path(), prefix))
            return true;
    }
    return false;
}

// The files of the folder, each locked exclusively by this process (held until the object goes): the engine holds a
// shared lock of every file it maps for as long as it maps it, which the kernel keeps whichever namespace or user
// the process runs in, where /proc shows none of it. Failed when a file is locked by another or cannot be opened; one
// gone meanwhile is no file of the folder any more.
class VLockedFiles
{
public:
    VLockedFiles(int folder, const std::vector<VWalkedEntry>& entries)
    {
        for (const VWalkedEntry& entry : entries)
        {
            // Only plain files are the engine's: nothing else is opened (a device, a pipe), and a link is removed
            // itself.
            if (!S_ISREG(entry.facts.st_mode))
                continue;
            const int file = ::openat(folder, entry.path.filename().c_str(),
                                      O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (file >= 0)
                files.push_back(file);
            if (file < 0 ? errno != ENOENT : LockFolder(file, LOCK_EX | LOCK_NB) != 0)
                failed = true;
        }
    }
    ~VLockedFiles()
    {
        for (const int file : files)
            ::close(file);
    }
    VLockedFiles(const VLockedFiles&) = delete;
    VLockedFiles& operator=(const VLockedFiles&) = delete;
    bool Failed() const { return failed; }

private:
    std::vector<int> files;
    bool failed = false;
};

// Clears the folder opened, its lock file locked exclusively by this process: false when a process uses it or
// something of it stays. The clearing is the suite's one way to clear a folder; only the locks of its files, held
// while it removes them, are this clearing's own.
bool ClearLocked(const std::filesystem::path& path, int folder)
{
    std::wstring notes;
    const std::vector<VWalkedEntry> entries = FolderEntries(path, notes);
    if (!notes.empty())
        return false;
    const VLockedFiles locked(folder, entries);
    if (locked.Failed() || UsedByAnotherProcess(path))
        return false;
    for (const VWalkedEntry& entry : entries)
        notes += RemoveTreeAt(folder, entry.path, entry.path.filename().c_str(), VLeftoverOwners::Any);
    return notes.empty() && ::rmdir(path.c_str()) == 0;
}

// Clears the folder unless it is the one this process claims and a process other than this one may use it: at the
// process's end (atExit) the claimed folder too.
bool ClearFolder(const std::filesystem::path& path, bool atExit);

// At the end of the process that claimed it, its folder goes unless another process uses it.
void ClearClaimedAtExit()
{
    VClaim& claim = Claim();
    std::filesystem::path folder;
    {
        const std::lock_guard<std::mutex> guard(claim.mutex);
        if (claim.process != ::getpid())
            return;
        folder = claim.folder;
    }
    if (!folder.empty())
        ClearFolder(folder, true);
}
} // namespace

bool ClaimOwnLockFolder(const std::filesystem::path& path)
{
    // A folder cleared between the making and the lock is made again; a few rounds are more than two programs that
    // start at once need.
    constexpr int Rounds = 8;
    for (int round = 0; round < Rounds; ++round)
    {
        ::mkdir(path.c_str(), 0700);
        const int folder = OpenOwnFolder(path);
        if (folder < 0 && errno == ENOENT)
            continue;
        if (folder < 0)
            return false;
        struct stat locked = {};
        if (LockFolder(folder, LOCK_SH) != 0 || ::fstat(folder, &locked) != 0)
        {
            ::close(folder);
            return false;
        }
        // The folder is still there: no clearing took it away while this process waited for its lock.
        if (locked.st_nlink > 0)
        {
            VClaim& claim = Claim();
            const std::lock_guard<std::mutex> guard(claim.mutex);
            if (claim.process == 0)
                std::atexit(ClearClaimedAtExit);
            claim.folder = path;
            claim.descriptor = folder;
            claim.process = ::getpid();
            return true;
        }
        ::close(folder);
    }
    return false;
}

bool HoldsLockFolderClaim(const std::filesystem::path& path)
{
    VClaim& claim = Claim();
    const std::lock_guard<std::mutex> guard(claim.mutex);
    return claim.process == ::getpid() && claim.descriptor >= 0 && claim.folder == path;
}

bool ClearUnusedLockFolder(const std::filesystem::path& path)
{
    return ClearFolder(path, false);
}

void ClearUnusedLockFolders(const std::filesystem::path& memoryFolder)
{
    // What of the memory folder cannot be read holds no folder this process could clear.
    std::wstring unread;
    for (const VWalkedEntry& entry : FolderEntries(memoryFolder, unread))
        if (IsLockFolderName(entry.path.filename().string(), ::geteuid()))
            ClearFolder(entry.path, false);
}

namespace
{
bool ClearFolder(const std::filesystem::path& path, bool atExit)
{
    struct stat named = {};
    if (::lstat(path.c_str(), &named) != 0)
        return errno == ENOENT;
    if (!IsOwnPrivateFolder(named) || !IsLockFolderName(path.filename().string(), ::geteuid()))
        return false;
    VClaim& claim = Claim();
    const std::lock_guard<std::mutex> guard(claim.mutex);
    const bool own = claim.process == ::getpid() && claim.folder == path;
    if (own ? !atExit : IsFresh(named))
        return false;
    const int folder = own ? claim.descriptor : OpenOwnFolder(path);
    struct stat opened = {};
    if (folder < 0 || ::fstat(folder, &opened) != 0 || opened.st_ino != named.st_ino || opened.st_dev != named.st_dev)
    {
        if (folder >= 0 && !own)
            ::close(folder);
        return false;
    }
    // At the end of its claimer the shared lock becomes the exclusive one, or goes when another holds the folder.
    const bool cleared = LockFolder(folder, LOCK_EX | LOCK_NB) == 0 && ClearLocked(path, folder);
    ::close(folder);
    if (own)
    {
        claim.folder.clear();
        claim.descriptor = -1;
    }
    return cleared;
}
} // namespace

#include "brenk/passport/VPackageSnapshot.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/TreeRemoval.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "brenk/passport/PassportText.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
[[noreturn]] void Fail(const fs::path& path, const std::error_code& error)
{
    throw VSIMPLE_EXCEPTION(L"Не удалось скопировать пакет для импорта",
                            platform::ToWide(path) + L": " + StringToWString(error.message()));
}

const char CopyPrefix[] = "tg-passport-package-";

// Whether the file that the descriptor has open is the one at the path; the path names none or another when the
// file was removed.
bool IsAtPath(int descriptor, const fs::path& path)
{
    struct stat opened
    {
    };
    struct stat named
    {
    };
    return ::fstat(descriptor, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
           named.st_ino == opened.st_ino;
}

// The descriptor of the lock file (created when missing) with an exclusive flock on it, waited for; -1 when the file
// cannot be opened. Its holder removes the file before it lets the lock go, so that nothing stays in the temporary
// folder: a process that waited meanwhile on the removed file holds a lock that excludes nobody, so it holds the lock
// only once the file it locked is the one at the path, and else tries again on the file there now.
int LockFile(const fs::path& path)
{
    for (;;)
    {
        const int descriptor = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
        if (descriptor < 0)
            return -1;
        if (::flock(descriptor, LOCK_EX) != 0)
        {
            ::close(descriptor);
            return -1;
        }
        errno = 0;
        if (IsAtPath(descriptor, path))
            return descriptor;
        // Another file at the path leaves errno 0; none there, ENOENT.
        const bool removed = errno == ENOENT || errno == 0;
        ::close(descriptor);
        if (!removed)
            return -1;
    }
}

// Tells what of a copy could not be removed.
void TellLeft(const std::wstring& notes)
{
    if (!notes.empty())
        VLogStream(LogLevelWarn) << L"Копия пакета для импорта удалена не вся: " << notes;
}

// The copies of the temporary folder that no snapshot holds: an import that did not end left them. Another
// import's sweep may remove them meanwhile.
void RemoveStaleCopies(const fs::path& temp)
{
    std::wstring notes;
    std::vector<fs::path> stale;
    for (const VWalkedEntry& entry : FolderEntries(temp, notes))
    {
        if (!entry.path.filename().string().starts_with(CopyPrefix) || !S_ISDIR(entry.facts.st_mode))
            continue;
        const int held = ::open(entry.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (held < 0)
            continue;
        if (::flock(held, LOCK_EX | LOCK_NB) == 0)
            stale.push_back(entry.path);
        ::close(held);
    }
    for (const fs::path& entry : stale)
        notes += RemoveTree(entry, VLeftoverOwners::User);
    TellLeft(notes);
}

// A copy is made and locked, and stale copies are removed, under one lock of the temporary folder's lock file: a
// copy made but not yet locked is never taken for a stale one by another process. The file lives as long as a lock.
class VCopiesLock
{
public:
    explicit VCopiesLock(const fs::path& temp) : path(temp / "tg-passport-packages.lock"), descriptor(LockFile(path)) {}
    VCopiesLock(const VCopiesLock&) = delete;
    VCopiesLock& operator=(const VCopiesLock&) = delete;
    ~VCopiesLock()
    {
        if (descriptor < 0)
            return;
        ::unlink(path.c_str());
        ::close(descriptor);
    }
    // Without the lock file (a temporary folder that refuses it) no copy is taken for stale.
    bool Held() const { return descriptor >= 0; }

private:
    fs::path path;
    int descriptor;
};
} // namespace

VPackageSnapshot::VPackageSnapshot(const fs::path& folder)
{
    std::error_code error;
    const fs::path temp = fs::temp_directory_path(error);
    if (error)
        Fail(folder, error);
    {
        const VCopiesLock copies(temp);
        if (copies.Held())
            RemoveStaleCopies(temp);
        std::string pattern = (temp / (std::string(CopyPrefix) + "XXXXXX")).string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) == nullptr)
            Fail(temp, std::error_code(errno, std::generic_category()));
        copy = fs::path(name.data());
        lock = ::open(copy.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0)
        {
            const std::error_code locking(errno, std::generic_category());
            TellLeft(RemoveTree(copy));
            if (lock >= 0)
                ::close(lock);
            Fail(copy, locking);
        }
    }
    try
    {
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        {
            const fs::path source = it->path();
            if (!LowerCase(platform::ToWide(source.filename())).ends_with(L".xml") || !it->is_regular_file(error))
                continue;
            if (!fs::copy_file(source, copy / source.filename(), error))
                Fail(source, error);
        }
        if (error)
            Fail(folder, error);
    }
    catch (...)
    {
        TellLeft(RemoveTree(copy));
        ::close(lock);
        throw;
    }
}

VPackageSnapshot::~VPackageSnapshot()
{
    // Removed before its lock goes, so that no other process removes it meanwhile or finds it unlocked.
    TellLeft(RemoveTree(copy));
    ::close(lock);
}

VSnapshotFolderName::VSnapshotFolderName(std::wstring& folder, const VPackageSnapshot& snapshot)
    : folder(folder), package(folder)
{
    folder = platform::ToWide(snapshot.Folder());
}

VSnapshotFolderName::~VSnapshotFolderName()
{
    folder = package;
}

/*
 * Guards an output folder with two signs: a shared flock, which the kernel drops when the process
 * dies, and a mark file, which stays on disk. VRunMark takes the lock and then writes the mark;
 * its destructor undoes them in the opposite order. ClearKilledRun reads the marks first and then
 * tries for the exclusive lock: marks in a folder it can lock have outlived their runs, and the
 * time of the oldest decides which files are examined.
 */
#include "calclib/correction/VRunMark.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <optional>
#include <system_error>
#include <vector>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/TreeRemoval.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "calclib/reports/VRideResultPages.h"

namespace
{
namespace fs = std::filesystem;

// The constructor names marks with this prefix and IsRunMark finds them by it; after a change,
// marks already on disk would no longer be recognised.
constexpr const char* RunMarkPrefix = ".run.";

std::wstring WidePath(const fs::path& path)
{
    return StringToWString(path.string());
}

bool IsRunMark(const fs::path& file)
{
    return file.filename().string().starts_with(RunMarkPrefix);
}

// Seconds decide first, nanoseconds on a tie: 5 s 200 ns is not older than 5 s 100 ns. Equal times
// count as not older, so a file made in the same clock tick as the mark is examined too.
bool NotOlder(const struct timespec& time, const struct timespec& than)
{
    return time.tv_sec > than.tv_sec || (time.tv_sec == than.tv_sec && time.tv_nsec >= than.tv_nsec);
}

// A document the killed run left half written: a temporary of the file replacement, a file that never got a byte,
// a result page without its foot.
bool IsBroken(const fs::path& file, const struct stat& facts)
{
    return file.extension() == ".part" || facts.st_size == 0 || IsUnclosedRideResultPage(WidePath(file));
}
} // namespace

VRunMark::VRunMark(const std::wstring& folder)
    : path(platform::ToPath(folder) / (RunMarkPrefix + std::to_string(getpid()))),
      errorsAtStart(std::uncaught_exceptions())
{
    // The lock first: a cleaner that holds the folder waits for no one, and one that comes later sees the run.
    folderHandle = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::string pid = std::to_string(getpid()) + "\n";
    // Without LOCK_NB the flock waits until a cleaner has let go of its exclusive lock, so the
    // mark is never created in the middle of a clearing.
    const int mark = folderHandle >= 0 && flock(folderHandle, LOCK_SH) == 0
                         ? ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644)
                         : -1;
    const bool written = mark >= 0 && ::write(mark, pid.data(), pid.size()) == static_cast<ssize_t>(pid.size());
    if (mark >= 0)
        ::close(mark);
    if (written)
        return;
    // Without its mark a run works all the same; only what it would leave if killed is not found.
    VLogStream(LogLevelWarn) << L"Не удалось отметить папку перешифровки " << WidePath(path.parent_path());
    std::error_code ignored;
    fs::remove(path, ignored);
    // The empty path tells the destructor that there is no mark to remove; a lock already taken is
    // kept to the end of the run.
    path.clear();
}

VRunMark::~VRunMark()
{
    // With no error on its way at the start and one now, 1 <= 0 fails and the mark stays. The
    // unlink precedes the close that frees the lock: in the other order a cleaner could find the
    // mark of a finished run in an unlocked folder.
    if (!path.empty() && std::uncaught_exceptions() <= errorsAtStart)
        ::unlink(path.c_str());
    if (folderHandle >= 0)
        ::close(folderHandle);
}

void ClearKilledRun(const std::wstring& folderName)
{
    const fs::path folder = platform::ToPath(folderName);
    struct stat facts
    {
    };
    if (lstat(folder.c_str(), &facts) != 0 || !S_ISDIR(facts.st_mode) || facts.st_uid != geteuid())
        return;
    std::wstring notes;
    std::vector<fs::path> marks;
    std::optional<struct timespec> killedAt;
    for (const VWalkedEntry& entry : FolderEntries(folder, notes))
    {
        if (IsRunMark(entry.path) && S_ISREG(entry.facts.st_mode))
        {
            marks.push_back(entry.path);
            // Keeps the time of the oldest mark: of marks from 10:00 and 11:00 it is 10:00, so the
            // leftovers of both runs are covered.
            if (!killedAt || !NotOlder(entry.facts.st_mtim, *killedAt))
                killedAt = entry.facts.st_mtim;
        }
    }
    if (!killedAt)
        return;
    const int handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0)
        return;
    // A run at work holds its shared lock, so this fails at once instead of waiting, and the
    // folder is left as it is.
    if (flock(handle, LOCK_EX | LOCK_NB) == 0)
    {
        std::size_t broken = 0;
        for (const VWalkedEntry& entry : TreeEntries(folder, notes))
            if (S_ISREG(entry.facts.st_mode) && !IsRunMark(entry.path) && NotOlder(entry.facts.st_mtim, *killedAt) &&
                IsBroken(entry.path, entry.facts))
            {
                notes += RemoveFileIfThere(entry.path);
                ++broken;
            }
        // The marks go last: if the clearing is itself cut short, they are still there and the
        // next call starts over.
        for (const fs::path& mark : marks)
            notes += RemoveFileIfThere(mark);
        VLogStream(LogLevelWarn) << L"Папка прерванной перешифровки " << WidePath(folder)
                                 << L": удалено недописанных документов " << broken;
        if (!notes.empty())
            VLogStream(LogLevelError) << L"Папка прерванной перешифровки " << WidePath(folder)
                                      << L" очищена не вся: " << notes;
    }
    ::close(handle);
}

void ClearKilledRuns(const std::wstring& root)
{
    std::wstring notes;
    for (const VWalkedEntry& entry : FolderEntries(platform::ToPath(root), notes))
        if (S_ISDIR(entry.facts.st_mode))
            ClearKilledRun(WidePath(entry.path));
    if (!notes.empty())
        VLogStream(LogLevelError) << L"Папки прерванных перешифровок не просмотрены: " << notes;
}

#include "baselib/folders/NameClaim.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "baselib/digest/Sha1.h"
#include "baselib/folders/VFileName.h"
#include "baselib/log/WriteLog.h"
#include "baselib/platform/FileReplacement.h"
#include "baselib/platform/MoveWithoutReplacing.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"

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

constexpr std::string_view ClaimEnding = ".claim";
// The most bytes a name in a folder has.
constexpr std::size_t NameLimit = 255;

// The name's first bytes, at most room of them, cut between two characters.
std::string CutToFit(const std::string& name, std::size_t room)
{
    std::size_t cut = std::min(room, name.size());
    while (cut > 0 && cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut);
}

// The claim file of the name: "<name>.claim" beside it; a name too long for that is cut to fit with the digest of
// the whole name after it, so that two names that begin alike (a count at their ends) still claim apart.
fs::path ClaimOf(const fs::path& name)
{
    const std::string whole = name.filename().string();
    if (whole.size() + ClaimEnding.size() <= NameLimit)
        return name.parent_path() / (whole + std::string(ClaimEnding));
    Sha1 digest;
    for (const char byte : whole)
        digest.AddByte(static_cast<std::uint8_t>(byte));
    const std::string tail = "." + digest.Finish() + std::string(ClaimEnding);
    return name.parent_path() / (CutToFit(whole, NameLimit - tail.size()) + tail);
}

bool AllDigits(std::string_view text)
{
    return !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The process whose claim file of its own (ClaimInMaking) the name is; 0 when it is none.
pid_t ProcessOfClaimInMaking(std::string_view name)
{
    if (!name.ends_with(ClaimEnding))
        return 0;
    name.remove_suffix(ClaimEnding.size());
    const std::size_t numberAt = name.rfind('.');
    if (numberAt == std::string_view::npos || !AllDigits(name.substr(numberAt + 1)))
        return 0;
    name = name.substr(0, numberAt);
    const std::size_t processAt = name.rfind('.');
    if (processAt == std::string_view::npos || !AllDigits(name.substr(processAt + 1)) ||
        !name.substr(0, processAt).ends_with(ClaimEnding))
        return 0;
    const long long process = std::stoll(std::string(name.substr(processAt + 1)));
    return process > 0 && process <= INT32_MAX ? static_cast<pid_t>(process) : 0;
}

// The claim files of their own that claimers killed before they moved them to their names left in the folder.
void RemoveClaimsInMaking(const std::wstring& folder)
{
    const std::wstring notes =
        RemoveLeftoversOfEndedProcesses(platform::ToPath(folder), ProcessOfClaimInMaking, VLeftoverOwners::Any);
    if (!notes.empty())
        WriteLog(LogLevelWarn, notes);
}

// The claim files moved to their names that nobody holds: claimers killed before their files took their places left
// them, and a claimer that names its files by the time (a station ride) never comes back to their numbers. Each is
// taken over under its lock and removed, as its holder would (a claimer that takes it over meanwhile keeps it); one
// that cannot be opened for writing (another user's) stays.
void RemoveEndedClaims(const std::wstring& folder)
{
    const fs::path path = platform::ToPath(folder);
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(path.c_str()), ::closedir);
    if (!listing)
        return;
    while (const dirent* entry = ::readdir(listing.get()))
    {
        const std::string_view name = entry->d_name;
        if (!name.ends_with(ClaimEnding) || ProcessOfClaimInMaking(name) != 0)
            continue;
        fs::path claim = path / name;
        const int handle = TakeOver(claim);
        if (handle >= 0)
            const VClaimHold removed(std::move(claim), handle);
    }
}

// The claim file made under a file of its own beside it, locked, then moved to the name, which is refused when the
// name is taken (EEXIST); ENOENT when the file of its own was taken away before it moved.
int MakeHeld(const fs::path& claim)
{
    static std::atomic<unsigned> counter{0};
    const fs::path own = ClaimInMaking(claim, ::getpid(), counter++);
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

// The claim file created at the path under its lock, which it holds before the name appears. A sweeper that cannot
// tell the claimer lives (it runs in a pid namespace of its own) may take the file of its own away before it is
// locked: it is made again. -1 with errno set when it is not created.
int CreateHeld(const fs::path& claim)
{
    constexpr int Attempts = 64;
    int handle = -1;
    for (int attempt = 0; attempt < Attempts && handle < 0; ++attempt)
    {
        handle = MakeHeld(claim);
        if (handle < 0 && errno != ENOENT)
            break;
    }
    return handle;
}

// The held claims that their claimers kept for the writers of their files (KeepClaimForWriter), by claim file.
struct VKeptClaims
{
    std::mutex mutex;
    std::map<fs::path, VClaimHold> holds;
};

VKeptClaims& KeptClaims()
{
    static VKeptClaims kept;
    return kept;
}

// The kept claim of the claim file, taken out of the kept ones; empty when none is kept.
VClaimHold TakeKept(const fs::path& claim)
{
    VKeptClaims& kept = KeptClaims();
    const std::lock_guard lock(kept.mutex);
    const auto found = kept.holds.find(claim);
    if (found == kept.holds.end())
        return {};
    VClaimHold hold = std::move(found->second);
    kept.holds.erase(found);
    return hold;
}

// The user's message of a name the folder refused to claim: the file named by it and the system's reason.
std::wstring RefusalOf(const fs::path& name, int error)
{
    return L"Не удалось занять имя файла " + StringToWString(name.string()) + L": " +
           StringToWString(std::strerror(error));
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

std::filesystem::path ClaimInMaking(const std::filesystem::path& claim, pid_t process, unsigned number)
{
    // A name of its own that passes the name limit is cut between two characters before its first ending: the
    // process and number alone keep it apart, and the sweep reads them from its end.
    const std::string ending = "." + std::to_string(process) + "." + std::to_string(number) + std::string(ClaimEnding);
    std::string name = claim.filename().string();
    if (name.size() + ending.size() > NameLimit && name.ends_with(ClaimEnding))
    {
        name.resize(name.size() - ClaimEnding.size());
        name = CutToFit(name, NameLimit - ending.size() - ClaimEnding.size()) + std::string(ClaimEnding);
    }
    return claim.has_parent_path() ? claim.parent_path() / (name + ending) : fs::path(name + ending);
}

void KeepClaimForWriter(VClaimHold hold)
{
    if (hold.Path().empty())
        return;
    VKeptClaims& kept = KeptClaims();
    const std::lock_guard lock(kept.mutex);
    fs::path claim = hold.Path();
    kept.holds[std::move(claim)] = std::move(hold);
}

void ReleaseWritersClaim(const std::filesystem::path& claim)
{
    if (claim.empty())
        return;
    // Kept in this process: it goes with its hold.
    if (!TakeKept(claim).Path().empty())
        return;
    // Left by a claimer that was killed: taken over and removed, unless a live one holds it.
    if (const int handle = TakeOver(claim); handle >= 0)
        const VClaimHold abandoned(claim, handle);
}

VBaseNameClaim ClaimFreeName(const std::wstring& folder, std::int64_t first,
                             const std::function<std::wstring(std::int64_t number)>& stemOf,
                             const std::wstring& suffix, bool held, bool forWriter)
{
    if (held)
    {
        RemoveClaimsInMaking(folder);
        RemoveEndedClaims(folder);
    }
    struct stat facts
    {
    };
    for (std::int64_t number = first;; ++number)
    {
        std::wstring baseName = stemOf(number);
        const fs::path name = platform::ToPath(VFileName(folder, baseName + suffix).GetFullName());
        fs::path claim = held ? ClaimOf(name) : name;
        if (VClaimHold kept = held && forWriter ? TakeKept(claim) : VClaimHold(); !kept.Path().empty())
        {
            if (lstat(name.c_str(), &facts) != 0 && errno == ENOENT)
                return {std::move(baseName), {}, std::move(kept), number};
            continue;
        }
        int handle = held ? CreateHeld(claim) : CreateFree(claim);
        if (handle < 0 && errno != EEXIST)
            return {std::move(baseName), RefusalOf(name, errno), VClaimHold(), number};
        if (handle < 0 && held)
            handle = TakeOver(claim);
        if (handle < 0)
            continue;
        if (!held)
            return {std::move(baseName), {}, VClaimHold(), number};
        VClaimHold hold(std::move(claim), handle);
        if (lstat(name.c_str(), &facts) != 0 && errno == ENOENT)
            return {std::move(baseName), {}, std::move(hold), number};
    }
}

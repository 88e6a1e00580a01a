#include "kesp/chain/VRideDirectory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include "baselib/folders/VDirectory.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/MoveWithoutReplacing.h"
#include "baselib/platform/TreeRemoval.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/WholeFiles.h"
#include "baselib/tagtree/VTagTree.h"
#include "c4flib/LittleEndian.h"
#include "calclib/correction/BaseNameClaim.h"
#include "calclib/profile/VZeroLine.h"

namespace fs = std::filesystem;

namespace
{
constexpr std::size_t ZERO_LINE_RECORD_SIZE = 16;

std::wstring PathText(const fs::path& path)
{
    return StringToWString(path.string());
}

// A folder of this user alone: created when missing, mode 0700; a link or a folder of another user is refused.
void MakePrivate(const fs::path& folder)
{
    fs::create_directories(folder);
    struct stat status
    {
    };
    if (lstat(folder.c_str(), &status) != 0)
        throw fs::filesystem_error("stat", folder, std::error_code(errno, std::generic_category()));
    if (!S_ISDIR(status.st_mode) || status.st_uid != geteuid())
        throw fs::filesystem_error("private folder", folder, std::make_error_code(std::errc::permission_denied));
    if ((status.st_mode & 0777) != 0700)
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
}

// "kesp.<process>.<index>" split into its numbers; false for any other name.
bool ParseSectionFolderName(const std::string& name, std::uint32_t& process, std::uint64_t& index)
{
    static const std::string prefix = "kesp.";
    if (name.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::size_t dot = name.find('.', prefix.size());
    if (dot == std::string::npos)
        return false;
    const std::string processText = name.substr(prefix.size(), dot - prefix.size());
    const std::string indexText = name.substr(dot + 1);
    const auto digits = [](const std::string& text)
    { return !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string::npos; };
    if (!digits(processText) || !digits(indexText))
        return false;
    // Process ids are positive and fit a pid_t.
    const std::uint64_t processNumber = std::stoull(processText);
    if (processNumber == 0 || processNumber > 0x7FFFFFFFull)
        return false;
    process = static_cast<std::uint32_t>(processNumber);
    index = std::stoull(indexText);
    return true;
}

// "kesp.<process>.lock", its number read as that of a section folder; false for any other name.
bool ParseLockFileName(const std::string& name, std::uint32_t& process)
{
    static const std::string suffix = ".lock";
    std::uint64_t index = 0;
    return name.ends_with(suffix) &&
           ParseSectionFolderName(name.substr(0, name.size() - suffix.size()) + ".0", process, index);
}

bool ProcessRuns(std::uint32_t process)
{
    return kill(static_cast<pid_t>(process), 0) == 0 || errno != ESRCH;
}

// Sections set aside from an earlier process of the running one's id take numbers from here down: above the
// kernel's limit of process ids (2^22), so that no process that runs has them.
constexpr std::uint32_t SET_ASIDE_FIRST = 0x7FFFFFFF;
constexpr std::uint32_t SET_ASIDE_LAST = SET_ASIDE_FIRST - 1000;

fs::path LockFilePath(const fs::path& root, std::uint32_t process)
{
    return root / ("kesp." + std::to_string(process) + ".lock");
}

// An open file that holds its lock until it is closed.
class VHeldLock
{
public:
    explicit VHeldLock(int openFile) : handle(openFile) {}
    VHeldLock(const VHeldLock&) = delete;
    VHeldLock& operator=(const VHeldLock&) = delete;
    ~VHeldLock() { ::close(handle); }

private:
    int handle;
};

// The lock of the file, which is made when missing, held while the result lives; empty when another open of the
// file holds it or the file cannot be opened.
std::shared_ptr<const void> TryLock(const fs::path& file)
{
    const int handle = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (handle < 0)
        return nullptr;
    if (flock(handle, LOCK_EX | LOCK_NB) != 0)
    {
        ::close(handle);
        return nullptr;
    }
    return std::make_shared<const VHeldLock>(handle);
}

// A number no process has, with no section, and its lock, held while the result lives; the lock is empty on a disk
// without room for the lock file. Taken before the sections are looked for, so that a number that another start has
// just filled and let go is not taken too; none when every number is taken.
std::optional<std::pair<std::uint32_t, std::shared_ptr<const void>>> TakeFreeNumber(const fs::path& root)
{
    std::error_code error;
    for (std::uint32_t number = SET_ASIDE_FIRST; number > SET_ASIDE_LAST; --number)
    {
        std::shared_ptr<const void> lock = TryLock(LockFilePath(root, number));
        if (!lock && fs::exists(LockFilePath(root, number), error))
            continue;
        if (VRideDirectory(root, number).ListTempSections(false).empty())
            return std::make_pair(number, std::move(lock));
    }
    VLogStream(LogLevelError) << L"Нет свободного номера для участков поездки в " << PathText(root);
    return std::nullopt;
}

// Moves the sections of the directory to a number no process has, which they keep for the next listing of
// leftovers; a section that cannot be moved is logged and stays.
void SetAside(const VRideDirectory& earlier)
{
    const std::vector<std::uint64_t> sections = earlier.ListTempSections(false);
    if (sections.empty())
        return;
    // Held while the sections move, so that a second start at once neither takes the number nor the sections.
    const auto free = TakeFreeNumber(earlier.Root());
    if (!free)
        return;
    const VRideDirectory aside(earlier.Root(), free->first);
    for (const std::uint64_t index : sections)
    {
        if (const int failure = MoveWithoutReplacing(earlier.TempSectionFolder(index), aside.TempSectionFolder(index));
            failure != 0)
            VLogStream(LogLevelError) << L"Не удалось отложить участок прошлой работы программы "
                                      << PathText(earlier.TempSectionFolder(index)) << L": "
                                      << StringToWString(std::strerror(failure));
    }
    VLogStream(LogLevelInfo) << L"Участки прошлой работы программы с тем же номером процесса отложены в "
                             << PathText(aside.TempSectionFolder(sections.front()).parent_path()) << L": "
                             << sections.size();
}

// The number under which the running process keeps its sections in the root and their lock, taken once for the
// life of the process: its process id, where what lay under that id when the lock was first taken is set aside.
// When another start holds the lock of that id, it writes what an earlier run of the id left: those sections stay
// its, and the running process takes a number no process has, whose lock it holds.
std::pair<std::uint32_t, std::shared_ptr<const void>> ClaimOwnSections(const fs::path& root)
{
    static std::mutex guard;
    static std::map<fs::path, std::pair<std::uint32_t, std::shared_ptr<const void>>> claimed;
    const std::lock_guard lock(guard);
    const auto found = claimed.find(root);
    if (found != claimed.end())
        return found->second;
    // Once only, lock or none: a later call would set aside the sections of the process's own ride.
    const VRideDirectory own(root, static_cast<std::uint32_t>(getpid()));
    const fs::path lockFile = LockFilePath(root, own.ProcessId());
    std::pair<std::uint32_t, std::shared_ptr<const void>> result(own.ProcessId(), TryLock(lockFile));
    std::error_code error;
    if (!result.second && fs::exists(lockFile, error))
    {
        if (auto free = TakeFreeNumber(root); free && free->second)
            result = std::move(*free);
        else
            // Held by another process, the next start would take the run for a dead one's: still it records.
            VLogStream(LogLevelWarn) << L"Не удалось заблокировать участки поездки " << PathText(lockFile);
    }
    else
    {
        // Without a lock file the next start knows the run by its process id alone.
        if (!result.second)
            VLogStream(LogLevelWarn) << L"Не удалось заблокировать участки поездки " << PathText(lockFile);
        SetAside(own);
    }
    claimed.emplace(root, result);
    return result;
}

void WriteTreeFile(const VTagTree& tree, const fs::path& path)
{
    std::wstring refusal;
    if (!tree.SaveToFile(PathText(path), &refusal))
        throw fs::filesystem_error(WStringToUtf8(refusal), path, std::make_error_code(std::errc::io_error));
}

// A file of the section that is missing reads as empty; one that is there but cannot be read or is damaged is told,
// never taken for an empty description.
VTagTree ReadTreeFile(const fs::path& path)
{
    VTagTree tree;
    std::wstring refusal;
    std::error_code error;
    if (!tree.ReadFile(PathText(path), &refusal) && (fs::exists(path, error) || error))
        throw fs::filesystem_error(WStringToUtf8(refusal), path, std::make_error_code(std::errc::io_error));
    return tree;
}
} // namespace

VRideDirectory VRideDirectory::OfProcess()
{
    return OfProcess(PrivateRoot());
}

VRideDirectory VRideDirectory::OfProcess(const fs::path& root)
{
    auto [number, lock] = ClaimOwnSections(root);
    VRideDirectory own(root, number);
    own.lock = std::move(lock);
    return own;
}

fs::path VRideDirectory::PrivateRoot()
{
    const fs::path folder(platform::ToPath(VDirectory::Instance().GetTempDir().GetFullName()));
    MakePrivate(folder);
    return folder;
}

VRideDirectory::VRideDirectory(fs::path rootFolder, std::uint32_t process)
    : root(std::move(rootFolder)), processId(process)
{
    MakePrivate(root);
}

fs::path VRideDirectory::TempSectionFolder(std::uint64_t index) const
{
    return root / ("kesp." + std::to_string(processId) + "." + std::to_string(index));
}

fs::path VRideDirectory::TempFilePath(std::uint64_t index, const std::wstring& key) const
{
    return TempSectionFolder(index) / (WStringToString(key) + ".tmp");
}

std::vector<std::uint64_t> VRideDirectory::ListTempSections(bool finalizedOnly) const
{
    std::vector<std::uint64_t> indices;
    std::error_code error;
    for (std::uint64_t i = 0; i < SECTION_INDEX_LIMIT; ++i)
    {
        if (!fs::is_directory(TempSectionFolder(i), error))
            continue;
        if (finalizedOnly && !fs::is_regular_file(TempFilePath(i, FINALIZED_KEY), error))
            continue;
        indices.push_back(i);
    }
    return indices;
}

bool VRideDirectory::HasFrames(std::uint64_t index) const
{
    std::error_code error;
    const std::uintmax_t size = fs::file_size(TempFilePath(index, L"absCoord"), error);
    return !error && size >= sizeof(double);
}

std::optional<VSectionFrames> VRideDirectory::ReadSectionFrames(std::uint64_t index) const
{
    const fs::path file = TempFilePath(index, FRAME_COUNTS_KEY);
    const std::optional<std::string> bytes = ReadWholeFileIfAny(file);
    if (!bytes)
        VLogStream(LogLevelError) << L"Не удалось прочитать файл " << PathText(file)
                                  << L": потери кадров участка не подсчитаны";
    constexpr std::size_t RecordSize = 16;
    if (!bytes || bytes->size() < RecordSize)
        return std::nullopt;
    const auto* record = reinterpret_cast<const std::uint8_t*>(bytes->data());
    return VSectionFrames{le::U64(record), le::U64(record + 8)};
}

void VRideDirectory::ReleaseSectionClaim(std::uint64_t index) const
{
    std::wstring claim;
    try
    {
        claim = ReadSectionDescr(index).fileClaim;
    }
    catch (const std::exception&)
    {
        // A section of an older run without its description claimed nothing.
    }
    ReleaseWritersClaim(platform::ToPath(claim));
}

void VRideDirectory::RemoveTempSection(std::uint64_t index) const
{
    const fs::path folder = TempSectionFolder(index);
    // A section that goes unwritten (declined, without frames, of a killed run) leaves no claim of its file's name.
    ReleaseSectionClaim(index);
    if (const std::wstring notes = RemoveTree(folder); !notes.empty())
        VLogStream(LogLevelError) << L"Ошибка удаления папки " << PathText(folder) << L": " << notes;
}

void VRideDirectory::WriteSectionDescr(const VSectionDescr& descr) const
{
    VTagTree tree;
    tree.SetTime(L"fileTime", descr.fileTime);
    tree.SetTime(L"rideTime", descr.rideTime);
    tree.SetString(L"src", descr.source);
    tree.SetString(L"dfxPath", descr.dfxPath);
    tree.SetString(L"chief", descr.chief);
    tree.SetString(L"road", descr.road);
    tree.SetInt(L"dirType", descr.dirType);
    tree.SetInt(L"typeOfTrail", descr.rideType);
    tree.SetInt(L"rideIndex", static_cast<std::int64_t>(descr.index));
    tree.SetInt(L"routeIndex", static_cast<std::int64_t>(descr.routeIndex));
    tree.SetString(L"ridesFolder", descr.ridesFolder);
    tree.SetString(L"fileClaim", descr.fileClaim);
    WriteTreeFile(tree, TempFilePath(descr.index, L"descr"));
}

VSectionDescr VRideDirectory::ReadSectionDescr(std::uint64_t index) const
{
    const VTagTree tree = ReadTreeFile(TempFilePath(index, L"descr"));
    VSectionDescr descr;
    descr.fileTime = tree.GetTime(L"fileTime");
    descr.rideTime = tree.GetTime(L"rideTime");
    descr.source = tree.GetString(L"src", L"");
    descr.dfxPath = tree.GetString(L"dfxPath", L"");
    descr.chief = tree.GetString(L"chief", L"");
    descr.road = tree.GetString(L"road", L"");
    descr.dirType = tree.GetInt(L"dirType", 0);
    descr.rideType = tree.GetInt(L"typeOfTrail", 0);
    descr.index = static_cast<std::uint64_t>(tree.GetInt(L"rideIndex", 0));
    descr.routeIndex = static_cast<std::uint64_t>(tree.GetInt(L"routeIndex", 0));
    descr.ridesFolder = tree.GetString(L"ridesFolder", L"");
    descr.fileClaim = tree.GetString(L"fileClaim", L"");
    return descr;
}

void VRideDirectory::WriteSectionIds(const VClientInfo& ids, std::uint64_t index) const
{
    VTagTree tree;
    tree.SetString(L"machine", ids.workstationId);
    tree.SetString(L"guid", ids.rideId);
    tree.SetString(L"fragment", ids.sessionId);
    WriteTreeFile(tree, TempFilePath(index, L"ids"));
    VLogStream(LogLevelDebug) << L"Сохранён ID: " << RideIdsText(ids) << L"; ride_index = " << index;
}

VClientInfo VRideDirectory::ReadSectionIds(std::uint64_t index) const
{
    const VTagTree tree = ReadTreeFile(TempFilePath(index, L"ids"));
    return VClientInfo{tree.GetString(L"machine", L""), tree.GetString(L"guid", L""), tree.GetString(L"fragment", L"")};
}

std::vector<VRideDirectory> ListLeftoverRideDirectories(const fs::path& root)
{
    std::set<std::uint32_t> processes, lockFiles;
    std::error_code error;
    std::wstring unread;
    for (const VWalkedEntry& entry : FolderEntries(root, unread))
    {
        const std::string name = entry.path.filename().string();
        std::uint32_t process = 0;
        std::uint64_t index = 0;
        if (S_ISDIR(entry.facts.st_mode) && ParseSectionFolderName(name, process, index) && index < SECTION_INDEX_LIMIT &&
            process != static_cast<std::uint32_t>(getpid()))
            processes.insert(process);
        else if (ParseLockFileName(name, process))
            lockFiles.insert(process);
    }
    if (!unread.empty())
        VLogStream(LogLevelError) << L"Папки прерванных поездок найдены не все: " << unread;
    std::vector<VRideDirectory> leftovers;
    for (std::uint32_t process : processes)
    {
        // Without a lock file (a run of an older program, or one on a disk without room for it) the process id
        // alone tells whether the run goes on; a dead one's lock is made then, and on such a disk its sections are
        // offered without it.
        const fs::path lockFile = LockFilePath(root, process);
        if (!lockFiles.contains(process) && ProcessRuns(process))
            continue;
        std::shared_ptr<const void> lock = TryLock(lockFile);
        if (!lock && (lockFiles.contains(process) || fs::exists(lockFile, error)))
            continue;
        VRideDirectory& leftover = leftovers.emplace_back(root, process);
        leftover.lock = std::move(lock);
    }
    // The lock file of a run that has ended and left no section goes.
    for (std::uint32_t process : lockFiles)
        if (!processes.contains(process) && process != static_cast<std::uint32_t>(getpid()))
            if (const std::shared_ptr<const void> lock = TryLock(LockFilePath(root, process)))
                fs::remove(LockFilePath(root, process), error);
    return leftovers;
}

void WriteZeroLineFile(const fs::path& path, const VZeroLine& line)
{
    std::string bytes(line.GetPointCount() * ZERO_LINE_RECORD_SIZE, '\0');
    for (std::size_t i = 0; i < line.GetPointCount(); ++i)
    {
        auto* const record = reinterpret_cast<std::uint8_t*>(bytes.data() + i * ZERO_LINE_RECORD_SIZE);
        le::Store<double>(record, static_cast<double>(line.GetTag(i)));
        le::Store<double>(record + 8, line.GetPoint(i).y);
    }
    // Written whole beside the file and put in its place: a full disk leaves an earlier line as it was.
    int error = 0;
    if (!ReplaceFileContents(path, bytes, nullptr, &error))
        throw fs::filesystem_error("write", path, std::error_code(error != 0 ? error : EIO, std::generic_category()));
}

VPointList ReadZeroLineFile(const fs::path& path)
{
    VPointList points;
    const std::optional<std::string> bytes = ReadWholeFile(path);
    std::error_code error;
    if (!bytes && fs::exists(path, error))
        VLogStream(LogLevelError) << L"Не удалось прочитать файл " << platform::ToWide(path);
    if (!bytes)
        return points;
    const auto* record = reinterpret_cast<const std::uint8_t*>(bytes->data());
    for (std::size_t at = 0; at + ZERO_LINE_RECORD_SIZE <= bytes->size(); at += ZERO_LINE_RECORD_SIZE)
        points.push_back(point_t{le::F64(record + at), le::F64(record + at + 8)});
    return points;
}

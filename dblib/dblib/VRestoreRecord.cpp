#include "dblib/dblib/VRestoreRecord.h"

#include "baselib/folders/VDirectory.h"
#include "baselib/platform/ProcessSpace.h"
#include "baselib/platform/TreeRemoval.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/WholeFiles.h"
#include "dblib/dblib/VIBTrace.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace
{
const char RecordExtension[] = ".restore";

// The records of this process's restores that run now: the others of this process are over.
std::mutex activeGuard;
std::set<std::string> active;

// A field as its length and its bytes, so that a path of any bytes (a line break too) reads back as it was.
void PutField(std::string& text, const std::string& value)
{
    text += std::to_string(value.size()) + ":" + value + "\n";
}

bool TakeField(std::string_view& text, std::string& value)
{
    const std::size_t colon = text.find(':');
    std::size_t length = 0;
    if (colon == std::string_view::npos ||
        std::from_chars(text.data(), text.data() + colon, length).ptr != text.data() + colon ||
        text.size() < colon + 1 + length + 1 || text[colon + 1 + length] != '\n')
        return false;
    value = std::string(text.substr(colon + 1, length));
    text.remove_prefix(colon + 1 + length + 1);
    return true;
}

// A record says the space its process id names a process in (ProcessSpaceMark), so that an id of another pid
// namespace or host is never taken for one of this space, and one of an earlier boot for the process that has it now.
std::string RecordText(const VRestoreRecordContent& content)
{
    std::string text = "restore 1\n";
    PutField(text, ProcessSpaceMark());
    PutField(text, content.server);
    PutField(text, content.database);
    std::ostringstream state;
    state << (content.finished  ? "finished"
              : content.created ? "created"
                                : "planned")
          << ' ' << content.identity.device << ' ' << content.identity.number << ' ' << content.identity.bornSeconds
          << ' ' << content.identity.bornNanoseconds;
    PutField(text, state.str());
    return text;
}

struct VReadRecord
{
    std::string space;
    VRestoreRecordContent content;
};

std::optional<VReadRecord> ParseRecord(const std::string& bytes)
{
    const std::string head = "restore 1\n";
    if (!bytes.starts_with(head))
        return std::nullopt;
    std::string_view text(bytes);
    text.remove_prefix(head.size());
    VReadRecord record;
    VRestoreRecordContent& content = record.content;
    std::string state;
    if (!TakeField(text, record.space) || !TakeField(text, content.server) || !TakeField(text, content.database) || !TakeField(text, state) ||
        !text.empty())
        return std::nullopt;
    std::istringstream fields(state);
    std::string word;
    fields >> word >> content.identity.device >> content.identity.number >> content.identity.bornSeconds >>
        content.identity.bornNanoseconds;
    if (!fields || (word != "planned" && word != "created" && word != "finished"))
        return std::nullopt;
    content.created = word != "planned";
    content.finished = word == "finished";
    return record;
}

// The process a record's name "<process>.<number>.restore" is of; 0 for a name of none.
pid_t ProcessOfRecord(const std::string& name)
{
    if (!name.ends_with(RecordExtension))
        return 0;
    pid_t process = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), process);
    return error == std::errc() && *end == '.' && process > 0 ? process : 0;
}

// Whether the restore of the record is over: its process has ended (every process of an earlier boot has; of another
// pid namespace or host this one cannot tell), or it is this process's and no longer runs.
bool RestoreOver(const std::string& name, const std::string& space)
{
    const pid_t process = ProcessOfRecord(name);
    if (process == 0)
        return false;
    const VProcessSpaceOf ran = SpaceOfMark(space);
    if (ran != VProcessSpaceOf::Here)
        return ran == VProcessSpaceOf::EarlierBoot;
    if (process != ::getpid())
        return ::kill(process, 0) != 0 && errno == ESRCH;
    const std::lock_guard lock(activeGuard);
    return active.count(name) == 0;
}
} // namespace

VFileIdentity IdentityOfFile(const std::string& path)
{
    struct statx state = {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_INO | STATX_BTIME, &state) != 0 || (state.stx_mask & STATX_BTIME) == 0)
        return {};
    return {::makedev(state.stx_dev_major, state.stx_dev_minor), state.stx_ino, state.stx_btime.tv_sec,
            state.stx_btime.tv_nsec};
}

std::filesystem::path RestoreRecordFolder()
{
    return platform::ToPath(VDirectory::Instance().GetTempDir().GetFullName()) / "restores";
}

VRestoreRecord::VRestoreRecord(const std::string& server, const std::string& database)
{
    static std::atomic<unsigned> count{0};
    const std::string name = std::to_string(::getpid()) + "." + std::to_string(++count) + RecordExtension;
    {
        const std::lock_guard lock(activeGuard);
        active.insert(name);
    }
    file = RestoreRecordFolder() / name;
    content.server = server;
    content.database = database;
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    Write();
}

VRestoreRecord::~VRestoreRecord()
{
    const std::lock_guard lock(activeGuard);
    active.erase(file.filename().string());
}

void VRestoreRecord::Created()
{
    content.created = true;
    content.identity = IdentityOfFile(content.database);
    Write();
}

void VRestoreRecord::Finished()
{
    content.finished = true;
    Write();
    Remove();
}

void VRestoreRecord::Remove()
{
    std::error_code error;
    if (!std::filesystem::remove(file, error) && error)
        DbLog(VDbLogLevel::Error, L"Не удалось удалить запись о восстановлении " + platform::ToWide(file) + L": " +
                                      StringToWString(error.message()));
}

void VRestoreRecord::Write()
{
    // A record that cannot be written leaves the restore as it was before records were kept: its own end drops what
    // it made, a kill leaves it.
    std::wstring reason;
    if (!ReplaceFileContents(file, RecordText(content), &reason))
        DbLog(VDbLogLevel::Error, L"Не удалось записать запись о восстановлении: " + reason);
}

std::vector<VLeftRestore> LeftRestores()
{
    std::vector<VLeftRestore> left;
    std::wstring unread;
    for (const VWalkedEntry& entry : FolderEntries(RestoreRecordFolder(), unread))
    {
        // A record that another program's sweep removes meanwhile is that program's to finish.
        const std::optional<std::string> bytes = ReadWholeFileIfAny(entry.path);
        std::error_code gone;
        if (bytes && bytes->empty() && !std::filesystem::exists(entry.path, gone) && !gone)
            continue;
        const std::optional<VReadRecord> record = bytes ? ParseRecord(*bytes) : std::nullopt;
        const std::string name = entry.path.filename().string();
        // Whose restore it was, and whether it is over, cannot be told: the record stays, and the user is told at
        // each sweep where it lies.
        if (!record && ProcessOfRecord(name) != 0)
            DbLog(VDbLogLevel::Error, L"Запись о восстановлении " + platform::ToWide(entry.path) +
                                          L" не прочитана: база данных, которую она называет, не проверена и не "
                                          L"удалена. Удалите запись, если восстановление не идёт.");
        if (record && RestoreOver(name, record->space))
            left.push_back({entry.path, record->content});
    }
    if (!unread.empty())
        DbLog(VDbLogLevel::Error, L"Записи о восстановлении просмотрены не все: " + unread);
    return left;
}

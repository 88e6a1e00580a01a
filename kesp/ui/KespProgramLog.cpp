/*
 * Opens the log of the run and then files away the single log of the older kind. OpenKespLog
 * collects the paths removed by OpenProgramLog and by RotateLegacyLog and has them written last,
 * in one go. Backups carry a time stamp in their names, and their age is judged by comparing those
 * names as text.
 */
#include "kesp/ui/KespProgramLog.h"

#include <sys/stat.h>

#include <ctime>
#include <cwchar>
#include <filesystem>
#include <system_error>

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/VFileName.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/MoveWithoutReplacing.h"
#include "baselib/platform/WidePaths.h"

namespace fs = std::filesystem;

namespace
{
// 30 days, 2 hours, 13 minutes and 20 seconds.
constexpr std::int64_t BackupKeepSeconds = 2600000;

// The calendar time of the last write; false when the status cannot be read.
bool LastWriteTime(const fs::path& file, std::int64_t& time)
{
    struct stat status{};
    if (::stat(file.c_str(), &status) != 0)
        return false;
    time = status.st_mtime;
    return true;
}
} // namespace

std::wstring LegacyLogStamp(std::int64_t time)
{
    const std::time_t value = static_cast<std::time_t>(time);
    std::tm local{};
    localtime_r(&value, &local);
    wchar_t text[32];
    // Fixed width, zero-padded and largest unit first, so that text order follows calendar order;
    // time 0 in UTC gives .19700101_000000. The clean-up of the backups depends on this.
    std::swprintf(text, 32, L".%04d%02d%02d_%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::vector<std::wstring> RotateLegacyLog(const std::wstring& logFolder, const std::wstring& backupFolder,
                                          const std::wstring& name)
{
    std::vector<std::wstring> removed;
    const fs::path legacy = platform::ToPath(logFolder) / platform::ToPath(name);
    std::error_code error;
    // With the error code passed, a missing or unreadable path gives false instead of an
    // exception.
    if (!fs::is_regular_file(legacy, error))
        return removed;
    std::int64_t written = 0;
    if (!LastWriteTime(legacy, written))
        return removed;
    fs::create_directories(platform::ToPath(backupFolder), error);
    // An earlier backup of the same stamp stays, and so does the log then.
    const fs::path backup = platform::ToPath(backupFolder) / platform::ToPath(name + LegacyLogStamp(written));
    // A failed move is only logged; the old backups are still cleaned up.
    if (MoveWithoutReplacing(legacy, backup) != 0)
        GetProgramLog().Write(VLogRecord(L"Не удалось перенести журнал " + platform::ToWide(legacy), LogLevelError));

    // Counted back from the last write of the log being moved, not from the present, so the backup
    // just made never falls below it.
    const std::wstring cutOff = name + LegacyLogStamp(written - BackupKeepSeconds);
    for (const VFileName& backup : ListFolderFiles(backupFolder, name + L".*"))
    {
        const std::wstring fileName = platform::ToWide(platform::ToPath(backup.GetFullName()).filename());
        // Any matching name that sorts lower goes, whether or not it ends in a stamp. A file that
        // cannot be removed is left out of the result without a record.
        if (fileName < cutOff && fs::remove(platform::ToPath(backup.GetFullName()), error))
            removed.push_back(backup.GetFullName());
    }
    return removed;
}

void OpenKespLog(bool debugLogging)
{
    const VDirectory& folders = VDirectory::Instance();
    // The log is opened first, so that a failed move in the rotation has a log to be written to.
    std::vector<std::wstring> removed = OpenProgramLog(L"kesp", debugLogging ? LogLevelDebug : LogLevelInfo);
    const std::vector<std::wstring> backups = RotateLegacyLog(folders.GetLogDir().GetFullName(),
                                                              folders.GetLogBackupDir().GetFullName(), L"kesp.log");
    removed.insert(removed.end(), backups.begin(), backups.end());
    WriteRemovedLogs(removed);
}

#include "uilib/database/FirstRunSetAside.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/stat.h>

#include "baselib/platform/MoveWithoutReplacing.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"

namespace
{
// The device and inode of the entry itself (a symbolic link is not followed: a rename moves the link); nothing
// when there is none.
std::optional<VJudgedFile> EntryAt(const std::filesystem::path& file)
{
    struct stat status
    {
    };
    if (::lstat(file.c_str(), &status) != 0)
        return std::nullopt;
    return VJudgedFile{file, status.st_dev, status.st_ino};
}

bool SameEntry(const std::optional<VJudgedFile>& one, const std::optional<VJudgedFile>& other)
{
    return one.has_value() == other.has_value() &&
           (!one || (one->device == other->device && one->inode == other->inode));
}

// The engine finds no database in the file (isc_bad_db_format), or the file ends before the pages its header names:
// a short read, which the engine reports as an I/O error of a read with the text of its own, isc_random, where a
// failing read of the disk gives the system's error; or the database carries no structure version, which the
// creation's last script writes in the transaction that ends it. Other refusals go on.
bool IsUnsound(const std::filesystem::path& file, const VApplicationDbAccount& account)
{
    VIBDatabase database;
    try
    {
        database.ConnectEmbedded(file.c_str(), account.user.c_str(), "", VConnectLogging::Quiet);
    }
    catch (const VIBException& error)
    {
        const bool shortFile = error.HasCode(isc_io_error) && error.HasCode(isc_random) &&
                               !error.HasCode(isc_io_read_err) && !error.HasCode(isc_io_open_err);
        if (error.HasCode(isc_bad_db_format) || shortFile)
            return true;
        throw;
    }
    try
    {
        return database.GetDbVersion() <= 0;
    }
    catch (const VIBException& error)
    {
        // The creation was cut off before its script made the table of the structure versions.
        if (error.HasCode(isc_dsql_relation_err))
            return true;
        throw;
    }
}

std::filesystem::path AsideName(const std::filesystem::path& file, int number)
{
    return file.parent_path() / platform::ToPath(platform::ToWide(file.stem()) + L"-неполная-" +
                                                 std::to_wstring(number) + platform::ToWide(file.extension()));
}
} // namespace

std::optional<VJudgedFile> FindUnsoundFile(const std::filesystem::path& file, const VApplicationDbAccount& account)
{
    for (;;)
    {
        const std::optional<VJudgedFile> judged = EntryAt(file);
        if (!judged)
            return std::nullopt;
        bool unsound = false;
        try
        {
            unsound = IsUnsound(file, account);
        }
        catch (const VIBException&)
        {
            // A refusal of a file that another start moved away meanwhile says nothing of the one there now.
            if (SameEntry(judged, EntryAt(file)))
                throw;
            continue;
        }
        if (SameEntry(judged, EntryAt(file)))
            return unsound ? judged : std::nullopt;
    }
}

std::filesystem::path SetAside(const VJudgedFile& judged)
{
    for (int number = 1;; ++number)
    {
        // Checked before each move, so that the move takes the judged file and no other that came to its place.
        if (!SameEntry(judged, EntryAt(judged.path)))
            return {};
        const std::filesystem::path aside = AsideName(judged.path, number);
        const int error = MoveWithoutReplacing(judged.path, aside);
        if (error == 0)
            return aside;
        if (error == ENOENT)
            return {};
        if (error != EEXIST)
            throw VSIMPLE_EXCEPTION(L"Не удалось отложить файл базы данных первого запуска " +
                                        platform::ToWide(judged.path) + L" как " + platform::ToWide(aside),
                                    StringToWString(std::strerror(error)));
    }
}

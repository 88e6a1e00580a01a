#include "uilib/database/FirstRunDatabase.h"

#include <filesystem>
#include <system_error>

#include <wx/confbase.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dbfunc/EmbeddedDatabase.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"

VApplicationDbAccount ReadApplicationAccount(const wxConfigBase& descriptions)
{
    VApplicationDbAccount account;
    account.password = descriptions.Read("ApplicationPassword", wxString("TUVX7")).utf8_string();
    return account;
}

VFileName DataFolder()
{
    return VFileName(VDirectory::Instance().GetRootDir(), L"data");
}

VRegisteredDatabase FirstRunDatabase()
{
    const VFileName folder = DataFolder();
    VRegisteredDatabase database;
    database.name = L"Локальная база данных";
    database.server.clear();
    database.path = VFileName(folder, L"vornek3.fdb").GetFullName();
    database.ridesFolder = folder.GetFullName();
    database.backupWarnDays = VRegisteredDatabase::NeverWarn;
    database.checkWarnDays = VRegisteredDatabase::NeverWarn;
    return database;
}

namespace
{
// The file at the path is the remains of a creation cut off: the engine finds no database in it (its header is none,
// isc_bad_db_format, or the file ends before the pages its header names: a short read, which the engine reports as an
// I/O error of a read with the text of its own, isc_random, where a failing read of the disk gives the system's
// error), or it carries no structure version, which the creation's last script writes in the transaction that ends
// it. A database of any version is none, and its version check speaks for it. Every other refusal (a database shut
// down, a file the user may not change, the engine's own files, a lock, the file held by another program) is no
// judgement of the file: it goes on as its error, and the file stays where it is.
bool IsHalfMade(const std::string& path, const VApplicationDbAccount& account)
{
    VIBDatabase database;
    try
    {
        database.ConnectEmbedded(path.c_str(), account.user.c_str(), account.password.c_str(), VConnectLogging::Quiet);
    }
    catch (const VIBException& error)
    {
        const bool shortFile = error.HasCode(isc_io_error) && error.HasCode(isc_random) &&
                               !error.HasCode(isc_io_read_err) && !error.HasCode(isc_io_open_err);
        // A file gone meanwhile was set aside by the start of another program that found it half made as well.
        std::error_code gone;
        if (error.HasCode(isc_bad_db_format) || shortFile || !std::filesystem::exists(path, gone))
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

// Sets the half-made file aside under the first free name "<name>-неполная-N.fdb" beside it, so that nothing of it
// is lost, and says so in the log. A start of another program that found it half made as well may have set it aside
// first: then the file is gone and nothing is left to do.
void SetAside(const std::filesystem::path& file)
{
    std::filesystem::path aside;
    std::error_code error;
    for (int number = 1; aside.empty() || std::filesystem::exists(aside, error); ++number)
        aside = file.parent_path() / platform::ToPath(platform::ToWide(file.stem()) + L"-неполная-" +
                                                      std::to_wstring(number) + platform::ToWide(file.extension()));
    std::filesystem::rename(file, aside, error);
    if (error == std::errc::no_such_file_or_directory)
        return;
    if (error)
        throw VSIMPLE_EXCEPTION(L"Не удалось отложить недостроенную базу данных " + platform::ToWide(file),
                                StringToWString(error.message()));
    WriteLog(LogLevelWarn, L"Недостроенная база данных первого запуска " + platform::ToWide(file) + L" отложена как " +
                               platform::ToWide(aside) + L"; база данных создаётся заново.");
}
} // namespace

std::wstring ReadOrCreateDatabaseDescription(wxConfigBase& descriptions, const VApplicationDbAccount& account,
                                             const std::string& sqlFolder)
{
    const std::wstring text = descriptions.Read("Database", wxString()).ToStdWstring();
    if (!text.empty())
        return text;
    const VRegisteredDatabase database = FirstRunDatabase();
    const std::string path = WStringToString(database.path);
    std::error_code error;
    const std::filesystem::path folder = platform::ToPath(database.ridesFolder);
    std::filesystem::create_directories(folder, error);
    if (error)
        throw VSIMPLE_EXCEPTION(L"Не удалось создать папку данных " + database.ridesFolder,
                                StringToWString(error.message()));
    // A file there from an earlier start is kept; one that an older start built in place and was cut off in is set
    // aside.
    if (std::filesystem::exists(path, error) && IsHalfMade(path, account))
        SetAside(platform::ToPath(database.path));
    if (!std::filesystem::exists(path, error))
    {
        try
        {
            CreateEmbeddedDatabase(path, account.user, account.password, sqlFolder);
        }
        catch (const VException&)
        {
            // The first start of another program may have put its whole database in place meanwhile.
            if (!std::filesystem::exists(path, error) || IsHalfMade(path, account))
                throw;
        }
    }
    descriptions.Write("Database", wxString(database.GetText()));
    descriptions.Flush();
    return database.GetText();
}

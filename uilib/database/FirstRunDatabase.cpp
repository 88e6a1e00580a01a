#include "uilib/database/FirstRunDatabase.h"

#include <filesystem>
#include <system_error>

#include <wx/confbase.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/strlib/Strings.h"
#include "dblib/dbfunc/EmbeddedDatabase.h"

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

std::wstring ReadOrCreateDatabaseDescription(wxConfigBase& descriptions, const VApplicationDbAccount& account,
                                             const std::string& sqlFolder)
{
    const std::wstring text = descriptions.Read("Database", wxString()).ToStdWstring();
    if (!text.empty())
        return text;
    const VRegisteredDatabase database = FirstRunDatabase();
    const std::string path = WStringToString(database.path);
    std::error_code error;
    std::filesystem::create_directories(WStringToString(database.ridesFolder), error);
    if (!std::filesystem::exists(path, error))
        CreateEmbeddedDatabase(path, account.user, account.password, sqlFolder);
    descriptions.Write("Database", wxString(database.GetText()));
    descriptions.Flush();
    return database.GetText();
}

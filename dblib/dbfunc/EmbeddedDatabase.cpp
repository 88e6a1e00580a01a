#include "dblib/dbfunc/EmbeddedDatabase.h"

#include "baselib/platform/FileReplacement.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/EmbeddedLockFolder.h"
#include "dblib/dblib/EmbeddedRefusal.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBStatusText.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <ibase.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace
{
void AppendText(std::string& block, char tag, const std::string& text)
{
    block += tag;
    block += static_cast<char>(text.size() & 0xFF);
    block += text;
}

// The empty database file, made by the embedded engine at the file beside the path and detached again; a refusal
// names the path, the database the user creates.
void CreateFile(const std::string& beside, const std::string& path, const std::string& user)
{
    PrepareEmbeddedEngine();
    CheckEmbeddedEngineRoom();
    CheckEmbeddedCreationRoom(beside);
    std::string block(1, static_cast<char>(isc_dpb_version1));
    AppendText(block, isc_dpb_user_name, user);
    AppendText(block, isc_dpb_set_db_charset, "UTF8");
    AppendText(block, isc_dpb_config, EmbeddedProviderConfig());
    block += static_cast<char>(isc_dpb_sql_dialect);
    block += static_cast<char>(1);
    block += static_cast<char>(SQL_DIALECT_V6);
    VIBStatusVector status{};
    isc_db_handle handle = 0;
    isc_create_database(status, static_cast<short>(beside.size()), beside.c_str(), &handle,
                        static_cast<short>(block.size()), block.data(), 0);
    if (StatusFailed(status))
        ThrowEmbeddedRefusal(L"Не удалось создать базу данных " + StringToWString(path), status, beside);
    isc_detach_database(status, &handle);
    if (StatusFailed(status))
        STATUS_EXCEPTION(L"Не удалось отключиться от базы.", status);
}

void RunScript(VIBDatabase& database, const std::string& file)
{
    VIBTransaction transaction;
    database.StartTransaction(transaction);
    VIBTransactionGuard guard(database, transaction);
    database.RunSqlFile(transaction, file, VScriptErrors::Stop);
    guard.Commit();
}
} // namespace

void CreateEmbeddedDatabase(const std::string& path, const std::string& user, const std::string& sqlFolder)
{
    std::error_code error;
    if (std::filesystem::exists(path, error))
        throw VSIMPLE_EXCEPTION(L"Файл базы данных уже существует", StringToWString(path));
    // Built beside the path under a name of this process, which no program opens, and put in place only when whole:
    // a creation cut off leaves no file at the path (VFileReplacement, which also clears what ended processes left).
    VFileReplacement creation(path, VReplacementRules{.followLink = false, .writerMakes = true, .neverOver = true});
    if (creation.Failed())
        throw VSIMPLE_EXCEPTION(L"Не удалось создать базу данных", creation.Refusal());
    const std::string unfinished = creation.Beside().string();
    CreateFile(unfinished, path, user);
    {
        VIBDatabase database;
        database.ConnectEmbedded(unfinished.c_str(), user.c_str(), "", VConnectLogging::Quiet);
        RunScript(database, sqlFolder + "/create.sql");
        RunScript(database, sqlFolder + "/insert.sql");
        database.Disconnect();
    }
    // The connection has ended with the scope above: the engine no longer holds the file. A file that came to the
    // path meanwhile is never replaced.
    if (!creation.Place())
        throw VSIMPLE_EXCEPTION(creation.Code() == EEXIST ? L"Файл базы данных уже существует"
                                                          : L"Не удалось поместить базу данных на место",
                                creation.Code() == EEXIST ? StringToWString(path) : creation.Refusal());
}

void ConnectServerOrEmbedded(VIBDatabase& database, const std::string& server, const std::string& path,
                             const std::string& user, const std::string& password, VConnectLogging logging)
{
    if (server.empty())
        database.ConnectEmbedded(path.c_str(), user.c_str(), "", logging);
    else
        database.Connect(server.c_str(), path.c_str(), user.c_str(), password.c_str(), logging);
}

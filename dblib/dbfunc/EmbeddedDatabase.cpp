#include "dblib/dbfunc/EmbeddedDatabase.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBStatusText.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <ibase.h>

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

// The empty database file, made by the embedded engine and detached again.
void CreateFile(const std::string& path, const std::string& user)
{
    EmbeddedLockFolder();
    std::string block(1, static_cast<char>(isc_dpb_version1));
    AppendText(block, isc_dpb_user_name, user);
    AppendText(block, isc_dpb_set_db_charset, "UTF8");
    AppendText(block, isc_dpb_config, EmbeddedProviderConfig());
    block += static_cast<char>(isc_dpb_sql_dialect);
    block += static_cast<char>(1);
    block += static_cast<char>(SQL_DIALECT_V6);
    VIBStatusVector status{};
    isc_db_handle handle = 0;
    isc_create_database(status, static_cast<short>(path.size()), path.c_str(), &handle,
                        static_cast<short>(block.size()), block.data(), 0);
    if (StatusFailed(status))
        STATUS_EXCEPTION(L"Не удалось создать базу данных " + StringToWString(path), status);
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

void CreateEmbeddedDatabase(const std::string& path, const std::string& user, const std::string& password,
                            const std::string& sqlFolder)
{
    std::error_code error;
    if (std::filesystem::exists(path, error))
        throw VSIMPLE_EXCEPTION(L"Файл базы данных уже существует", StringToWString(path));
    CreateFile(path, user);
    try
    {
        VIBDatabase database;
        database.ConnectEmbedded(path.c_str(), user.c_str(), password.c_str(), VConnectLogging::Quiet);
        RunScript(database, sqlFolder + "/create.sql");
        RunScript(database, sqlFolder + "/insert.sql");
        database.Disconnect();
    }
    catch (...)
    {
        // The connection has ended with the scope above: the engine no longer holds the file.
        std::filesystem::remove(path, error);
        throw;
    }
}

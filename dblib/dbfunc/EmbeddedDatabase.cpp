#include "dblib/dbfunc/EmbeddedDatabase.h"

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
#include <cstring>
#include <filesystem>
#include <system_error>

#include <signal.h>
#include <unistd.h>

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
    PrepareEmbeddedEngine();
    CheckEmbeddedEngineRoom();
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
        ThrowEmbeddedRefusal(L"Не удалось создать базу данных " + StringToWString(path), status, path);
    isc_detach_database(status, &handle);
    if (StatusFailed(status))
        STATUS_EXCEPTION(L"Не удалось отключиться от базы.", status);
}

// Removes what creations of this path cut off in processes that have ended left under their unfinished names: no
// program ever opened those files, and nothing was stored in them.
void RemoveAbandonedCreations(const std::filesystem::path& path)
{
    const std::string prefix = path.filename().string() + ".";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), error))
    {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix) || !name.ends_with(".part"))
            continue;
        const std::string process = name.substr(prefix.size(), name.size() - prefix.size() - 5);
        if (process.empty() || process.size() > 9 || process.find_first_not_of("0123456789") != std::string::npos)
            continue;
        if (::kill(std::stoi(process), 0) != 0 && errno == ESRCH)
            std::filesystem::remove(entry.path(), error);
    }
}

// The name under which the process builds the database of path.
std::string UnfinishedDatabaseName(const std::string& path, int process)
{
    return path + "." + std::to_string(process) + ".part";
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
    // Built under a name of this process, which no program opens, and put in place only when whole: a creation cut
    // off leaves no file at the path.
    RemoveAbandonedCreations(path);
    const std::string unfinished = UnfinishedDatabaseName(path, ::getpid());
    std::filesystem::remove(unfinished, error);
    CreateFile(unfinished, user);
    try
    {
        {
            VIBDatabase database;
            database.ConnectEmbedded(unfinished.c_str(), user.c_str(), password.c_str(), VConnectLogging::Quiet);
            RunScript(database, sqlFolder + "/create.sql");
            RunScript(database, sqlFolder + "/insert.sql");
            database.Disconnect();
        }
        // A link, unlike a rename, never replaces a file that came to the path meanwhile.
        if (::link(unfinished.c_str(), path.c_str()) != 0)
        {
            const int failure = errno;
            throw VSIMPLE_EXCEPTION(
                failure == EEXIST ? L"Файл базы данных уже существует" : L"Не удалось поместить базу данных на место",
                StringToWString(path) + (failure == EEXIST ? L"" : L": " + StringToWString(std::strerror(failure))));
        }
        std::filesystem::remove(unfinished, error);
    }
    catch (...)
    {
        // The connection has ended with the scope above: the engine no longer holds the file.
        std::filesystem::remove(unfinished, error);
        throw;
    }
}

void ConnectServerOrEmbedded(VIBDatabase& database, const std::string& server, const std::string& path,
                             const std::string& user, const std::string& password, VConnectLogging logging)
{
    if (server.empty())
        database.ConnectEmbedded(path.c_str(), user.c_str(), password.c_str(), logging);
    else
        database.Connect(server.c_str(), path.c_str(), user.c_str(), password.c_str(), logging);
}

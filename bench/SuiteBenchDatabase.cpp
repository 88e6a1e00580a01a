#include "SuiteBenchDatabase.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBService.h"

#include <system_error>
#include <unistd.h>

namespace
{
std::vector<std::string> SuiteScripts(const std::vector<std::string>& scripts)
{
    std::vector<std::string> all{SuiteSqlFolder() + "/create.sql", SuiteSqlFolder() + "/insert.sql"};
    all.insert(all.end(), scripts.begin(), scripts.end());
    return all;
}

// The settings of the db tests, the service manager's administrator set from them.
VTestDbSettings AdminSettings()
{
    VTestDbSettings settings = VTestDbSettings::FromEnvironment();
    SetServiceAdminAccount({settings.user, settings.password});
    return settings;
}
} // namespace

std::string SuiteSqlFolder()
{
    return TG_SQL_DIR;
}

std::string TestPassportScript()
{
    return TG_PASSPORT_SQL;
}

VSuiteBenchDatabase::VSuiteBenchDatabase(const std::string& name, const std::vector<std::string>& scripts)
    : settings(AdminSettings()), scratch(name, VScratchCharset::Utf8, SuiteScripts(scripts)), database(Connect())
{
}

VSuiteBenchDatabase::~VSuiteBenchDatabase()
{
    // A database with an attachment left cannot be dropped.
    for (const boost::weak_ptr<VIBDatabase>& held : connections)
    {
        if (const boost::shared_ptr<VIBDatabase> connection = held.lock())
        {
            try
            {
                connection->Disconnect();
            }
            catch (...)
            {
                // The drop still goes ahead; the server ends the attachment with the process.
            }
        }
    }
}

boost::shared_ptr<VIBDatabase> VSuiteBenchDatabase::Connect() const
{
    boost::shared_ptr<VIBDatabase> connection(new VIBDatabase());
    connection->Connect(settings.server.c_str(), scratch.Path().c_str(), settings.user.c_str(),
                        settings.password.c_str(), VConnectLogging::Quiet);
    const std::lock_guard<std::mutex> lock(connectionsMutex);
    std::erase_if(connections, [](const boost::weak_ptr<VIBDatabase>& held) { return held.expired(); });
    connections.push_back(connection);
    return connection;
}

void VSuiteBenchDatabase::Exec(const std::string& sql) const
{
    VIBTransaction own;
    database->StartTransaction(own);
    database->ExecuteImmediate(own, sql.c_str());
    database->Commit(own);
}

std::int64_t VSuiteBenchDatabase::Count(const std::string& sql) const
{
    return QueryInteger(*database, sql);
}

VBenchProgramLog::VBenchProgramLog(const std::string& name, int level)
    : file(std::filesystem::temp_directory_path() / ("tg-bench-" + name + "-" + std::to_string(getpid()) + ".log"))
{
    VProgramLog::Instance().Open(platform::ToWide(file), level);
}

VBenchProgramLog::~VBenchProgramLog()
{
    // Without a path the log writes no file.
    VProgramLog::Instance().Open(L"", LogLevelDebug);
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

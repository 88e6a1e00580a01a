/*
 * Makes the database that the database benchmarks run on, and times a plain reinsert of its rows
 * as their reference. The constructor sets the service administrator, creates the scratch database
 * and then connects. Connect notes each connection weakly under a mutex, and the destructor
 * disconnects those still alive before the scratch database goes. Exec, Count and BatchedReinsert
 * work through the one connection in database, each with its own transactions where it starts any.
 * VBenchProgramLog points the process's program log at a temporary file for as long as it lives.
 */
#include "SuiteBenchDatabase.h"

#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/VIBStatementBatch.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "baselib/strlib/Strings.h"

#include <chrono>

#include <system_error>
#include <unistd.h>

namespace
{
std::vector<std::string> SuiteScripts(const std::vector<std::string>& scripts)
{
    // The caller's scripts come last, so they can use the tables and the reference data.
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

// Members are initialised in the order of their declaration, and Connect needs the settings, the
// path of scratch and the list with its mutex: database must stay declared after all of them. If
// connecting throws, scratch is already complete and is destroyed with the rest.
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
            // An exception that left the destructor would end the process before scratch is
            // destroyed.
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
    // The lock covers the list alone. Connecting is done before it, so threads that connect at the
    // same time do not wait for each other.
    const std::lock_guard<std::mutex> lock(connectionsMutex);
    // Connections already released are dropped from the list here, so it does not grow with every
    // connection ever made.
    std::erase_if(connections, [](const boost::weak_ptr<VIBDatabase>& held) { return held.expired(); });
    connections.push_back(connection);
    return connection;
}

void VSuiteBenchDatabase::Exec(const std::string& sql) const
{
    VIBTransaction own;
    VIBTransactionGuard ownScope(*database, database->StartTransaction(own));
    database->ExecuteImmediate(own, sql.c_str());
    // Reached only when the statement did not throw, so a failed statement is not committed.
    ownScope.Commit();
}

std::int64_t VSuiteBenchDatabase::Count(const std::string& sql) const
{
    return QueryInteger(*database, sql);
}

// Works in three steps: read all rows into memory and build one insert text per table, empty the
// tables, then insert under the clock. The deletes are committed on their own, so from then until
// the last commit the rows exist only in stored.
double VSuiteBenchDatabase::BatchedReinsert(const std::vector<std::string>& tables, std::size_t& rows,
                                            const VAroundInserts& around, const std::set<std::string>& left) const
{
    struct VTableRows
    {
        std::string insert;
        VIBDataHandlerParameter data;
        // The columns of the data that the insert gives.
        std::vector<std::size_t> given;
    };
    std::vector<VTableRows> stored(tables.size());
    VIBTransaction reading;
    VIBTransactionGuard readingScope(*database, database->StartTransaction(reading));
    for (std::size_t t = 0; t < tables.size(); ++t)
    {
        VIBDataHandlerParameter columns;
        // One row per column in field order: its name, and 1 when the column or its domain has a
        // default. Computed columns are left out because they cannot be inserted into.
        database->QueryWithParams(reading,
                                  "select trim(r.rdb$field_name), iif(r.rdb$default_source is null and "
                                  "f.rdb$default_source is null, 0, 1) from rdb$relation_fields r join rdb$fields f "
                                  "on f.rdb$field_name = r.rdb$field_source where r.rdb$relation_name = upper(?) and "
                                  "f.rdb$computed_blr is null order by r.rdb$field_position",
                                  {MakeTextParam(Utf8ToWString(tables[t]))}, columns);
        std::string all;
        // Naming the columns in this order, instead of selecting *, makes row n of columns
        // describe column n of table.data; the loops below rely on it.
        for (std::size_t row = 0; row < columns.GetRowCount(); ++row)
        {
            if (row != 0)
                all += ", ";
            all += WStringToUtf8(ReadText(columns, row, 0));
        }
        VTableRows& table = stored[t];
        database->ExecuteQuery(reading, ("select " + all + " from " + tables[t]).c_str(), table.data);
        // A column without a default that no row gives a value (a picture the writer does not write) is left out, as
        // the writer leaves it out: the rows stay as they were, and a blob marker would send every row alone.
        std::string names;
        std::string markers;
        for (std::size_t column = 0; column < columns.GetRowCount(); ++column)
        {
            // A column with a default is kept even when all its rows hold null: left out, it would
            // be filled with the default and the rows would change.
            bool valued = columns.GetField(column, 1).GetInt() != 0;
            for (std::size_t row = 0; !valued && row < table.data.GetRowCount(); ++row)
                valued = !table.data.GetField(row, column).IsNull();
            // The comparison with left is exact in case, and the table part is the name as given
            // in tables, so both must be spelled alike.
            if (!valued || left.contains(tables[t] + "." + WStringToUtf8(ReadText(columns, column, 0))))
                continue;
            // The names, the markers and the indexes grow together. With columns A, B, C and B
            // left out they become "A, C", "?, ?" and {0, 2}.
            names += (names.empty() ? "" : ", ") + WStringToUtf8(ReadText(columns, column, 0));
            markers += markers.empty() ? "?" : ", ?";
            table.given.push_back(column);
        }
        table.insert = "insert into " + tables[t] + " (" + names + ") values (" + markers + ")";
    }
    // Ended before the deletes: an open older transaction could keep the server from collecting
    // the deleted versions.
    readingScope.Commit();
    // The rows go into tables as empty as the writer found them: the read after the delete collects the deleted
    // versions.
    for (auto table = tables.rbegin(); table != tables.rend(); ++table)
    {
        // The tables are given parents first, so going backwards deletes the children before the
        // rows they refer to.
        Exec("delete from " + *table);
        Count("select count(*) from " + *table);
    }
    rows = 0;
    // The clock starts after the reading and the deletes; it covers the writing transaction from
    // its start to its commit.
    const auto start = std::chrono::steady_clock::now();
    VIBTransaction writing;
    VIBTransactionGuard writingScope(*database, database->StartTransaction(writing));
    const auto inserts = [&]
    {
        // The batch reports the outcome of each row here. A refusal is thrown on, so the commit
        // below is not reached; an accepted row has a null pointer.
        VIBStatementBatch batch(*database, writing,
                                [](std::size_t, const std::exception_ptr& refusal)
                                {
                                    if (refusal)
                                        std::rethrow_exception(refusal);
                                });
        for (const VTableRows& table : stored)
            for (std::size_t row = 0; row < table.data.GetRowCount(); ++row)
            {
                std::vector<VIBField> values;
                for (const std::size_t column : table.given)
                    values.push_back(table.data.GetField(row, column));
                batch.Add(table.insert, std::move(values));
                ++rows;
            }
        // Sends the rows still waiting while inside the lambda, so that all are in before around
        // goes on to its closing steps.
        batch.Flush();
    };
    // An empty function counts as false. When around is given, it has to call inserts itself, or
    // no row is written and rows stays 0.
    if (around)
        around(writing, inserts);
    else
        inserts();
    writingScope.Commit();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

VBenchProgramLog::VBenchProgramLog(const std::string& name, int level)
    : file(TemporaryScratchPath("tg-bench-" + name + "-", ".log"))
{
    // The log is a single instance, so two of these objects must not live at once: the later would
    // take over the log and the first to end would close it for both.
    VProgramLog::Instance().Open(platform::ToWide(file), level);
}

VBenchProgramLog::~VBenchProgramLog()
{
    // Without a path the log writes no file.
    VProgramLog::Instance().Open(L"", LogLevelDebug);
    // With an error code the removal does not throw on a file system error, as a destructor needs.
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

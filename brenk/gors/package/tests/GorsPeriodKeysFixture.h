#pragma once

// The tests of a way's periods made once and of ways held by another program, on the server and in a file of the
// embedded engine: the test's database of either kind, with way 11 ("1" of direction "100") and a package folder, and
// other connections to it, as other programs that import or edit at the same time.

#include "brenk/gors/package/GorsImportDriver.h"
#include "brenk/gors/package/GorsSectionAttributeImport.h"
#include "brenk/gors/package/tests/GorsTestDatabase.h"

#include "baselib/platform/WidePaths.h"
#include "baselib/platform/tests/FreshProcess.h"
#include "baselib/threads/tests/VTestThread.h"
#include "baselib/time/tests/WaitFor.h"
#include "brenk/passport/WayChangeRows.h"
#include "brenk/passport/tests/VDatabaseKind.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBStatusText.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// The lock waits that the attachment's transactions met so far, as the server counts them; by default the
// connection's own, whose own look at the monitoring tables shows its figures as they are now. The server counts a
// wait as it begins.
inline std::int64_t RecordWaits(VIBDatabase& connection, const std::string& attachment = "current_connection")
{
    VIBTransaction look;
    connection.StartReadOnlyTransaction(look);
    VIBDataHandlerParameter waits;
    connection.QueryWithParams(look,
                               ("select s.mon$record_waits from mon$attachments a join mon$record_stats s on "
                                "s.mon$stat_id = a.mon$stat_id where a.mon$attachment_id = " +
                                attachment)
                                   .c_str(),
                               {}, waits);
    connection.Commit(look);
    return waits.GetField(0, 0).GetInt();
}

// Rails brace rows of way "100 - 1", a kilometre each from km 1.
inline std::vector<VGorsRow> Braces(int kilometres)
{
    return GorsKilometreRows(1, kilometres + 1, {"type", "0"});
}

// The periods of way 11 in the rails brace table.
inline constexpr char PeriodsOfWay11[] = "select count(*) from apr_rails_brace_period p where p.adm_way_id = 11";

// Whether a row that the query reads is held by a transaction still open, its write, lock or new row, as the rows stand
// now: the query runs in a read-committed transaction that takes no older version and waits for none, which the
// server refuses at such a row at once. A statement's work shows so while the statement waits further on, where the
// monitoring tables may not: a connection's figures there are those of its last answer to a look, and a connection
// that waits answers none until it runs again.
inline bool HeldUncommitted(VIBDatabase& prober, const std::string& query)
{
    static const char parameters[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_no_rec_version,
                                      isc_tpb_nowait};
    VIBTransaction look;
    VIBStatusVector status{};
    isc_start_transaction(status, &look.handle, 1, prober.Handle(), sizeof(parameters), parameters);
    if (StatusFailed(status))
        throw std::runtime_error("the look at the rows did not begin: " + StatusVectorToText(status));
    // Ended however the look ends: the rows read, refused at a held row, or any other failure on its way out.
    const VIBTransactionGuard ended(prober, look);
    try
    {
        VIBDataHandlerParameter rows;
        prober.QueryWithParams(look, query.c_str(), {}, rows);
        return false;
    }
    catch (const VIBException& error)
    {
        if (!way_change::HeldByAnother(error))
            throw;
        return true;
    }
}

class GorsPeriodKeys : public GorsDbTest, public ::testing::WithParamInterface<VDatabaseKind>
{
protected:
    // The database of either kind is made and connected by the test itself.
    void SetUp() override
    {
        settings = VTestDbSettings::FromEnvironment();
        context.folder.clear();
        context.importNumber = -1;
        context.directionTypes[L"100"] = 0;
        context.ways[L"100 - 1"] = 11;
    }
    void TearDown() override
    {
        if (database)
            CloseTestDatabase();
    }

    // The programs of the embedded kind are forked from a process that has not loaded the engine: a fork copies none
    // of the engine's threads, and a lock that one of them held stays held in the child, which then never ends (and
    // its parent, at its exit, waits for the lock too). So the embedded kind runs the work in a fresh process, which
    // removes what it made.
    void WithoutTheEngineLoaded(const std::function<void()>& work)
    {
        if (GetParam() == VDatabaseKind::Server)
        {
            work();
            return;
        }
        InAFreshProcess(work,
                        [this]
                        {
                            TearDown();
                            database.reset();
                            std::filesystem::remove_all(local.Path());
                            std::filesystem::remove_all(root.Path());
                            TearDownTestSuite();
                            fb_shutdown(0, fb_shutrsn_app_stopped);
                        });
    }

    // A new connection to the test's database.
    boost::shared_ptr<VIBDatabase> Connect() const
    {
        const auto connected = boost::make_shared<VIBDatabase>();
        if (GetParam() == VDatabaseKind::Server)
            connected->Connect(settings.server.c_str(), serverPath.c_str(), settings.user.c_str(),
                               settings.password.c_str(), VConnectLogging::Quiet);
        else
            connected->ConnectEmbedded(file.c_str(), settings.user.c_str(), settings.password.c_str(),
                                       VConnectLogging::Quiet);
        return connected;
    }

    // The test's database over the connection, emptied, with way 11 ("1" of direction "100") and the package folder.
    void Use(const boost::shared_ptr<VIBDatabase>& connected)
    {
        UseTestDatabase(connected, "пакет ГОРС");
        UseWayEleven();
    }

    // A database of the last release, of the test's kind, in use.
    void UseRelease() { UseDatabaseOf(TG_RELEASE_SQL_DIR); }

    // Ways of direction "100" from the id first on, coded by their ids, with no period or record of changes.
    std::vector<std::int64_t> NewWays(int first, int count)
    {
        std::vector<std::int64_t> ids;
        for (int id = first; id < first + count; ++id)
        {
            InsertWay(1, "100", 0, id, std::to_string(id));
            ids.push_back(id);
        }
        return ids;
    }

    // A database of today's scripts, of the test's kind, in use.
    void UseCurrent() { UseDatabaseOf(TG_SQL_DIR); }

    // The test's database of the scripts of the folder, of the test's kind, in use: made and connected as every
    // passport test's, its path kept for the test's other connections.
    void UseDatabaseOf(const std::string& scriptsFolder)
    {
        OpenTestDatabase("пакет ГОРС", GetParam(), scriptsFolder);
        serverPath = file = database->GetPath();
        UseWayEleven();
    }

    // Way 11 ("1" of direction "100") in the test's database, and the context over it and the package folder.
    void UseWayEleven()
    {
        InsertWay(1, "100", 0, 11, "1");
        context.database = database;
        context.folder = platform::ToWide(folder);
    }

    // What a package run of two ways did while the editor's unsaved edit held one of them.
    struct VHeldRun
    {
        // The run ended while the editor still held the way.
        bool endedWhileHeld = false;
        // The lock waits that the run met.
        std::int64_t waits = 0;
    };

    // The editor's connection, its unsaved edit holding way 11 (a period of the way's categories, which the way's
    // record of changes holds) in the transaction unsaved until it rolls it back; then, given one, the import's
    // transaction begun on the test's connection.
    boost::shared_ptr<VIBDatabase> HoldWayElevenInTheEditor(VIBTransaction& unsaved, VIBTransaction* import = nullptr)
    {
        auto editor = Connect();
        editor->StartTransaction(unsaved);
        editor->ExecuteSql(unsaved, "insert into apr_waycat_period (adm_way_id, start_date, end_date) values (11, "
                                    "'2000-01-01', '2001-01-01')");
        if (import != nullptr)
            database->StartTransaction(*import);
        return editor;
    }

    // Ways 11 and 12 ("1" and "2" of direction "100"), each with a rails brace period from start to end and a brace
    // row of type 7 over kilometre km; then the package of the rows of way 11 and the same rows of way 12 run by the
    // rails brace importer while the editor's unsaved edit holds way 11 (its way categories' record of changes).
    // whileHeld runs once the run ended (or a minute passed), before the editor lets the way go, so that the run ends.
    VHeldRun RunBracesOfTwoWaysWhileTheEditorHoldsOne(const std::string& start, const std::string& end, int km,
                                                      const std::vector<VGorsRow>& wayRows,
                                                      const std::function<void()>& whileHeld = {})
    {
        InsertWay(1, "100", 0, 12, "2");
        context.ways[L"100 - 2"] = 12;
        for (const char* way : {"11", "12"})
        {
            Exec(std::string("insert into apr_rails_brace_period (id, adm_way_id, start_date, end_date) values (") +
                 way + ", " + way + ", '" + start + "', '" + end + "')");
            Exec(std::string("insert into apr_rails_brace (apr_rails_brace_period_id, start_km, start_m, end_km, "
                             "end_m, enu_brace_type_id) values (") +
                 way + ", " + std::to_string(km) + ", 0, " + std::to_string(km + 1) + ", 0, 7)");
        }
        VIBTransaction unsaved;
        const auto editor = HoldWayElevenInTheEditor(unsaved);
        std::vector<VGorsRow> rows = wayRows;
        for (VGorsRow row : wayRows)
        {
            std::find_if(row.begin(), row.end(), [](const auto& field) { return field.first == "put_nom"; })->second =
                "2";
            rows.push_back(row);
        }
        WriteGorsRows(folder, "SCR", rows);
        const VHeldRun run = RunBracesWhileTheEditorHolds(*editor, unsaved, whileHeld);
        editor->Disconnect();
        return run;
    }

    // The rail braces' importer run over the package folder on a thread of its own while the editor's unsaved
    // transaction holds what it holds: whether the run ended within a minute, and its lock waits. whileHeld runs once
    // the run ended (or the minute passed), before the editor rolls back, so that the run ends.
    VHeldRun RunBracesWhileTheEditorHolds(VIBDatabase& editor, VIBTransaction& unsaved,
                                          const std::function<void()>& whileHeld = {})
    {
        const std::int64_t waits = RecordWaits(*database);
        std::atomic<bool> done = false;
        VTestThread importing(
            [&]
            {
                VImportCounter progress;
                RunGorsImporter(context, progress, GorsRailsBraceImporter());
                done = true;
            });
        VHeldRun run;
        run.endedWhileHeld = WaitFor([&] { return done.load(); }, std::chrono::seconds(60));
        run.waits = RecordWaits(*database) - waits;
        if (whileHeld)
            whileHeld();
        editor.Rollback(unsaved);
        importing.Join();
        return run;
    }

    // The requests of a run of the rail braces' importer over rowsAWay rows of each way, a kilometre each from the
    // first, the ways entered into the context's tables.
    std::int64_t RequestsOfABracesRun(const std::vector<std::int64_t>& ways, std::size_t rowsAWay)
    {
        return CostOfABracesRun(ways, rowsAWay, [this] { return static_cast<std::int64_t>(database->Requests()); });
    }
    // The same run, its cost as what count tells after it less what it told before.
    std::int64_t CostOfABracesRun(const std::vector<std::int64_t>& ways, std::size_t rowsAWay,
                                  const std::function<std::int64_t()>& count)
    {
        std::vector<VGorsRow> rows;
        for (const std::int64_t way : ways)
        {
            context.ways[L"100 - " + std::to_wstring(way)] = way;
            for (std::size_t km = 1; km <= rowsAWay; ++km)
                rows.push_back({{"up_nom", "100"},
                                {"put_nom", std::to_string(way)},
                                {"begin_km", std::to_string(km)},
                                {"begin_m", "0"},
                                {"end_km", std::to_string(km + 1)},
                                {"end_m", "0"},
                                {"type", "0"}});
        }
        WriteGorsRows(folder, "SCR", rows);
        VImportCounter progress;
        const std::int64_t before = count();
        RunGorsImporter(context, progress, GorsRailsBraceImporter());
        return count() - before;
    }

    VTestDbSettings settings;
    std::string serverPath;
    std::string file;
    TempFolder local;
};

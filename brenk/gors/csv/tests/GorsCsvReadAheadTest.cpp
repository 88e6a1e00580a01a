// The latest periods of a step's ways read ahead, on both kinds of database: where the database refuses the reads
// ahead, the refusal is told as work ahead left to each way, and each way's own query and take tell what they meet,
// giving what the reads ahead give; a connection lost meanwhile ends the work with the loss.

#include "brenk/gors/csv/tests/GorsCsvBothKindsTest.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "baselib/threads/tests/VTestThread.h"
#include "baselib/time/tests/WaitFor.h"
#include "brenk/gors/csv/GorsCsvPeriods.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransaction.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using GorsCsvReadAhead = GorsCsvBothKindsTest;

std::size_t Count(const std::vector<std::string>& texts, const std::string& part)
{
    return static_cast<std::size_t>(std::count_if(texts.begin(), texts.end(), [&](const std::string& text)
                                                  { return text.find(part) != std::string::npos; }));
}
} // namespace

// A day that the database does not take as a date refuses the reads ahead of every way at once and of each table;
// each way's own query does not use it. Way 11, which goes into its current period, is held by the editor's
// unsaved edit: it is refused to its own take with its reason and given to the caller as refused, so that its rows
// are left and never sent to wait behind the edit; way 12 is taken and keeps its period. The reads ahead refused
// are told as work ahead that each way does itself, not as errors.
TEST_P(GorsCsvReadAhead, AWayRefusedWhereTheReadsAheadFailIsGivenAsRefused)
{
    AddWay(1, kDirection, 0, 12, "2");
    for (const char* way : {"11", "12"})
        Exec(std::string("insert into tpl_switch_period (id, adm_way_id, start_date, end_date) values (") + way + ", " +
             way + ", '2000-01-01', '9999-12-31')");
    VIBDatabase editor;
    ConnectAnother(editor);
    VIBTransaction unsaved;
    editor.StartTransaction(unsaved);
    editor.ExecuteSql(unsaved, "insert into apr_waycat_period (adm_way_id, start_date, end_date) values (11, "
                               "'2000-01-01', '2001-01-01')");
    using namespace std::chrono;
    const year_month_day noDate{year(2027), February, day(30)};
    VLogCapture log;
    VIBTransaction import;
    database->StartTransaction(import);
    std::set<std::int64_t> refused;
    const std::set<PeriodKey> keys{{"tpl_switch_period", "", 11}, {"tpl_switch_period", "", 12}};
    UpdatePeriods(*database, import, keys, {}, [] {}, noDate, {}, &refused);
    database->Rollback(import);
    editor.Rollback(unsaved);
    editor.Disconnect();
    EXPECT_EQ(refused, std::set<std::int64_t>{11});
    EXPECT_EQ(Count(log.Texts(LogLevelWarn), "путь занят другой программой"), 1u);
    EXPECT_EQ(log.Texts(LogLevelError), std::vector<std::string>{});
    // Every key at once, then the table's ways.
    EXPECT_EQ(Count(log.Texts(LogLevelDebug), "Работа наперёд для многих путей не выполнена"), 2u);
    EXPECT_EQ(Rows("select id from tpl_switch_period order by id"), (std::vector<std::string>{"11", "12"}));
    Exec("delete from tpl_switch_period");
}

// Where the reads ahead fail, the periods that each way's own query and insert make are given with their ids, as
// the reads ahead give them: a later pass that makes them again knows them made, and leaves none of their rows as
// if its period were lost. Way 11 has no period, way 12's latest has ended.
TEST_P(GorsCsvReadAhead, ThePeriodsMadeWhereTheReadsAheadFailAreGivenWithTheirIds)
{
    AddWay(1, kDirection, 0, 12, "2");
    Exec("insert into tpl_switch_period (adm_way_id, start_date, end_date) values (12, '2000-01-01', '2001-01-01')");
    using namespace std::chrono;
    const year_month_day noDate{year(2027), February, day(30)};
    VLogCapture log;
    VIBTransaction import;
    database->StartTransaction(import);
    const PeriodKey first{"tpl_switch_period", "", 11};
    const PeriodKey second{"tpl_switch_period", "", 12};
    const std::set<PeriodKey> keys{first, second};
    const std::map<PeriodKey, std::int64_t> ids = UpdatePeriods(*database, import, keys, {}, [] {}, noDate);
    database->Commit(import);
    EXPECT_EQ(log.Texts(LogLevelError), std::vector<std::string>{});
    const std::vector<std::string> made =
        Rows("select id from tpl_switch_period where end_date = '9999-12-31' order by adm_way_id");
    Exec("delete from tpl_switch_period");
    ASSERT_EQ(made.size(), 2u);
    std::vector<std::pair<std::int64_t, std::int64_t>> given;
    for (const auto& [key, id] : ids)
        given.emplace_back(key.wayId, id);
    const std::vector<std::pair<std::int64_t, std::int64_t>> wanted{{11, std::stoll(made[0])},
                                                                    {12, std::stoll(made[1])}};
    EXPECT_EQ(given, wanted);
}

namespace
{
// What UpdatePeriods leaves in its transaction: the period given for each key (its way, table, train type, start and
// end, as ids differ between runs), the ways refused, every period row of the tables, and the errors logged.
struct VPeriodsOutcome
{
    std::vector<std::string> given;
    std::set<std::int64_t> refused;
    std::vector<std::string> rows;
    std::vector<std::string> errors;
};

const char* const kPeriodTables[] = {"tpl_switch_period", "apr_speed_tr_period"};
} // namespace

// A generator from a seed over every state of a way's periods of a key: none, one or a few, begun or ending before
// today, on it or after it, or without end, several ending last or holding today; the keys of two tables, one of
// them by train type, over four ways, one of which another attachment may hold (the editor's unsaved edit), and a
// fifth way that another program may remove once the import has begun, whose take the database refuses. The
// fallback, where the reads ahead fail, gives what the reads ahead give on the same database: the same ids (a period
// that alone holds today, the one made), the same ways refused, the same rows and errors. The database refuses the
// reads ahead for a day that is no date (February 30), which the import reckons as March 2, the day of the reads
// ahead compared.
TEST_P(GorsCsvReadAhead, TheFallbackGivesWhatTheReadsAheadGiveInEveryStateOfTheWaysPeriods)
{
    for (int way = 12; way <= 14; ++way)
        AddWay(1, kDirection, 0, way, std::to_string(way));
    using namespace std::chrono;
    const year_month_day today{year(2027), March, day(2)};
    const year_month_day noDate{year(2027), February, day(30)};
    ASSERT_EQ(sys_days(noDate), sys_days(today));
    const auto dayText = [&](int offset)
    { return offset > 5000 ? std::string("9999-12-31") : DayText(year_month_day(sys_days(today) + days(offset))); };
    const auto rowsIn = [&](VIBTransaction& transaction, const std::string& sql)
    {
        VIBDataHandlerParameter result;
        database->ExecuteQuery(transaction, sql.c_str(), result);
        std::vector<std::string> rows;
        for (std::size_t row = 0; row < result.GetRowCount(); ++row)
        {
            std::string line;
            for (std::size_t column = 0; column < result.GetColumnCount(); ++column)
                line += (column == 0 ? "" : "|") +
                        WStringToUtf8(result.GetField(row, column).GetText(std::locale::classic()));
            rows.push_back(line);
        }
        return rows;
    };
    const auto run =
        [&](const std::set<PeriodKey>& keys, const year_month_day& day, bool removed, std::size_t& aheadFailed)
    {
        VLogCapture log;
        VIBTransaction import;
        if (removed)
            AddWay(1, kDirection, 0, 15, "15");
        database->StartTransaction(import);
        if (removed)
            Exec("delete from adm_way where id = 15");
        VPeriodsOutcome outcome;
        const std::map<PeriodKey, std::int64_t> ids = UpdatePeriods(
            *database, import, keys, {}, [] {}, day, {}, &outcome.refused);
        for (const auto& [key, id] : ids)
            for (const std::string& row :
                 rowsIn(import, "select adm_way_id, " DATES " from " + key.table + " where id = " + std::to_string(id)))
                outcome.given.push_back(key.table + "|" + key.trainType + "|" + row);
        for (const char* table : kPeriodTables)
            for (const std::string& row :
                 rowsIn(import, std::string("select adm_way_id, ") +
                                    (table == std::string("apr_speed_tr_period") ? "enu_type_train_id" : "0") +
                                    ", " DATES " from " + table + " order by 1, 2, 3, 4"))
                outcome.rows.push_back(std::string(table) + "|" + row);
        database->Rollback(import);
        // The takes ahead are told before the keys' own errors.
        outcome.errors = log.Texts(LogLevelError);
        std::sort(outcome.errors.begin(), outcome.errors.end());
        aheadFailed = Count(log.Texts(LogLevelDebug), "Работа наперёд для многих путей не выполнена");
        return outcome;
    };
    const int offsets[] = {-800, -30, -1, 0, 1, 30, 9999};
    for (unsigned seed = 1; seed <= 12; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 draw(seed);
        const auto pick = [&](std::size_t count) { return static_cast<std::size_t>(draw() % count); };
        const bool removed = pick(3) == 0;
        std::set<PeriodKey> keys;
        for (const char* table : kPeriodTables)
            for (const std::string& type : table == std::string("apr_speed_tr_period")
                                               ? std::vector<std::string>{"4", "6"}
                                               : std::vector<std::string>{""})
                for (std::int32_t way = 11; way <= 15; ++way)
                {
                    if (pick(4) != 0 && (way < 15 || removed))
                        keys.insert({table, type, way});
                    std::set<std::size_t> starts;
                    for (std::size_t n = way < 15 ? pick(4) : 0; n > 0; --n)
                    {
                        const std::size_t start = pick(std::size(offsets) - 1);
                        if (!starts.insert(start).second)
                            continue;
                        const std::size_t end = start + 1 + pick(std::size(offsets) - 1 - start);
                        const std::string columns = type.empty() ? "" : ", enu_type_train_id";
                        Exec("insert into " + std::string(table) + " (adm_way_id, start_date, end_date" + columns +
                             ") values (" + std::to_string(way) + ", '" + dayText(offsets[start]) + "', '" +
                             dayText(offsets[end]) + "'" + (type.empty() ? "" : ", " + type) + ")");
                    }
                }
        // A way held by another program's unsaved edit, or none.
        const std::int32_t held = static_cast<std::int32_t>(11 + pick(6));
        VIBDatabase editor;
        VIBTransaction unsaved;
        if (held <= 14)
        {
            ConnectAnother(editor);
            editor.StartTransaction(unsaved);
            const std::string edit = "insert into apr_waycat_period (adm_way_id, start_date, end_date) values (" +
                                     std::to_string(held) + ", '2000-01-01', '2001-01-01')";
            editor.ExecuteSql(unsaved, edit.c_str());
        }
        // The reads ahead fail on the day that is no date only (the grouped take of a removed way fails on both).
        std::size_t aheadFailed = 0;
        std::size_t readsFailed = 0;
        const VPeriodsOutcome ahead = run(keys, today, removed, aheadFailed);
        const VPeriodsOutcome fallback = run(keys, noDate, removed, readsFailed);
        EXPECT_GT(readsFailed, aheadFailed);
        if (held <= 14)
        {
            editor.Rollback(unsaved);
            editor.Disconnect();
        }
        EXPECT_EQ(fallback.given, ahead.given);
        EXPECT_EQ(fallback.refused, ahead.refused);
        EXPECT_EQ(fallback.rows, ahead.rows);
        EXPECT_EQ(fallback.errors, ahead.errors);
        for (const char* table : kPeriodTables)
            Exec(std::string("delete from ") + table);
    }
}

// A connection lost during the fallback, before any key's work (a way without a period, one going into its latest
// period, one whose latest has ended) or while the take of a way that the editor holds waits, ends the work there: the
// loss goes to the caller, whichever query or take meets it (the caller's next statement where the keys after the cut
// had their periods made with the first one's), never told as a way refused or a period's error, and the database
// keeps what it held.
TEST_P(GorsCsvReadAhead, AConnectionLostDuringTheFallbackEndsItWithTheLossAndLeavesTheDatabaseAsItWas)
{
    for (int way = 12; way <= 13; ++way)
        AddWay(1, kDirection, 0, way, std::to_string(way));
    Exec("insert into tpl_switch_period (adm_way_id, start_date, end_date) values (12, '2000-01-01', '9999-12-31')");
    Exec("insert into tpl_switch_period (adm_way_id, start_date, end_date) values (13, '2000-01-01', '2001-01-01')");
    const std::string stored = "select adm_way_id, " DATES " from tpl_switch_period order by 1, 2";
    const std::vector<std::string> before = Rows(stored);
    const std::set<PeriodKey> keys{
        {"tpl_switch_period", "", 11}, {"tpl_switch_period", "", 12}, {"tpl_switch_period", "", 13}};
    using namespace std::chrono;
    const year_month_day noDate{year(2027), February, day(30)};
    struct Case
    {
        const char* name;
        // The key (from 1) before whose work the connection is lost; none: while way 12's take waits.
        std::size_t cutAtKey;
    };
    const Case cases[] = {{"before the first key", 1},
                          {"before the second key", 2},
                          {"before the last key", 3},
                          {"while the take of a held way waits", 0}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        VIBDatabase editor;
        VIBTransaction unsaved;
        if (test.cutAtKey == 0)
        {
            ConnectAnother(editor);
            editor.StartTransaction(unsaved);
            editor.ExecuteSql(unsaved, "insert into apr_waycat_period (adm_way_id, start_date, end_date) values (12, "
                                       "'2000-01-01', '2001-01-01')");
        }
        VIBDatabase own;
        ConnectAnother(own);
        VIBDataHandlerParameter attachment;
        VIBTransaction asking;
        own.StartTransaction(asking);
        own.ExecuteQuery(asking, "select current_connection from rdb$database", attachment);
        own.Commit(asking);
        const std::string cut = "delete from mon$attachments where mon$attachment_id = " +
                                std::to_string(attachment.GetField(0, 0).GetInt());
        VLogCapture log;
        std::set<std::int64_t> refused;
        bool thrown = false;
        VTestThread work(
            [&]
            {
                std::size_t at = 0;
                VIBTransaction import;
                own.StartTransaction(import);
                try
                {
                    UpdatePeriods(
                        own, import, keys, {},
                        [&]
                        {
                            if (++at == test.cutAtKey)
                                Exec(cut);
                        },
                        noDate, {}, &refused);
                    own.ExecuteSql(import, "update rdb$database set rdb$description = rdb$description where 1 = 0");
                }
                catch (const std::exception&)
                {
                    thrown = true;
                }
            });
        if (test.cutAtKey == 0)
        {
            EXPECT_TRUE(WaitFor([this] { return AnotherConnectionRuns("with lock"); }));
            Exec(cut);
        }
        work.Join();
        if (test.cutAtKey == 0)
        {
            editor.Rollback(unsaved);
            editor.Disconnect();
        }
        EXPECT_TRUE(thrown);
        EXPECT_TRUE(own.IsLost());
        EXPECT_EQ(refused, std::set<std::int64_t>{});
        EXPECT_EQ(log.Texts(LogLevelError), std::vector<std::string>{});
        EXPECT_EQ(Rows(stored), before);
    }
}

INSTANTIATE_TEST_SUITE_P(BothKinds, GorsCsvReadAhead,
                         ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));

// The way and period resolution of EKASUI rows on the real server with the suite's schema.

#include "brenk/ekasui/EkasuiWays.h"
#include "brenk/ekasui/EkasuiDatedPeriods.h"
#include "brenk/ekasui/EkasuiEntityImporters.h"
#include "brenk/ekasui/EkasuiLineClassImport.h"
#include "brenk/ekasui/EkasuiSpeedRepairImporters.h"
#include "brenk/ekasui/tests/EkasuiTestDatabase.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/threads/tests/VTestThread.h"
#include "brenk/passport/PassportDate.h"
#include "brenk/passport/PassportPeriods.h"
#include "brenk/passport/tests/VDatabaseKind.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <random>

namespace
{
class EkasuiWays : public EkasuiDbTest
{
protected:
    void SetUp() override
    {
        EkasuiDbTest::SetUp();
        Exec("insert into adm_direction (id, code, name, enu_dir_type_id) values (1001, '100', 'Главное', 0)");
        Exec("insert into adm_way (id, adm_direction_id, code) values (1011, 1001, '1')");
    }
};

// The same ways on the server and in a first-run file of the embedded engine, with another program's connection.
class EkasuiWaysOfBothKinds : public EkasuiBothKindsDbTest
{
protected:
    void SetUp() override
    {
        EkasuiBothKindsDbTest::SetUp();
        Exec("insert into adm_direction (id, code, name, enu_dir_type_id) values (1001, '100', 'Главное', 0)");
        Exec("insert into adm_way (id, adm_direction_id, code) values (1011, 1001, '1')");
    }

    // What a run beside the editor's edit came to: whether the editor took its ways, and whether the run waited for it.
    struct VBesideTheEditor
    {
        bool held = false;
        bool waited = false;
    };

    // Runs the importer while the editor lies in wait: at the look-up of way 9, which is in no database, the editor
    // takes the ways by a period of its own, once, and lets go once the run ends, or past a bound that only a run
    // waiting for it meets; a take refused at once, a way that the run holds, leaves them to the run. The other ways
    // are looked up as `found` says, or as the import finds them.
    VBesideTheEditor RunWhileTheEditorTakesAtWay9(const VEkasuiImporter& importer, const std::vector<int>& ways,
                                                   const std::map<std::wstring, std::int32_t>& found = {})
    {
        const auto editor = ConnectAnother();
        VIBTransaction edit;
        std::mutex editing;
        std::condition_variable ended;
        bool runEnded = false;
        VBesideTheEditor outcome;
        context.resolveWay = [&](VIBTransaction&, const std::wstring&,
                                 const std::wstring& way) -> std::optional<std::int32_t>
        {
            std::lock_guard lock(editing);
            if (way != L"9")
            {
                const auto known = found.find(way);
                return known == found.end() ? std::nullopt : std::optional<std::int32_t>(known->second);
            }
            if (outcome.held)
                return std::nullopt;
            editor->StartTransactionWithoutWaiting(edit);
            try
            {
                for (const int taken : ways)
                    editor->ExecuteSql(edit,
                                       ("insert into apr_waycat_period (adm_way_id, start_date, end_date) values (" +
                                        std::to_string(taken) + ", '2001-01-01', '2002-01-01')")
                                           .c_str());
            }
            catch (const VIBException&)
            {
                editor->Rollback(edit);
                return std::nullopt;
            }
            outcome.held = true;
            return std::nullopt;
        };
        VTestThread letGo(
            [&]
            {
                std::unique_lock lock(editing);
                outcome.waited = !ended.wait_for(lock, std::chrono::seconds(30), [&] { return runEnded; });
                if (outcome.held)
                    editor->Rollback(edit);
            });
        Run(importer);
        {
            std::lock_guard lock(editing);
            runEnded = true;
        }
        ended.notify_one();
        letGo.Join();
        editor->Disconnect();
        return outcome;
    }
};
} // namespace

TEST_F(EkasuiWays, RowsFindOrCreateTheirWays)
{
    // A way whose code the server would take for "Ω".
    Exec("insert into adm_way (id, adm_direction_id, code) values (1012, 1001, '?')");
    context.directionNames = {{L"200", L"Парк 'Б'"}, {L"300", L"Прочее"}, {L"Д'4", L""}, {L"Ж'5", L"Станция «Ж'5»"},
                              {L"6Ω", L"Шестое"}, {L"700", L"Ωмега"}};
    context.directionTypes = {{L"100", 0}, {L"200", 2}, {L"Ж'5", 1}};
    struct Case
    {
        std::wstring direction;
        std::wstring way;
        bool resolved;
    };
    const Case cases[] = {
        {L"100", L"1", true},       // known way
        {L"100", L"2", true},       // known direction, new way
        {L"200", L"1", true},       // new direction of kind "Парк"
        {L"300", L"1", true},       // new direction of no known kind
        {L"999", L"1", false},      // a direction that UP.xml does not name
        {L"Д'4", L"1", false},      // named without a name
        {L"", L"", false},          // empty codes
        {L"Ж'5", L"Путь'№1", true}, // Cyrillic and apostrophes
        // A code or name with a character that the connection's code page lacks: no way is found or made.
        {L"100", L"Ω", false},
        {L"6Ω", L"1", false},
        {L"700", L"1", false},
    };
    VIBTransaction transaction;
    context.database->StartTransaction(transaction);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(WStringToUtf8(test.direction + L" - " + test.way));
        std::wstring wayId = L"x";
        EXPECT_EQ(AdmWayProcessing(context, transaction, wayId, test.direction, test.way), test.resolved);
        EXPECT_EQ(wayId.empty(), !test.resolved);
        if (test.resolved && test.way != L"1")
        {
            EXPECT_EQ(std::to_wstring(context.ways.at(test.direction + L" - " + test.way)), wayId);
        }
    }
    // Found again, not made twice.
    std::wstring again;
    ASSERT_TRUE(AdmWayProcessing(context, transaction, again, L"Ж'5", L"Путь'№1"));
    context.database->Commit(transaction);
    EXPECT_EQ(again, std::to_wstring(context.ways.at(L"Ж'5 - Путь'№1")));
    EXPECT_FALSE(context.ways.contains(L"100 - 1"));
    EXPECT_EQ(Rows("select code, name, enu_dir_type_id from adm_direction order by code"),
              (std::vector<std::string>{"100|Главное|0", "200|Парк 'Б'|2", "300|Прочее|-1",
                                        "Ж'5|Станция «Ж'5»|1"}));
    EXPECT_EQ(Rows("select d.code || ' - ' || w.code from adm_way w join adm_direction d on d.id = "
                   "w.adm_direction_id order by 1"),
              (std::vector<std::string>{"100 - 1", "100 - 2", "100 - ?", "200 - 1", "300 - 1", "Ж'5 - Путь'№1"}));
}

TEST_F(EkasuiWays, TheMiddleOfASectionAndTheMirrorOfAPointAreCoordinatesOfTheirWay)
{
    VIBTransaction transaction;
    context.database->StartTransaction(transaction);
    // Standard kilometres: the middle lies half the length (in whole metres) beyond the start, the mirror as far
    // beyond the axis as the point lies before it.
    EXPECT_EQ(GetSectionMiddleCoord(context, transaction, 75, L"100", L"1", VWayCoord(10, 100), VWayCoord(10, 175)),
              VWayCoord(10, 137));
    EXPECT_EQ(GetMirrorCoord(context, transaction, L"100", L"1", VWayCoord(10, 100), VWayCoord(10, 900)),
              VWayCoord(11, 700));
    EXPECT_THROW(
        GetSectionMiddleCoord(context, transaction, 75, L"999", L"1", VWayCoord(10, 100), VWayCoord(10, 175)),
        VException);
    context.database->Commit(transaction);
}

TEST_F(EkasuiWays, CurrentPeriodsAreFoundMadeOnceAndConflictsRefused)
{
    Exec("insert into adm_way (id, adm_direction_id, code) values (1012, 1001, '2')");
    Exec("insert into adm_way (id, adm_direction_id, code) values (1013, 1001, '3')");
    // Way 1: a period that starts today. Way 2: two current periods. Way 3: an ended period only.
    Exec("insert into apr_waycat_period (id, adm_way_id, start_date) values (1021, 1011, current_date)");
    Exec("insert into apr_waycat_period (id, adm_way_id, start_date) values (1022, 1012, '2000-01-01')");
    Exec("insert into apr_waycat_period (id, adm_way_id, start_date) values (1023, 1012, '2001-01-01')");
    Exec("insert into apr_waycat_period (id, adm_way_id, start_date, end_date) values (1024, 1013, '2000-01-01', "
         "'2010-05-31')");
    const VPeriodTable table = PeriodTableOf("APR_WAYCAT");
    VIBTransaction transaction;
    context.database->StartTransaction(transaction);
    std::wstring period;
    EXPECT_TRUE(GetCurrentPeriodId(context, transaction, period, L"100", L"1", table));
    EXPECT_EQ(period, L"1021");
    EXPECT_FALSE(GetCurrentPeriodId(context, transaction, period, L"100", L"2", table));
    EXPECT_TRUE(period.empty());
    ASSERT_TRUE(GetCurrentPeriodId(context, transaction, period, L"100", L"3", table));
    std::wstring same;
    EXPECT_TRUE(GetCurrentPeriodId(context, transaction, same, L"100", L"3", table));
    EXPECT_EQ(same, period);
    context.database->Commit(transaction);
    EXPECT_EQ(Rows("select adm_way_id, cast(start_date as varchar(10)), cast(end_date as varchar(10)) from "
                   "apr_waycat_period order by adm_way_id, start_date"),
              (std::vector<std::string>{
                  "1011|" + Rows("select cast(current_date as varchar(10)) from rdb$database")[0] + "|9999-12-31",
                  "1012|2000-01-01|9999-12-31", "1012|2001-01-01|9999-12-31", "1013|2000-01-01|2010-05-31",
                  "1013|2010-06-01|9999-12-31"}));
}

// A way that another program holds (the editor's unsaved edit of it) gives no period of the dates, whether it is to
// be made or stored already, so that no row goes into it while the edit holds the way: the import is told that the way
// is busy, not that another program made the period meanwhile.
TEST_P(EkasuiWaysOfBothKinds, ADatedPeriodOfAWayThatAnotherProgramHoldsIsToldBusy)
{
    // The way's record of changes, which the editor's edit holds.
    Exec("insert into apr_waycat_period (adm_way_id, start_date, end_date) values (1011, '2000-01-01', '2001-01-01')");
    ISC_DATE start = 0;
    ISC_DATE end = 0;
    ASSERT_TRUE(TextToSqlDate(L"2024-01-10", start) && TextToSqlDate(L"2024-01-20", end));
    const VWayTable ways{{L"100 - 1", 1011}};
    for (const bool stored : {false, true})
    {
        SCOPED_TRACE(stored ? "the period of the dates stored" : "the period of the dates to be made");
        Exec("delete from apr_tempspeed_period");
        if (stored)
            Exec("insert into apr_tempspeed_period (adm_way_id, start_date, end_date) values (1011, '2024-01-10', "
                 "'2024-01-20')");
        const auto editor = ConnectAnother();
        VIBTransaction unsaved;
        editor->StartTransaction(unsaved);
        editor->ExecuteSql(unsaved, "insert into apr_waycat_period (adm_way_id, start_date, end_date) values (1011, "
                                    "'2001-01-01', '2002-01-01')");
        VLogCapture log;
        VIBTransaction transaction;
        context.database->StartTransaction(transaction);
        EXPECT_EQ(FindDatedPeriod(*context.database, transaction, ways, "APR_TEMPSPEED_PERIOD", L"100", L"1", start,
                                  end)
                      .answer,
                  VPeriodAnswer::Failed);
        context.database->Rollback(transaction);
        editor->Rollback(unsaved);
        editor->Disconnect();
        const std::vector<std::string> errors = log.Texts(LogLevelError);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("путь занят другой программой"), std::string::npos) << errors[0];
        EXPECT_EQ(errors[0].find("создан другой программой"), std::string::npos) << errors[0];
    }
    Exec("delete from apr_tempspeed_period");
}

// The ways found together with their current periods in several tables are those that the ways' own look-up finds,
// with the periods that each table's own read of them finds: a generator from a seed over directions and ways whose
// codes differ by case, spaces and Cyrillic letters, more ways of a direction than one statement takes, ways with
// several current periods, ended and later ones, none in a table, one table of two train types, and codes that the
// database does not hold.
TEST_F(EkasuiWays, WaysFoundWithTheirPeriodsHaveThoseThatEachTableGivesAlone)
{
    const std::vector<VPeriodTable> tables{PeriodTableOf("APR_WAYCAT"), PeriodTableOf("APR_CROSSTIE"),
                                           PeriodTableOf("___SPEED_SAPSAN___"), PeriodTableOf("___SPEED_STRIJ___")};
    std::vector<const VPeriodTable*> all;
    for (const VPeriodTable& table : tables)
        all.push_back(&table);
    const std::vector<std::string> starts{"'2000-01-01'", "'2005-06-01'", "current_date - 1", "current_date",
                                          "current_date + 1"};
    for (const unsigned seed : {1u, 2u, 3u})
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const auto draw = [&random](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
        VIBTransaction fill;
        database->StartTransaction(fill);
        const auto exec = [&](const std::string& sql) { database->ExecuteImmediate(fill, sql.c_str()); };
        std::vector<std::pair<std::wstring, std::wstring>> asked;
        const std::vector<std::string> directions{"Д 01", "д 01", "2 00"};
        for (std::size_t d = 0; d < directions.size(); ++d)
        {
            const int direction = static_cast<int>(seed * 100 + d);
            const std::string code = directions[d] + " " + std::to_string(seed);
            exec("insert into adm_direction (id, code, name, enu_dir_type_id) values (" + std::to_string(direction) +
                 ", " + Quoted(code) + ", 'Н', 0)");
            const int ways = 20 + draw(60);
            for (int i = 0; i < ways; ++i)
            {
                const int way = direction * 100 + i;
                const std::string wayCode = (i % 2 == 0 ? "Путь " : "путь ") + std::to_string(i / 2);
                exec("insert into adm_way (id, adm_direction_id, code) values (" + std::to_string(way) + ", " +
                     std::to_string(direction) + ", " + Quoted(wayCode) + ")");
                asked.emplace_back(StringToWString(code), StringToWString(wayCode));
                // A code of this direction that the database holds in another one.
                if (draw(8) == 0)
                    asked.emplace_back(StringToWString(directions[(d + 1) % directions.size()] + " " +
                                                       std::to_string(seed)),
                                       StringToWString(wayCode + "0"));
                // The free starts of the way by period table and train type: the keys hold each start once.
                std::map<std::string, std::vector<std::string>> frees;
                for (const VPeriodTable& table : tables)
                    for (int p = draw(4); p > 0; --p)
                    {
                        // A train type of its own mostly, one that no table asks for at times.
                        const int train = table.trainType ? (draw(3) == 0 ? 6 : *table.trainType) : 0;
                        const std::string key = table.periodTable + std::to_string(train);
                        if (!frees.contains(key))
                        {
                            frees[key] = starts;
                            std::shuffle(frees[key].begin(), frees[key].end(), random);
                        }
                        std::vector<std::string>& free = frees[key];
                        if (free.empty())
                            continue;
                        const std::string start = free.back();
                        free.pop_back();
                        const bool ended = draw(3) == 0 && start.find("current") == std::string::npos;
                        std::string columns = "adm_way_id, start_date";
                        std::string values = std::to_string(way) + ", " + start;
                        if (ended)
                        {
                            columns += ", end_date";
                            values += ", '2010-01-01'";
                        }
                        if (table.trainType)
                        {
                            columns += ", enu_type_train_id";
                            values += ", " + std::to_string(train);
                        }
                        exec("insert into " + table.periodTable + " (" + columns + ") values (" + values + ")");
                    }
            }
        }
        asked.emplace_back(L"Д 01 " + std::to_wstring(seed), L"Нет такого");
        asked.emplace_back(L"Нет " + std::to_wstring(seed), L"Путь 0");
        database->Commit(fill);
        std::shuffle(asked.begin(), asked.end(), random);

        VIBTransaction transaction;
        database->StartTransaction(transaction);
        const auto ids = FindStoredEkasuiWays(*database, transaction, asked, {});
        std::vector<VPeriodWay> found;
        for (const auto& [way, stored] : ids)
        {
            EXPECT_EQ(FindStoredEkasuiWay(*database, transaction, way.first, way.second), stored.id);
            found.push_back({way.first, way.second, stored.id});
        }
        for (const auto& [direction, way] : asked)
            EXPECT_EQ(ids.contains({direction, way}),
                      FindStoredEkasuiWay(*database, transaction, direction, way).has_value())
                << WStringToString(direction + L" - " + way);
        std::vector<std::vector<std::optional<std::vector<std::int64_t>>>> alone;
        for (const VPeriodTable& table : tables)
            alone.push_back(CurrentPeriodsOfWays(*database, transaction, table, found));
        const auto together = FindStoredEkasuiWays(*database, transaction, asked, all);
        ASSERT_EQ(together.size(), found.size());
        std::size_t several = 0;
        for (std::size_t i = 0; i < found.size(); ++i)
        {
            const auto& got = together.at({found[i].directionCode, found[i].wayCode});
            EXPECT_EQ(got.id, found[i].id);
            ASSERT_EQ(got.current.size(), tables.size());
            for (std::size_t k = 0; k < tables.size(); ++k)
            {
                ASSERT_TRUE(alone[k][i]);
                std::vector<std::int64_t> expected = *alone[k][i];
                std::vector<std::int64_t> read = got.current[k];
                std::sort(expected.begin(), expected.end());
                std::sort(read.begin(), read.end());
                EXPECT_EQ(read, expected) << WStringToString(found[i].directionCode + L" - " + found[i].wayCode)
                                          << " in " << tables[k].periodTable << " " << k;
                several += expected.size() > 1 ? 1 : 0;
            }
        }
        EXPECT_GT(several, 0u);
        database->Commit(transaction);
    }
}

// The editor takes a way after the import's step commit, at a row of another way, while the way's rows go on after
// it: the import takes its ways again after each commit, so that the way's later rows are refused at once with its
// message, its rows committed before and its stored rows that they did not replace kept, instead of the run waiting
// for the editor's edit. The editor lets go once the run ends, or past a bound that only a run waiting for it meets.
TEST_P(EkasuiWaysOfBothKinds, AWayThatTheEditorTakesAfterACommitHasItsLaterRowsRefusedAndItsStoredRowsKept)
{
    AddWay(2001, "200", 0, 2011, "1");
    AddWay(2001, "200", 0, 2012, "2");
    Exec("insert into apr_boltslot_period (id, adm_way_id, start_date) values (1, 2011, '2020-01-01')");
    Exec("insert into apr_boltslot_period (id, adm_way_id, start_date) values (2, 2012, '2020-01-01')");
    // Way 2's stored row waits for its replacement: its only row before the commit is refused by the database.
    for (const auto& [period, bpd] : {std::pair{1, 1}, {2, 2}})
        Exec("insert into apr_boltslot (apr_boltslot_period_id, start_km, start_m, end_km, end_m, "
             "enu_norma_diameter_id, bpd_id) values (" +
             std::to_string(period) + ", 1, 0, 2, 0, 1, " + std::to_string(bpd) + ")");
    const auto row = [](const std::string& id, const std::string& way, const std::string& km, const std::string& type)
    {
        return VGorsRow{{"SITEID", "1"},  {"UP_NOM", "200"}, {"PUT_NOM", way}, {"NAKLID", id}, {"BEGIN_KM", km},
                        {"BEGIN_M", "0"}, {"END_KM", km},    {"END_M", "500"}, {"TYPE", type}};
    };
    // A commit after every third insert: after way 1's second row, way 2's first one between them refused by the
    // database (it ends where it starts). Way 9 is in no database: its row, after the commit, is where the editor
    // takes ways 1 and 2.
    VGorsRow empty = row("201", "2", "10", "0");
    empty[7].second = "0";
    Write("NAKL", {row("101", "1", "10", "0"), empty, row("102", "1", "11", "0"), row("901", "9", "1", "0"),
                   row("103", "1", "12", "0"), row("202", "2", "12", "0"), row("104", "1", "13", "0")});
    context.commitInterval = 1;
    VLogCapture log;
    const VBesideTheEditor run = RunWhileTheEditorTakesAtWay9(BoltslotImporter, {2011, 2012});
    EXPECT_FALSE(run.waited) << "the run waited for the editor's edit";
    ASSERT_TRUE(run.held);
    EXPECT_EQ(Rows("select t.bpd_id, t.apr_boltslot_period_id from apr_boltslot t order by t.bpd_id"),
              (std::vector<std::string>{"2|2", "101|1", "102|1"}));
    std::vector<std::string> busy;
    for (const std::string& text : log.Texts(LogLevelError))
        if (text.find("занят другой программой") != std::string::npos)
            busy.push_back(text);
    EXPECT_EQ(busy.size(), 2u) << "each way told once";
}

// After a step commit the run takes again only the ways whose rows to come it writes: a way whose only row after the
// commit is a long-rail string's, which the bolt slots' run skips, is let go with the commit, and the editor takes it
// at once while the run goes on into another way; the run stores the rows of both ways.
TEST_P(EkasuiWaysOfBothKinds, AWayWhoseRowsAfterACommitAreAllSkippedIsLetGo)
{
    AddWay(2001, "200", 0, 2011, "1");
    AddWay(2001, "200", 0, 2012, "2");
    Exec("insert into apr_boltslot_period (id, adm_way_id, start_date) values (1, 2011, '2020-01-01')");
    Exec("insert into apr_boltslot_period (id, adm_way_id, start_date) values (2, 2012, '2020-01-01')");
    const auto row = [](const std::string& id, const std::string& way, const std::string& km, const std::string& type)
    {
        return VGorsRow{{"SITEID", "1"},  {"UP_NOM", "200"}, {"PUT_NOM", way}, {"NAKLID", id}, {"BEGIN_KM", km},
                        {"BEGIN_M", "0"}, {"END_KM", km},    {"END_M", "500"}, {"TYPE", type}};
    };
    // A commit after every third insert: after way 1's second row. Way 2's row after it takes its way again, and way 9
    // (in no database) is where the editor takes way 1.
    Write("NAKL", {row("101", "1", "10", "0"), row("201", "2", "10", "0"), row("102", "1", "11", "0"),
                   row("202", "2", "12", "0"), row("901", "9", "1", "0"), row("103", "1", "12", "2")});
    context.commitInterval = 1;
    const VBesideTheEditor run = RunWhileTheEditorTakesAtWay9(BoltslotImporter, {2011});
    EXPECT_TRUE(run.held) << "the run held way 1 after the commit for a row that it skips";
    EXPECT_FALSE(run.waited) << "the run waited for the editor's edit";
    EXPECT_EQ(Rows("select t.bpd_id, t.apr_boltslot_period_id from apr_boltslot t order by t.bpd_id"),
              (std::vector<std::string>{"101|1", "102|1", "201|2", "202|2"}));
}

// A full package's row marked deleted is written as any other row of it (only an update package deletes), so that it
// keeps its way taken after a commit as it would unmarked: the editor meets the way held and the row is stored.
TEST_P(EkasuiWaysOfBothKinds, AFullPackagesRowMarkedDeletedKeepsItsWayTakenAfterACommit)
{
    AddWay(2001, "200", 0, 2011, "1");
    AddWay(2001, "200", 0, 2012, "2");
    Exec("insert into apr_boltslot_period (id, adm_way_id, start_date) values (1, 2011, '2020-01-01')");
    Exec("insert into apr_boltslot_period (id, adm_way_id, start_date) values (2, 2012, '2020-01-01')");
    const auto row = [](const std::string& id, const std::string& way, const std::string& km)
    {
        return VGorsRow{{"SITEID", "1"},  {"UP_NOM", "200"}, {"PUT_NOM", way},   {"NAKLID", id}, {"BEGIN_KM", km},
                        {"BEGIN_M", "0"}, {"END_KM", km},    {"END_M", "500"}, {"TYPE", "0"}};
    };
    VGorsRow marked = row("103", "1", "12");
    marked.emplace_back("ISDELETE", "1");
    // As above, a commit after way 1's second row; way 1's last row is the one marked.
    Write("NAKL", {row("101", "1", "10"), row("201", "2", "10"), row("102", "1", "11"), row("202", "2", "12"),
                   row("901", "9", "1"), marked});
    context.commitInterval = 1;
    const VBesideTheEditor run = RunWhileTheEditorTakesAtWay9(BoltslotImporter, {2011});
    EXPECT_FALSE(run.held) << "the run let way 1 go with the commit though its last row is to be written";
    EXPECT_FALSE(run.waited) << "the run waited for the editor's edit";
    EXPECT_EQ(Rows("select t.bpd_id, t.apr_boltslot_period_id from apr_boltslot t order by t.bpd_id"),
              (std::vector<std::string>{"101|1", "102|1", "103|1", "201|2", "202|2"}));
}

// As the way's rows of one table, a speeds row's way, which the editor takes after a commit, is told held once, not
// once for each table of the train kinds that its speeds go to; its later rows are stored in none of them.
TEST_P(EkasuiWaysOfBothKinds, ASpeedsWayThatTheEditorTakesAfterACommitIsToldHeldOnce)
{
    AddWay(2001, "200", 0, 2011, "1");
    const auto row = [](const std::string& id, const std::string& way, const std::string& km)
    {
        return VGorsRow{{"SITEID", "1"},  {"UP_NOM", "200"}, {"PUT_NOM", way}, {"VUSID", id},  {"BEGIN_KM", km},
                        {"BEGIN_M", "0"}, {"END_KM", km},    {"END_M", "500"}, {"VPASS", "120"}, {"VGR", "90"},
                        {"VPOR", "80"},   {"VSAPS", "250"},  {"VLAST", "160"}};
    };
    Write("VUS", {row("101", "1", "10"), row("102", "1", "11"), row("901", "9", "1"), row("103", "1", "12"),
                  row("104", "1", "13")});
    context.commitInterval = 1;
    VLogCapture log;
    const VBesideTheEditor run = RunWhileTheEditorTakesAtWay9(SpeedImporter, {2011});
    EXPECT_FALSE(run.waited) << "the run waited for the editor's edit";
    ASSERT_TRUE(run.held);
    EXPECT_EQ(Rows("select count(*) from apr_speed where bpd_id > 102"), std::vector<std::string>{"0"});
    EXPECT_EQ(Rows("select count(*) from apr_speed_tr where bpd_id > 102"), std::vector<std::string>{"0"});
    std::vector<std::string> busy;
    for (const std::string& text : log.Texts(LogLevelError))
        if (text.find("занят другой программой") != std::string::npos)
            busy.push_back(text);
    EXPECT_EQ(busy.size(), 1u) << ::testing::PrintToString(busy);
}

// A step commit that falls due between the two rails of a long-rail string waits for the string's second rail: no
// insert goes after the commit without the take of its way. The editor takes the way at a row of another way after
// the commit, without waiting: a rail sent after the commit would hold the way's change row and refuse the editor's
// take; the way's later row is refused with its message instead.
TEST_P(EkasuiWaysOfBothKinds, ACommitDueBetweenTheRailsOfAStringWaitsForItsSecondRail)
{
    AddWay(2001, "200", 0, 2011, "1");
    Exec("insert into apr_long_rails_period (id, adm_way_id, start_date) values (1, 2011, '2020-01-01')");
    const auto row = [](const std::string& id, const std::string& way, const std::string& km)
    {
        return VGorsRow{{"SITEID", "1"},  {"UP_NOM", "200"}, {"PUT_NOM", way}, {"NAKLID", id}, {"BEGIN_KM", km},
                        {"BEGIN_M", "0"}, {"END_KM", km},    {"END_M", "500"}, {"TYPE", "2"}};
    };
    // A commit after every third insert: the first rail of the second string.
    Write("NAKL", {row("101", "1", "10"), row("102", "1", "11"), row("901", "9", "1"), row("103", "1", "12")});
    context.commitInterval = 1;
    const auto editor = ConnectAnother();
    VIBTransaction edit;
    std::optional<bool> took;
    context.resolveWay = [&](VIBTransaction&, const std::wstring&,
                             const std::wstring& way) -> std::optional<std::int32_t>
    {
        if (way != L"9" || took)
            return std::nullopt;
        editor->StartTransactionWithoutWaiting(edit);
        try
        {
            editor->ExecuteSql(edit, "insert into apr_waycat_period (adm_way_id, start_date, end_date) values (2011, "
                                     "'2001-01-01', '2002-01-01')");
            took = true;
        }
        catch (const VException&)
        {
            took = false;
            editor->Rollback(edit);
        }
        return std::nullopt;
    };
    VLogCapture log;
    Run(LongRailImporter);
    if (took == true)
        editor->Rollback(edit);
    editor->Disconnect();
    ASSERT_EQ(took, std::optional<bool>(true)) << "a rail after the commit held the way";
    EXPECT_EQ(Rows("select t.bpd_id, t.enu_side_id from apr_long_rails t order by t.bpd_id, t.enu_side_id"),
              (std::vector<std::string>{"101|-1", "101|1", "102|-1", "102|1"}));
    const auto texts = log.Texts(LogLevelError);
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const std::string& text)
                            { return text.find("занят другой программой") != std::string::npos; }),
              1);
}

// The deletes of an update take their way first, as its inserts do: a way that the editor holds keeps its stored rows
// at once, told once, instead of the run waiting for the edit; a way that none holds loses the row deleted. The editor
// lets go once the run ends, or past a bound that only a run waiting for it meets.
TEST_P(EkasuiWaysOfBothKinds, AnUpdatesDeletesOfAWayThatTheEditorHoldsKeepItsRows)
{
    AddWay(2001, "200", 0, 2011, "1");
    AddWay(2001, "200", 0, 2012, "2");
    Exec("insert into apr_boltslot_period (id, adm_way_id, start_date) values (1, 2011, '2020-01-01')");
    Exec("insert into apr_boltslot_period (id, adm_way_id, start_date) values (2, 2012, '2020-01-01')");
    for (const auto& [period, bpd] : {std::pair{1, 1}, {2, 2}, {1, 3}})
        Exec("insert into apr_boltslot (apr_boltslot_period_id, start_km, start_m, end_km, end_m, "
             "enu_norma_diameter_id, bpd_id) values (" +
             std::to_string(period) + ", " + std::to_string(bpd) + ", 0, " + std::to_string(bpd) + ", 500, 1, " +
             std::to_string(bpd) + ")");
    const auto row = [](const std::string& id, const std::string& way, const std::string& deleted)
    {
        return VGorsRow{{"SITEID", "1"},       {"UP_NOM", "200"},   {"PUT_NOM", way},
                        {"NAKLID", id},        {"BEGIN_KM", id},    {"BEGIN_M", "0"},
                        {"END_KM", id},        {"END_M", "500"},    {"TYPE", "0"},
                        {"ISDELETE", deleted}, {"HRONODATE", "2024-02-01T00:00:00"}};
    };
    // A commit after every third insert: after way 2's rows, which replace its stored one. Ways 8 and 9 are in no
    // database: the commit is sent by the first, and the editor takes way 1, which the run took ahead, at the second.
    Write("NAKL", {row("2", "2", "0"), row("4", "2", "0"), row("6", "2", "0"), row("801", "8", "0"),
                   row("901", "9", "0"), row("1", "1", "1"), row("3", "1", "1")});
    context.commitInterval = 1;
    context.updateMode = true;
    context.ignoreDates = true;
    VLogCapture log;
    const VBesideTheEditor run = RunWhileTheEditorTakesAtWay9(BoltslotImporter, {2011});
    EXPECT_FALSE(run.waited) << "the run waited for the editor's edit";
    ASSERT_TRUE(run.held);
    EXPECT_EQ(Rows("select t.bpd_id, t.start_km from apr_boltslot t order by t.bpd_id"),
              (std::vector<std::string>{"1|1", "2|2", "3|3", "4|4", "6|6"}));
    const auto texts = log.Texts(LogLevelError);
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const std::string& text) { return text.find("строки не удалены") != std::string::npos; }),
              1);
}

namespace
{
// A line class of the way of direction 200 over the first half of the kilometre of its id.
VGorsRow LineClassRow(const std::string& id, const std::string& way)
{
    return VGorsRow{{"SITEID", "1"},  {"UP_NOM", "200"}, {"PUT_NOM", way}, {"CLASS_LINEID", id},
                    {"BEGIN_KM", id}, {"BEGIN_M", "0"},  {"END_KM", id},   {"END_M", "500"},
                    {"CLASS", "3"},   {"GROUP_CODE", "П"}};
}
} // namespace

// The line classes, which go with the way itself and have no period, take their ways ahead of their rows as the rows
// of periods do: a way that the editor holds keeps its stored rows at once, told once, instead of the run waiting for
// the edit; the next way's rows go in.
TEST_P(EkasuiWaysOfBothKinds, LineClassesOfAWayThatTheEditorHoldsKeepItsStoredRows)
{
    AddWay(2001, "200", 0, 2011, "1");
    AddWay(2001, "200", 0, 2012, "2");
    Exec("insert into apr_lineclass (adm_way_id, start_km, start_m, end_km, end_m, enu_lineclass_id, bpd_id) values "
         "(2011, 30, 0, 30, 500, 1, 50)");
    Write("CLASS_LINE", {LineClassRow("1", "1"), LineClassRow("2", "1"), LineClassRow("3", "2")});
    // The editor's unsaved edit of way 1 through the run.
    const auto editor = ConnectAnother();
    VIBTransaction edit;
    editor->StartTransaction(edit);
    editor->ExecuteSql(edit,
                       "insert into apr_waycat_period (adm_way_id, start_date, end_date) values (2011, '2001-01-01', "
                       "'2002-01-01')");
    VLogCapture log;
    const auto started = std::chrono::steady_clock::now();
    Run(LineClassImporter);
    const auto took = std::chrono::steady_clock::now() - started;
    editor->Rollback(edit);
    editor->Disconnect();
    // Far below the transaction's lock bound, which only a run waiting for the edit meets.
    EXPECT_LT(took, std::chrono::seconds(30)) << "the run waited for the editor's edit";
    EXPECT_EQ(Rows("select t.adm_way_id, t.bpd_id from apr_lineclass t order by t.bpd_id"),
              (std::vector<std::string>{"2012|3", "2011|50"}));
    const auto texts = log.Texts(LogLevelError);
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const std::string& text) { return text.find("занят другой программой") != std::string::npos; }),
              1)
        << ::testing::PrintToString(texts);
}

// A way that the editor deleted and has not saved yet, met by a run of line classes: the run refuses the way as busy
// after the look's moment, with no wait for the delete beyond it, and keeps its audit rows, which name the way by its
// codes without its key (the delete holds the key's row); the next way's rows go in.
TEST_P(EkasuiWaysOfBothKinds, TheAuditRowsOfAWayThatTheEditorDeletedUnsavedAreKeptWithoutAWait)
{
    AddWay(2001, "200", 0, 2011, "1");
    AddWay(2001, "200", 0, 2012, "2");
    Write("CLASS_LINE", {LineClassRow("1", "1"), LineClassRow("2", "1"), LineClassRow("3", "2")});
    const auto editor = ConnectAnother();
    VIBTransaction unsaved;
    editor->StartTransaction(unsaved);
    editor->ExecuteSql(unsaved, "delete from adm_way where id = 2011");
    // The lock waits of the run's connection, as the server counts them.
    const auto waits = [this]
    {
        return Rows("select s.mon$record_waits from mon$attachments a join mon$record_stats s on s.mon$stat_id = "
                    "a.mon$stat_id where a.mon$attachment_id = current_connection");
    };
    const std::vector<std::string> before = waits();
    Run(LineClassImporter);
    const std::vector<std::string> after = waits();
    editor->Rollback(unsaved);
    editor->Disconnect();
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(after.size(), 1u);
    // The look's moment, once.
    EXPECT_LE(std::stoll(after.front()) - std::stoll(before.front()), 1);
    EXPECT_EQ(Rows("select t.adm_way_id, t.bpd_id from apr_lineclass t order by t.bpd_id"),
              (std::vector<std::string>{"2012|3"}));
    const std::vector<std::string> audit =
        Rows("select coalesce(adm_way_id, 0), type_bug from srv_report where description containing '200 - 1'");
    EXPECT_FALSE(audit.empty());
    for (const std::string& line : audit)
        EXPECT_EQ(line, "0|E");
    EXPECT_EQ(Rows("select count(*) from adm_way where id = 2011"), (std::vector<std::string>{"1"}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, EkasuiWaysOfBothKinds,
                         ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));

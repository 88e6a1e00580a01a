// The GORS passport CSV import on the real server: tables written by the passport test kit imported in a lent
// transaction and read back, the period update of the ways, and what the log is told.

#include "brenk/gors/csv/tests/GorsCsvTestSupport.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "baselib/progress/tests/VQuietProgress.h"
#include "baselib/threads/tests/VTestThread.h"
#include "brenk/passport/PassportPeriods.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <set>
#include <thread>

using GorsCsvImport = GorsCsvDbTest;

TEST_F(GorsCsvImport, KilometresAndStructuresGoInOnceAndASecondRunChangesNothing)
{
    AddWay(1, kDirection, 0, 11, kWay);
    AddWay(2, "100", 0, 12, "2");
    AddDistance(1, "7");
    AddDistance(2, "8");
    AddSection(1, 11, 1, "5, 0", "12, 500");
    AddSection(1, 11, 2, "20, 0", "21, 0");
    AddSection(2, 12, 1, "1, 0", "3, 0");
    // Earlier kilometres valid today: way 11's km 6 lies in the covered distance, its km 20 in another; way 12 is
    // not in the files.
    Exec("insert into tpl_nst_km_period (id, adm_way_id, start_date) values (5, 11, '2000-01-01')");
    Exec("insert into tpl_nst_km_period (id, adm_way_id, start_date) values (6, 12, '2000-01-01')");
    Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) values (5, 6, 1, 901, 900)");
    Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) values (5, 20, 1, 901, 900)");
    Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) values (6, 2, 1, 901, 900)");

    const VGorsCsvDefects defects{true, true, true};
    const std::wstring structures = Write(
        "мосты и тоннели.csv",
        {"Мосты и тоннели", 2,
         {Way({{"7",
                {{"", "", "10", "500", "25", "б", ""},
                 {"", "", "9", "1090", "40", "безбалластный", "x"},
                 {"", "", "12", "100", "50", "тоннель", ""},
                 {"", "", "8", "500", "10", "переезд", ""},
                 {"", "", "7", "100", "10", "мост", ""},
                 {"", "", "7", "1,5", "10", "б", ""}}},
               {"99", {{"", "", "30", "0", "10", "б", ""}}}})},
         defects});
    const std::wstring kilometres =
        Write("нестандартные км.csv",
              {" Нестандартные километры", 1, {Way({{"7", {{"", "", "9", "1100", ""}, {"", "", "6", "950", ""},
                                                            {"", "", "6", "95a", ""}, {"", "", "7", "1000"}}}})},
               defects});
    const std::wstring missing = Write(
        "несуществующие км.csv", {"Несуществующие километры", 0, {Way({{"7", {{"", "", "11", ""}}}})}, defects});
    const std::wstring foreign = Write("чужая.csv", {"Нестандартные  километры", 0, {}, {}});

    const std::size_t logStart = GetProgramLog().GetVisibleCount();
    const VGorsCsvTotals first = Import({structures, kilometres, missing, foreign, L"/нет/такого.csv"});
    EXPECT_EQ(first.rows, 7u);
    EXPECT_EQ(first.failures, 0u);
    const std::vector<std::string> nstKm{"5|6|1|951|950", "5|9|1|1101|1100", "5|11|NULL|NULL|0", "5|20|1|901|900",
                                         "6|2|1|901|900"};
    const std::string nstKmQuery = "select tpl_nst_km_period_id, km, start_m, end_m, len from tpl_nst_km order by "
                                   "tpl_nst_km_period_id, km";
    EXPECT_EQ(Rows(nstKmQuery), nstKm);
    // The kilometre cache, deferred while the rows go in, holds the start that the lengths give for every row.
    const std::string staleStarts =
        "select n.km from tpl_nst_km n join tpl_nst_km_period p on p.id = n.tpl_nst_km_period_id left join "
        "get_abscoord_base(p.adm_way_id, n.km, n.start_m, p.start_date) b on 1 = 1 where n.abs_start is distinct "
        "from b.abscoord";
    EXPECT_EQ(Rows(staleStarts), std::vector<std::string>{});
    // The bridge across km 9's end is placed along its 1100 m from the kilometre file, sorted first.
    const std::string name = std::string(kDirection) + "_" + kWay;
    const std::vector<std::string> bridges{"10|488|10|512|" + name + " мост б 10 км|1|37",
                                           "9|1070|10|10|" + name + " мост б/б 9 км|1|37"};
    const std::string bridgeQuery = "select start_km, start_m, end_km, end_m, name, enu_bridge_type_id, "
                                    "enu_point_object_type_id from bld_bridge_section order by name";
    EXPECT_EQ(Rows(bridgeQuery), bridges);
    const std::vector<std::string> tunnels{"12|75|12|125|" + name + " тоннель 12 км"};
    const std::string tunnelQuery = "select start_km, start_m, end_km, end_m, name from bld_tunnel_section";
    EXPECT_EQ(Rows(tunnelQuery), tunnels);
    const std::vector<std::string> crossings{"8|495|8|505|" + name + " переезд 8 км|10|0|41"};
    const std::string crossingQuery =
        "select start_km, start_m, end_km, end_m, name, len, enu_side_id, enu_point_object_type_id from apr_crossings";
    EXPECT_EQ(Rows(crossingQuery), crossings);
    // The structures' periods are made with the dates of the way's distance-section period.
    const std::string periodQuery =
        "select 'b', adm_way_id, " DATES " from bld_bridge_section_period union all select 't', adm_way_id, " DATES
        " from bld_tunnel_section_period union all select 'c', adm_way_id, " DATES " from apr_crossings_period union "
        "all select 'k', adm_way_id, " DATES " from tpl_nst_km_period";
    const std::vector<std::string> periods{"b|11|2000-01-01|9999-12-31", "t|11|2000-01-01|9999-12-31",
                                           "c|11|2000-01-01|9999-12-31", "k|11|2000-01-01|9999-12-31",
                                           "k|12|2000-01-01|9999-12-31"};
    EXPECT_EQ(Rows(periodQuery), periods);
    const std::vector<std::wstring> log = LogSince(logStart);
    EXPECT_EQ(std::count(log.begin(), log.end(), L"Отсутствует участок ПЧ-99 на направлении Д'4-- путь №1'--"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), L"Не удалось прочитать файл: /нет/такого.csv"), 1);
    EXPECT_EQ(log.back(), L"Всего занесено 7 записей");

    const VGorsCsvTotals second = Import({missing, structures, kilometres});
    EXPECT_EQ(second.rows, 7u);
    EXPECT_EQ(second.failures, 0u);
    EXPECT_EQ(Rows(nstKmQuery), nstKm);
    EXPECT_EQ(Rows(staleStarts), std::vector<std::string>{});
    EXPECT_EQ(Rows(bridgeQuery), bridges);
    EXPECT_EQ(Rows(tunnelQuery), tunnels);
    EXPECT_EQ(Rows(crossingQuery), crossings);
    EXPECT_EQ(Rows(periodQuery), periods);

    // The deferral ends with the run: the editor's own changes in the lent transaction keep the cache again.
    VIBTransaction lent;
    ImportGorsPassportCsv(*context.database, lent, {kilometres}, nullptr);
    VIBDataHandlerParameter deferral;
    context.database->ExecuteQuery(
        lent, "select coalesce(rdb$get_context('USER_TRANSACTION', 'NST_KM_CACHE_DEFERRED'), '-') from rdb$database",
        deferral);
    EXPECT_EQ(ReadText(deferral, 0, 0), L"-");
    context.database->Rollback(lent);
}

TEST_F(GorsCsvImport, AWayWhosePeriodHasEndedGetsANewOneForTodaysRows)
{
    AddWay(1, kDirection, 0, 11, kWay);
    AddDistance(1, "7");
    AddSection(1, 11, 1, "5, 0", "12, 0");
    Exec("insert into tpl_nst_km_period (id, adm_way_id, start_date, end_date) values (5, 11, '2000-01-01', "
         "'2001-06-30')");
    Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) values (5, 6, 1, 901, 900)");
    const std::wstring kilometres =
        Write("км.csv", {"Нестандартные километры", 0, {Way({{"7", {{"", "", "6", "950", ""}}}})}, {}});
    EXPECT_EQ(Import({kilometres}).failures, 0u);
    EXPECT_EQ(Rows("select cast(p.start_date as varchar(10)), cast(p.end_date as varchar(10)), k.km, k.len from tpl_nst_km k join tpl_nst_km_period p on p.id = "
                   "k.tpl_nst_km_period_id order by p.start_date"),
              (std::vector<std::string>{"2000-01-01|2001-06-30|6|900", "2001-06-30|9999-12-31|6|950"}));
}

// The row's period is the way's period valid today whatever the latest one is: the latest holding today, a latest
// that begins later (the one valid today is an earlier one), a latest ended yesterday (a new one made after it).
TEST_F(GorsCsvImport, RowsGoInWithThePeriodValidTodayWhateverTheLatestPeriodIs)
{
    AddWay(1, kDirection, 0, 11, kWay);
    AddDistance(1, "7");
    AddSection(1, 11, 1, "5, 0", "12, 0");
    const std::wstring kilometres =
        Write("км.csv", {"Нестандартные километры", 0, {Way({{"7", {{"", "", "6", "950", ""}}}})}, {}});
    const struct
    {
        const char* name;
        std::vector<std::string> periods;
        std::string expected;
    } cases[] = {
        {"latest holds today", {"'2000-01-01', '9999-12-31'"}, "2000-01-01|9999-12-31"},
        {"latest begins later",
         {"'2000-01-01', '" + Today(-5) + "'", "'" + Today(-5) + "', '9999-12-31'"},
         "2000-01-01|" + Today(-5)},
        {"latest ended yesterday", {"'2000-01-01', '" + Today(1) + "'"}, Today(1) + "|9999-12-31"},
    };
    for (const auto& one : cases)
    {
        SCOPED_TRACE(one.name);
        Exec("delete from tpl_nst_km");
        Exec("delete from tpl_nst_km_period");
        for (const std::string& dates : one.periods)
            Exec("insert into tpl_nst_km_period (adm_way_id, start_date, end_date) values (11, " + dates + ")");
        EXPECT_EQ(Import({kilometres}).failures, 0u);
        EXPECT_EQ(Rows("select cast(p.start_date as varchar(10)), cast(p.end_date as varchar(10)), k.len from "
                       "tpl_nst_km k join tpl_nst_km_period p on p.id = k.tpl_nst_km_period_id"),
                  std::vector<std::string>{one.expected + "|950"});
    }
}

// Ways of every state of periods from a seed, each with a kilometre row of its own, imported twice: a way's row goes in
// with the one period that the rows' subquery finds valid today after the update, and is refused where it finds none
// or several, the first run as the second one (which replaces the rows of the first).
TEST_F(GorsCsvImport, EachWaysRowTakesThePeriodTheSubqueryFindsOverEveryStateOfPeriods)
{
    AddDistance(1, "7");
    // The periods of a state, their start and end dates (NULL: none).
    const std::vector<std::vector<std::pair<std::string, std::string>>> states = {
        {},
        {{"'2000-01-01'", "'9999-12-31'"}},
        {{"'2000-01-01'", "'" + Today() + "'"}, {"'" + Today() + "'", "'9999-12-31'"}},
        {{"'2000-01-01'", "'" + Today(-5) + "'"}, {"'" + Today(-5) + "'", "'9999-12-31'"}},
        {{"'2000-01-01'", "'" + Today() + "'"}},
        {{"'2000-01-01'", "'" + Today(1) + "'"}},
        {{"'2001-01-01'", "NULL"}},
        {{"'2000-01-01'", "'" + Today(-30) + "'"}, {"'" + Today(5) + "'", "'9999-12-31'"}},
        {{"'2000-01-01'", "'9999-12-31'"}, {"'2001-01-01'", "'9999-12-31'"}},
    };
    std::vector<std::size_t> wayStates;
    for (std::size_t n = 0; n < states.size() * 2; ++n)
        wayStates.push_back(n % states.size());
    std::shuffle(wayStates.begin(), wayStates.end(), std::mt19937(20270102));
    std::vector<VGorsCsvWay> ways;
    for (std::size_t n = 0; n < wayStates.size(); ++n)
    {
        const int way = 11 + static_cast<int>(n);
        const std::string code = "№" + std::to_string(way);
        AddWay(1, kDirection, 0, way, code);
        AddSection(way, way, 1, "5, 0", "12, 500");
        for (const auto& [start, end] : states[wayStates[n]])
            Exec("insert into tpl_nst_km_period (adm_way_id, start_date, end_date) values (" + std::to_string(way) +
                 ", " + start + ", " + end + ")");
        ways.push_back({"Москва — Курск", kDirection, code, {{"7", {{"", "", "6", std::to_string(900 + n), ""}}}}});
    }
    const std::wstring kilometres = Write("км.csv", {"Нестандартные километры", 0, ways, {}});
    for (int run = 1; run <= 2; ++run)
    {
        SCOPED_TRACE(run);
        Import({kilometres});
        for (std::size_t n = 0; n < wayStates.size(); ++n)
        {
            SCOPED_TRACE("state " + std::to_string(wayStates[n]));
            const std::vector<std::string> valid =
                Rows("select id from tpl_nst_km_period where adm_way_id = " + std::to_string(11 + n) +
                     " and start_date < '" + Today() + "' and end_date > '" + Today() + "'");
            EXPECT_EQ(Rows("select tpl_nst_km_period_id from tpl_nst_km where len = " + std::to_string(900 + n)),
                      valid.size() == 1 ? valid : std::vector<std::string>{});
        }
    }
    Exec("delete from tpl_nst_km");
    Exec("delete from tpl_nst_km_period");
}

// The period update of a run begun yesterday, its last day, goes by that day as its rows' subqueries do, the reads
// of every way at once and each way's own query where those fail alike: the period that ends today still holds on
// it, no period is made, and the id given (by the reads at once) is that period's.
TEST_F(GorsCsvImport, ThePeriodUpdateGoesByTheDayTheRunBegan)
{
    AddWay(1, kDirection, 0, 11, kWay);
    using namespace std::chrono;
    const year_month_day yesterday(floor<days>(system_clock::now()) - days(1));
    for (const bool atOnce : {true, false})
    {
        SCOPED_TRACE(atOnce ? "at once" : "the way's own query");
        Exec("insert into tpl_switch_period (id, adm_way_id, start_date, end_date) values (70, 11, '2000-01-01', '" +
             Today() + "')");
        VIBTransaction transaction;
        context.database->StartTransaction(transaction);
        const PeriodKey key{"tpl_switch_period", "", 11};
        VLogCapture log;
        const std::map<PeriodKey, std::int64_t> current = UpdatePeriods(
            *context.database, transaction, {key}, {}, [] {}, atOnce ? yesterday : RefusedFormOf(yesterday));
        context.database->Commit(transaction);
        EXPECT_EQ(log.Texts(LogLevelError), std::vector<std::string>{});
        const std::vector<std::string> debug = log.Texts(LogLevelDebug);
        EXPECT_EQ(std::count_if(debug.begin(), debug.end(), [](const std::string& line)
                                { return line.find("Работа наперёд для многих путей не выполнена") != std::string::npos; }),
                  atOnce ? 0 : 2);
        ASSERT_EQ(current.size(), 1u);
        EXPECT_EQ(current.begin()->second, 70);
        EXPECT_EQ(Rows("select id from tpl_switch_period"), std::vector<std::string>{"70"});
        Exec("delete from tpl_switch_period");
    }
}

// A database made by an earlier create.sql of the same structure version has no one-pass recomputation of the
// kilometre cache: the import keeps the cache row by row through the trigger instead. A suite of its own, so that
// its database is its own.
class GorsCsvImportOnAnEarlierSchema : public GorsCsvDbTest
{
};

TEST_F(GorsCsvImportOnAnEarlierSchema, KeepsTheKilometreCacheRowByRow)
{
    Exec("drop procedure recalc_nst_km_abs_start");
    AddWay(1, kDirection, 0, 11, kWay);
    AddDistance(1, "7");
    AddSection(1, 11, 1, "5, 0", "12, 0");
    const std::wstring kilometres = Write(
        "км.csv", {"Нестандартные километры", 0, {Way({{"7", {{"", "", "6", "950", ""}, {"", "", "9", "1100", ""}}}})},
                   {}});
    const VGorsCsvTotals totals = Import({kilometres});
    EXPECT_EQ(totals.rows, 2u);
    EXPECT_EQ(totals.failures, 0u);
    EXPECT_EQ(Rows("select km, abs_start from tpl_nst_km order by km"),
              (std::vector<std::string>{"6|6001", "9|8951"}));
}

// One way's keys brought up to date by each way's own query and by the reads of every way at once, as the import
// does: the same periods.
TEST_F(GorsCsvImport, PeriodsOfTrainTypesAreFoundPerTypeAndWay)
{
    AddWay(1, kDirection, 0, 11, kWay);
    AddWay(1, kDirection, 0, 12, "2");
    const std::vector<std::string> types{"4", "5", "6", "7"};
    for (const bool atOnce : {false, true})
    {
        SCOPED_TRACE(atOnce ? "at once" : "each way's own query");
        Exec("delete from apr_speed_tr_period");
        // Type 4 valid today; type 6 ended yesterday; type 7 ends last of all; type 5 has none. Way 12 has only
        // type 4's, ended yesterday.
        Exec("insert into apr_speed_tr_period (adm_way_id, enu_type_train_id, start_date, end_date) values (11, 4, "
             "'2000-01-01', '9000-01-01')");
        Exec("insert into apr_speed_tr_period (adm_way_id, enu_type_train_id, start_date, end_date) values (11, 6, "
             "'2000-01-01', '" + Today(1) + "')");
        Exec("insert into apr_speed_tr_period (adm_way_id, enu_type_train_id, start_date, end_date) values (11, 7, "
             "'2000-01-01', '9999-12-31')");
        Exec("insert into apr_speed_tr_period (adm_way_id, enu_type_train_id, start_date, end_date) values (12, 4, "
             "'2000-01-01', '" + Today(1) + "')");
        VIBTransaction transaction;
        context.database->StartTransaction(transaction);
        std::set<PeriodKey> keys;
        for (const std::string& type : types)
            keys.insert({"apr_speed_tr_period", type, 11});
        keys.insert({"apr_speed_tr_period", "4", 12});
        std::size_t told = 0;
        VLogCapture log;
        const std::chrono::year_month_day today = DayOf(VDateTime::Now());
        UpdatePeriods(*context.database, transaction, keys, {}, [&] { ++told; }, atOnce ? today : RefusedFormOf(today));
        EXPECT_EQ(told, keys.size());
        EXPECT_EQ(log.Texts(LogLevelError), std::vector<std::string>{});
        context.database->Commit(transaction);
        EXPECT_EQ(Rows("select adm_way_id, enu_type_train_id, " DATES " from apr_speed_tr_period order by "
                       "adm_way_id, enu_type_train_id, start_date"),
                  (std::vector<std::string>{"11|4|2000-01-01|9000-01-01", "11|5|1970-01-01|9999-12-31",
                                            "11|6|2000-01-01|" + Today(1), "11|6|" + Today(1) + "|9999-12-31",
                                            "11|7|2000-01-01|9999-12-31", "12|4|2000-01-01|" + Today(1),
                                            "12|4|" + Today(1) + "|9999-12-31"}));
    }
}

// Period layouts from a seed (none, one or several periods a way, ties, periods without an end, ended, ending
// today or later, ways of other roads not imported) brought up to date by each way's own query and every way at once:
// the same periods.
TEST_F(GorsCsvImport, PeriodsReadAtOnceAreTheOnesEachWayReads)
{
    AddWay(1, kDirection, 0, 11, kWay);
    AddWay(1, kDirection, 0, 12, "2");
    AddWay(1, kDirection, 0, 13, "3");
    AddWay(1, kDirection, 0, 14, "4");
    const std::vector<std::string> ends{"null", "'" + Today(1) + "'", "'" + Today() + "'", "'" + Today(-1) + "'",
                                        "'9999-12-31'", "'2001-01-01'"};
    std::mt19937 random(20270102);
    for (int round = 0; round < 12; ++round)
    {
        std::vector<std::string> layout;
        for (int way = 11; way <= 14; ++way)
            for (const std::string type : {"4", "5"})
            {
                const int count = static_cast<int>(random() % 4);
                for (int period = 0; period < count; ++period)
                    layout.push_back("insert into apr_speed_tr_period (adm_way_id, enu_type_train_id, start_date, "
                                     "end_date) values (" + std::to_string(way) + ", " + type + ", '" +
                                     std::to_string(2000 - period) + "-01-01', " + ends[random() % ends.size()] + ")");
            }
        std::set<PeriodKey> keys;
        for (int way = 11; way <= 13; ++way)
            for (const std::string type : {"4", "5"})
                keys.insert({"apr_speed_tr_period", type, way});
        std::vector<std::vector<std::string>> results;
        for (const bool atOnce : {false, true})
        {
            Exec("delete from apr_speed_tr_period");
            for (const std::string& insert : layout)
                Exec(insert);
            VIBTransaction transaction;
            context.database->StartTransaction(transaction);
            const std::chrono::year_month_day today = DayOf(VDateTime::Now());
            UpdatePeriods(*context.database, transaction, keys, {}, [] {}, atOnce ? today : RefusedFormOf(today));
            context.database->Commit(transaction);
            results.push_back(Rows("select adm_way_id, enu_type_train_id, " DATES " from apr_speed_tr_period order "
                                   "by adm_way_id, enu_type_train_id, start_date, end_date"));
        }
        SCOPED_TRACE(round);
        EXPECT_EQ(results[0], results[1]);
    }
    Exec("delete from apr_speed_tr_period");
}

// A database of many ways, each with its periods, and a file of one way: the periods of the ways that the file does
// not touch are not read, neither to bring periods up to date nor to find the periods valid today.
TEST_F(GorsCsvImport, ThePeriodsOfWaysNotImportedAreNotRead)
{
    AddWay(1, kDirection, 0, 11, kWay);
    AddDistance(1, "7");
    AddSection(1, 11, 1, "5, 0", "12, 0");
    constexpr int kOthers = 400;
    Exec("execute block as declare i int = 0; begin while (i < " + std::to_string(kOthers) +
         ") do begin insert into adm_way (id, adm_direction_id, code) values (1000 + :i, 1, 'w' || :i); insert into "
         "tpl_nst_km_period (adm_way_id, start_date) values (1000 + :i, '2000-01-01'); i = i + 1; end end");
    Exec("insert into tpl_nst_km_period (adm_way_id, start_date) values (11, '2000-01-01')");
    const long long before = RecordReads("TPL_NST_KM_PERIOD");
    const std::wstring kilometres =
        Write("км.csv", {"Нестандартные километры", 0, {Way({{"7", {{"", "", "6", "950", ""}}}})}, {}});
    EXPECT_EQ(Import({kilometres}).failures, 0u);
    EXPECT_LT(RecordReads("TPL_NST_KM_PERIOD") - before, kOthers / 4);
    EXPECT_EQ(Rows("select k.km, k.len from tpl_nst_km k join tpl_nst_km_period p on p.id = k.tpl_nst_km_period_id "
                   "where p.adm_way_id = 11"),
              std::vector<std::string>{"6|950"});
    Exec("delete from tpl_nst_km_period where adm_way_id >= 1000");
    Exec("delete from adm_way where id >= 1000");
}

// More ways than one statement takes, every other one with a period ended yesterday and the rest without one, beside
// a table of three ways read in the same statements: each way gets its period valid today, and the ids given are
// those periods'.
TEST_F(GorsCsvImport, PeriodsOfMoreWaysThanAStatementTakesAreAllBroughtUpToDate)
{
    AddWay(1, kDirection, 0, 11, kWay);
    constexpr int kWays = 150;
    Exec("execute block as declare i int = 0; begin while (i < " + std::to_string(kWays) +
         ") do begin insert into adm_way (id, adm_direction_id, code) values (1000 + :i, 1, 'w' || :i); if (mod(i, 2) "
         "= 0) then insert into tpl_switch_period (adm_way_id, start_date, end_date) values (1000 + :i, "
         "'2000-01-01', '" + Today(1) + "'); i = i + 1; end end");
    Exec("insert into tpl_nst_km_period (adm_way_id, start_date, end_date) values (1001, '2000-01-01', '9999-12-31')");
    std::set<PeriodKey> keys;
    for (int i = 0; i < kWays; ++i)
        keys.insert({"tpl_switch_period", "", 1000 + i});
    for (int i = 0; i < 3; ++i)
        keys.insert({"tpl_nst_km_period", "", 1000 + i});
    VIBTransaction transaction;
    context.database->StartTransaction(transaction);
    const std::map<PeriodKey, std::int64_t> current = UpdatePeriods(*context.database, transaction, keys, {}, [] {});
    context.database->Commit(transaction);
    EXPECT_EQ(Rows("select count(*) from adm_way w where w.id >= 1000 and (select count(*) from tpl_switch_period p "
                   "where p.adm_way_id = w.id and p.start_date < current_date and p.end_date > current_date) = 1"),
              std::vector<std::string>{std::to_string(kWays)});
    EXPECT_EQ(Rows("select count(*) from tpl_switch_period"), std::vector<std::string>{std::to_string(kWays * 3 / 2)});
    EXPECT_EQ(current.size(), keys.size());
    for (const auto& [key, id] : current)
        EXPECT_EQ(Rows("select id from " + key.table + " where adm_way_id = " + std::to_string(key.wayId) +
                       " and start_date < current_date and end_date > current_date"),
                  std::vector<std::string>{std::to_string(id)})
            << key.table << " " << key.wayId;
    Exec("delete from tpl_switch_period");
    Exec("delete from tpl_nst_km_period where adm_way_id >= 1000");
    Exec("delete from adm_way where id >= 1000");
}

TEST_F(GorsCsvImport, PeriodUpdateReportsTiesAndFailedQueries)
{
    AddWay(1, kDirection, 0, 11, kWay);
    Exec("insert into tpl_switch_period (adm_way_id, start_date, end_date) values (11, '2000-01-01', '9999-12-31')");
    Exec("insert into tpl_switch_period (adm_way_id, start_date, end_date) values (11, '2001-01-01', '9999-12-31')");
    VIBTransaction transaction;
    context.database->StartTransaction(transaction);
    {
        // Each way's own query, where the reads at once fail: the query told is the one that ran, with the way's
        // digits.
        VLogCapture own;
        EXPECT_TRUE(UpdatePeriods(*context.database, transaction,
                                  {{"tpl_switch_period", "", 11}, {"no_such_period", "", 11}}, {}, [] {},
                                  RefusedFormOf(DayOf(VDateTime::Now())))
                        .empty());
        const std::vector<std::string> errors = own.Texts(LogLevelError);
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors[0], "Ошибка БД: select id, start_date, end_date from no_such_period where adm_way_id = 11");
        EXPECT_EQ(std::count(errors.begin(), errors.end(), "Неверный запрос: более одного ответа"), 1);
    }
    // Read at once for every way, the tie is told in the log, and the table's failed query too.
    const std::size_t logStart = GetProgramLog().GetVisibleCount();
    UpdatePeriods(*context.database, transaction, {{"tpl_switch_period", "", 11}, {"no_such_period", "", 11}}, {},
                  [] {});
    const std::vector<std::wstring> log = LogSince(logStart);
    for (const wchar_t* told :
         {L"Неверный запрос: более одного ответа", L"Ошибка БД: select id, start_date, end_date from no_such_period"})
        EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                [&](const std::wstring& text) { return text.find(told) != std::wstring::npos; }),
                  1)
            << WStringToUtf8(told);
    context.database->Rollback(transaction);
    EXPECT_EQ(Rows("select count(*) from tpl_switch_period"), std::vector<std::string>{"2"});
}

// Two writers of one way's current period at once that choose different starts, which no key of the way and start
// holds apart: another program's package import from 1970, this import from the distance section's start. This
// import's transaction, begun before the other commits, waits for the way and is refused: one current period.
TEST_F(GorsCsvImport, AnotherProgramsPeriodOfAnotherStartMadeMeanwhileIsNotMadeTwice)
{
    AddWay(1, kDirection, 0, 11, kWay);
    VIBTransaction first;
    context.database->StartTransaction(first);
    const VPeriodLookup made = FindCurrentPeriod(*context.database, first, context.ways, PeriodTableOf("TPL_SWITCH"),
                                                 Utf8ToWString(kDirection), Utf8ToWString(kWay));
    ASSERT_EQ(made.answer, VPeriodAnswer::Found);
    const VTestDbSettings settings = VTestDbSettings::FromEnvironment();
    VIBDatabase other;
    other.Connect(settings.server.c_str(), context.database->GetPath().c_str(), settings.user.c_str(),
                  settings.password.c_str(), VConnectLogging::Quiet);
    VIBTransaction second;
    other.StartTransaction(second);
    WayDistanceRecord section;
    section.wayId = 11;
    section.startDate = VDateTime(2010, 1, 1);
    section.endDate = VDateTime::MaxValue();
    std::map<PeriodKey, std::int64_t> given{{{"", "", 0}, 0}};
    std::set<std::int64_t> refused;
    VTestThread racing(
        [&]
        {
            given = UpdatePeriods(other, second, {{"tpl_switch_period", "", 11}}, {section}, [] {},
                                  RefusedFormOf(DayOf(VDateTime::Now())), {}, &refused);
        });
    context.database->Commit(first);
    racing.Join();
    other.Commit(second);
    other.Disconnect();
    EXPECT_TRUE(given.empty());
    EXPECT_EQ(refused, std::set<std::int64_t>{11});
    EXPECT_EQ(Rows("select id, cast(start_date as varchar(10)) from tpl_switch_period where adm_way_id = 11"),
              std::vector<std::string>{std::to_string(made.id) + "|1970-01-01"});
}

TEST_F(GorsCsvImport, AStructureLineThatWritesNothingReplacesNothingAndStandardKilometresPlaceTheRest)
{
    // No kilometre of the way has a length, in the files or in the database.
    AddWay(1, kDirection, 0, 11, kWay);
    AddDistance(1, "7");
    AddSection(1, 11, 1, "5, 0", "12, 500");
    Exec("insert into bld_bridge_section_period (id, adm_way_id, start_date) values (7, 11, '2000-01-01')");
    Exec("insert into bld_bridge_section (bld_bridge_section_period_id, start_km, start_m, end_km, end_m, name) "
         "values (7, 6, 0, 6, 50, 'старый')");
    const std::string name = std::string(kDirection) + "_" + kWay;
    struct Case
    {
        const char* name;
        std::vector<std::string> line;
        std::size_t rows;
        std::vector<std::string> bridges;
    };
    const Case cases[] = {
        {"a kind the table does not know", {"", "", "10", "500", "25", "мост", ""}, 0, {"6|0|6|50|старый"}},
        {"a bridge on standard kilometres",
         {"", "", "10", "500", "25", "б", ""},
         1,
         {"10|488|10|512|" + name + " мост б 10 км"}},
        // Off the distance's kilometres a structure has no place: it is told, and nothing of it is stored.
        {"a bridge off the distance's kilometres",
         {"", "", "3000", "500", "25", "б", ""},
         0,
         {"10|488|10|512|" + name + " мост б 10 км"}},
        {"a bridge whose end falls off them",
         {"", "", "12", "990", "40", "б", ""},
         0,
         {"10|488|10|512|" + name + " мост б 10 км"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        const std::wstring structures =
            Write("мосты.csv", {"Мосты и тоннели", 0, {Way({{"7", {test.line}}})}, {}});
        const VGorsCsvTotals totals = Import({structures});
        EXPECT_EQ(totals.rows, test.rows);
        EXPECT_EQ(totals.failures, 0u);
        EXPECT_EQ(Rows("select start_km, start_m, end_km, end_m, name from bld_bridge_section order by start_km"),
                  test.bridges);
    }
}

// The window of a run of many rows: when it was yielded to, and the bar's positions and ranges.
class VPacedProgress : public VQuietProgress
{
public:
    void SetRange(unsigned bar, unsigned maximum) override
    {
        if (bar == 0)
            range = maximum;
    }
    void SetPosition(unsigned bar, unsigned value) override
    {
        if (bar != 0)
            return;
        beyondRange = beyondRange || value > range;
        highest = std::max(highest, value);
    }
    void SetMessage(unsigned, const std::wstring&) override
    {
        // A window slow to take its first message, as on a loaded machine: its turn comes well after it was due.
        if (updates.empty())
            for (const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(40);
                 std::chrono::steady_clock::now() < due;)
            {
            }
    }
    void Step(unsigned) override { ++steps; }
    void Update() override { updates.push_back(std::chrono::steady_clock::now()); }

    std::vector<std::chrono::steady_clock::time_point> updates;
    unsigned range = 0;
    unsigned highest = 0;
    bool beyondRange = false;
    int steps = 0;
};

TEST_F(GorsCsvImport, TheWindowIsToldAtMostEveryPauseHoweverManyRows)
{
    AddWay(1, kDirection, 0, 11, kWay);
    AddDistance(1, "7");
    AddSection(1, 11, 1, "0, 0", "2000, 0");
    VGorsCsvDistance distance{"7", {}};
    for (int km = 1; km <= 1500; ++km)
        distance.rows.push_back({"", "", std::to_string(km), "1000", ""});
    const std::wstring kilometres = Write("км.csv", {"Нестандартные километры", 0, {Way({distance})}, {}});
    VPacedProgress progress;
    VIBTransaction lent;
    const auto start = std::chrono::steady_clock::now();
    const VGorsCsvTotals totals = ImportGorsPassportCsv(*context.database, lent, {kilometres}, &progress);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    context.database->Commit(lent);
    EXPECT_EQ(totals.rows, 1500u);
    EXPECT_EQ(totals.failures, 0u);
    // The first message is shown at once; each later yield waits for the pause, however fast the rows go.
    ASSERT_FALSE(progress.updates.empty());
    for (std::size_t i = 1; i < progress.updates.size(); ++i)
        EXPECT_GE(progress.updates[i] - progress.updates[i - 1], std::chrono::milliseconds(50)) << i;
    EXPECT_LE(progress.updates.size(), static_cast<std::size_t>(elapsed / std::chrono::milliseconds(50)) + 1);
    // The bar is set to positions within its phase's range, never stepped row by row.
    EXPECT_FALSE(progress.beyondRange);
    EXPECT_EQ(progress.steps, 0);
}

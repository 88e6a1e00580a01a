// The current period of a way on the real server: found, made after the latest ended one, or refused when the
// way has two; the look ahead of many ways finds what each way's own look finds.

#include "brenk/passport/NewPeriodsOfWays.h"
#include "brenk/passport/PassportPeriods.h"
#include "brenk/passport/RowMadeMeanwhile.h"
#include "brenk/passport/WayChangeRows.h"
#include "brenk/passport/WaysLook.h"
#include "brenk/gors/package/tests/GorsTestDatabase.h"

#include "baselib/strlib/Strings.h"
#include "baselib/threads/tests/VTestThread.h"
#include "baselib/time/tests/WaitFor.h"
#include "dblib/dblib/VIBNotedBatch.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <boost/make_shared.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <locale>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
class GorsPeriods : public GorsDbTest
{
};

// The periods of many ways looked at ahead.
class GorsPeriodsAhead : public GorsDbTest
{
protected:
    // Another program's connection to the test's database.
    boost::shared_ptr<VIBDatabase> Another() const
    {
        const auto settings = VTestDbSettings::FromEnvironment();
        const auto other = boost::make_shared<VIBDatabase>();
        other->Connect(settings.server.c_str(), context.database->GetPath().c_str(), settings.user.c_str(),
                       settings.password.c_str(), VConnectLogging::Quiet);
        return other;
    }
    // The lock waits of the import's connection so far, as the server counts them, read through another connection
    // (the import's own may have a block of its rows on its way).
    std::function<std::int64_t()> ImportsWaitsSeenBy(const boost::shared_ptr<VIBDatabase>& other) const
    {
        VIBDataHandlerParameter own;
        VIBTransaction ask;
        context.database->StartReadOnlyTransaction(ask);
        context.database->QueryWithParams(ask, "select current_connection from rdb$database", {}, own);
        context.database->Commit(ask);
        const std::int64_t importer = own.GetField(0, 0).GetInt();
        return [other, importer]
        {
            VIBTransaction monitor;
            other->StartReadOnlyTransaction(monitor);
            VIBDataHandlerParameter rows;
            other->QueryWithParams(monitor,
                                   "select r.mon$record_waits from mon$attachments a join "
                                   "mon$record_stats r on r.mon$stat_id = a.mon$stat_id where a.mon$attachment_id = ?",
                                   {MakeInt64Param(importer)}, rows);
            other->Commit(monitor);
            return rows.GetField(0, 0).GetInt();
        };
    }
    // Another program's connection whose transaction edit has run the update, holding its rows; waits then counts
    // the import's lock waits (ImportsWaitsSeenBy).
    boost::shared_ptr<VIBDatabase> Holding(const std::string& update, VIBTransaction& edit,
                                           std::function<std::int64_t()>& waits) const
    {
        const auto editor = Another();
        waits = ImportsWaitsSeenBy(editor);
        editor->StartTransaction(edit);
        editor->ExecuteImmediate(edit, update.c_str());
        return editor;
    }
    // Ways 401 and 402, whose new period in APR_WAYCAT waits at 402's for the options' row where another program holds
    // it (Holding), after 401's is made.
    void TwoWaysWhoseSecondPeriodWaits()
    {
        AddWay(1, "Д'1", 0, 401, "401");
        AddWay(1, "Д'1", 0, 402, "402");
        Exec("insert into srv_options (default_km_length) values (1000)");
        Exec("create trigger tg_wait_at_the_second_period for apr_waycat_period after insert as begin if "
             "(new.adm_way_id = 402) then update srv_options set default_km_length = default_km_length; end");
    }
    // The two ways taken together for their new periods in APR_WAYCAT, from today's rule or on days chosen.
    std::unordered_map<std::int64_t, std::int64_t> TakeTheTwoWays(bool dated, VIBTransaction& transaction,
                                                                  VWaysLooked& looked) const
    {
        const VPeriodTable table = PeriodTableOf("APR_WAYCAT");
        const std::map<std::int64_t, way_change::VNewPeriodDays> days{{401, {"2020-01-01", "2030-12-31"}},
                                                                       {402, {"2021-01-01", "2031-12-31"}}};
        return dated ? MakePeriodsOfWaysOnDays(*context.database, transaction, table, days, looked)
                     : MakeNewPeriodsOfWays(*context.database, transaction, table, {401, 402}, looked);
    }
    // The periods of the two ways in APR_WAYCAT that the transaction sees, by way.
    std::unordered_map<std::int64_t, std::int64_t> PeriodsOfTheTwoWays(VIBTransaction& transaction) const
    {
        VIBDataHandlerParameter rows;
        context.database->QueryWithParams(
            transaction, "select adm_way_id, id from apr_waycat_period where adm_way_id in (401, 402)", {}, rows);
        std::unordered_map<std::int64_t, std::int64_t> periods;
        for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
            periods.emplace(rows.GetField(row, 0).GetInt(), rows.GetField(row, 1).GetInt());
        return periods;
    }
    // What a take of the two ways did while another program held the options' row: the lock waits it made, the
    // periods it told made, its look, and the periods of the two ways that its transaction saw.
    struct VTwoWaysTaken
    {
        std::int64_t waited = 0;
        std::unordered_map<std::int64_t, std::int64_t> made;
        VWaysLooked looked;
        std::unordered_map<std::int64_t, std::int64_t> periods;
    };
    // The two ways taken together (TakeTheTwoWays) while another program holds the options' row: let go once the
    // take waits for it a second time (letGo), or held to the take's end, which then meets it past its transaction's
    // own wait of a second each time.
    VTwoWaysTaken TakeTheTwoWaysWhileHeld(bool dated, bool letGo) const
    {
        VIBTransaction edit;
        std::function<std::int64_t()> waits;
        const auto editor = Holding("update srv_options set default_km_length = default_km_length", edit, waits);
        const std::int64_t before = waits();
        VIBTransaction transaction;
        if (letGo)
            context.database->StartTransaction(transaction);
        else
            context.database->StartTransactionWaitingAtMost(transaction, 1);
        VTwoWaysTaken taken;
        taken.looked = LookAtWays(*context.database, transaction, {401, 402});
        {
            std::optional<VTestThread> letting;
            if (letGo)
                letting.emplace(
                    [&]
                    {
                        WaitFor([&] { return waits() > before + 1; });
                        editor->Rollback(edit);
                    });
            taken.made = TakeTheTwoWays(dated, transaction, taken.looked);
        }
        taken.waited = waits() - before;
        if (!letGo)
            editor->Rollback(edit);
        taken.periods = PeriodsOfTheTwoWays(transaction);
        context.database->Rollback(transaction);
        return taken;
    }
};
} // namespace

TEST_F(GorsPeriods, FindsOrMakesTheCurrentPeriod)
{
    struct Case
    {
        const char* name;
        // Periods of the way before the lookup: start and end as SQL expressions, and the train type or NULL.
        std::vector<std::string> periods;
        std::string table;
        VPeriodAnswer answer;
        // The periods afterwards: start|end|train, days from today ("open" for 9999-12-31, "epoch" for 1970).
        std::vector<std::string> after;
    };
    const auto days = [](const std::string& column)
    { return "cast(" + column + " - current_date as varchar(20))"; };
    const std::vector<Case> cases{
        {"a way without periods gets an open one from 1970", {}, "APR_WAYCAT", VPeriodAnswer::Found,
         {"epoch|open|NULL"}},
        {"a period that starts today is current", {"current_date, '9999-12-31', NULL"}, "APR_WAYCAT",
         VPeriodAnswer::Found, {"0|open|NULL"}},
        {"a period that ends today is current", {"current_date - 30, current_date, NULL"}, "APR_WAYCAT",
         VPeriodAnswer::Found, {"-30|0|NULL"}},
        {"after an ended period the new one begins the day after",
         {"current_date - 400, current_date - 10, NULL", "current_date - 800, current_date - 401, NULL"},
         "APR_WAYCAT", VPeriodAnswer::Found, {"-9|open|NULL", "-400|-10|NULL", "-800|-401|NULL"}},
        {"a period ended yesterday gives one from today, which is current",
         {"current_date - 400, current_date - 1, NULL"}, "APR_WAYCAT", VPeriodAnswer::Found,
         {"0|open|NULL", "-400|-1|NULL"}},
        {"two current periods: the conflict, no third one",
         {"current_date - 5, '9999-12-31', NULL", "current_date - 3, current_date + 3, NULL"}, "APR_WAYCAT",
         VPeriodAnswer::Conflict, {"-5|open|NULL", "-3|3|NULL"}},
        {"train types keep their own periods",
         {"current_date - 5, '9999-12-31', 4", "current_date - 400, current_date - 2, 6"}, "___SPEED_LASTOCHKA___",
         VPeriodAnswer::Found, {"-5|open|4", "-1|open|6", "-400|-2|6"}},
    };
    AddWay(1, "Д'1", 0, 11, "1");
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        const VPeriodTable table = PeriodTableOf(test.table);
        Exec("delete from " + table.periodTable);
        for (const std::string& period : test.periods)
            Exec("insert into " + table.periodTable + " (adm_way_id, start_date, end_date" +
                 (table.trainType ? ", enu_type_train_id" : "") + ") values (11, " +
                 (table.trainType ? period : period.substr(0, period.rfind(','))) + ")");
        VIBTransaction transaction;
        context.database->StartTransaction(transaction);
        const VPeriodLookup lookup =
            FindCurrentPeriod(*context.database, transaction, context.ways, table, L"Д'1", L"1");
        context.database->Commit(transaction);
        EXPECT_EQ(lookup.answer, test.answer);
        const std::string train = table.trainType ? "enu_type_train_id" : "cast(null as integer)";
        EXPECT_EQ(Rows("select case when start_date = '1970-01-01' then 'epoch' else " + days("start_date") +
                       " end, case when end_date = '9999-12-31' then 'open' else " + days("end_date") + " end, " +
                       train + " from " + table.periodTable + " order by end_date desc, id"),
                  test.after);
        if (lookup.answer == VPeriodAnswer::Found)
        {
            EXPECT_EQ(Rows("select count(*) from " + table.periodTable + " where id = " + std::to_string(lookup.id) +
                           " and start_date <= current_date and current_date <= end_date"),
                      std::vector<std::string>{"1"});
        }
    }
}

TEST_F(GorsPeriods, AWayOutsideTheWayTableGetsNoPeriod)
{
    Exec("insert into adm_direction (id, code, name, enu_dir_type_id) values (2, '2', 'Второе', 0)");
    Exec("insert into adm_way (id, adm_direction_id, code) values (21, 2, '1')");
    VIBTransaction transaction;
    context.database->StartTransaction(transaction);
    const VPeriodLookup lookup = FindCurrentPeriod(*context.database, transaction, context.ways,
                                                   PeriodTableOf("APR_WAYCAT"), L"2", L"1");
    context.database->Commit(transaction);
    EXPECT_EQ(lookup.answer, VPeriodAnswer::WayUnknown);
    EXPECT_EQ(Rows("select count(*) from apr_waycat_period"), std::vector<std::string>{"0"});
}

TEST_F(GorsPeriodsAhead, FindTheCurrentPeriodsThatEachWayFindsAlone)
{
    // More ways than one query of the look takes, in every state of their periods by turns: none, one current, one
    // ended, two current, and a way with a current period whose code the way table holds otherwise than the database
    // (renamed since), which its look by its codes does not find.
    constexpr int Ways = 75;
    const std::vector<std::string> states{"none", "current", "ended", "two", "renamed"};
    std::vector<VPeriodWay> ways;
    for (int way = 1; way <= Ways; ++way)
    {
        const std::string code = std::to_string(way);
        const std::string& state = states[static_cast<std::size_t>(way) % states.size()];
        AddWay(1, "Д'1", 0, 100 + way, code);
        if (state == "current" || state == "two" || state == "renamed")
            Exec("insert into apr_waycat_period (adm_way_id, start_date) values (" + std::to_string(100 + way) +
                 ", current_date - 5)");
        if (state == "two")
            Exec("insert into apr_waycat_period (adm_way_id, start_date, end_date) values (" +
                 std::to_string(100 + way) + ", current_date - 3, current_date + 3)");
        if (state == "ended")
            Exec("insert into apr_waycat_period (adm_way_id, start_date, end_date) values (" +
                 std::to_string(100 + way) + ", current_date - 400, current_date - 10)");
        if (state == "renamed")
            Exec("update adm_way set code = 'x" + code + "' where id = " + std::to_string(100 + way));
        ways.push_back({L"Д'1", Utf8ToWString(code), 100 + way});
    }
    const VPeriodTable table = PeriodTableOf("APR_WAYCAT");
    // The ways that the look ahead answered itself.
    std::vector<bool> answered;
    // Each way alone, and then all of them looked at ahead, each in a transaction taken back.
    const auto look = [&](bool ahead)
    {
        std::vector<VPeriodLookup> lookups;
        VIBTransaction transaction;
        context.database->StartTransaction(transaction);
        const auto current = ahead ? CurrentPeriodsOfWays(*context.database, transaction, table, ways)
                                   : std::vector<std::optional<std::vector<std::int64_t>>>(ways.size());
        for (std::size_t i = 0; ahead && i < current.size(); ++i)
            answered.push_back(current[i].has_value());
        for (std::size_t i = 0; i < ways.size(); ++i)
            lookups.push_back(current[i] ? FindCurrentPeriod(*context.database, transaction, context.ways, table,
                                                             ways[i].directionCode, ways[i].wayCode, *current[i])
                                         : FindCurrentPeriod(*context.database, transaction, context.ways, table,
                                                             ways[i].directionCode, ways[i].wayCode));
        context.database->Rollback(transaction);
        return lookups;
    };
    const std::vector<VPeriodLookup> alone = look(false);
    const std::vector<VPeriodLookup> ahead = look(true);
    ASSERT_EQ(ahead.size(), alone.size());
    for (std::size_t i = 0; i < ways.size(); ++i)
    {
        SCOPED_TRACE("way " + std::to_string(i + 1) + ": " + states[(i + 1) % states.size()]);
        EXPECT_EQ(ahead[i].answer, alone[i].answer);
        // The look ahead answers every way whose row carries the codes that the way table holds: none of them is
        // left to a look of its own.
        EXPECT_EQ(answered.at(i), states[(i + 1) % states.size()] != "renamed");
        EXPECT_EQ(ahead[i].made, alone[i].made);
        // A period made is new in each transaction; one found is the same.
        if (!alone[i].made)
        {
            EXPECT_EQ(ahead[i].id, alone[i].id);
        }
    }
    // Nothing of the looks stays.
    EXPECT_EQ(Rows("select count(*) from apr_waycat_period"), std::vector<std::string>{"75"});
}

// The ways of a step taken a few dozen ways a statement, for their new periods or for the rows of their current one,
// give each way what its own lookup gives alone, in every state that a way meets (no period, an ended one, a current
// one, the transaction's own, held by an editor's unsaved edit, a period made meanwhile by another program, more rows
// of changes than a statement lists, with the transaction's own row of them or without), for one way, about a
// statement's worth and a few of them, and ways drawn from a seed in the period tables with and without a train type.
TEST_F(GorsPeriodsAhead, NewPeriodsMadeTogetherAreThoseThatEachWayMakesAlone)
{
    enum State { None, Ended, Current, Own, Held, Meanwhile, ManyRows, OwnManyRows, States };
    const char* const names[] = {"none", "ended", "current", "own", "held", "meanwhile", "many rows", "own, many rows"};
    const auto other = Another();
    const auto commitOther = [&](const std::string& sql)
    {
        VIBTransaction work;
        other->StartTransaction(work);
        other->ExecuteImmediate(work, sql.c_str());
        other->Commit(work);
    };
    struct Run
    {
        int ways;
        const char* table;
        unsigned seed;
    };
    for (const Run run : {Run{1, "APR_WAYCAT", 1}, Run{31, "APR_WAYCAT", 2}, Run{32, "___SPEED_LASTOCHKA___", 3},
                          Run{33, "APR_WAYCAT", 4}, Run{65, "___SPEED_LASTOCHKA___", 5}})
    {
        SCOPED_TRACE(std::to_string(run.ways) + " ways of " + run.table);
        const VPeriodTable table = PeriodTableOf(run.table);
        const std::string train = table.trainType ? std::to_string(*table.trainType) : "";
        const std::string period = "insert into " + table.periodTable + " (adm_way_id, start_date, end_date" +
                                   (table.trainType ? ", enu_type_train_id" : "") + ") values (";
        const auto periodValues = [&](std::int64_t way, const std::string& dates)
        { return period + std::to_string(way) + ", " + dates + (table.trainType ? ", " + train : "") + ")"; };
        std::mt19937 random(run.seed);
        std::vector<VPeriodWay> ways;
        std::vector<State> states;
        const int base = 1000 * run.ways;
        for (int i = 0; i < run.ways; ++i)
        {
            const int id = base + i;
            const State state = run.ways == 1 ? None : static_cast<State>(random() % States);
            AddWay(1, "Д'1", 0, id, std::to_string(id));
            ways.push_back({L"Д'1", Utf8ToWString(std::to_string(id)), id});
            states.push_back(state);
            const std::string way = std::to_string(id);
            if (state == Ended || state == Meanwhile)
                Exec(periodValues(id, "current_date - 400, current_date - 10"));
            if (state == Current)
                Exec(periodValues(id, "current_date - 5, '9999-12-31'"));
            if (state == Held)
                Exec("insert into srv_way_change (id, adm_way_id) values (" + std::to_string(5000000 + id) + ", " +
                     way + ")");
            if (state == ManyRows || state == OwnManyRows)
                Exec("execute block as declare i integer = 0; begin while (i < 950) do begin insert into "
                     "srv_way_change (id, adm_way_id) values (" +
                     std::to_string(10000000 + id * 1000) + " + :i, " + way + "); i = i + 1; end end");
        }
        // The editor's unsaved edit of the held ways.
        VIBTransaction editor;
        other->StartTransaction(editor);
        other->ExecuteImmediate(editor, ("update srv_way_change set adm_way_id = adm_way_id where id between " +
                                         std::to_string(5000000 + base) + " and " +
                                         std::to_string(5000000 + base + run.ways))
                                            .c_str());
        // Each way alone, then the ways with their new periods made together, each in a transaction taken back: the
        // answers, and the periods that the transaction sees afterwards.
        const auto look = [&](bool together)
        {
            VIBTransaction transaction;
            context.database->StartTransaction(transaction);
            for (std::size_t i = 0; i < ways.size(); ++i)
            {
                if (states[i] == Own || states[i] == OwnManyRows)
                    context.database->ExecuteImmediate(
                        transaction, ("insert into srv_way_change (id, adm_way_id) values (-" +
                                      std::to_string(ways[i].id) + ", " + std::to_string(ways[i].id) + ")")
                                         .c_str());
                if (states[i] == Meanwhile)
                    commitOther(periodValues(ways[i].id, "current_date - 3, '9999-12-31'"));
            }
            std::vector<std::optional<std::vector<std::int64_t>>> current(ways.size());
            VWaysLooked looked;
            std::unordered_map<std::int64_t, std::int64_t> made;
            if (together)
            {
                current = CurrentPeriodsOfWays(*context.database, transaction, table, ways);
                // Every way's codes are the way table's and none has two current periods: the look answers each,
                // and every way is taken, those but the current ones for their new periods.
                std::vector<std::int64_t> taken;
                std::vector<std::int64_t> withoutPeriod;
                for (std::size_t i = 0; i < ways.size(); ++i)
                {
                    const bool hasPeriod = states[i] == Current;
                    EXPECT_TRUE(current[i] && current[i]->size() == (hasPeriod ? 1u : 0u)) << names[states[i]];
                    taken.push_back(ways[i].id);
                    if (!hasPeriod)
                        withoutPeriod.push_back(ways[i].id);
                }
                looked = LookAtWays(*context.database, transaction, taken);
                made = TakeWaysForTheirPeriods(*context.database, transaction, table, taken, withoutPeriod, looked);
            }
            std::vector<std::string> answers;
            for (std::size_t i = 0; i < ways.size(); ++i)
            {
                const auto madeNow = made.find(ways[i].id);
                const VPeriodLookup lookup =
                    madeNow != made.end() ? VPeriodLookup{VPeriodAnswer::Found, madeNow->second, true}
                    : current[i] ? FindCurrentPeriod(*context.database, transaction, context.ways, table,
                                                     ways[i].directionCode, ways[i].wayCode, *current[i], &looked)
                                 : FindCurrentPeriod(*context.database, transaction, context.ways, table,
                                                     ways[i].directionCode, ways[i].wayCode);
                answers.push_back(std::string(names[states[i]]) + ": " +
                                  std::to_string(static_cast<int>(lookup.answer)) + (lookup.made ? " made" : ""));
            }
            VIBDataHandlerParameter rows;
            const std::string periods =
                "select adm_way_id || '|' || (start_date - current_date) || '|' || (end_date - current_date) from " +
                table.periodTable + " where adm_way_id between ? and ? order by adm_way_id, start_date";
            context.database->QueryWithParams(
                transaction, periods.c_str(),
                {MakeInt64Param(base), MakeInt64Param(base + run.ways - 1)}, rows);
            for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
                answers.push_back(WStringToString(rows.GetField(row, 0).GetText(std::locale::classic())));
            context.database->Rollback(transaction);
            for (std::size_t i = 0; i < ways.size(); ++i)
                if (states[i] == Meanwhile)
                {
                    const std::string way = std::to_string(ways[i].id);
                    commitOther("delete from " + table.periodTable + " where adm_way_id = " + way +
                                " and start_date = current_date - 3");
                    commitOther("delete from srv_way_change where adm_way_id = " + way);
                }
            return answers;
        };
        const std::vector<std::string> alone = look(false);
        EXPECT_EQ(look(true), alone);
        other->Rollback(editor);
    }
}

// A way that an editor takes between the look at the step's ways and the making of their new periods is waited for
// once, up to the transaction's bound, and refused: the ways of the statement that met it are looked at again, the
// others taken together again, and the held way's lookup finds it held after a moment's look, without a second wait
// of the bound. The waits are counted by the server.
TEST_F(GorsPeriodsAhead, AWayTakenAfterTheLookIsWaitedForOnce)
{
    AddWay(1, "Д'1", 0, 301, "301");
    AddWay(1, "Д'1", 0, 302, "302");
    Exec("insert into srv_way_change (id, adm_way_id) values (7000302, 302)");
    const std::vector<VPeriodWay> ways{{L"Д'1", L"301", 301}, {L"Д'1", L"302", 302}};
    const auto editor = Another();
    const auto waits = ImportsWaitsSeenBy(editor);
    const VPeriodTable table = PeriodTableOf("APR_WAYCAT");
    // A bound of seconds stands for the import's minutes.
    VIBTransaction transaction;
    context.database->StartTransactionWaitingAtMost(transaction, 2);
    const auto current = CurrentPeriodsOfWays(*context.database, transaction, table, ways);
    VWaysLooked looked = LookAtWays(*context.database, transaction, {301, 302});
    VIBTransaction edit;
    editor->StartTransaction(edit);
    editor->ExecuteImmediate(edit, "update srv_way_change set adm_way_id = adm_way_id where id = 7000302");
    const std::int64_t before = waits();
    const auto made = MakeNewPeriodsOfWays(*context.database, transaction, table, {301, 302}, looked);
    const std::int64_t grouped = waits();
    // The free way taken again with the others of its statement: its lookup asks nothing of its take.
    EXPECT_EQ(looked.ways.at(301), VWayLooked::Taken);
    std::vector<VPeriodAnswer> answers;
    for (std::size_t i = 0; i < ways.size(); ++i)
        answers.push_back(made.contains(ways[i].id)
                              ? VPeriodAnswer::Found
                              : FindCurrentPeriod(*context.database, transaction, context.ways, table,
                                                  ways[i].directionCode, ways[i].wayCode, *current[i], &looked)
                                    .answer);
    const std::int64_t after = waits();
    context.database->Rollback(transaction);
    editor->Rollback(edit);
    EXPECT_EQ(answers, (std::vector<VPeriodAnswer>{VPeriodAnswer::Found, VPeriodAnswer::Failed}));
    // The statement's wait of the bound and the look's moment; none in the lookups.
    EXPECT_EQ(grouped - before, 2);
    EXPECT_EQ(after - grouped, 0);
}

// A take refused while it tells its ways, after the new period of the first was made and before the second's (its
// moment passed in its own work, as on a server loaded far past its usual load; here the second way's period waits
// for a row that another program holds, let go once the take waits for it again): the take of the ways again tells
// the first way's period, which the refused statement kept, as made, as the take of it alone does, and each way has
// the one period made; for new periods from today's rule and on the days their maker chose. The waits are counted by
// the server.
TEST_F(GorsPeriodsAhead, APeriodThatATakeRefusedWhileItToldItsWaysMadeIsToldMadeByTheTakeAgain)
{
    TwoWaysWhoseSecondPeriodWaits();
    for (const bool dated : {false, true})
    {
        SCOPED_TRACE(dated ? "on the days chosen" : "from today's rule");
        const VTwoWaysTaken taken = TakeTheTwoWaysWhileHeld(dated, true);
        EXPECT_EQ(taken.waited, 2) << "the take waited its moment, then again as the transaction waits";
        EXPECT_EQ(taken.periods.size(), 2u);
        EXPECT_EQ(taken.made, taken.periods);
        EXPECT_EQ(taken.looked.ways.at(401), VWayLooked::Taken);
        EXPECT_EQ(taken.looked.ways.at(402), VWayLooked::Taken);
    }
}

// The same take refused again when it takes the ways again (the second way's period waits for the row that another
// program holds past the transaction's own wait, each time): the first way's period, which the first refusal kept, is
// told made and its way taken, as the take of it alone tells it; the second way has no period and is left to its own
// take. For new periods from today's rule and on the days their maker chose.
TEST_F(GorsPeriodsAhead, APeriodThatATakeRefusedTwiceKeptIsToldMade)
{
    TwoWaysWhoseSecondPeriodWaits();
    for (const bool dated : {false, true})
    {
        SCOPED_TRACE(dated ? "on the days chosen" : "from today's rule");
        const VTwoWaysTaken taken = TakeTheTwoWaysWhileHeld(dated, false);
        EXPECT_EQ(taken.waited, 2) << "the take and the take again each waited for the held row";
        EXPECT_EQ(taken.periods.size(), 1u);
        EXPECT_TRUE(taken.periods.contains(401));
        EXPECT_EQ(taken.made, taken.periods);
        EXPECT_EQ(taken.looked.ways.at(401), VWayLooked::Taken);
        EXPECT_FALSE(taken.looked.ways.contains(402) && taken.looked.ways.at(402) == VWayLooked::Taken);
    }
}

// The take of ways while a block of the import's rows is on its way and waits for a row that another program holds
// (the rows' sender is the transaction's writer): the take's bound of a moment begins once the block has landed, so
// that its cancel never meets the block, which lands whole after its one wait, and the way is taken.
TEST_F(GorsPeriodsAhead, TheTakesBoundBeginsOnceTheBlockOnItsWayHasLanded)
{
    AddWay(1, "Д'1", 0, 301, "301");
    AddWay(1, "Д'1", 0, 302, "302");
    Exec("insert into srv_way_change (id, adm_way_id) values (7000302, 302)");
    VIBTransaction edit;
    std::function<std::int64_t()> waits;
    const auto editor = Holding("update srv_way_change set adm_way_id = adm_way_id where id = 7000302", edit, waits);
    const std::int64_t before = waits();
    VIBTransaction transaction;
    context.database->StartTransactionWaitingAtMost(transaction, 60);
    std::vector<std::string> refusals;
    std::vector<way_change::VWayTaken> taken;
    {
        VIBNotedBatch<int> rows(
            *context.database, transaction,
            [&](int&, const std::exception_ptr& refusal)
            {
                if (!refusal)
                    return;
                try
                {
                    std::rethrow_exception(refusal);
                }
                catch (const std::exception& error)
                {
                    refusals.push_back(error.what());
                }
            },
            16);
        rows.Add("update srv_way_change set adm_way_id = adm_way_id where id = 7000302", {}, 0);
        rows.SendQueued();
        // The editor saves once the block has waited for it past the take's moment, or has met a cancel and
        // waits again.
        const VTestThread saving(
            [&]
            {
                WaitFor([&] { return waits() > before; });
                WaitFor([&] { return waits() > before + 1; }, way_change::TakeWait + std::chrono::seconds(2));
                editor->Rollback(edit);
            });
        taken = way_change::TakeWays(*context.database, transaction, "APR_WAYCAT_PERIOD", std::nullopt, {301}, {});
        rows.Flush();
    }
    const std::int64_t waited = waits();
    context.database->Rollback(transaction);
    EXPECT_EQ(refusals, std::vector<std::string>{});
    EXPECT_EQ(waited - before, 1) << "the block waited for the editor once";
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].wayId, 301);
    EXPECT_EQ(taken[0].take, way_change::VWayTake::Taken);
}

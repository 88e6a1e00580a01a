// The current period of a way on the real server: found, made after the latest ended one, or refused when the
// way has two; the look ahead of many ways finds what each way's own look finds.

#include "brenk/passport/PassportPeriods.h"
#include "brenk/gors/package/tests/GorsTestDatabase.h"

#include "baselib/strlib/Strings.h"
#include "dblib/dblib/VIBDatabase.h"

#include <optional>
#include <string>
#include <vector>

namespace
{
class GorsPeriods : public GorsDbTest
{
};

// The periods of many ways looked at ahead.
class GorsPeriodsAhead : public GorsDbTest
{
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
            EXPECT_EQ(ahead[i].id, alone[i].id);
    }
    // Nothing of the looks stays.
    EXPECT_EQ(Rows("select count(*) from apr_waycat_period"), std::vector<std::string>{"75"});
}

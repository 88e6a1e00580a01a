// The new period that the GORS passport CSV import makes for a way whose periods of the table all lie before today, on
// both kinds of database: it holds today and begins on a day that no other period of the way begins on, whatever the
// way's periods are (one without an end, one that ends today), so that the table's key of the way and the start
// never refuses it as made meanwhile by another program. The new periods of a table's ways, made in one statement,
// make no way's period twice where the database refuses that statement.

#include "brenk/gors/csv/tests/GorsCsvBothKindsTest.h"

#include "baselib/strlib/Strings.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
using GorsCsvNewPeriod = GorsCsvBothKindsTest;
using std::chrono::days;
using std::chrono::sys_days;

// A period's days; one without an end has none.
struct VPeriodDays
{
    sys_days start;
    std::optional<sys_days> end;
};

std::string DayText(sys_days day)
{
    const std::chrono::year_month_day date(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04i-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}
} // namespace

// Ways of periods from a seed, each on days from 2000-01-01 (the distance-section period's start) up to today,
// without an end or ending today or earlier, overlapping at times: where none of them holds today and the one ending
// last is the only one to end then (or none has an end), the import makes the way one period that holds
// today, from the latest day up to the end of the one ending last (yesterday at most), or up to the distance-section
// period's start without one, that no period of the way begins on; the way's row goes into it and nothing is told as
// made by another program.
TEST_P(GorsCsvNewPeriod, AWayWhosePeriodsAllLieBeforeTodayGetsOneHoldingTodayOnAStartOfItsOwn)
{
    const sys_days today = std::chrono::floor<days>(std::chrono::system_clock::now());
    const sys_days sectionStart{
        std::chrono::year_month_day(std::chrono::year(2000), std::chrono::January, std::chrono::day(1))};
    const std::vector<sys_days> dates{sectionStart,     sectionStart + days(1), today - days(800),
                                      today - days(30), today - days(4),        today - days(3),
                                      today - days(2),  today - days(1),        today};
    std::mt19937 random(20270103);
    const std::size_t wayCount = 40;
    std::vector<std::vector<VPeriodDays>> generated;
    std::vector<VGorsCsvWay> file;
    for (std::size_t n = 0; n < wayCount; ++n)
    {
        const int way = 20 + static_cast<int>(n);
        const std::string code = "№" + std::to_string(way);
        AddWay(1, kDirection, 0, way, code);
        AddSection(way, way, 1, "5, 0", "12, 500");
        std::vector<VPeriodDays> periods;
        std::set<sys_days> starts;
        for (int count = std::uniform_int_distribution<int>(1, 3)(random); count > 0; --count)
        {
            const std::size_t first = std::uniform_int_distribution<std::size_t>(0, dates.size() - 1)(random);
            if (!starts.insert(dates[first]).second)
                continue;
            // From the start to a later day up to today (the table holds a period's end after its start), or
            // without an end.
            const std::size_t last = std::uniform_int_distribution<std::size_t>(first + 1, dates.size())(random);
            periods.push_back(
                {dates[first], last == dates.size() ? std::nullopt : std::optional<sys_days>(dates[last])});
            Exec("insert into tpl_nst_km_period (adm_way_id, start_date, end_date) values (" + std::to_string(way) +
                 ", '" + DayText(periods.back().start) + "', " +
                 (periods.back().end ? "'" + DayText(*periods.back().end) + "'" : std::string("null")) + ")");
        }
        generated.push_back(periods);
        file.push_back({"Москва — Курск", kDirection, code, {{"7", {{"", "", "6", std::to_string(900 + n), ""}}}}});
    }
    const std::size_t logged = GetProgramLog().GetVisibleCount();
    Import({Write("км.csv", {"Нестандартные километры", 0, file, {}})});
    for (const std::wstring& line : LogSince(logged))
        EXPECT_EQ(line.find(L"другой программой"), std::wstring::npos) << WStringToString(line);
    std::size_t made = 0;
    std::size_t moved = 0;
    for (std::size_t n = 0; n < wayCount; ++n)
    {
        const std::string way = std::to_string(20 + n);
        const std::vector<VPeriodDays>& periods = generated[n];
        SCOPED_TRACE("way " + way);
        std::optional<sys_days> latest;
        for (const VPeriodDays& p : periods)
            if (p.end && (!latest || *p.end > *latest))
                latest = *p.end;
        if (std::count_if(periods.begin(), periods.end(),
                          [&](const VPeriodDays& p) { return latest && p.end == latest; }) > 1)
            continue;
        ++made;
        const std::vector<std::string> valid =
            Rows("select id from tpl_nst_km_period where adm_way_id = " + way + " and start_date < '" + Today() +
                 "' and end_date > '" + Today() + "'");
        EXPECT_EQ(valid.size(), 1u);
        if (valid.size() != 1)
            continue;
        EXPECT_EQ(Rows("select count(*) from tpl_nst_km_period where adm_way_id = " + way),
                  std::vector<std::string>{std::to_string(periods.size() + 1)});
        EXPECT_EQ(Rows("select tpl_nst_km_period_id from tpl_nst_km where len = " + std::to_string(900 + n)), valid);
        sys_days start = latest ? std::min(*latest, today - days(1)) : sectionStart;
        const sys_days first = start;
        while (std::any_of(periods.begin(), periods.end(), [&](const VPeriodDays& p) { return p.start == start; }))
            start -= days(1);
        moved += start != first;
        EXPECT_EQ(Rows("select cast(start_date as varchar(10)) from tpl_nst_km_period where id = " + valid.front()),
                  std::vector<std::string>{DayText(start)});
    }
    // The seed makes both: ways whose new period begins where the latest ends, and ways where a period begins there
    // (one without an end, the latest that begins yesterday and ends today).
    EXPECT_GT(made, wayCount / 2);
    EXPECT_GT(moved, 2u);
    Exec("delete from tpl_nst_km");
    Exec("delete from tpl_nst_km_period");
}

// The new periods of a table's ways made in one statement that the database refuses at a later way, always or only
// the first time: the ways before it keep the one period that the statement made them, the ways after it get theirs,
// each way's row goes into its way's one period, and only the way whose period the database refuses is told, its row
// failed.
TEST_P(GorsCsvNewPeriod, AStatementOfTheWaysPeriodsRefusedAtALaterWayMakesNoWaysPeriodTwice)
{
    for (int way = 100; way <= 103; ++way)
    {
        AddWay(1, kDirection, 0, way, std::to_string(way));
        AddSection(way, way, 1, "5, 0", "12, 500");
    }
    struct Case
    {
        const char* name;
        // Where given, the condition that refuses way 102's period the first time only: before the transaction's
        // context variable tells that it was refused.
        const char* once;
        std::size_t failures;
    };
    for (const Case test : {Case{"always", "", 1}, Case{"the first time",
                                                        "and rdb$get_context('USER_TRANSACTION', "
                                                        "'TEST_REFUSED') is null",
                                                        0}})
    {
        SCOPED_TRACE(test.name);
        Exec(std::string("create or alter trigger tg_test_period_refusal for tpl_nst_km_period before insert as begin "
                         "if (new.adm_way_id = 102 ") +
             test.once +
             ") then begin rdb$set_context('USER_TRANSACTION', 'TEST_REFUSED', 1); new.adm_way_id = 1 / 0; end end");
        std::vector<VGorsCsvWay> ways;
        for (int way = 100; way <= 103; ++way)
            ways.push_back({"Москва — Курск",
                            kDirection,
                            std::to_string(way),
                            {{"7", {{"", "", "6", std::to_string(800 + way), ""}}}}});
        const std::size_t logged = GetProgramLog().GetVisibleCount();
        const VGorsCsvTotals totals = Import({Write("км.csv", {"Нестандартные километры", 2, ways, {}})});
        Exec("drop trigger tg_test_period_refusal");
        EXPECT_EQ(totals.failures, test.failures);
        std::vector<std::string> expected;
        for (int way = 100; way <= 103; ++way)
            if (test.failures == 0 || way != 102)
                expected.push_back(std::to_string(way) + "|2000-01-01|9999-12-31|" + std::to_string(800 + way));
        EXPECT_EQ(Rows("select p.adm_way_id || '|' || p.start_date || '|' || p.end_date || '|' || t.len from "
                       "tpl_nst_km_period p left join tpl_nst_km t on t.tpl_nst_km_period_id = p.id where "
                       "p.adm_way_id between 100 and 103 order by p.adm_way_id, p.start_date"),
                  expected);
        std::size_t told = 0;
        for (const std::wstring& line : LogSince(logged))
            told += line.find(L"values (102,") != std::wstring::npos;
        EXPECT_EQ(told, test.failures);
        Exec("delete from tpl_nst_km where len between 900 and 903");
        Exec("delete from tpl_nst_km_period where adm_way_id between 100 and 103");
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, GorsCsvNewPeriod, ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));

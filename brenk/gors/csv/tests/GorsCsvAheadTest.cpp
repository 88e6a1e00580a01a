// The GORS passport CSV import whose later files are walked while the rows of the first go to the server, on both
// kinds of database: the log tells the walk's messages of every file before the periods' and the rows' messages, a
// refused row of a file walked ahead in its place among its file's rows, and a cancel once the files ahead are walked
// (the bar of the rows grown by theirs) ends the import with nothing of it left; what the repairs ahead ask of the
// server is read before the first row goes, and the statistics are renewed after the run's other statements.

#include "brenk/gors/csv/tests/GorsCsvBothKindsTest.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/progress/tests/VQuietProgress.h"
#include "baselib/strlib/Strings.h"
#include "brenk/passport/VImportRun.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{
class GorsCsvAhead : public GorsCsvBothKindsTest
{
protected:
    // What an import of the files told while the database stored the first period that it made and refused every
    // later one (a trigger), and, with a table named, every delete from that table; the triggers go after it.
    struct VRefusedPeriodsImport
    {
        VGorsCsvTotals totals;
        std::vector<std::wstring> log;

        bool Told(const wchar_t* text) const
        {
            return std::any_of(log.begin(), log.end(),
                               [&](const std::wstring& line) { return line.find(text) != std::wstring::npos; });
        }
    };
    VRefusedPeriodsImport ImportRefusingPeriodsAfterTheFirst(const std::vector<std::wstring>& paths,
                                                             const std::string& deletesRefusedFrom = {})
    {
        Exec("create sequence tg_test_ahead_periods");
        Exec("create exception tg_test_ahead_periods 'refused'");
        Exec("create trigger tg_test_ahead_periods for apr_waycat_period before insert as begin "
             "if (gen_id(tg_test_ahead_periods, 1) > 1) then exception tg_test_ahead_periods; end");
        if (!deletesRefusedFrom.empty())
            Exec("create trigger tg_test_ahead_deletes for " + deletesRefusedFrom +
                 " before delete as begin exception tg_test_ahead_periods; end");
        const std::size_t logStart = GetProgramLog().GetVisibleCount();
        VRefusedPeriodsImport run{Import(paths), {}};
        if (!deletesRefusedFrom.empty())
            Exec("drop trigger tg_test_ahead_deletes");
        Exec("drop trigger tg_test_ahead_periods");
        Exec("drop sequence tg_test_ahead_periods");
        Exec("drop exception tg_test_ahead_periods");
        run.log = LogSince(logStart);
        return run;
    }
};

// The program log at the debug level (or the level given) while it lives, so that every row's lines are seen.
class VDebugLog
{
public:
    explicit VDebugLog(int level = LogLevelDebug) { GetProgramLog().SetLevel(level); }
    ~VDebugLog() { GetProgramLog().SetLevel(LogLevelInfo); }
    VDebugLog(const VDebugLog&) = delete;
    VDebugLog& operator=(const VDebugLog&) = delete;
};

// A switch line of the way at the row's place; a number of 33 characters, which the column does not take, refuses it.
std::vector<std::string> SwitchLine(std::size_t row, bool refused, const std::string& mark = "1/11")
{
    const std::string number = std::to_string(row);
    return {"", "", refused ? std::string(33 - number.size(), '7') + number : number,
            std::to_string(5 + row / 1000) + "." + std::to_string(row % 1000), mark, "прш", "Вправо", ""};
}

// The progress window cancelled once its bar takes more than the rows of the first file: the rows of the files
// walked ahead have joined the rows' bar.
class VCancelWhenTheBarGrows : public VQuietProgress
{
public:
    explicit VCancelWhenTheBarGrows(unsigned first) : first(first) {}
    void SetRange(unsigned, unsigned range) override { grown = grown || range > first; }
    bool IsCancelled() override { return grown; }

    bool grown = false;

private:
    unsigned first;
};
} // namespace

// Generated from seeds: a kilometre file whose way holds two periods of its table valid today (a tie that the period
// update tells), then a switch file walked ahead with a line of an unknown mark and a refused row at places of the
// seed's. The unknown mark is told before the tie, and the switch rows are told in the file's order, the refused one
// with its error right after its description, every other as not loaded.
TEST_P(GorsCsvAhead, TheLogTellsTheWalkFirstAndARefusedRowOfAFileAheadInItsPlace)
{
    Exec("insert into tpl_nst_km_period (adm_way_id, start_date, end_date) values (11, '2000-01-01', '9999-12-31')");
    Exec("insert into tpl_nst_km_period (adm_way_id, start_date, end_date) values (11, '2001-01-01', '9999-12-31')");
    const VDebugLog debug;
    for (const unsigned seed : {1u, 2u, 3u})
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const std::size_t rows = std::uniform_int_distribution<std::size_t>(1100, 2600)(random);
        const std::size_t refused = std::uniform_int_distribution<std::size_t>(1, rows - 2)(random);
        std::size_t unknown = std::uniform_int_distribution<std::size_t>(0, rows - 1)(random);
        if (unknown == refused)
            ++unknown;
        std::vector<std::vector<std::string>> switches;
        std::vector<std::string> numbers;
        for (std::size_t row = 0; row < rows; ++row)
        {
            switches.push_back(SwitchLine(row, row == refused, row == unknown ? "1/99" : "1/11"));
            if (row != unknown)
                numbers.push_back(switches.back()[2]);
        }
        const std::size_t logStart = GetProgramLog().GetVisibleCount();
        const VGorsCsvTotals totals =
            Import({Write("стрелки " + std::to_string(seed) + ".csv", {"Стрелочные переводы", 2, {Way({{"7", switches}})}, {}}),
                    Write("км " + std::to_string(seed) + ".csv",
                          {"Нестандартные километры", 2, {Way({{"7", {{"", "", "6", "990", ""}, {"", "", "8", "1010", ""}}}})}, {}})});
        EXPECT_EQ(totals.rows, numbers.size() + 2);
        const std::vector<std::wstring> log = LogSince(logStart);
        const std::size_t logEnd = GetProgramLog().GetVisibleCount();
        const auto at = [&](const wchar_t* text)
        {
            return std::find_if(log.begin(), log.end(),
                                [&](const std::wstring& line) { return line.find(text) != std::wstring::npos; });
        };
        ASSERT_NE(at(L"Неизвестная марка стрелки"), log.end());
        ASSERT_NE(at(L"более одного ответа"), log.end());
        EXPECT_LT(at(L"Неизвестная марка стрелки"), at(L"более одного ответа"));
        // The switch rows' descriptions in the file's order, each followed by its outcome: the refused row's error (its
        // insert's text first), every other row's "not loaded".
        std::vector<std::string> told;
        for (std::size_t i = logStart; i + 1 < logEnd; ++i)
        {
            const VLogRecord& line = GetProgramLog().GetVisibleRecord(i);
            const std::size_t place = line.GetText().find(L" стрелка ");
            if (line.GetLevel() != LogLevelDebug || line.IsContinuation() || place == std::wstring::npos)
                continue;
            const std::wstring& text = line.GetText();
            told.push_back(WStringToUtf8(text.substr(place + 9, text.find(L' ', place + 9) - place - 9)));
            const VLogRecord& outcome = GetProgramLog().GetVisibleRecord(i + 1);
            const bool isRefused = told.back().size() == 33;
            EXPECT_EQ(outcome.GetLevel(), isRefused ? LogLevelError : LogLevelWarn) << told.back();
            EXPECT_NE(outcome.GetText().find(isRefused ? L"insert into tpl_switch" : L"не загружена"),
                      std::wstring::npos)
                << WStringToUtf8(outcome.GetText());
        }
        EXPECT_EQ(told, numbers);
        EXPECT_EQ(Rows("select count(*) from tpl_switch"), std::vector<std::string>{"0"});
    }
}

// The kilometres, then switches and way categories walked ahead: cancelled once those are walked and their rows join
// the bar, while the rows go, the import ends as stopped and nothing of it stays, its periods neither.
TEST_P(GorsCsvAhead, ACancelOnceTheFilesAheadAreWalkedLeavesNothing)
{
    std::vector<std::vector<std::string>> switches;
    std::vector<std::vector<std::string>> categories;
    for (std::size_t row = 0; row < 3000; ++row)
    {
        switches.push_back(SwitchLine(row, false));
        const std::string km = std::to_string(5 + row / 500);
        const std::size_t m = row % 500 * 2;
        categories.push_back({"", "", km + "." + std::to_string(m), km + "." + std::to_string(m + 1), "2", ""});
    }
    VCancelWhenTheBarGrows progress(10);
    VIBTransaction lent;
    EXPECT_THROW(ImportGorsPassportCsv(
                     *context.database, lent,
                     {Write("км.csv", {"Нестандартные километры", 2, {Way({{"7", {{"", "", "6", "990", ""}}}})}, {}}),
                      Write("стрелки.csv", {"Стрелочные переводы", 2, {Way({{"7", switches}})}, {}}),
                      Write("категории.csv", {"Категория пути", 2, {Way({{"7", categories}})}, {}})},
                     &progress),
                 VImportStopped);
    context.database->Commit(lent);
    EXPECT_TRUE(progress.grown);
    for (const char* table : {"tpl_nst_km", "tpl_switch", "apr_waycat", "tpl_nst_km_period", "tpl_switch_period",
                              "apr_waycat_period"})
        EXPECT_EQ(Rows(std::string("select count(*) from ") + table), std::vector<std::string>{"0"}) << table;
}

// Switches with a refused row, then way categories walked ahead, whose period the first pass makes: the pass taken
// back takes the period with it, and the next one makes it again and writes every category row with it, the one
// period of the way's categories.
TEST_P(GorsCsvAhead, ARetryAfterARefusedRowWritesTheRowsAheadWithTheirPeriodMadeAgain)
{
    std::vector<std::vector<std::string>> switches;
    std::vector<std::vector<std::string>> categories;
    for (std::size_t row = 0; row < 1500; ++row)
    {
        switches.push_back(SwitchLine(row, row == 700));
        const std::string km = std::to_string(5 + row / 500);
        const std::size_t m = row % 500 * 2;
        categories.push_back({"", "", km + "." + std::to_string(m), km + "." + std::to_string(m + 1), "2", ""});
    }
    const VGorsCsvTotals totals =
        Import({Write("стрелки.csv", {"Стрелочные переводы", 2, {Way({{"7", switches}})}, {}}),
                Write("категории.csv", {"Категория пути", 2, {Way({{"7", categories}})}, {}})});
    EXPECT_EQ(totals.rows, switches.size() + categories.size());
    EXPECT_EQ(totals.failures, switches.size());
    EXPECT_EQ(Rows("select count(*) from tpl_switch"), std::vector<std::string>{"0"});
    EXPECT_EQ(Rows("select count(*) from apr_waycat_period where adm_way_id = 11"), std::vector<std::string>{"1"});
    EXPECT_EQ(Rows("select count(*) from apr_waycat c join apr_waycat_period p on p.id = c.apr_waycat_period_id "
                   "where p.adm_way_id = 11"),
              std::vector<std::string>{std::to_string(categories.size())});
}

// Switches walked first over two blocks, whose rows left after the first block go before the way categories walked
// ahead are caught up with, and a refused switch (in the first block, or the first or the last of the rows left): the
// refusal is told once with its error, every other switch as not loaded, none stored, and every category row goes in
// with the one period of the way's categories.
TEST_P(GorsCsvAhead, ARefusedRowOfTheFilesWalkedFirstLeavesItsDistanceAndTheRowsAheadGoIn)
{
    const VDebugLog debug;
    for (const std::size_t refusedRow : {std::size_t{700}, std::size_t{1024}, std::size_t{1499}})
    {
        std::vector<std::vector<std::string>> switches;
        std::vector<std::vector<std::string>> categories;
        for (std::size_t row = 0; row < 1500; ++row)
        {
            switches.push_back(SwitchLine(row, row == refusedRow));
            const std::string km = std::to_string(5 + row / 500);
            const std::size_t m = row % 500 * 2;
            categories.push_back({"", "", km + "." + std::to_string(m), km + "." + std::to_string(m + 1), "2", ""});
        }
        const std::size_t logStart = GetProgramLog().GetVisibleCount();
        const VGorsCsvTotals totals =
            Import({Write("стрелки.csv", {"Стрелочные переводы", 2, {Way({{"7", switches}})}, {}}),
                    Write("категории.csv", {"Категория пути", 2, {Way({{"7", categories}})}, {}})});
        const std::vector<std::wstring> log = LogSince(logStart);
        // The lines that begin with the text, or that hold it.
        const auto told = [&](const wchar_t* text, bool begins = false)
        {
            return std::count_if(log.begin(), log.end(),
                                 [&](const std::wstring& line)
                                 { return begins ? line.rfind(text, 0) == 0 : line.find(text) != std::wstring::npos; });
        };
        EXPECT_EQ(totals.rows, switches.size() + categories.size()) << refusedRow;
        EXPECT_EQ(totals.failures, switches.size()) << refusedRow;
        EXPECT_EQ(told(L"insert into tpl_switch", true), 1) << refusedRow;
        EXPECT_EQ(told(L": не загружена: "), static_cast<std::ptrdiff_t>(switches.size() - 1)) << refusedRow;
        EXPECT_EQ(Rows("select count(*) from tpl_switch"), std::vector<std::string>{"0"}) << refusedRow;
        EXPECT_EQ(Rows("select count(*) from apr_waycat_period where adm_way_id = 11"), std::vector<std::string>{"1"})
            << refusedRow;
        EXPECT_EQ(Rows("select count(*) from apr_waycat c join apr_waycat_period p on p.id = c.apr_waycat_period_id "
                       "where p.adm_way_id = 11"),
                  std::vector<std::string>{std::to_string(categories.size())})
            << refusedRow;
    }
}

// Kilometres and structures walked first, enough of them that the kilometres' rows are told before the files ahead
// are caught up with, and switches ahead whose way holds two periods of their table valid today (a tie that the period
// update tells): as in a run that walks every file first, the tie is told before any row's outcome.
TEST_P(GorsCsvAhead, ThePeriodsOfTheFilesAheadAreToldBeforeTheRowsOfTheFilesWalkedFirst)
{
    Exec("insert into tpl_switch_period (adm_way_id, start_date, end_date) values (11, '2000-01-01', '9999-12-31')");
    Exec("insert into tpl_switch_period (adm_way_id, start_date, end_date) values (11, '2001-01-01', '9999-12-31')");
    const VDebugLog debug;
    std::vector<std::vector<std::string>> bridges;
    for (std::size_t row = 0; row < 3000; ++row)
        bridges.push_back({"", "", std::to_string(5 + row % 7), std::to_string(row / 7 + 20), "10", "б", ""});
    const std::size_t logStart = GetProgramLog().GetVisibleCount();
    Import({Write("км.csv", {"Нестандартные километры", 2, {Way({{"7", {{"", "", "6", "990", ""}}}})}, {}}),
            Write("мосты.csv", {"Мосты и тоннели", 2, {Way({{"7", bridges}})}, {}}),
            Write("стрелки.csv", {"Стрелочные переводы", 2, {Way({{"7", {SwitchLine(1, false)}}})}, {}})});
    const std::vector<std::wstring> log = LogSince(logStart);
    const auto at = [&](const wchar_t* text)
    {
        return std::find_if(log.begin(), log.end(),
                            [&](const std::wstring& line) { return line.find(text) != std::wstring::npos; });
    };
    ASSERT_NE(at(L"более одного ответа"), log.end());
    ASSERT_NE(at(L"INSERT OK"), log.end());
    EXPECT_LT(at(L"более одного ответа"), at(L"INSERT OK"));
}

// Switches with a refused row, then way categories walked ahead, whose period the first pass makes and the database
// refuses to make again when the pass is taken back (as when another program has taken the way meanwhile): that
// refusal is told, and the category rows are kept out as not loaded, none sent with the id of the period taken back.
TEST_P(GorsCsvAhead, APeriodAheadNotMadeAgainIsToldAndItsRowsAreNotLoaded)
{
    std::vector<std::vector<std::string>> switches;
    std::vector<std::vector<std::string>> categories;
    for (std::size_t row = 0; row < 3; ++row)
    {
        switches.push_back(SwitchLine(row, row == 1));
        categories.push_back({"", "", "5." + std::to_string(row * 10), "5." + std::to_string(row * 10 + 5), "2", ""});
    }
    const VRefusedPeriodsImport run = ImportRefusingPeriodsAfterTheFirst(
        {Write("стрелки.csv", {"Стрелочные переводы", 2, {Way({{"7", switches}})}, {}}),
         Write("категории.csv", {"Категория пути", 2, {Way({{"7", categories}})}, {}})});
    EXPECT_TRUE(run.Told(L"insert into apr_waycat_period"));
    EXPECT_FALSE(run.Told(L"FOREIGN KEY"));
    EXPECT_EQ(run.totals.failures, switches.size() + categories.size());
    EXPECT_EQ(Rows("select count(*) from apr_waycat"), std::vector<std::string>{"0"});
}

INSTANTIATE_TEST_SUITE_P(BothKinds, GorsCsvAhead, ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));

// Kilometres walked first (into a period that holds one of the way's kilometres, so that their starts are
// recomputed) and more categories ahead than the renewal waits for: the run's last statements are the renewal of the
// statistics, after the kilometre starts are recomputed and their deferral has ended, as a statement prepared after
// the renewal waits for the server to load the renewed tables' metadata anew.
TEST_P(GorsCsvAhead, TheStatisticsAreRenewedAfterTheKilometreStartsAndTheirDeferral)
{
    // Distance 7 over the categories' kilometres too.
    AddSection(1, 11, 1, "13, 0", "1300, 0");
    Exec("insert into tpl_nst_km_period (adm_way_id, start_date, end_date) values (11, '2000-01-01', '9999-12-31')");
    Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, len, start_m, end_m) values ((select id from "
         "tpl_nst_km_period where adm_way_id = 11), 2, 1300, 1, 1301)");
    std::vector<std::vector<std::string>> categories;
    for (int km = 20; km < 20 + 1200; ++km)
        categories.push_back({"", "", std::to_string(km) + ".0", std::to_string(km + 1) + ".0", "4", ""});
    std::vector<std::string> traced;
    {
        const VDebugLog sql(LogLevelSql);
        VLogCapture log;
        const VGorsCsvTotals totals =
            Import({Write("км.csv", {"Нестандартные километры", 2, {Way({{"7", {{"", "", "6", "990", ""}}}})}, {}}),
                    Write("категории.csv", {"Категория пути", 2, {Way({{"7", categories}})}, {}})});
        EXPECT_EQ(totals.failures, 0u);
        traced = log.Texts(LogLevelSql);
    }
    for (std::string& line : traced)
        std::transform(line.begin(), line.end(), line.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto last = [&](const std::string& text)
    {
        const auto found = std::find_if(traced.rbegin(), traced.rend(),
                                        [&](const std::string& line) { return line.find(text) != std::string::npos; });
        return std::distance(found, traced.rend());
    };
    const auto renewal = last("set statistics index");
    ASSERT_GT(renewal, 0);
    for (const std::string statement : {"recalc_nst_km_abs_start(", "'nst_km_cache_deferred', null)"})
    {
        EXPECT_GT(last(statement), 0) << statement;
        EXPECT_LT(last(statement), renewal) << statement;
    }
    EXPECT_EQ(Rows("select count(*) from apr_waycat"), std::vector<std::string>{"1200"});
}

// Kilometres walked first, then switches ahead over three blocks of rows whose marks and directions change from block
// to block, so that catalogue ids are first needed in the second and the third block: every id is read before the
// first switch row goes, as the server serves one request of the connection at a time (a query among the blocks waits
// for the block on its way while the rest of its block waits for the query), and every row gets its own ids.
TEST_P(GorsCsvAhead, TheIdsThatTheRowsAheadLookUpAreReadBeforeTheirFirstRowGoes)
{
    std::vector<std::vector<std::string>> switches;
    for (std::size_t row = 0; row < 2600; ++row)
    {
        switches.push_back(SwitchLine(row, false, row < 1500 ? "1/11" : row < 2300 ? "1/9" : "1/6"));
        if (row >= 1200)
            switches.back()[5] = "пш";
    }
    std::vector<std::string> traced;
    {
        const VDebugLog sql(LogLevelSql);
        VLogCapture log;
        const VGorsCsvTotals totals =
            Import({Write("км.csv", {"Нестандартные километры", 2, {Way({{"7", {{"", "", "6", "990", ""}}}})}, {}}),
                    Write("стрелки.csv", {"Стрелочные переводы", 2, {Way({{"7", switches}})}, {}})});
        EXPECT_EQ(totals.failures, 0u);
        traced = log.Texts(LogLevelSql);
    }
    for (std::string& line : traced)
        std::transform(line.begin(), line.end(), line.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto has = [](std::string text)
    { return [text](const std::string& line) { return line.find(text) != std::string::npos; }; };
    const auto firstInsert = std::find_if(traced.begin(), traced.end(), has("insert into tpl_switch ("));
    ASSERT_NE(firstInsert, traced.end());
    for (const std::string catalogue : {"from enu_cross_mark where", "from enu_point_object_type where"})
    {
        ASSERT_NE(std::find_if(traced.begin(), traced.end(), has(catalogue)), traced.end()) << catalogue;
        EXPECT_EQ(std::count_if(firstInsert, traced.end(), has(catalogue)), 0) << catalogue << " after the first row";
    }
    EXPECT_EQ(Rows("select m.itype, s.enu_switch_dir_id, count(*), count(distinct s.enu_point_object_type_id) from "
                   "tpl_switch s join enu_cross_mark m on m.id = s.enu_cross_mark_id group by 1, 2 order by 1, 2"),
              (std::vector<std::string>{"2|-1|300|1", "3|-1|800|1", "4|-1|300|1", "4|1|1200|1"}));
    EXPECT_EQ(Rows("select count(distinct enu_point_object_type_id), count(enu_point_object_type_id) from tpl_switch"),
              std::vector<std::string>{"2|2600"});
}

// Kilometres walked first, then 3,000 switches ahead of three marks in runs: the reads ahead of their lookups visit
// each row's columns once (a period and two catalogues a switch, a period a kilometre), as its file is walked, and then
// the few gathered of them, never every row's again at the catch-up, while the server waits.
TEST_P(GorsCsvAhead, TheReadsAheadOfTheLookupsVisitEachRowsColumnsOnce)
{
    std::vector<std::vector<std::string>> switches;
    for (std::size_t row = 0; row < 3000; ++row)
        switches.push_back(SwitchLine(row, false, row % 700 < 300 ? "1/11" : row % 700 < 500 ? "1/9" : "1/6"));
    const VGorsCsvTotals totals =
        Import({Write("км.csv", {"Нестандартные километры", 2, {Way({{"7", {{"", "", "6", "990", ""}}}})}, {}}),
                Write("стрелки.csv", {"Стрелочные переводы", 2, {Way({{"7", switches}})}, {}})});
    EXPECT_EQ(totals.failures, 0u);
    EXPECT_EQ(totals.rows, switches.size() + 1);
    const std::size_t columns = 3 * switches.size() + 1;
    EXPECT_GE(totals.lookupsLookedAt, columns);
    EXPECT_LE(totals.lookupsLookedAt, columns + 50) << "the rows' columns: " << columns;
}

// Kilometres walked first, all of their rows in a block that goes before the switches ahead are caught up with, traced
// at the SQL level: the trace tells the kilometres' period made before the row that goes into it, as the server ran
// them.
TEST_P(GorsCsvAhead, TheTraceTellsThePeriodOfTheRowsWalkedFirstBeforeTheirRows)
{
    std::vector<std::string> traced;
    {
        const VDebugLog sql(LogLevelSql);
        VLogCapture log;
        const VGorsCsvTotals totals =
            Import({Write("км.csv", {"Нестандартные километры", 2, {Way({{"7", {{"", "", "6", "990", ""}}}})}, {}}),
                    Write("стрелки.csv", {"Стрелочные переводы", 2, {Way({{"7", {SwitchLine(1, false)}}})}, {}})});
        EXPECT_EQ(totals.failures, 0u);
        traced = log.Texts(LogLevelSql);
    }
    for (std::string& line : traced)
        std::transform(line.begin(), line.end(), line.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto first = [&](const std::string& text)
    {
        return std::find_if(traced.begin(), traced.end(),
                            [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    const auto period = first("insert into tpl_nst_km_period");
    const auto row = first("insert into tpl_nst_km (");
    ASSERT_NE(period, traced.end());
    ASSERT_NE(row, traced.end());
    EXPECT_LT(std::distance(traced.begin(), period), std::distance(traced.begin(), row));
}

// A stored row of kilometres walked first, or of switches walked ahead, that the database refuses to delete, and way
// categories walked ahead, whose period the first pass makes before the refused delete ends it, and which the database
// refuses to make again in the next pass: the category rows, none of which the first pass had set up, are kept out as
// not loaded all the same, none sent with the id of the period taken back.
TEST_P(GorsCsvAhead, APeriodAheadNotMadeAgainAfterARefusedDeleteKeepsItsRowsOut)
{
    struct VCase
    {
        const char* table;
        // The stored row's columns and their values, after its period's.
        const char* columns;
        const char* values;
    };
    for (const VCase& refused : {VCase{"tpl_nst_km", "km, len, start_m, end_m", "6, 990, 1, 991"},
                                 VCase{"tpl_switch", "km, m", "5, 400"}})
    {
        SCOPED_TRACE(refused.table);
        const std::string table = refused.table;
        Exec("insert into " + table + "_period (id, adm_way_id, start_date, end_date) values (900, 11, '2000-01-01', "
             "'9999-12-31')");
        Exec("insert into " + table + " (" + table + "_period_id, " + refused.columns + ") values (900, " +
             refused.values + ")");
        std::vector<std::vector<std::string>> categories;
        for (std::size_t row = 0; row < 3; ++row)
            categories.push_back(
                {"", "", "5." + std::to_string(row * 10), "5." + std::to_string(row * 10 + 5), "2", ""});
        const VRefusedPeriodsImport run = ImportRefusingPeriodsAfterTheFirst(
            {Write("км.csv", {"Нестандартные километры", 2, {Way({{"7", {{"", "", "6", "990", ""}}}})}, {}}),
             Write("стрелки.csv", {"Стрелочные переводы", 2, {Way({{"7", {SwitchLine(700, false)}}})}, {}}),
             Write("категории.csv", {"Категория пути", 2, {Way({{"7", categories}})}, {}})},
            table);
        EXPECT_TRUE(run.Told(L"insert into apr_waycat_period"));
        EXPECT_FALSE(run.Told(L"FOREIGN KEY"));
        EXPECT_EQ(run.totals.failures, 1 + categories.size());
        EXPECT_EQ(Rows("select count(*) from apr_waycat"), std::vector<std::string>{"0"});
        EXPECT_EQ(Rows("select count(*) from " + table + " where " + table + "_period_id = 900"),
                  std::vector<std::string>{"1"});
        for (const char* period : {"tpl_nst_km_period", "tpl_switch_period", "apr_waycat_period"})
            Exec(std::string("delete from ") + period);
    }
}

// Generated from seeds: kilometres walked first, then two switch files ahead whose rows take marks (a mark in either
// case of its letter among them), directions and sides in runs of random lengths, so that a row's catalogue values
// now repeat the row's before and now do not, also across the two files: every switch is stored with the ids of its
// own mark and point object type.
TEST_P(GorsCsvAhead, EverySwitchAheadGetsTheCatalogueIdsOfItsOwnValues)
{
    struct VMark
    {
        const char* text;
        int itype;
    };
    const VMark marks[] = {{"1/6", 2}, {"1/9", 3}, {"1/11", 4}, {"1/11П", 5}, {"1/11п", 5}, {"1/18", 6}};
    const char* const directions[] = {"пш", "прш"};
    // The sides with the point object numbers of the directions пш and прш.
    const std::pair<const char*, int> sides[] = {{"Прямо", 9}, {"Влево", 11}, {"Вправо", 13}};
    for (const unsigned seed : {4u, 5u})
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        std::uniform_int_distribution<std::size_t> run(1, 1500);
        std::size_t mark = 0;
        std::size_t direction = 0;
        std::size_t side = 0;
        std::size_t markLeft = 0;
        std::size_t directionLeft = 0;
        std::size_t sideLeft = 0;
        std::vector<std::vector<std::string>> files[2];
        std::vector<std::string> expected;
        for (std::size_t row = 0; row < 3000; ++row)
        {
            const auto next = [&](std::size_t& value, std::size_t& left, std::size_t count)
            {
                if (left-- > 0)
                    return;
                value = random() % count;
                left = run(random) >> (random() % 8);
            };
            next(mark, markLeft, std::size(marks));
            next(direction, directionLeft, std::size(directions));
            next(side, sideLeft, std::size(sides));
            std::vector<std::string> line = SwitchLine(row, false, marks[mark].text);
            line[5] = directions[direction];
            line[6] = sides[side].first;
            files[row < 1700 ? 0 : 1].push_back(line);
            expected.push_back(std::to_string(row) + "|" + std::to_string(marks[mark].itype) + "|" +
                               std::to_string(sides[side].second + static_cast<int>(direction)));
        }
        std::sort(expected.begin(), expected.end());
        const VGorsCsvTotals totals = Import(
            {Write("км.csv", {"Нестандартные километры", 2, {Way({{"7", {{"", "", "6", "990", ""}}}})}, {}}),
             Write("стрелки 1.csv", {"Стрелочные переводы", 2, {Way({{"7", files[0]}})}, {}}),
             Write("стрелки 2.csv", {"Стрелочные переводы", 2, {Way({{"7", files[1]}})}, {}})});
        EXPECT_EQ(totals.failures, 0u);
        std::vector<std::string> stored =
            Rows("select s.num, m.itype, p.number from tpl_switch s join enu_cross_mark m on m.id = "
                 "s.enu_cross_mark_id join enu_point_object_type p on p.id = s.enu_point_object_type_id");
        std::sort(stored.begin(), stored.end());
        EXPECT_EQ(stored, expected);
    }
}

// Kilometres walked first, then switches over some blocks of rows and repairs ahead, the project of the repair line
// evaluated: the days of the evaluated projects, which tell the repair line that its project is kept, are read before
// the first row goes (the bar of the first rows set), not by the walk of the repairs among the blocks (which would
// wait for the block on its way, and the server then for the walk), and the line's project is kept with its
// evaluation.
TEST_P(GorsCsvAhead, TheEvaluatedProjectsThatTheRepairsAheadAskForAreReadBeforeTheFirstRowGoes)
{
    std::vector<std::vector<std::string>> switches;
    for (std::size_t row = 0; row < 2600; ++row)
        switches.push_back(SwitchLine(row, false));
    const std::vector<std::wstring> paths{
        Write("км.csv", {"Нестандартные километры", 2, {Way({{"7", {{"", "", "6", "990", ""}}}})}, {}}),
        Write("стрелки.csv", {"Стрелочные переводы", 2, {Way({{"7", switches}})}, {}}),
        Write("ремонты.csv", {"Виды ремонта",
                              2,
                              {Way({{"7", {{"", "", "6.0", "6.900", "Средний ремонт пути", "15.06.2021", ""}}}})},
                              {}})};
    EXPECT_EQ(Import(paths).failures, 0u);
    Exec("insert into repair_estim (repair_project_id, date_estim) select id, '2022-01-01' from repair_project");
    // The projects' records that the import's connection has read so far.
    const auto projectReads = [&] { return RecordsRead("REPAIR_PROJECT"); };
    // The bars in the order they are set: the files', the periods', the first rows' (before the first block), then
    // the rows' grown by those ahead; what the import had read of the projects at each.
    class VBarReads : public VQuietProgress
    {
    public:
        explicit VBarReads(std::function<long long()> reads) : reads(std::move(reads)) {}
        void SetRange(unsigned, unsigned) override { atBars.push_back(reads()); }

        std::function<long long()> reads;
        std::vector<long long> atBars;
    };
    const long long before = projectReads();
    VBarReads progress(projectReads);
    VIBTransaction lent;
    const VGorsCsvTotals totals = ImportGorsPassportCsv(*context.database, lent, paths, &progress);
    context.database->Commit(lent);
    EXPECT_EQ(totals.failures, 0u);
    ASSERT_GE(progress.atBars.size(), 4u);
    EXPECT_GT(progress.atBars[2], before) << "no project read before the first row";
    EXPECT_EQ(Rows("select count(*), sum((select count(*) from repair_estim e where e.repair_project_id = p.id)) from "
                   "repair_project p"),
              std::vector<std::string>{"1|1"});
}

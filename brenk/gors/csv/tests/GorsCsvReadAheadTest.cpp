// The latest periods of a step's ways read ahead, on both kinds of database: where the database refuses the reads
// ahead, the refusal is told as work ahead left to each way, and each way's own query and take tell what they meet.

#include "brenk/gors/csv/tests/GorsCsvBothKindsTest.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "brenk/gors/csv/GorsCsvPeriods.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransaction.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <string>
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

INSTANTIATE_TEST_SUITE_P(BothKinds, GorsCsvReadAhead, ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));

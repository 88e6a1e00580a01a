// The year-after request over the suite database of the real server: a repair with a stored estimate on two
// registered test-kit rides, and a ride a year after not yet registered, dated at the edges of the half year after
// the ride after the repair; and its commit refused by the database.

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "baselib/folders/VFileName.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "repair/ui/RepairEstimateRequest.h"
#include "uilib/lists/tests/RepairTestData.h"

namespace
{
const wchar_t* const HalfYearWarning =
    L"Файл 'через год после ремонта' имеет дату позже файла 'после ремонта' менее чем на пол-года";
const wchar_t* const NotLater = L"Выбранный файл должен иметь дату проезда позднее файла 'после ремонта'";

// The warnings of the half year the program log holds.
std::size_t HalfYearWarnings()
{
    const VProgramLog& log = GetProgramLog();
    const VLogVisibleRange range = log.GetVisibleRange();
    std::size_t found = 0;
    for (std::size_t index = range.first; index < range.count; ++index)
    {
        const VLogRecord record = log.GetVisibleRecord(index);
        if (record.GetLevel() == LogLevelWarn && record.GetText() == HalfYearWarning)
            ++found;
    }
    return found;
}
} // namespace

class RepairYearAfterRequest : public RepairDb
{
protected:
    static void SetUpTestSuite()
    {
        // The folders of this process alone, before they are first asked for.
        home = new TempFolder;
        setenv("HOME", home->Path().c_str(), 1);
        RepairDb::SetUpTestSuite();
    }
    static void TearDownTestSuite()
    {
        RepairDb::TearDownTestSuite();
        delete home;
        home = nullptr;
    }

    static inline TempFolder* home = nullptr;
};

// Less than 180 days of 86400 s after the ride after the repair is warned of and goes on; 180 days exactly is not
// warned of; a ride no later than the ride after is refused. The request is told apart by its answer and the log.
TEST_F(RepairYearAfterRequest, TheHalfYearWarningEndsAtExactly180Days)
{
    const std::int32_t repair = AddRepair({2024, 5, 10}, {2024, 5, 20}, 3, 0, 6, 0);
    const VDateTime afterDate(2024, 6, 3, 9, 0, 0);
    const std::int64_t before = RegisterRide(WriteRide("до ремонта.c4f", {2024, 4, 2, 8, 0, 0}));
    const std::int64_t after = RegisterRide(WriteRide("после ремонта.c4f", afterDate));
    AddEstimate(repair, before, after, "2024-06-05 10:00:00");
    constexpr std::int64_t Day = 86400;
    const struct
    {
        const char* name;
        std::int64_t seconds;
        bool warned;
        bool refused;
    } cases[] = {
        {"same time", 0, false, true},
        {"a second short of 180 days", 180 * Day - 1, true, false},
        {"180 days", 180 * Day, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string name = std::string("через год ") + c.name + ".c4f";
        const VFileName ride(platform::ToWide(WriteRide(name, VDateTime::FromTimeT(afterDate.ToTimeT() + c.seconds))));
        const std::size_t warnings = HalfYearWarnings();
        const std::wstring answer = StartYearAfterEstimate(shared, repair, ride);
        EXPECT_EQ(HalfYearWarnings() - warnings, c.warned ? 1u : 0u);
        EXPECT_EQ(answer == NotLater, c.refused) << WStringToUtf8(answer);
        // The next case asks again of an estimate without its year after.
        Exec("delete from repair_sssp_in_year");
    }
    EXPECT_EQ(shared->GetOpenTransactionCount(), 0u);
}

// The database refuses the commit of the estimate's transaction (a trigger refuses a commit that carries rows of the
// year after): the request says so with the database's reason instead of throwing, stores none of the year after,
// keeps the estimate before and leaves no transaction open.
TEST_F(RepairYearAfterRequest, ACommitThatTheDatabaseRefusesIsTheRequestsAnswer)
{
    const std::int32_t repair = AddRepair({2024, 5, 10}, {2024, 5, 20}, 8, 100, 9, 500);
    const VDateTime afterDate(2024, 6, 3, 9, 0, 0);
    const std::int64_t before = RegisterRide(WriteRide("до ремонта.c4f", {2024, 4, 2, 8, 0, 0}));
    const std::int64_t after = RegisterRide(WriteRide("после ремонта.c4f", afterDate));
    AddEstimate(repair, before, after, "2024-06-05 10:00:00");
    Exec("insert into repair_speeds (repair_project_id, start_km, start_m, end_km, end_m, speed1, speed2) values (" +
         std::to_string(repair) + ", 8, 100, 9, 500, 120, 80)");
    Exec("create or alter exception tg_estimate_refused 'оценка не сохраняется'");
    Exec("create or alter trigger tg_refuse_estimate on transaction commit as begin if (exists (select 1 from "
         "repair_sssp_in_year where rdb$record_version = current_transaction)) then exception tg_estimate_refused; "
         "end");
    // The connection of the request meets the database's triggers as they are when it attaches.
    shared->Disconnect();
    shared->Connect(VConnectLogging::Quiet);
    const VFileName ride(
        platform::ToWide(WriteRide("через год.c4f", VDateTime::FromTimeT(afterDate.ToTimeT() + 200 * 86400))));
    std::wstring answer;
    EXPECT_NO_THROW(answer = StartYearAfterEstimate(shared, repair, ride));
    Exec("drop trigger tg_refuse_estimate");
    EXPECT_EQ(answer.rfind(L"Оценка ремонта не сохранена в базе: ", 0), 0u) << WStringToUtf8(answer);
    EXPECT_NE(answer.find(L"оценка не сохраняется"), std::wstring::npos) << WStringToUtf8(answer);
    EXPECT_EQ(QueryInteger(db, "select count(*) from repair_sssp_in_year"), 0);
    EXPECT_EQ(QueryInteger(db, "select count(*) from repair_estim where repair_project_id = " + std::to_string(repair)),
              1);
    EXPECT_EQ(shared->GetOpenTransactionCount(), 0u);
}

// The year-after request over the suite database of the real server: a repair with a stored estimate on two
// registered test-kit rides, and a ride a year after not yet registered, dated at the edges of the half year after
// the ride after the repair.

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "baselib/folders/VFileName.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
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

// The kilometre and picket statistics of a ride: one row per record with points computed, its cells under
// their headers with or without the rail inclination, and the pickets of each kilometre in a body of their own.

#include <set>

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/types/VWayCoord.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/signal/VStatistics.h"
#include "uilib/htmlexport/StatisticsExport.h"
#include "uilib/htmlexport/tests/StatsExportFixture.h"

namespace
{
std::string StatusText(int status)
{
    // A status of 0 is an empty cell, a no-break space.
    return status == 2 ? "исключено" : status == 1 ? "нет измерений" : "\u00A0";
}
} // namespace

TEST_F(VStatsExportTest, StatisticsRowsHoldTheRecordsWithComputedPointsUnderTheirHeaders)
{
    struct VCase
    {
        int selector;
        bool inclination;
        // The columns before the inclination cells.
        std::size_t first;
    };
    const std::vector<VCase> cases = {
        {KM_STATISTICS, false, 26},
        {PICKET_STATISTICS, false, 27},
        {KM_STATISTICS, true, 26},
        {PICKET_STATISTICS, true, 27},
    };
    // Points not computed at the start of kilometre 101.
    ride.AddCorrupt({PRM_LEVEL, 1000, 1150});
    for (const VCase& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.selector) + (test.inclination ? " with inclination" : ""));
        ride.Write(ridePath);
        if (test.inclination)
            // Rail inclinations in hundredths, head tilts as they are.
            ChangeRide([](VDataSet& data) {
                SetSeries(data, PRM_PPR_POD_LEFT, 5.0f);
                SetSeries(data, PRM_PPR_POD_RIGHT, 2.5f);
                SetSeries(data, PRM_PPR_NAK_LEFT, 0.05f);
                SetSeries(data, PRM_PPR_NAK_RIGHT, 0.005f);
            });
        ASSERT_EQ(WStringToUtf8(ExportKmStatisticsHtml(test.selector, Ride(), Report("stat.html"), nullptr)), "");

        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(ridePath), VFileOpenMode::Read));
        ASSERT_TRUE(data.Load(PRM_STATISTICS));
        const VStatList& list = test.selector == PICKET_STATISTICS ? data.GetStatistics().pickets
                                                                  : data.GetStatistics().kms;
        std::vector<const VStatData*> written;
        std::set<int> statuses;
        std::set<std::int16_t> kms;
        for (const VStatData& record : list.records)
        {
            kms.insert(record.km);
            if (record.calc_points != 0)
                written.push_back(&record);
            statuses.insert(record.GetStatus());
        }
        ASSERT_FALSE(written.empty());
        EXPECT_TRUE(statuses.contains(1));

        const std::string page = Page("stat.html");
        const std::vector<std::vector<std::string>> rows = HtmlTableRows(page);
        ASSERT_EQ(rows.size(), written.size() + 2);
        for (std::size_t i = 0; i < written.size(); ++i)
        {
            const VStatData& record = *written[i];
            const std::vector<std::string>& row = rows[i + 2];
            ASSERT_EQ(row.size(), test.first + 26);
            const std::size_t offset = test.first - 26;
            EXPECT_EQ(row[0], std::to_string(record.km));
            EXPECT_EQ(row[1 + offset], WStringToUtf8(KmPosText(record.start_way)));
            EXPECT_EQ(row[5 + offset], std::to_string(record.calc_points));
            EXPECT_EQ(row[7 + offset], StatusText(record.GetStatus()));
            EXPECT_EQ(row[15 + offset], std::to_string(static_cast<int>(record.zl_len_over_6)));
            const std::vector<std::string> tilt(row.begin() + test.first, row.begin() + test.first + 18);
            if (test.inclination)
            {
                EXPECT_EQ(tilt[5], "1/20");
                EXPECT_EQ(tilt[12], "1/40");
                EXPECT_EQ(tilt[14], "1/20");
                EXPECT_EQ(tilt[16], "0");
            }
            else
                EXPECT_EQ(tilt, std::vector<std::string>(18, "-"));
        }
        // Each kilometre's pickets are a body of their own.
        EXPECT_EQ(Count(page, "<tbody>"), test.selector == PICKET_STATISTICS ? kms.size() : 1u);
    }
}

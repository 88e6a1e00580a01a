/*
 * Checks how a series of wear values is cut into runs of one wear band, and checks the band
 * conditions by themselves. Detect drives the detector in the order it needs: Put for each point,
 * Flush after the last, then a read of Output. Bands go from 1 to 4, and a wear of 4 or less
 * belongs to none, so it separates runs.
 */
#include "calclib/situation/VPicketWearOverstep.h"

#include <gtest/gtest.h>

#include <limits>

#include "calclib/situation/VCurveCondition.h"

namespace
{

// wear[i] lies at coordinate 100 + i. The default flagged index, 1000, is beyond these short
// vectors, so no point is flagged.
std::vector<VPicketWearOverstepPtr> Detect(const std::vector<double>& wear, std::size_t flagged = 1000)
{
    VPicketWearOverstepDetector detector;
    for (std::size_t i = 0; i < wear.size(); ++i)
    {
        VPoint point;
        point.InitFlagged(100.0 + static_cast<double>(i), wear[i], i == flagged ? 1 : 0);
        detector.Put(point);
    }
    detector.Flush();
    std::vector<VPicketWearOverstepPtr> result(detector.Output().begin(), detector.Output().end());
    detector.Output().clear();
    return result;
}

} // namespace

TEST(PicketWear, BandsOfTheWearCondition)
{
    struct Case
    {
        double value;
        std::int64_t band;
    };
    // Upper bounds belong to the lower band: 4 is in none, 4.01 in band 1.
    for (const Case c : std::vector<Case>{{4, 0}, {4.01, 1}, {11, 1}, {12, 2}, {14, 2}, {20, 3}, {21, 4}, {1e300, 4}})
    {
        SCOPED_TRACE(c.value);
        for (std::int64_t band = 1; band <= 4; ++band)
            EXPECT_EQ(VPicketWearCondition(band).Test(c.value, 0), band == c.band);
    }
    EXPECT_FALSE(VPicketWearCondition(5).Test(30, 0));
    EXPECT_TRUE(VModelPsiCondition().Test(-0.61, 0));
    EXPECT_FALSE(VModelPsiCondition().Test(0.6, 0));
    const VCurveCondition interval(-3, false, 3, true);
    EXPECT_TRUE(interval.Test(3, 0));
    EXPECT_FALSE(interval.Test(-3, 0));
}

TEST(PicketWear, RunsSplitWhereTheBandChanges)
{
    // 5 and 11 form band 1 over 100 to 101, with the value and coordinate taken from the maximum,
    // 11.
    const std::vector<VPicketWearOverstepPtr> runs = Detect({5, 11, 12, 3, 21});
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0]->GetDegree(), 1u);
    EXPECT_DOUBLE_EQ(runs[0]->GetStart(), 100);
    EXPECT_DOUBLE_EQ(runs[0]->GetEnd(), 101);
    EXPECT_DOUBLE_EQ(runs[0]->GetLength(), 1);
    EXPECT_DOUBLE_EQ(runs[0]->GetValue(), 11);
    EXPECT_DOUBLE_EQ(runs[0]->GetMinValue(), 5);
    EXPECT_DOUBLE_EQ(runs[0]->GetCoord(), 101);
    EXPECT_EQ(runs[1]->GetDegree(), 2u);
    EXPECT_DOUBLE_EQ(runs[1]->GetStart(), 102);
    // A single point: length 0, its own coordinate.
    EXPECT_EQ(runs[2]->GetDegree(), 4u);
    EXPECT_DOUBLE_EQ(runs[2]->GetLength(), 0);
    EXPECT_DOUBLE_EQ(runs[2]->GetCoord(), 104);
}

TEST(PicketWear, RunsWithAFlaggedPointAreDropped)
{
    // The flag on 6 discards the whole run 5, 6, 7, while 15, 15 survives.
    const std::vector<VPicketWearOverstepPtr> runs = Detect({5, 6, 7, 2, 15, 15}, 1);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]->GetDegree(), 3u);
}

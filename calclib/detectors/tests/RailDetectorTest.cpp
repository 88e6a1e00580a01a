#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include <boost/make_shared.hpp>

#include "baselib/settings/DeveloperSettings.h"
#include "calclib/detectors/VCantingOverstepDetector.h"
#include "calclib/overstep/VControlCantingOverstep.h"
#include "calclib/detectors/tests/GaugeTestSupport.h"
#include "calclib/overstep/VCantingOverstep.h"

using Lines = std::vector<std::string>;

namespace
{
// "kind:length@coord=value" to 0.01.
Lines DescribeSlopes(const std::vector<VBasicOverstepPtr>& oversteps)
{
    Lines lines;
    for (const auto& o : oversteps)
    {
        char text[80];
        std::snprintf(text, sizeof text, "%d:%d@%d=%.2f", o->GetTypeCode(), static_cast<int>(o->GetLength()),
                      static_cast<int>(std::floor(o->GetCoord() + 0.5)), o->GetValue());
        lines.emplace_back(text);
    }
    return lines;
}

// A cant of 5 (1:20) with stretches of other values.
std::vector<VPoint> Cant(const std::function<double(double)>& shape, double to = 100)
{
    return ShapedChannel(0, to, shape);
}
} // namespace

// The band is 1:61 to 1:11; a run must span more than 4 m. Where the elevation exceeds 85 mm the rail opposite the
// curve's side must be canted at least 1:31.
TEST(CantingOverstepDetector, CantsOutsideTheBand)
{
    VFixedGaugeSituation situation;
    const auto run = [&](std::int32_t side, const std::function<double(double)>& shape)
    {
        VCantingOverstepDetector detector(side, situation);
        return DescribeSlopes(RunRide(detector, Cant(shape)));
    };
    const auto steep = [](double x)
    {
        if (x >= 10 && x <= 14)
            return 10.0; // 4 m: too short
        if (x >= 30 && x <= 34.25)
            return 10.0;
        if (x >= 50 && x <= 60)
            return 100.0 / 11; // on the bound
        return 5.0;
    };
    EXPECT_EQ(run(-1, steep), (Lines{"10039:4@32=10.00"}));
    const auto flat = [](double x) { return x >= 40 && x <= 50 ? 1.64 : 5.0; };
    EXPECT_EQ(run(1, flat), (Lines{}));
    situation.zeroLineB = 90;
    situation.curveSide = -1;
    EXPECT_EQ(run(1, flat), (Lines{"10042:10@45=1.64"}));
    situation.curveSide = 1;
    EXPECT_EQ(run(1, flat), (Lines{}));
}

// The running-surface inclination counts over more than 1 m; a corrupt point drops the run it is in.
TEST(NPKOverstepDetector, InclinationsOutsideTheBand)
{
    VFixedGaugeSituation situation;
    auto points = Cant([](double x) { return (x >= 10 && x <= 11.5) || (x >= 30 && x <= 40) ? 12.0 : 5.0; });
    points[140].corrupt = 1;
    VNPKOverstepDetector detector(-1, situation);
    EXPECT_EQ(DescribeSlopes(RunRide(detector, points)), (Lines{"10076:2@11=12.00"}));
}

// Runs on switches give no overstep; with control oversteps on, the run that brings the gathered points above 500
// makes one control overstep of their median, and a list of 500 makes none.
TEST(CantingOverstepDetector, SwitchRunsGatherIntoControlOversteps)
{
    VFixedGaugeSituation situation;
    situation.switches = zel::interval<double>(0, 1000);
    // Runs of 41 points (10 m) every 20 m: 12 of them hold 492 points, the 13th brings 533.
    const auto shape = [](double x) { return std::fmod(x, 20) <= 10 ? 10.0 + std::fmod(x, 20) / 10 : 5.0; };
    {
        VCantingOverstepDetector detector(1, situation);
        EXPECT_EQ(DescribeSlopes(RunRide(detector, Cant(shape, 255))), (Lines{}));
    }
    VSettingGuard<ENABLE_CONTROL_CANTING> control("1", "0");
    VCantingOverstepDetector detector(1, situation);
    // The median of values spread evenly over 10 to 11.
    EXPECT_EQ(DescribeSlopes(RunRide(detector, Cant(shape, 255))), (Lines{"10002:250@249=0.11"}));
    VCantingOverstepDetector fewer(1, situation);
    EXPECT_EQ(DescribeSlopes(RunRide(fewer, Cant(shape, 235))), (Lines{}));
}

// The summary takes only the oversteps of its kinds and groups them by rail and by value, 5 in the lower group.
TEST(SummaryCantingOverstepDetector, GroupsByRailAndValue)
{
    VFixedGaugeSituation situation;
    situation.zeroLineB = 90;
    std::vector<VBasicOverstepPtr> members;
    for (std::int32_t side : {-1, 1})
    {
        VCantingOverstepDetector detector(side, situation);
        for (const auto& o : RunRide(
                 detector, Cant([](double x) { return x >= 10 && x <= 20 ? 12.0 : (x >= 40 && x <= 50 ? 2.0 : 5.0); })))
            members.push_back(o);
    }
    VPoint point;
    point.Init(5, 500);
    members.push_back(boost::make_shared<VControlCantingOverstep>(point.coord, point.coord, -1, 5.0, situation));
    ASSERT_EQ(members.size(), 5u);
    VSummaryCantingOverstepDetector summary(situation);
    for (const auto& o : members)
        summary.Put(o);
    summary.Flush();
    std::vector<VBasicOverstepPtr> found;
    for (; !summary.IsEmpty(); summary.Pop())
        found.push_back(summary.Front());
    EXPECT_EQ(DescribeSlopes(found),
              (Lines{"1079:10@15=12.00", "1079:10@45=2.00", "1080:10@15=12.00", "1080:10@45=2.00"}));
}

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/detectors/VRailStateOverstepDetector.h"
#include "calclib/detectors/tests/GaugeTestSupport.h"
#include "calclib/overstep/VAccelerationOverstep.h"
#include "calclib/overstep/VCurveInfoOverstep.h"
#include "calclib/overstep/VWearOverstep.h"
#include "calclib/overstep/tests/FamilyTestSupport.h"

using testkit::VSyntheticDefect;
using testkit::VSyntheticRide;
using Lines = std::vector<std::string>;

namespace
{
// "kind:length@coord=value" with the value to 0.01.
Lines DescribeKinds(const std::vector<VBasicOverstepPtr>& oversteps)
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

template <class Node, class Element>
std::vector<VBasicOverstepPtr> RunElements(Node& node, const std::vector<Element>& elements)
{
    std::vector<VBasicOverstepPtr> out;
    for (const Element& element : elements)
    {
        node.Put(element);
        for (; node.HasData(); node.Pop())
            out.push_back(node.Front());
    }
    node.Clear();
    node.Flush();
    for (; !node.IsEmpty(); node.Pop())
        out.push_back(node.Front());
    return out;
}
} // namespace

// Under ЦП-617 at 60/50 km/h wear above 20 mm is beyond the norm; above 15 mm within the norm it is shown.
TEST(WearOverstepDetector, WearBeyondTheNormAndShownWearAlongTheRide)
{
    VInstructionGuard instruction(L"ЦП-617");
    VSyntheticRide ride = StraightRide();
    ride.AddDefect(VSyntheticDefect{PRM_WEAR_LEFT, 10, 20, 18});   // shown, at the very start
    ride.AddDefect(VSyntheticDefect{PRM_WEAR_LEFT, 3000, 20, 25}); // beyond the norm between shown flanks
    ride.AddDefect(VSyntheticDefect{PRM_WEAR_LEFT, 6000, 20, 15}); // 15 mm: not shown
    ride.AddDefect(VSyntheticDefect{PRM_WEAR_LEFT, 9990, 20, 22}); // at the very end
    VFixedGaugeSituation situation;
    situation.speeds = VSpeeds(VSpeed(60), VSpeed(50));
    VWearOverstepDetector detector(situation, situation);
    const auto found = RunRide(detector, ReadChannel(ride, PRM_WEAR_LEFT, 0));
    // Each run leaves when it closes: a shown flank before the stretch beyond the norm it leads to.
    EXPECT_EQ(DescribeKinds(found), (Lines{"4:5@10=18.00", "4:1@2997=20.00", "4:6@3000=25.00", "4:1@3003=20.00",
                                           "4:2@9988=20.00", "4:3@9990=22.00", "4:2@9992=20.00"}));
}

// A wear excess of 0.4 m beyond the norm is an overstep of 1 m under ЦП-617.
TEST(WearOverstepDetector, AShortExcessBeyondTheNorm)
{
    VInstructionGuard instruction(L"ЦП-617");
    VFixedGaugeSituation situation;
    situation.speeds = VSpeeds(VSpeed(60), VSpeed(50));
    VWearOverstepDetector detector(situation, situation);
    const auto points = ShapedChannel(0, 20, [](double x) { return x >= 10 && x <= 10.5 ? 22 : 0; });
    EXPECT_EQ(DescribeKinds(RunRide(detector, points)), (Lines{"4:1@10=22.00"}));
}

// Horizontal accelerations beyond 0.2 above 140 km/h count off curves over more than 10 m; vertical ones only with
// the developer switch on.
TEST(AccelerationOverstepDetector, HorizontalAccelerationsOffCurves)
{
    VFixedGaugeSituation situation;
    situation.speeds = VSpeeds(VSpeed(160), VSpeed(90));
    const auto frames = [](double from, double to)
    {
        std::vector<VAccelerationPoints> out;
        for (const VPoint& p : ShapedChannel(0, 100, [=](double x) { return x >= from && x <= to ? 0.3 : 0.1; }))
        {
            VAccelerationPoints points;
            points.vertical = points.horizontal = p;
            points.profile = points.plan = p;
            points.profile.value = points.plan.value = 7;
            out.push_back(points);
        }
        return out;
    };
    VAccelerationOverstepDetector tenMetres(situation);
    EXPECT_EQ(DescribeKinds(RunElements(tenMetres, frames(20, 30))), (Lines{}));
    VAccelerationOverstepDetector longer(situation);
    EXPECT_EQ(DescribeKinds(RunElements(longer, frames(20, 30.5))), (Lines{"20100:11@25=0.30"}));
    situation.planZeroLine = 5;
    VAccelerationOverstepDetector inCurve(situation);
    EXPECT_EQ(DescribeKinds(RunElements(inCurve, frames(20, 40))), (Lines{}));
}

// At 120 km/h a profile deviation (x 10) counts above 40 and above 50; a wave gives one overstep for its worst
// stretch of at least 5 m that ends before the wave does.
TEST(ProfileOverstepDetector, OneOverstepPerWave)
{
    VFixedGaugeSituation situation;
    const auto run = [&](const std::function<double(double)>& shape)
    {
        VProfileOverstepDetector detector(situation);
        return DescribeKinds(RunRide(detector, ShapedChannel(0, 100, shape)));
    };
    EXPECT_EQ(run(
                  [](double x)
                  {
                      if (x >= 10 && x < 18)
                          return 45.0;
                      if (x >= 20 && x < 30)
                          return 55.0;
                      if (x >= 30 && x < 40)
                          return 10.0;
                      if (x >= 40 && x < 44.75)
                          return -45.0; // under 5 m
                      if (x >= 50 && x < 60)
                          return -30.0;
                      return x >= 60 ? -45.0 : 5.0; // reaches the end of the wave
                  }),
              (Lines{"90:40@25=55.00"}));
}

// One mark at the first frame of every kilometre after the first, also of a kilometre the ride enters again. The
// kilometres are the passport's, whether a division holds them or not (no division here).
TEST(FallbackOverstepDetector, TheFirstFrameOfEveryLaterKilometre)
{
    struct VKilometres : VFixedGaugeSituation
    {
        std::uint64_t GetKmIndex(double x) const override
        {
            return x < 1000 ? 0 : (x < 2000 ? 1 : (x < 2500 ? 0 : 2));
        }
        std::uint64_t GetKmAndDivisionIndex(double) const override { return ~std::uint64_t{0}; }
    } situation;
    VFallbackOverstepDetector detector(3, 10010, situation, situation);
    std::vector<VPoint> points = ShapedChannel(0, 3000, [](double) { return 0; });
    const auto found = RunRide(detector, points);
    EXPECT_EQ(DescribeKinds(found), (Lines{"10010:0@1000=0.00", "10010:0@2000=0.00", "10010:0@2500=0.00"}));
    for (const auto& o : found)
        EXPECT_EQ(o->GetGroup(), 3);
    VFallbackOverstepDetector oneKm(4, 10010, situation, situation);
    EXPECT_TRUE(RunRide(oneKm, ShapedChannel(0, 999, [](double) { return 0; })).empty());
}

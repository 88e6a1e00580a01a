#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "baselib/settings/DeveloperSettings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/detectors/VOtvodWidthOverstepDetector.h"
#include "calclib/detectors/VTransitionWidthOverstepDetector.h"
#include "calclib/detectors/VWidenOverstepDetector.h"
#include "calclib/detectors/VWidenOverstepDetector436.h"
#include "calclib/detectors/tests/GaugeTestSupport.h"
#include "calclib/overstep/VNarrowOverstep.h"
#include "calclib/overstep/VWidenOverstep.h"

using testkit::VSyntheticDefect;
using testkit::VSyntheticRide;
using Lines = std::vector<std::string>;

namespace
{
// Gauge 1520 mm with a plateau of the height (mm above it) over [from, to] and a spike of another height over
// [spikeFrom, spikeTo].
std::vector<VPoint> Plateau(double height, double from, double to, double spike, double spikeFrom, double spikeTo)
{
    return ShapedChannel(0, 100,
                         [=](double x)
                         {
                             if (x >= spikeFrom && x <= spikeTo)
                                 return 1520 + spike;
                             return x >= from && x <= to ? 1520 + height : 1520.0;
                         });
}
} // namespace

// At 120/90 km/h on 1520 mm ЦДИ-436/р grades a widening 1: above 9 to 16 mm, 2: to 18, 3: to 22, 4: above 22. A
// bump is a run of each degree it passes on either flank; the joining drops the flanks shorter than 2 m and joins
// the lower-degree flanks that become neighbours.
TEST(WidenOverstepDetector436, BumpsAlongTheRideGiveTheDegreesOfTheNorms)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VSyntheticRide ride = StraightRide();
    ride.AddDefect(VSyntheticDefect{PRM_WIDTH, 4, 8, 12}); // at the very start: a 2.4 m degree 1 (the gauge is rounded)
    ride.AddDefect(VSyntheticDefect{PRM_WIDTH, 2000, 40, 17}); // degree 2 between two degree 1 flanks
    ride.AddDefect(VSyntheticDefect{PRM_WIDTH, 4000, 10, 24}); // degree 4 alone, its flanks too short
    ride.AddDefect(VSyntheticDefect{PRM_WIDTH, 6000, 4, 12});  // a 1.2 m degree 1: too short
    ride.AddDefect(VSyntheticDefect{PRM_WIDTH, 9996, 8, 12});  // at the very end of the ride
    VFixedGaugeSituation situation;
    VWidenOverstepDetector436 detector(situation, situation);
    const auto found = RunRide(detector, ReadChannel(ride, PRM_WIDTH, 0));
    EXPECT_EQ(Describe(found), (Lines{"1:2@4=1532", "1:7@1994=1536", "2:4@2000=1537", "1:7@2006=1536", "4:2@4000=1544",
                                      "1:2@9996=1532"}));
    for (const auto& o : found)
        EXPECT_EQ(o->GetTypeCode(), static_cast<int>(WIDEN_TYPE));
    // Degree 4 restricts the speed; the lower degrees do not.
    EXPECT_LT(found[4]->GetRestrictionSpeeds().GetMaxSpeed().GetValue(), 120);
    EXPECT_EQ(found[2]->GetRestrictionSpeeds().GetMaxSpeed().GetValue(), 120);
}

// A degree 2 stretch with a short degree 3 spike is one degree 2 overstep over the whole stretch; a spike of 3 m
// stays between the two halves. The joined stretch keeps the points of its own degree.
TEST(WidenOverstepDetector436, AShortSpikeOfAHigherDegreeDisappearsIntoTheStretch)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedGaugeSituation situation;
    {
        VWidenOverstepDetector436 detector(situation, situation);
        EXPECT_EQ(Describe(RunRide(detector, Plateau(17, 40, 60, 20, 50, 51))), (Lines{"2:20@50=1537"}));
    }
    {
        VWidenOverstepDetector436 detector(situation, situation);
        EXPECT_EQ(Describe(RunRide(detector, Plateau(17, 40, 60, 20, 49, 52))),
                  (Lines{"2:9@44=1537", "3:3@51=1540", "2:8@56=1537"}));
    }
    // Two degree 3 stretches on either side of a degree 4 one stay apart.
    {
        VWidenOverstepDetector436 detector(situation, situation);
        const auto points = ShapedChannel(0, 100,
                                          [](double x)
                                          {
                                              if (x >= 48 && x <= 49)
                                                  return 1545.0;
                                              return x >= 40 && x <= 60 ? 1540.0 : 1520.0;
                                          });
        EXPECT_EQ(Describe(RunRide(detector, points)), (Lines{"3:8@44=1540", "4:1@49=1545", "3:11@55=1540"}));
    }
}

// A degree 1 stretch of 10 m, a 0.5 m degree 2 spike and one degree 1 frame after it: the spike goes, and the
// stretch takes the lone frame in, in the ride's order, whichever way the coordinates run.
TEST(WidenOverstepDetector436, AOneFrameTailJoinsTheStretchInRideOrder)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedGaugeSituation situation;
    std::vector<VPoint> points = Plateau(12, 40, 50.75, 17, 50, 50.5);
    {
        VWidenOverstepDetector436 detector(situation, situation);
        const auto found = RunRide(detector, points);
        EXPECT_EQ(Describe(found), (Lines{"1:11@45=1532"}));
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0]->GetStart(), 40);
        EXPECT_GT(found[0]->GetEnd(), 50.5);
    }
    std::reverse(points.begin(), points.end());
    {
        VWidenOverstepDetector436 detector(situation, situation);
        const auto found = RunRide(detector, points);
        // The middle point ties between 45.25 and 45.5; the earlier in the ride is 45.5 here.
        EXPECT_EQ(Describe(found), (Lines{"1:11@46=1532"}));
        ASSERT_EQ(found.size(), 1u);
        EXPECT_GT(found[0]->GetStart(), 50.5);
        EXPECT_EQ(found[0]->GetEnd(), 40);
    }
}

// A switch zone and a section boundary end the episode; neither side's stretch joins the other.
TEST(WidenOverstepDetector436, ASwitchZoneOrASectionBoundaryEndsTheEpisode)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedGaugeSituation situation;
    const auto points = Plateau(17, 20, 80, 17, 20, 80);
    situation.gaugeSwitchZone = zel::interval<double>(45, 55);
    VWidenOverstepDetector436 detector(situation, situation);
    EXPECT_EQ(Describe(RunRide(detector, points)), (Lines{"2:25@32=1537", "2:25@68=1537"}));

    VFixedGaugeSituation plain;
    VWidenOverstepDetector436 split(plain, plain);
    std::vector<VBasicOverstepPtr> found;
    for (const VPoint& point : points)
    {
        split.Put(point);
        if (point.coord == 50)
            split.Flush();
        for (; !split.IsEmpty(); split.Pop())
            found.push_back(split.Front());
    }
    split.Flush();
    for (; !split.IsEmpty(); split.Pop())
        found.push_back(split.Front());
    EXPECT_EQ(Describe(found), (Lines{"2:30@35=1537", "2:30@65=1537"}));
}

// In a curve of at most 1200 m the passport gauge enters the norms; a stretch that would be degree 2 or 3 without
// it and has at least 1543 mm is an excluded widening of degree 0, at least 3 m long, beside what the degrees give.
TEST(WidenOverstepDetector436, ExcludedWideningsAppearOnlyWithThePassportGaugeOfACurve)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedGaugeSituation situation;
    // At 80/70 km/h degree 3 is above 20 to 24 mm, so 1543 mm is degree 3 on a 1520 mm norm.
    situation.speeds = VSpeeds(VSpeed(80), VSpeed(70));
    situation.planRadius = 600;
    situation.passportGauge = 1530;
    const auto excluded = [&](double length)
    {
        VWidenOverstepDetector436 detector(situation, situation);
        std::size_t count = 0;
        for (const auto& o : RunRide(detector, Plateau(23, 40, 40 + length, 23, 40, 40 + length)))
            count += o->GetDegree() == 0;
        return count;
    };
    EXPECT_EQ(excluded(10), 1u);
    EXPECT_EQ(excluded(2.25), 0u);

    situation.planRadius = 1500;
    EXPECT_EQ(excluded(10), 0u);

    situation.planRadius = 600;
    VSettingGuard<SHOW_EXCLUDED_WIDENS> off("0", "1");
    EXPECT_EQ(excluded(10), 0u);
}

// At 120/90 km/h on 1520 mm ЦДИ-436/р grades a narrowing 1: 4 to 6 mm, 2: above 6 to 7, 3: to 8, 4: above 8.
TEST(NarrowOverstepDetector436, DipsAlongTheRideGiveTheDegreesOfTheNorms)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VSyntheticRide ride = StraightRide();
    ride.AddDefect(VSyntheticDefect{PRM_WIDTH, 5, 10, -5});     // at the very start
    ride.AddDefect(VSyntheticDefect{PRM_WIDTH, 3000, 40, -7});  // degree 2 between degree 1 flanks
    ride.AddDefect(VSyntheticDefect{PRM_WIDTH, 5000, 12, -10}); // degree 4
    ride.AddDefect(VSyntheticDefect{PRM_WIDTH, 9995, 10, -5});  // at the very end
    VFixedGaugeSituation situation;
    VNarrowOverstepDetector436 detector(situation, situation);
    const auto found = RunRide(detector, ReadChannel(ride, PRM_WIDTH, 0));
    EXPECT_EQ(Describe(found), (Lines{"1:3@5=1515", "1:6@2994=1514", "2:7@3000=1513", "1:6@3006=1514", "4:3@5000=1510",
                                      "1:3@9995=1515"}));
}

// Under ЦП-617 at 120/90 km/h on 1520 mm a widening is 2: above 8 to 14 mm, 3: to 16, 4: above 16; the runs
// appear as the conditions close them, a degree 3 top between its degree 2 flanks.
TEST(WidenOverstepDetector, BumpsAlongTheRideGiveTheDegreesOfTheEarlierNorms)
{
    VInstructionGuard instruction(L"ЦП-617");
    VSyntheticRide ride = StraightRide();
    ride.AddDefect(VSyntheticDefect{PRM_WIDTH, 5, 10, 12});    // at the very start
    ride.AddDefect(VSyntheticDefect{PRM_WIDTH, 3000, 20, 15}); // degree 3 between degree 2 flanks
    ride.AddDefect(VSyntheticDefect{PRM_WIDTH, 6000, 20, 20}); // degree 4, its degree 3 flanks under 1 m
    ride.AddDefect(VSyntheticDefect{PRM_WIDTH, 9995, 10, 12}); // at the very end
    VFixedGaugeSituation situation;
    VWidenOverstepDetector detector(situation, situation);
    EXPECT_EQ(Describe(RunRide(detector, ReadChannel(ride, PRM_WIDTH, 0))),
              (Lines{"2:4@5=1532", "2:3@2997=1534", "3:2@3000=1535", "2:3@3003=1534", "2:2@5996=1534", "4:5@6000=1540",
                     "2:2@6005=1534", "2:4@9995=1532"}));
}

// The newest overstep stays back while a later run may still join it: until a later one is queued, or the ride lies
// the shortest kept length (1 m under ЦП-617) past its end with no run open that near; the end of data drains it.
TEST(WidenOverstepDetector, TheNewestOverstepWaitsOnlyWhileALaterRunMayJoinIt)
{
    VInstructionGuard instruction(L"ЦП-617");
    VFixedGaugeSituation situation;
    {
        VWidenOverstepDetector detector(situation, situation);
        std::size_t held = 0;
        for (const VPoint& point : Plateau(12, 20, 30, 12, 20, 30))
        {
            detector.Put(point);
            if (point.coord > 30 && point.coord < 31)
                held += detector.HasData() ? 0 : 1;
            if (point.coord > 31)
                break;
        }
        EXPECT_GT(held, 0u) << "within a metre of its end";
        ASSERT_TRUE(detector.HasData());
        EXPECT_EQ(Describe({detector.Front()}), (Lines{"2:10@25=1532"}));
        detector.Pop();
        EXPECT_TRUE(detector.IsEmpty());
    }
    VWidenOverstepDetector detector(situation, situation);
    for (const VPoint& point : Plateau(12, 20, 30, 12, 20, 30))
        if (point.coord <= 30)
            detector.Put(point);
    detector.Flush();
    ASSERT_FALSE(detector.IsEmpty());
    EXPECT_EQ(Describe({detector.Front()}), (Lines{"2:10@25=1532"}));
}

// A degree 3 run shorter than 1 m is dropped, a degree 4 run of any span is kept; under ЦП-617 a sharp curve's
// curve's widening keeps its degree, as the ЦП-617 norms do not depend on the passport gauge, so no excluded
// widening (degree 0) arises; under ЦП-515 none is looked for.
TEST(WidenOverstepDetector, ShortRunsAndExcludedWidenings)
{
    VFixedGaugeSituation situation;
    const auto run = [&](const std::vector<VPoint>& points)
    {
        VWidenOverstepDetector detector(situation, situation);
        return Describe(RunRide(detector, points));
    };
    {
        VInstructionGuard instruction(L"ЦП-617");
        EXPECT_EQ(run(Plateau(15, 40, 40.75, 15, 40, 40.75)), (Lines{}));
        EXPECT_EQ(run(Plateau(20, 40, 40.25, 20, 40, 40.25)), (Lines{"4:1@40=1540"}));
        situation.planRadius = 600;
        situation.passportGauge = 1535;
        EXPECT_EQ(run(Plateau(15, 40, 50, 15, 40, 50)), (Lines{"3:10@45=1535"}));
    }
    VInstructionGuard instruction(L"ЦП-515");
    for (const std::string& line : run(Plateau(15, 40, 50, 15, 40, 50)))
        EXPECT_NE(line[0], '0');
}

// Under ЦП-617 at 120/90 km/h on 1520 mm a narrowing is 2: above 4 to 6 mm, 3: to 8, 4: above 8; degree 1 is not
// looked for.
TEST(NarrowOverstepDetector, DipsAlongTheRideGiveTheDegreesOfTheEarlierNorms)
{
    VInstructionGuard instruction(L"ЦП-617");
    VSyntheticRide ride = StraightRide();
    ride.AddDefect(VSyntheticDefect{PRM_WIDTH, 5, 10, -5});     // at the very start
    ride.AddDefect(VSyntheticDefect{PRM_WIDTH, 3000, 20, -7});  // degree 3 between degree 2 flanks
    ride.AddDefect(VSyntheticDefect{PRM_WIDTH, 6000, 20, -10}); // degree 4
    ride.AddDefect(VSyntheticDefect{PRM_WIDTH, 9995, 10, -5});  // at the very end
    VFixedGaugeSituation situation;
    VNarrowOverstepDetector detector(situation);
    EXPECT_EQ(Describe(RunRide(detector, ReadChannel(ride, PRM_WIDTH, 0))),
              (Lines{"2:2@5=1515", "2:2@2997=1514", "3:3@3000=1513", "2:2@3003=1514", "2:1@5995=1514", "3:1@5997=1512",
                     "4:5@6000=1510", "3:1@6003=1512", "2:1@6005=1514", "2:2@9995=1515"}));
}

namespace
{
// "length@coord=value" with the value to 0.01.
Lines DescribeTapers(const std::vector<VBasicOverstepPtr>& oversteps)
{
    Lines lines;
    for (const VBasicOverstepPtr& o : oversteps)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%d@%d=%.2f", static_cast<int>(o->GetLength()),
                      static_cast<int>(std::floor(o->GetCoord() + 0.5)), o->GetValue());
        lines.emplace_back(text);
    }
    return lines;
}
} // namespace

// The taper norm at 120 km/h is 3 mm/m; ЦДИ-436/р counts a taper from 2.5 mm/m where it holds over the whole 2 m
// base. A bump of amplitude A and length l has a steepest slope of about pi A / l on either flank.
TEST(OtvodWidthOverstepDetector436, BumpFlanksBeyondTheNormAlongTheRide)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VSyntheticRide ride = StraightRide();
    ride.AddDefect(VSyntheticDefect{PRM_WIDTH, 5, 10, 15});     // at the very start: the first flank lacks its base
    ride.AddDefect(VSyntheticDefect{PRM_WIDTH, 3000, 10, 10});  // about 3.1 mm/m at its steepest, 2.4 over the base
    ride.AddDefect(VSyntheticDefect{PRM_WIDTH, 5000, 20, -30}); // a dip of 4.7 mm/m
    ride.AddDefect(VSyntheticDefect{PRM_WIDTH, 7000, 1, 10});   // a spike of one metre
    ride.AddDefect(VSyntheticDefect{PRM_WIDTH, 9995, 10, 15});  // at the very end: the last flank lacks its base
    VFixedGaugeSituation situation;
    VOtvodWidthOverstepDetector436 detector(situation, situation);
    EXPECT_EQ(DescribeTapers(RunRide(detector, ReadChannel(ride, PRM_WIDTH, 0))),
              (Lines{"3@8=3.57", "6@4995=4.41", "6@5005=4.41", "3@9993=3.57"}));
}

// A taper that touches a switch zone counts under the earlier instructions only; those count it from the norm.
TEST(OtvodWidthOverstepDetector, SwitchZonesAndTheNormOfTheEarlierInstructions)
{
    VSyntheticRide ride = StraightRide();
    ride.AddDefect(VSyntheticDefect{PRM_WIDTH, 1000, 10, 15});
    ride.AddDefect(VSyntheticDefect{PRM_WIDTH, 3000, 10, 12}); // 3.8 mm/m at its steepest, 3.0 over the base
    VFixedGaugeSituation situation;
    situation.gaugeSwitchZone = zel::interval<double>(1002, 1010);
    const auto points = ReadChannel(ride, PRM_WIDTH, 0);
    {
        VInstructionGuard instruction(L"ЦДИ-436/р");
        VOtvodWidthOverstepDetector436 detector(situation, situation);
        EXPECT_EQ(DescribeTapers(RunRide(detector, points)), (Lines{"3@998=3.57"}));
    }
    VInstructionGuard instruction(L"ЦП-617");
    VOtvodWidthOverstepDetector detector(situation);
    EXPECT_EQ(DescribeTapers(RunRide(detector, points)),
              (Lines{"2@998=4.41", "2@1003=4.41", "1@2998=3.53", "1@3003=3.53"}));
}

// The ramp norm follows the speeds and the instruction in force from point to point: two equal ramps, one before
// and one after the change at 50 m, are judged by the norms of their own places.
TEST(OtvodWidthOverstepDetector, TheNormFollowsChangesOfSpeedsAndInstructionDuringTheRide)
{
    struct Case
    {
        double slope; // mm/m
        VSpeed before, after;
        const wchar_t* instructionBefore;
        const wchar_t* instructionAfter;
        Lines expected;
    };
    const Case cases[] = {
        // ЦП-617: 3.0 mm/m up to 120 km/h, 2.5 above.
        {2.8, VSpeed(120), VSpeed(130), L"ЦП-617", L"ЦП-617", {"8@65=2.80"}},
        {2.8, VSpeed(130), VSpeed(120), L"ЦП-617", L"ЦП-617", {"8@25=2.80"}},
        // At 150 km/h 2.5 mm/m under ЦП-617, 2.0 under ЦДИ-436/р.
        {2.2, VSpeed(150), VSpeed(150), L"ЦП-617", L"ЦДИ-436/р", {"10@65=2.20"}},
        {2.2, VSpeed(150), VSpeed(150), L"ЦДИ-436/р", L"ЦП-617", {"10@25=2.20"}},
    };
    for (const Case& c : cases)
    {
        const double slope = c.slope;
        const auto points = ShapedChannel(0, 100,
                                          [slope](double x)
                                          {
                                              const double rise = std::clamp(x - 20, 0.0, 10.0) +
                                                                  std::clamp(x - 60, 0.0, 10.0);
                                              return 1520 + slope * rise;
                                          });
        VFixedGaugeSituation situation;
        situation.speeds = VSpeeds(c.before, VSpeed(90));
        std::optional<VInstructionGuard> instruction(std::in_place, c.instructionBefore);
        VOtvodWidthOverstepDetector detector(situation);
        std::vector<VBasicOverstepPtr> found;
        const auto take = [&]()
        {
            for (; detector.HasData(); detector.Pop())
                found.push_back(detector.Front());
        };
        for (const VPoint& point : points)
        {
            if (point.coord == 50)
            {
                situation.speeds = VSpeeds(c.after, VSpeed(90));
                instruction.emplace(c.instructionAfter);
            }
            detector.Put(point);
            take();
        }
        detector.Clear();
        take();
        EXPECT_EQ(DescribeTapers(found), c.expected) << c.slope << " mm/m, " << c.before.GetValue() << " to "
                                                     << c.after.GetValue() << " km/h";
    }
}

// A taper that lasts to the end of the ride is closed and reported at the end of data.
TEST(OtvodWidthOverstepDetector436, ATaperOpenAtTheEndOfDataIsReported)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedGaugeSituation situation;
    VOtvodWidthOverstepDetector436 detector(situation, situation);
    const auto points = ShapedChannel(0, 100, [](double x) { return x < 50 ? 1520 : 1520 + 4 * (x - 50); });
    EXPECT_EQ(DescribeTapers(RunRide(detector, points)), (Lines{"46@73=4.00"}));
}

// A gauge ramp of 1.5 mm/m over 40 m counts on a transition between two curves (plan element kind 4) only.
TEST(TransitionWidthOverstepDetector, AGaugeRampOnATransitionBetweenCurves)
{
    VFixedGaugeSituation situation;
    const auto points = ShapedChannel(0, 120, [](double x) { return 1520 + 1.5 * std::clamp(x - 40, 0.0, 40.0); });
    const auto run = [&](int kind)
    {
        situation.planElementKind = kind;
        VTransitionWidthOverstepDetector detector(situation, situation);
        return DescribeTapers(RunRide(detector, points));
    };
    EXPECT_EQ(run(4), (Lines{"33@60=1.50"}));
    EXPECT_EQ(run(2), (Lines{}));
}

// The gauge difference counts above 5 mm after rounding, over more than 5 m, in curves under 650 m; frames of
// flatter curves are skipped and do not break a run.
TEST(DiffWidthOverstepDetector, DifferencesInSharpCurves)
{
    struct VCurves : VFixedGaugeSituation
    {
        zel::interval<double> flat{1, 0};
        double GetPlanZeroLineRadius(double x) const override { return flat.contains(x) ? 800 : 500; }
    } situation;
    const auto run = [&](double value, double to)
    {
        VDiffWidthOverstepDetector detector(situation);
        return DescribeTapers(
            RunRide(detector, ShapedChannel(0, 40, [=](double x) { return x >= 10 && x <= to ? value : 0; })));
    };
    EXPECT_EQ(run(6, 15), (Lines{}));
    EXPECT_EQ(run(6, 15.25), (Lines{"5@10=6.00"}));
    EXPECT_EQ(run(5.4, 30), (Lines{}));
    EXPECT_EQ(run(-7, 30), (Lines{"20@10=7.00"}));
    situation.flat = zel::interval<double>(18, 22);
    EXPECT_EQ(run(-7, 30), (Lines{"20@10=7.00"}));
}

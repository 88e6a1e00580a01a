#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include <boost/make_shared.hpp>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/detectors/VCurveLevelOverstepDetector.h"
#include "calclib/detectors/VLevelAnalyser.h"
#include "calclib/detectors/VLevelLimitOverstepDetector.h"
#include "calclib/detectors/VLevelOverstepDetector.h"
#include "calclib/detectors/tests/GaugeTestSupport.h"
#include "calclib/overstep/VDistortionOverstep.h"
#include "calclib/overstep/VLevelOverstep.h"

using testkit::VSyntheticDefect;
using testkit::VSyntheticRide;
using Lines = std::vector<std::string>;

// At 120/90 km/h ЦДИ-436/р grades a level deviation 1: 9 to 12 mm, 2: above 12 to 20, 3: to 25, 4: above 25. A
// bump passes each band on either flank; degree 4 and 3 runs under 10 m and degree 2 and 1 runs under 20 m go, and
// the lower runs they separated join.
TEST(LevelOverstepDetector436, BumpsAlongTheRideGiveTheDegreesOfTheNorms)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VSyntheticRide ride = StraightRide();
    ride.AddDefect(VSyntheticDefect{PRM_LEVEL, 50, 100, 15});    // at the very start
    ride.AddDefect(VSyntheticDefect{PRM_LEVEL, 3000, 200, 22});  // degree 3 between degree 2 flanks
    ride.AddDefect(VSyntheticDefect{PRM_LEVEL, 5000, 100, -30}); // degree 4, its lower flanks too short
    ride.AddDefect(VSyntheticDefect{PRM_LEVEL, 7000, 80, 21});   // a degree 3 top under 10 m: its flanks join
    ride.AddDefect(VSyntheticDefect{PRM_LEVEL, 9950, 100, 15});  // at the very end
    VFixedGaugeSituation situation;
    VLevelOverstepDetector436 detector(situation);
    const auto found = RunRide(detector, ReadChannel(ride, PRM_LEVEL, 0));
    EXPECT_EQ(Describe(found), (Lines{"2:27@50=15", "2:29@2969=20", "3:34@3000=22", "2:29@3031=20", "4:25@5000=30",
                                      "2:35@6996=20", "2:27@9950=15"}));
    for (const auto& o : found)
        EXPECT_EQ(o->GetTypeCode(), static_cast<int>(LEVEL_TYPE));
}

// An episode lasts while the deviation from the zero line is above the degree 1 norm, and only its end releases
// its oversteps; a deviation of exactly 9 mm ends it.
TEST(LevelOverstepDetector436, AnEpisodeEndsAtTheDegreeOneNorm)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedGaugeSituation situation;
    situation.zeroLineB = 5;
    VLevelOverstepDetector436 detector(situation);
    const auto points = ShapedChannel(0, 100, [](double x) { return x >= 20 && x <= 80 ? (x == 50 ? 14 : 22) : 0; });
    std::vector<std::string> released;
    for (const VPoint& point : points)
    {
        detector.Put(point);
        for (; detector.HasData(); detector.Pop())
            released.push_back(std::to_string(static_cast<int>(point.coord)) + " " + Describe({detector.Front()})[0]);
    }
    EXPECT_EQ(released, (Lines{"50 2:30@35=17", "80 2:30@65=17"}));
}

// The degree 1 norm that opens an episode follows the speeds from point to point: 10 mm passes it at 120 km/h
// (9 mm) and not at 60 km/h (11 mm), so of two equal plateaus, before and after the change at 50 m, only the one
// at 120 km/h makes an overstep.
TEST(LevelOverstepDetector436, TheDegreeOneNormFollowsTheSpeeds)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    const auto points = ShapedChannel(0, 100,
                                      [](double x) { return (x >= 20 && x <= 45) || (x >= 60 && x <= 85) ? 10 : 0; });
    const struct
    {
        VSpeed before, after;
        Lines expected;
    } cases[] = {{VSpeed(60), VSpeed(120), {"1:25@73=10"}}, {VSpeed(120), VSpeed(60), {"1:25@33=10"}}};
    for (const auto& c : cases)
    {
        VFixedGaugeSituation situation;
        situation.speeds = VSpeeds(c.before, VSpeed(40));
        VLevelOverstepDetector436 detector(situation);
        std::vector<VBasicOverstepPtr> found;
        for (const VPoint& point : points)
        {
            if (point.coord == 50)
                situation.speeds = VSpeeds(c.after, VSpeed(40));
            detector.Put(point);
            for (; detector.HasData(); detector.Pop())
                found.push_back(detector.Front());
        }
        detector.Flush();
        for (; detector.HasData(); detector.Pop())
            found.push_back(detector.Front());
        EXPECT_EQ(Describe(found), c.expected) << c.before.GetValue() << " to " << c.after.GetValue() << " km/h";
    }
}

// Under ЦП-617 at 120/80 km/h a level deviation is 2: above 8 to 20 mm, 3: to 25, 4: above 25; runs of at least
// 1 m become oversteps as soon as they close, and oversteps put into the detector pass through.
TEST(LevelOverstepDetector, BumpsAlongTheRideGiveTheDegreesOfTheEarlierNorms)
{
    VInstructionGuard instruction(L"ЦП-617");
    VSyntheticRide ride = StraightRide();
    ride.AddDefect(VSyntheticDefect{PRM_LEVEL, 25, 50, 15});    // at the very start
    ride.AddDefect(VSyntheticDefect{PRM_LEVEL, 3000, 100, 22}); // degree 3 between degree 2 flanks
    ride.AddDefect(VSyntheticDefect{PRM_LEVEL, 9975, 50, -15}); // at the very end
    ride.AddCorrupt(testkit::VSyntheticCorrupt{PRM_LEVEL, 3010, 3011});
    VFixedGaugeSituation situation;
    situation.speeds = VSpeeds(VSpeed(120), VSpeed(80));
    VLevelOverstepDetector detector(situation);
    // The corrupt frames cut the right flank of the middle bump.
    EXPECT_EQ(Describe(RunRide(detector, ReadChannel(ride, PRM_LEVEL, 0))),
              (Lines{"2:23@25=15", "2:20@2982=20", "3:17@3000=22", "2:1@3009=20", "2:17@3020=19", "2:23@9975=15"}));

    VPoint point;
    point.Init(10, 30);
    const auto passed = boost::make_shared<VLevelOverstep>(VExcess::FromPoints({point}), 4, situation);
    detector.Put(VBasicOverstepPtr(passed));
    ASSERT_TRUE(detector.HasData());
    EXPECT_EQ(detector.Front(), passed);
    detector.Pop();
}

namespace
{
// A level of the height over [from, to], 0 elsewhere, on 0 to 100 m.
std::vector<VPoint> LevelStretch(double height, double from, double to)
{
    return ShapedChannel(0, 100, [=](double x) { return x >= from && x <= to ? height : 0; });
}

// "length@coord=value" of each overstep, and whether it restricts.
Lines DescribeLimits(const std::vector<VBasicOverstepPtr>& oversteps)
{
    Lines lines;
    for (const auto& o : oversteps)
        lines.push_back(std::to_string(static_cast<int>(o->GetLength())) + "@" +
                        std::to_string(static_cast<int>(std::floor(o->GetCoord() + 0.5))) + "=" +
                        std::to_string(static_cast<int>(o->GetValue())) + (o->HasRestriction() ? " restricts" : ""));
    return lines;
}
} // namespace

// Beyond 75 mm on a switch without coordinate corrections, over more than 5 m.
TEST(Level75OverstepDetector, LevelsBeyondSeventyFiveMillimetresOnSwitches)
{
    VSyntheticRide ride = StraightRide();
    ride.AddDefect(VSyntheticDefect{PRM_LEVEL, 20, 40, 80});    // on a switch at the very start: 6.1 m beyond 75 mm
    ride.AddDefect(VSyntheticDefect{PRM_LEVEL, 1020, 20, -80}); // on a switch, 3 m: too short
    ride.AddDefect(VSyntheticDefect{PRM_LEVEL, 3000, 40, 80});  // off every switch
    ride.AddDefect(VSyntheticDefect{PRM_LEVEL, 9980, 40, -80}); // on a switch at the very end
    VFixedGaugeSituation situation;
    struct VSwitches : VFixedGaugeSituation
    {
        bool IsOnUncorrectedSwitch(double x) const override { return x < 50 || (x > 1000 && x < 1040) || x > 9950; }
    } switches;
    VLevel75OverstepDetector detector(switches, switches);
    EXPECT_EQ(DescribeLimits(RunRide(detector, ReadChannel(ride, PRM_LEVEL, 0))),
              (Lines{"6@20=80 restricts", "6@9980=80 restricts"}));

    // 75.4 mm rounds to 75 and is refused; 75.5 mm is accepted.
    VFixedGaugeSituation plain;
    plain.uncorrectedSwitch = zel::interval<double>(0, 100);
    VLevel75OverstepDetector edge(plain, plain);
    EXPECT_EQ(DescribeLimits(RunRide(edge, LevelStretch(75.4, 20, 40))), (Lines{}));
    EXPECT_EQ(DescribeLimits(RunRide(edge, LevelStretch(75.5, 20, 40))), (Lines{"20@30=76 restricts"}));

    // Two stretches on one switch, apart by levels under 75 mm, are one overstep.
    const auto twice =
        ShapedChannel(0, 100, [](double x) { return (x >= 20 && x <= 30) || (x >= 50 && x <= 60) ? 80 : 10; });
    VLevel75OverstepDetector same(plain, plain);
    EXPECT_EQ(DescribeLimits(RunRide(same, twice)), (Lines{"40@30=80 restricts"}));
}

// Near-limit runs (above 147 to 150 mm) that become neighbours join, short ones go; a run beyond 150 mm closes the
// track, however short it is.
TEST(Level150OverstepDetector, NearLimitRunsJoinAndRunsBeyondTheLimitStay)
{
    VFixedGaugeSituation situation;
    // The curve evaluation takes the oversteps after the curve's last frame.
    const auto run = [&](const std::function<double(double)>& shape)
    {
        VLevel150OverstepDetector detector(situation, situation);
        for (const VPoint& point : ShapedChannel(0, 100, shape))
            detector.Put(point);
        detector.Flush();
        std::vector<VBasicOverstepPtr> found;
        for (; !detector.IsEmpty(); detector.Pop())
            found.push_back(detector.Front());
        return DescribeLimits(found);
    };
    const auto stretches = [](double x)
    {
        if (x >= 10 && x <= 20)
            return 148.0;
        if (x >= 30 && x <= 40)
            return -150.0;
        if (x >= 60 && x <= 62)
            return 151.0;
        if (x >= 70 && x <= 73)
            return 149.0;
        return x >= 80 && x <= 90 ? 149.0 : 147.0;
    };
    // 148 and 150 mm join over the 147 mm between them; the 2 m beyond 150 mm stays and keeps them from the 149 mm
    // runs; the 3 m run goes as short before the next one comes.
    EXPECT_EQ(run(stretches), (Lines{"30@20=150", "2@61=151 restricts", "10@85=149"}));
    // Nothing where the level zero line A is at the limit.
    situation.zeroLineA = -150;
    EXPECT_EQ(run(stretches), (Lines{}));
}

// The level zero line of a straight beyond the passport level norm, 3 mm added: at 120 km/h above 15 mm.
TEST(LevelOnStraightOverstepDetector, ElevationKeptOnAStraight)
{
    struct VPlan : VFixedGaugeSituation
    {
        int GetPlanElementKind(double x) const override { return x < 60 ? 1 : 2; }
    } situation;
    situation.zeroLineB = 13;
    VLevelOnStraightOverstepDetector detector(situation, situation);
    EXPECT_EQ(DescribeLimits(RunRide(detector, LevelStretch(0, 0, 100))), (Lines{"60@30=13"}));
    situation.zeroLineB = 12;
    VLevelOnStraightOverstepDetector within(situation, situation);
    EXPECT_EQ(DescribeLimits(RunRide(within, LevelStretch(0, 0, 100))), (Lines{}));
}

// The level zero line departing from the zero line A on constant elements of both: at 120 km/h beyond 15 mm with
// the 3 mm added; a transition on either line closes the run.
TEST(PassportLevelOverstepDetector, DeparturesOnConstantElements)
{
    struct VLines : VFixedGaugeSituation
    {
        std::int32_t GetZeroLineBKind(double x) const override { return x < 60 ? 3 : 4; }
    } situation;
    situation.zeroLineAKind = 1;
    situation.zeroLineB = 70;
    situation.zeroLineA = 57;
    VPassportLevelOverstepDetector detector(situation, situation);
    auto points = LevelStretch(0, 0, 100);
    // The overstep measures its own length by the developer constant's method.
    EXPECT_EQ(DescribeLimits(RunRide(detector, points)), (Lines{"0@30=13"}));
    // A point of a side-track frame drops the run it is in.
    points[40].sideway = 1;
    VPassportLevelOverstepDetector sideTrack(situation, situation);
    EXPECT_EQ(DescribeLimits(RunRide(sideTrack, points)), (Lines{}));
    situation.zeroLineA = 58;
    VPassportLevelOverstepDetector within(situation, situation);
    EXPECT_EQ(DescribeLimits(RunRide(within, LevelStretch(0, 0, 100))), (Lines{}));
}

// Reverse level on a switch of a sharp curve: with 20 km/h the limit is 20 mm, near from above 15; with 10 km/h
// it is 40 mm. A level on the curve's side neither extends nor closes a run.
TEST(ReverseLevelOverstepDetector, OppositeLevelsOnSwitchesOfSharpCurves)
{
    VFixedGaugeSituation situation;
    situation.planZeroLineRadius = 400;
    situation.anySwitch = zel::interval<double>(10, 90);
    situation.planSide = 1;
    situation.speeds = VSpeeds(VSpeed(20));
    const auto run = [&](const std::function<double(double)>& shape)
    {
        VReverseLevelOverstepDetector detector(situation, situation);
        return DescribeLimits(RunRide(detector, ShapedChannel(0, 100, shape)));
    };
    const auto levels = [](double x)
    {
        if (x >= 20 && x < 30)
            return -17.0;
        if (x >= 30 && x < 40)
            return 25.0; // on the curve's side
        if (x >= 40 && x < 50)
            return -16.0;
        if (x >= 60 && x < 70)
            return -21.0;
        return -15.0;
    };
    EXPECT_EQ(run(levels), (Lines{"30@30=-16", "10@65=-21 restricts"}));
    situation.speeds = VSpeeds(VSpeed(10));
    EXPECT_EQ(run([](double x) { return x >= 20 && x < 30 ? -36.0 : (x >= 60 && x < 70 ? -41.0 : -35.0); }),
              (Lines{"10@25=-36", "10@65=-41 restricts"}));
    situation.planZeroLineRadius = 600;
    EXPECT_EQ(run(levels), (Lines{}));
}

// Under ЦП-617 a level excursion through a distortion of degree 3 gives a level overstep on either side of it;
// without a section boundary no level overstep leaves before the end of data.
TEST(LevelAnalyser, DistortionsCutTheLevelRuns)
{
    VInstructionGuard instruction(L"ЦП-617");
    VSyntheticRide ride = StraightRide();
    ride.AddDefect(VSyntheticDefect{PRM_LEVEL, 3000, 200, 15});
    ride.AddDefect(VSyntheticDefect{PRM_LEVEL, 3000, 10, 18});
    VFixedGaugeSituation situation;
    situation.speeds = VSpeeds(VSpeed(120), VSpeed(80));
    VLevelAnalyser analyser(situation, situation);
    std::vector<VBasicOverstepPtr> found;
    for (const VPoint& point : ReadChannel(ride, PRM_LEVEL))
    {
        analyser.Put(point);
        for (; analyser.HasData(); analyser.Pop())
        {
            EXPECT_EQ(analyser.Front()->GetTypeCode(), static_cast<int>(DISTORTION_TYPE));
            found.push_back(analyser.Front());
        }
    }
    analyser.Clear();
    analyser.Flush();
    for (; !analyser.IsEmpty(); analyser.Pop())
        found.push_back(analyser.Front());
    ASSERT_FALSE(found.empty());
    const VBasicOverstepPtr zone = found.front();
    ASSERT_EQ(zone->GetTypeCode(), static_cast<int>(DISTORTION_TYPE));
    EXPECT_EQ(zone->GetDegree(), 3u);
    const double from = std::floor(zone->GetStart() + 0.5);
    const double to = std::floor(zone->GetEnd() + 0.5);
    EXPECT_TRUE(analyser.IsInDistortionZone(from));
    EXPECT_TRUE(analyser.IsInDistortionZone(to));
    EXPECT_FALSE(analyser.IsInDistortionZone(from - 1));
    EXPECT_FALSE(analyser.IsInDistortionZone(to + 1));
    // The level runs stop at the zone and start again behind it.
    bool before = false;
    bool behind = false;
    for (std::size_t i = 1; i < found.size(); ++i)
    {
        const auto& o = *found[i];
        EXPECT_EQ(o.GetTypeCode(), static_cast<int>(LEVEL_TYPE));
        // The ends of a level overstep are rounded to the metre.
        EXPECT_TRUE(o.GetEnd() <= from || o.GetStart() >= to) << o.GetStart() << " " << o.GetEnd();
        before = before || (o.GetDegree() == 2 && from - o.GetEnd() < 1);
        behind = behind || (o.GetStart() - to <= 1 && o.GetStart() >= to);
    }
    EXPECT_TRUE(before);
    EXPECT_TRUE(behind);
}

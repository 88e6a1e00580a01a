#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/settings/DeveloperSettings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/detectors/VWaveOverstepDetector.h"
#include "calclib/detectors/tests/DetectorTestSupport.h"
#include "calclib/overstep/VDistortionOverstep.h"
#include "calclib/overstep/VPitOverstep.h"
#include "calclib/overstep/VRichOverstep.h"

using testkit::VSyntheticDefect;
using testkit::VSyntheticRide;

namespace
{
struct VExpected
{
    double at;       // m, centre of the defect
    double length;   // m, of the defect
    float amplitude; // mm
    std::size_t degree;
    double overstepLength; // m
};

void ExpectOversteps(const std::vector<VBasicOverstepPtr>& found, const std::vector<VExpected>& expected,
                     std::uint32_t type)
{
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        const VExpected& e = expected[i];
        SCOPED_TRACE(e.at);
        EXPECT_EQ(found[i]->GetTypeCode(), static_cast<int>(type));
        EXPECT_EQ(found[i]->GetDegree(), e.degree);
        // The ripple moves the extremums a little.
        EXPECT_NEAR(found[i]->GetValue(), std::fabs(e.amplitude), 1);
        EXPECT_NEAR(found[i]->GetLength(), e.overstepLength, 1);
        EXPECT_LE(std::fabs(found[i]->GetCoord() - e.at), e.length / 2);
    }
}
} // namespace

// A bump of length l is a wave of l/2 from its foot to its peak: a pit of L = l/2 and the bump's amplitude, graded
// by the pit band of 120 km/h under ЦДИ-436/р (1: 10 to 12, 2: above 12 to 20, 3: above 20 to 25, 4: above 25).
TEST(PitOverstepDetector, DefectsAlongTheRideGiveTheDegreesOfTheNorms)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    const std::vector<VExpected> cases{
        {6, 8, 16, 2, 4},     // at the very start of the ride
        {1000, 8, 11, 1, 4},  //
        {2000, 10, 22, 3, 5}, //
        {3000, 6, -30, 4, 3}, // a bump downwards
        {4000, 8, 8, 0, 0},   // below every band: no overstep
        {10094, 8, 18, 2, 4}, // at the very end of the ride
    };
    VSyntheticRide ride;
    for (const VExpected& c : cases)
        ride.AddDefect(VSyntheticDefect{PRM_PIT_LEFT, c.at, c.length, c.amplitude});
    std::vector<VExpected> expected;
    for (const VExpected& c : cases)
        if (c.degree > 0)
            expected.push_back(c);

    VFixedDetectorSituation situation;
    VPitOverstepDetector detector(-1, situation, situation);
    ExpectOversteps(RunRide(detector, ReadChannel(ride, PRM_PIT_LEFT)), expected, PIT_LEFT_TYPE);
}

// Rich of the reference rail at 120 km/h. A 16 m bump on a rippled channel has its extremums about 9.5 m apart
// (the feet lie at the ripple's nearest troughs): Lr 16 to 20 m, the chord gain there about 1.3, and the rich band
// of Lr up to 20 m (1: 10 to 15, 2: above 15 to 25, 3: above 25 to 35, 4: above 35).
TEST(RichOverstepDetector, DefectsAlongTheRideGiveTheDegreesOfTheNorms)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VSyntheticRide ride = StraightRide();
    const std::vector<std::tuple<double, float, std::size_t, double>> cases{// at, amplitude, degree, corrected value
                                                                            {10, 15, 2, 19.5},
                                                                            {2500, 10, 1, 13},
                                                                            {5000, 25, 3, 32.5},
                                                                            {7500, -34, 4, 44},
                                                                            {9990, 15, 2, 19.5}};
    for (const auto& [at, amplitude, degree, value] : cases)
        ride.AddDefect(VSyntheticDefect{PRM_RICH_LEFT, at, 16, amplitude});
    VFixedDetectorSituation situation;
    situation.curveSide = -1;
    VRichOverstepDetector detector(-1, situation, situation);
    const auto found = RunRide(detector, ReadChannel(ride, PRM_RICH_LEFT));
    ASSERT_EQ(found.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        const auto& [at, amplitude, degree, value] = cases[i];
        SCOPED_TRACE(at);
        EXPECT_EQ(found[i]->GetDegree(), degree);
        EXPECT_NEAR(found[i]->GetValue(), value, 3);
        EXPECT_NEAR(found[i]->GetLength(), 18, 2);
        EXPECT_LE(std::fabs(found[i]->GetCoord() - at), 8);
    }

    // The other rail on straight track keeps only a rich that restricts speed.
    VRichOverstepDetector otherRail(1, situation, situation);
    const auto restricting = RunRide(otherRail, ReadChannel(ride, PRM_RICH_LEFT));
    ASSERT_EQ(restricting.size(), 1u);
    EXPECT_EQ(restricting[0]->GetDegree(), 4u);
}

// Distortion at 120 km/h under ЦДИ-436/р: 2 above 10 to 16, 3 above 16 to 20, 4 above 20.
TEST(DistortionOverstepDetector, DefectsAlongTheRideGiveTheDegreesOfTheNorms)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VSyntheticRide ride = StraightRide();
    const std::vector<VExpected> cases{
        {8, 10, 14, 2, 5}, {3000, 10, 18, 3, 5}, {6000, 10, -24, 4, 5}, {9993, 10, 14, 2, 5}};
    for (const VExpected& c : cases)
        ride.AddDefect(VSyntheticDefect{PRM_LEVEL, c.at, c.length, c.amplitude});
    VFixedDetectorSituation situation;
    VDistortionOverstepDetector detector(situation, situation);
    ExpectOversteps(RunRide(detector, ReadChannel(ride, PRM_LEVEL)), cases, DISTORTION_TYPE);
}

// The selector's group survives a kilometre boundary and leaves once no later wave can join it: the ride lies the
// extremum finder's buffer (10 m), the longest wave (10 m), a metre's margin and the selector's distance past it.
TEST(PitOverstepDetector, AHeldPitLeavesOnceNoLaterWaveCanJoinItAndNeverAtASectionBoundary)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VSyntheticRide ride = StraightRide();
    ride.AddDefect(VSyntheticDefect{PRM_PIT_RIGHT, 500, 8, 22});
    const auto points = ReadChannel(ride, PRM_PIT_RIGHT);
    VFixedDetectorSituation situation;
    VPitOverstepDetector detector(1, situation, situation);
    double releasedAt = -1;
    for (const VPoint& point : points)
    {
        detector.Put(point);
        detector.Flush();
        if (!detector.IsEmpty())
        {
            releasedAt = point.coord;
            break;
        }
    }
    ASSERT_GT(releasedAt, 0);
    const double lookBehind = 10 + 10 + 1 + WAVE_SELECTOR_DISTANCE::Instance().GetValue();
    // The pit's flanks end by 504 m.
    EXPECT_GT(releasedAt, 500 + lookBehind);
    EXPECT_LT(releasedAt, 504 + lookBehind + 5);
    EXPECT_EQ(detector.Front()->GetTypeCode(), static_cast<int>(PIT_RIGHT_TYPE));
    EXPECT_EQ(detector.Front()->GetDegree(), 3u);
    detector.Pop();
}

// On a channel without ripple the rail after a pit stays flat: the wave of the pit's far flank starts at its
// bottom and ends only at the next extremum, the next pit's edge or none. Both flanks of the pit still make one
// overstep, the same as when the next pit follows soon, whatever the direction of travel.
TEST(PitOverstepDetector, APitOnAFlatRailGivesOneOverstepHoweverFarTheNextExtremumLies)
{
    struct Case
    {
        const char* name;
        std::vector<double> pits; // m, centres
        bool backwards;
    };
    const std::vector<Case> cases{
        {"two kilometres apart", {1500, 3500}, false},
        {"the last one of the ride", {6000}, false},
        {"a neighbour 100 m on", {1500, 1600}, false},
        {"far apart, driven backwards", {2500, 6500}, true},
    };
    VInstructionGuard instruction(L"ЦДИ-436/р");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VSyntheticRide ride = StraightRide();
        for (const double at : c.pits)
            ride.AddDefect(VSyntheticDefect{PRM_PIT_LEFT, at, 4, 30});
        auto points = ReadChannel(ride, PRM_PIT_LEFT, 0);
        if (c.backwards)
            std::reverse(points.begin(), points.end());
        VFixedDetectorSituation situation;
        VPitOverstepDetector detector(-1, situation, situation);
        const std::vector<VBasicOverstepPtr> found = RunRide(detector, points);
        ASSERT_EQ(found.size(), c.pits.size());
        std::vector<double> offsets;
        for (std::size_t i = 0; i < found.size(); ++i)
        {
            const double pit = c.backwards ? c.pits[c.pits.size() - 1 - i] : c.pits[i];
            EXPECT_EQ(found[i]->GetDegree(), 4U);
            EXPECT_NEAR(found[i]->GetValue(), 30, 1);
            offsets.push_back(found[i]->GetCoord() - pit);
        }
        // Each pit gives the overstep of the same flank.
        for (const double offset : offsets)
        {
            EXPECT_LE(std::fabs(offset), 2);
            EXPECT_DOUBLE_EQ(offset, offsets.front());
        }
    }
}

TEST(PitOverstepDetector, TwoRunsOverARideGiveTheSameOverstepsInTheSameOrder)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VSyntheticRide ride = StraightRide();
    // Pits of equal severity on both sides of one place, and a cluster of three within the grouping distance.
    for (const auto& [at, amplitude] :
         std::vector<std::pair<double, float>>{{1000, 16}, {1010, 16}, {2000, 14}, {2003, 22}, {2006, 14}, {5000, 18}})
        ride.AddDefect(VSyntheticDefect{PRM_PIT_LEFT, at, 6, amplitude});
    const auto points = ReadChannel(ride, PRM_PIT_LEFT);
    VFixedDetectorSituation situation;
    std::vector<std::vector<std::tuple<double, std::size_t, double>>> runs;
    for (int run = 0; run < 2; ++run)
    {
        VPitOverstepDetector detector(-1, situation, situation);
        std::vector<std::tuple<double, std::size_t, double>> found;
        for (const auto& overstep : RunRide(detector, points))
            found.emplace_back(overstep->GetCoord(), overstep->GetDegree(), overstep->GetValue());
        runs.push_back(found);
    }
    EXPECT_EQ(runs[0], runs[1]);
    ASSERT_FALSE(runs[0].empty());
    for (std::size_t i = 1; i < runs[0].size(); ++i)
        EXPECT_LE(std::get<0>(runs[0][i - 1]), std::get<0>(runs[0][i]));
}

// Read backwards, the ride's coordinates fall: the oversteps, those of one cluster too, leave in falling order.
TEST(PitOverstepDetector, OnFallingCoordinatesTheOverstepsLeaveInTheOrderOfTravel)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VSyntheticRide ride = StraightRide();
    for (const auto& [at, amplitude] :
         std::vector<std::pair<double, float>>{{1000, 16}, {2000, 22}, {2008, 18}, {2016, 22}, {5000, 18}})
        ride.AddDefect(VSyntheticDefect{PRM_PIT_LEFT, at, 6, amplitude});
    auto points = ReadChannel(ride, PRM_PIT_LEFT);
    std::reverse(points.begin(), points.end());
    VFixedDetectorSituation situation;
    VPitOverstepDetector detector(-1, situation, situation);
    std::vector<double> coords;
    for (const auto& overstep : RunRide(detector, points))
        coords.push_back(overstep->GetCoord());
    ASSERT_GE(coords.size(), 4u);
    EXPECT_TRUE(std::is_sorted(coords.rbegin(), coords.rend())) << ::testing::PrintToString(coords);
}

TEST(PitOverstepDetector, UnreadOutputIsLoggedUnderItsClassName)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VLogCapture log;
    VFixedDetectorSituation situation;
    {
        VDistortionOverstepDetector detector(situation, situation);
        VSyntheticRide ride = StraightRide();
        ride.AddDefect(VSyntheticDefect{PRM_LEVEL, 500, 10, 18});
        for (const VPoint& point : ReadChannel(ride, PRM_LEVEL))
            detector.Put(point);
        detector.Clear();
        ASSERT_FALSE(detector.IsEmpty());
    }
    EXPECT_TRUE(log.Has(LogLevelError, L"VDistortionOverstepDetector: Необработанные данные..."));
}

// The points of a ride cut at every point from inside a pit or a distortion to well past it, as a car standing there
// gives them: every overstep the end of those points gives that the detector does not tell cut by that end is one
// the whole ride gives, at its place, and once the points run past the detector's reach the ride's overstep is given
// so.
TEST(WaveOverstepDetector, AnOverstepGivenAtAnEndOfPointsAndNotCutByItIsTheOneTheWholeRideGives)
{
    struct Case
    {
        const char* name;
        std::int32_t channel;
        double length; // m, of the defect
        float amplitude;
        std::function<std::unique_ptr<VWaveOverstepDetector>(const VFixedDetectorSituation&)> make;
    };
    const std::vector<Case> cases{
        {"a pit", PRM_PIT_LEFT, 10, 20,
         [](const VFixedDetectorSituation& s) { return std::make_unique<VPitOverstepDetector>(-1, s, s); }},
        {"a distortion", PRM_LEVEL, 10, 25,
         [](const VFixedDetectorSituation& s) { return std::make_unique<VDistortionOverstepDetector>(s, s); }},
    };
    VInstructionGuard instruction(L"ЦДИ-436/р");
    const double at = 3501;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VSyntheticRide ride = StraightRide();
        ride.AddDefect(VSyntheticDefect{c.channel, at, c.length, c.amplitude});
        std::vector<VPoint> points;
        for (const VPoint& point : ReadChannel(ride, c.channel))
            if (std::fabs(point.coord - at) < 400)
                points.push_back(point);
        VFixedDetectorSituation situation;
        const auto same = [](const VBasicOverstep& a, const VBasicOverstep& b)
        {
            return a.GetStart() == b.GetStart() && a.GetEnd() == b.GetEnd() && a.GetValue() == b.GetValue() &&
                   a.GetDegree() == b.GetDegree();
        };
        std::vector<VBasicOverstepPtr> whole;
        {
            const std::unique_ptr<VWaveOverstepDetector> detector = c.make(situation);
            whole = RunRide(*detector, points);
        }
        ASSERT_FALSE(whole.empty());
        const VBasicOverstepPtr defect =
            *std::min_element(whole.begin(), whole.end(),
                              [&](const VBasicOverstepPtr& a, const VBasicOverstepPtr& b)
                              { return std::fabs(a->GetCoord() - at) < std::fabs(b->GetCoord() - at); });
        std::size_t cutEnds = 0;
        bool givenPast = false;
        for (std::size_t end = 1; end <= points.size(); ++end)
        {
            const double last = points[end - 1].coord;
            if (last < at - c.length / 2 || last > at + 150)
                continue;
            SCOPED_TRACE(last);
            const std::unique_ptr<VWaveOverstepDetector> detector = c.make(situation);
            const std::vector<VBasicOverstepPtr> found =
                RunRide(*detector, std::vector<VPoint>(points.begin(), points.begin() + static_cast<long>(end)));
            bool cut = false;
            for (const VBasicOverstepPtr& overstep : found)
            {
                if (detector->CutByEnd(*overstep))
                {
                    cut = true;
                    continue;
                }
                EXPECT_TRUE(std::any_of(whole.begin(), whole.end(),
                                        [&](const VBasicOverstepPtr& w) { return same(*w, *overstep); }))
                    << overstep->GetCoord();
                givenPast = givenPast || (last > at + 120 && same(*overstep, *defect));
            }
            cutEnds += cut ? 1 : 0;
        }
        // The ends inside the defect are cut.
        EXPECT_GT(cutEnds, 0U);
        EXPECT_TRUE(givenPast);
    }
}

/*
 * Checks the short irregularities of the profile from their computation to the oversteps reported
 * for them. The irregularity is the deviation of the integrated gradient from a moving mean; its
 * half-waves are graded by speed, length and amplitude, and its second difference gives a vertical
 * acceleration with oversteps of its own. The tests feed each stage with hand-made series, so no
 * stage depends on the result of another. Speeds and passport objects come from one synthetic
 * passport, and side track exits from a short plan list.
 */
#include "calclib/profile/VJaggyProfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "baselib/numeric/NumericFunctions.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/overstep/VAccelerationOverstep.h"
#include "calclib/situation/VPlanElemList.h"

using testkit::VSyntheticRide;

namespace
{

// Passenger speeds of 150, 180, 120 and 260 km/h over four kilometres from 0 m; a switch at 500 m, a bridge
// inside a station at 700 m.
VAprinfo SpeedBands()
{
    // The passport starts empty so that only the objects added here can influence a grade or a
    // comment. The speed ranges meet at whole kilometres, so tests choose a speed by choosing a
    // coordinate.
    VSyntheticRide ride;
    ride.ClearPassport();
    ride.SetKilometres(100, {1000, 1000, 1000, 1000});
    ride.AddSpeed({0, 1000, 150, 80});
    ride.AddSpeed({1000, 2000, 180, 80});
    ride.AddSpeed({2000, 3000, 120, 80});
    ride.AddSpeed({3000, 4000, 260, 80});
    ride.AddSwitch({500, 1, L"3"});
    ride.AddBridge({690, 720});
    ride.AddStation({650, 900, 800, L"Луговая", 7});
    VAprinfo aprinfo;
    ride.FillAprinfo(aprinfo);
    return aprinfo;
}

const VJaggyProfileOverstep& Jaggy(const VBasicOverstepPtr& p)
{
    // A cast to a reference throws std::bad_cast for another overstep type, which fails the test
    // at once. The pointer must not be null.
    return dynamic_cast<const VJaggyProfileOverstep&>(*p);
}

// Points every metre over [0, n - 1] m.
void MakeCoords(VAbsCoordData& coords, std::uint64_t n)
{
    coords.Create(n, 0, 0.0);
    for (std::uint64_t i = 0; i < n; ++i)
        coords.GetItem(i) = static_cast<double>(i);
}

// Plan elements of the range [0, end]: straights with one exit to a side track over [from, to].
VPlanElemList PlanWithSideway(double from, double to, double end)
{
    VPlanElemList list;
    // Neighbouring elements share their end coordinate, so the three calls below cover the range
    // without a gap.
    const auto add = [&](std::int32_t kind, double a, double b)
    {
        VPlanElement e;
        e.kind = kind;
        e.absStart = a;
        e.absEnd = b;
        list.Add(e);
    };
    add(PLAN_ELEM_STRAIGHT, 0, from);
    add(PLAN_ELEM_SIDEWAY, from, to);
    add(PLAN_ELEM_STRAIGHT, to, end);
    return list;
}

} // namespace

TEST(JaggyProfileOverstep, GradesBySpeedLengthAndAmplitude)
{
    const VAprinfo aprinfo = SpeedBands();
    struct Case
    {
        const char* name;
        double start;
        double length;
        double amplitude;
        std::int32_t grade; // 0: no overstep
    };
    // The sign of the amplitude does not affect the grade. At 180 km/h the length decides too: 60
    // mm is grade 1 over 100 m but grade 2 over 99 m. Bands of 120 and 260 km/h yield nothing
    // here, even for 200 mm and 99 mm.
    const std::vector<Case> cases = {
        {"150 km/h, -45 mm", 100, 60, -45, 1},   {"150 km/h, 75 mm", 100, 60, 75, 2},
        {"150 km/h, 39 mm", 100, 60, 39, 0},     {"180 km/h, 100 m, 60 mm", 1200, 100, 60, 1},
        {"180 km/h, 99 m, 60 mm", 1200, 99, 60, 2}, {"180 km/h, 99 m, 29 mm", 1200, 99, 29, 0},
        {"250 km/h band, 150 m, 99 mm", 3200, 150, 99, 0}, {"120 km/h, 200 mm", 2200, 60, 200, 0},
        {"infinite amplitude", 100, 60, std::numeric_limits<double>::infinity(), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VProfileOverstepList list;
        // The peak is placed 10 m after the start, inside even the shortest case of 60 m.
        AddJaggyProfileOverstep(list, c.start, c.start + c.length, c.start + 10, c.amplitude, 0.5, aprinfo);
        if (c.grade == 0)
        {
            EXPECT_TRUE(list.oversteps.empty());
            continue;
        }
        // Stops this test before the list is indexed if nothing was added.
        ASSERT_EQ(list.oversteps.size(), 1u);
        const VJaggyProfileOverstep& o = Jaggy(list.oversteps[0]);
        EXPECT_EQ(o.grade, c.grade);
        EXPECT_EQ(o.GetGradeText(), c.grade == 1 ? L"В" : L"П");
        EXPECT_DOUBLE_EQ(o.GetValue(), c.amplitude);
        EXPECT_DOUBLE_EQ(o.GetMaxValue(), c.amplitude);
        EXPECT_EQ(o.GetTypeCode(), JAGGY_PROFILE_OVERSTEP_TYPE);
        EXPECT_DOUBLE_EQ(o.maxSlope, 0.5);
    }
}

TEST(JaggyProfileOverstep, PassportObjectsBecomeComments)
{
    const VAprinfo aprinfo = SpeedBands();
    VProfileOverstepList list;
    // The three calls share a 50 mm amplitude in the 150 km/h band, so they differ only in the
    // objects they meet: the switch at 500 m, then the bridge and the station together, then
    // nothing.
    AddJaggyProfileOverstep(list, 460, 540, 500, 50, 0, aprinfo);
    AddJaggyProfileOverstep(list, 680, 760, 700, 50, 0, aprinfo);
    AddJaggyProfileOverstep(list, 100, 160, 130, 50, 0, aprinfo);
    ASSERT_EQ(list.oversteps.size(), 3u);
    EXPECT_EQ(list.oversteps[0]->GetComments(), std::vector<std::wstring>{L"[стрелка]"});
    EXPECT_EQ(list.oversteps[1]->GetComments(), (std::vector<std::wstring>{L"[мост]", L"[станция]"}));
    EXPECT_TRUE(list.oversteps[2]->GetComments().empty());
    // Metre 500 of the ride lies in its first kilometre, which the passport numbers 100.
    EXPECT_EQ(list.oversteps[0]->GetWayCoord().km, 100);
}

TEST(JaggyProfileOverstep, HalfWavesAreJudgedAtSignChangesAndAtTheEnd)
{
    const VAprinfo aprinfo = SpeedBands();
    VAbsCoordData coords;
    MakeCoords(coords, 301);
    VParameter jaggy;
    jaggy.Create(coords.GetCount(), 0, 0.0f);
    for (std::uint64_t i = 0; i < coords.GetCount(); ++i)
    {
        // The value at 100 m closes the first half-wave and still counts towards it: extremes of
        // 45 and -45 mm tie, and its length comes out as 100 m rather than 99.
        const double x = static_cast<double>(i);
        // A positive half-wave of 45 mm at 50 m whose first negative point reaches -45 mm, then a negative
        // half-wave of -75 mm that runs to the end of the data.
        jaggy.GetItem(i) = static_cast<float>(x < 100 ? 45 * std::sin(PI * x / 100) : (x == 100 ? -45 : -75 * std::sin(PI * (x - 100) / 400)));
    }
    VProfileOverstepList list;
    // The second half-wave never changes sign again. It reaches -75 mm at the last point, 300 m,
    // so it is reported only if the end of the data closes it.
    DetectJaggyProfileOversteps(list, jaggy, coords, aprinfo);
    EXPECT_TRUE(list.computed);
    ASSERT_EQ(list.oversteps.size(), 2u);
    const VJaggyProfileOverstep& first = Jaggy(list.oversteps[0]);
    EXPECT_DOUBLE_EQ(first.GetValue(), 45) << "equal magnitudes take the maximum";
    EXPECT_DOUBLE_EQ(first.GetExactCoord(), 50);
    EXPECT_EQ(first.grade, 1);
    EXPECT_DOUBLE_EQ(first.GetLength(), 100);
    const VJaggyProfileOverstep& last = Jaggy(list.oversteps[1]);
    EXPECT_NEAR(last.GetValue(), -75, 1e-3);
    EXPECT_EQ(last.grade, 2);
    EXPECT_GT(last.maxSlope, 0);
}

TEST(JaggyAcceleration, SecondDifferenceTimesSpeedSquaredInsideTheIrregularities)
{
    const VAprinfo aprinfo = SpeedBands();
    VAbsCoordData coords;
    MakeCoords(coords, 201);
    VParameter jaggy;
    jaggy.Create(coords.GetCount(), 0, 0.0f);
    // The parabola has a constant second derivative of 2 / 100 = 0.02 mm per square metre. The
    // added 1 keeps the vertex at 100 m off zero, because zero marks points outside an
    // irregularity.
    for (std::uint64_t i = 10; i <= 190; ++i)
        jaggy.GetItem(i) = static_cast<float>(std::pow(static_cast<double>(i) - 100, 2) / 100 + 1);
    // Corrupting one point shows how far it spreads: the point 5 m before it must be flagged, the
    // one 50 m before it must not.
    jaggy.SetCorrupt(150, true);
    jaggy.ResetCaches();
    VParameter acceleration;
    ASSERT_TRUE(ComputeJaggyAccelerationVertical(acceleration, jaggy, coords, aprinfo));
    // Speed in m/s, about 41.67. Dividing by 1000 turns millimetres into metres, so the expected
    // acceleration is about 0.035 m/s².
    const double v = 150 / 3.6;
    EXPECT_NEAR(acceleration.GetItem(100), 0.02 * v * v / 1000, 1e-6);
    EXPECT_EQ(acceleration.GetItem(190), 0.0f) << "the last irregularity point gets no value";
    EXPECT_EQ(acceleration.GetItem(145), 0.0f);
    EXPECT_TRUE(acceleration.IsCorrupt(145)) << "a corrupt irregularity within the base";
    EXPECT_FALSE(acceleration.IsCorrupt(100));

    VParameter none;
    VParameter other;
    EXPECT_FALSE(ComputeJaggyAccelerationVertical(other, none, coords, aprinfo));
    EXPECT_EQ(other.message, L"Необходимый параметр не загружен");
}

TEST(JaggyProfile, DeviationFromTheMovingMeanWithExclusions)
{
    // The options are one shared instance, so values left by another test could change the result.
    VCalcOptions::Instance().SetDefaults();
    const VAprinfo aprinfo = SpeedBands();
    VAbsCoordData coords;
    MakeCoords(coords, 1001);
    VParameter gradient;
    gradient.Create(coords.GetCount(), 0, 0.0f);
    // A gradient wave of 1 per mille is 1 mm of height per metre. Its integral over a 100 m period
    // has an amplitude of 100 / (2 * pi), about 15.9 mm.
    for (std::uint64_t i = 0; i < coords.GetCount(); ++i)
        gradient.GetItem(i) = static_cast<float>(std::sin(2 * PI * static_cast<double>(i) / 100));
    // Left empty on purpose: the gradient alone must be enough for the computation.
    VParameter pitch;
    VSlopeList slopes;
    // A vertical curve from 600 to 700 m, which matters only once the settings exclude curves.
    slopes.Add(VSlope{600, 700, 600, 0, 700, 0, true, 650, -100000, 0});
    const VPlanElemList sideway = PlanWithSideway(300, 320, 1000);

    VParameter jaggy;
    ASSERT_TRUE(ComputeJaggyProfile(jaggy, gradient, pitch, coords, 1, aprinfo, slopes, sideway));
    // At 150 km/h the base is 100 m: a 100 m wave of the gradient keeps its amplitude about the mean.
    float largest = 0;
    // One whole wave, clear of the exit: half the base is 50 m, so the exit over 300 to 320 m
    // reaches no further than 370 m.
    for (std::uint64_t i = 400; i < 500; ++i)
        largest = std::max(largest, std::fabs(jaggy.GetItem(i)));
    EXPECT_NEAR(largest, 100 / (2 * PI) / 10 * 10, 0.2);
    EXPECT_EQ(jaggy.GetItem(300), 0.0f);
    EXPECT_TRUE(jaggy.IsCorrupt(260)) << "within half the base of the exit";
    EXPECT_FALSE(jaggy.IsCorrupt(600)) << "vertical curves are kept by default";

    VParameter withoutCurves;
    VJaggyProfileSettings settings;
    settings.onVerticalCurves = false;
    ASSERT_TRUE(ComputeJaggyProfile(withoutCurves, gradient, pitch, coords, 1, aprinfo, slopes, sideway, settings));
    EXPECT_TRUE(withoutCurves.IsCorrupt(600));
    // The point lies 40 m before the curve, within half the base, so it is blanked as well; 500 m
    // is 100 m away and stays valid.
    EXPECT_EQ(withoutCurves.GetItem(560), 0.0f);
    EXPECT_FALSE(withoutCurves.IsCorrupt(500));

    VParameter none;
    VParameter failed;
    // With neither gradient nor pitch there is nothing to integrate.
    EXPECT_FALSE(ComputeJaggyProfile(failed, none, none, coords, 1, aprinfo, slopes, sideway));
    EXPECT_EQ(failed.message, L"Необходимый параметр не загружен");
}

TEST(AccelerationVerticalOversteps, ExcessesLongerThanTheShortestLengthIncludingTheLast)
{
    // 150 km/h up to 1000 m, 120 km/h from 2000 m.
    const VAprinfo aprinfo = SpeedBands();
    VAbsCoordData coords;
    coords.Create(1001, 0, 0.0);
    // Half-metre spacing lets an excess be just longer than 10 m, and puts only the point at 300 m
    // inside the narrow exit used below.
    for (std::uint64_t i = 0; i < coords.GetCount(); ++i)
        coords.GetItem(i) = static_cast<double>(i) * 0.5;
    VParameter acceleration;
    acceleration.Create(coords.GetCount(), 0, 0.0f);
    const auto excess = [&](double from, double to, float value)
    {
        for (std::uint64_t i = 0; i < coords.GetCount(); ++i)
            if (coords.GetItem(i) >= from && coords.GetItem(i) <= to)
                acceleration.GetItem(i) = value;
    };
    excess(100, 110, 0.5);     // 10 m: too short
    excess(200, 210.5, -0.31); // 10.5 m
    excess(150, 170, 0.19);    // below the 0.2 m/s² norm
    excess(280, 320, 0.3);     // cut by the exit over [299.75, 300.25] into 20 m and 19.5 m
    excess(480, 500, 0.3);     // to the end of the data
    VProfileOverstepList list;
    DetectAccelerationVerticalOversteps(list, acceleration, coords, PlanWithSideway(299.75, 300.25, 500), aprinfo);
    EXPECT_TRUE(list.computed);
    std::vector<std::pair<double, double>> spans;
    for (const VBasicOverstepPtr& o : list.oversteps)
    {
        EXPECT_EQ(o->GetKind(), ACCELERATION_VERTICAL_TYPE);
        spans.emplace_back(o->GetStart(), o->GetEnd());
    }
    // The bounds come out rounded to the metre.
    EXPECT_EQ(spans, (std::vector<std::pair<double, double>>{{200, 211}, {280, 300}, {301, 320}, {480, 500}}));
    // The comparison above does not stop the test, so the first element is guarded here.
    ASSERT_FALSE(list.oversteps.empty());
    // The float nearest to -0.31 is not the double -0.31, so this near-exact match needs a value
    // that was rounded on its way into the overstep.
    EXPECT_DOUBLE_EQ(list.oversteps[0]->GetValue(), -0.31);
}

TEST(AccelerationVerticalOversteps, NoneAtGreatestSpeedsUpTo140)
{
    const VAprinfo aprinfo = SpeedBands();
    VAbsCoordData coords;
    coords.Create(201, 0, 0.0);
    // The points run from 2000 to 2200 m, entirely inside the 120 km/h band.
    for (std::uint64_t i = 0; i < coords.GetCount(); ++i)
        coords.GetItem(i) = 2000 + static_cast<double>(i);
    VParameter acceleration;
    // Fifteen times the 0.2 m/s² norm, so only the speed can explain an empty list.
    acceleration.Create(coords.GetCount(), 0, 3.0f);
    VProfileOverstepList list;
    DetectAccelerationVerticalOversteps(list, acceleration, coords, VPlanElemList(), aprinfo);
    // The flag tells a finished search that found nothing from a search that was not run.
    EXPECT_TRUE(list.computed);
    EXPECT_TRUE(list.oversteps.empty());
}

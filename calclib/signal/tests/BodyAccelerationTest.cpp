/*
 * Checks the body acceleration calculations on synthetic rides: the search for events above a
 * series of thresholds, the formulas for magnitude, tilt, curvature and comfort, and the runs that
 * become oversteps. Most tests build a Track whose two channels are functions of the coordinate,
 * so run ends and expected values follow from those functions. The event list and the formulas
 * take the parameters directly; the overstep loaders read them through the callback from PointsOf.
 * A channel set to Zero keeps one direction silent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VParameter.h"
#include "calclib/signal/VBodyAcceleration.h"

namespace
{

// A coordinate x has index (x - 100) × 4, so 201 points end at 150 m and 161 points at 140 m. The
// speed is the same at every point.
struct Track
{
    VAbsCoordData coords;
    VParameter a;
    VParameter b;
    VParameter speed;

    // n points 0.25 m apart from 100 m; the two channels from the functions of the coordinate.
    Track(std::uint64_t n, const std::function<float(double)>& fa, const std::function<float(double)>& fb,
          float kmh = 72)
    {
        coords.Create(n, 0, 0.0);
        a.Create(n, 0, 0.0f);
        b.Create(n, 0, 0.0f);
        speed.Create(n, 0, kmh);
        for (std::uint64_t i = 0; i < n; ++i)
        {
            const double x = 100 + 0.25 * static_cast<double>(i);
            coords.GetItem(i) = x;
            a.GetItem(i) = fa(x);
            b.GetItem(i) = fb(x);
        }
        // The values were written through references, so the caches are reset before a test uses
        // the channels.
        a.ResetCaches();
        b.ResetCaches();
    }

    // The callback refers to this track and to p, so both must still exist when a loader calls it.
    VPointAt PointsOf(const VParameter& p) const
    {
        return [this, &p](std::uint64_t i)
        {
            VPoint point;
            point.InitFlagged(coords.GetItem(i), p.GetItem(i), p.IsCorrupt(i) ? 1 : 0);
            return point;
        };
    }
};

float Zero(double)
{
    return 0;
}

} // namespace

// The expected maxima show that gravity comes off the large readings alone: 10.0 counts as 0.2 and
// 7.0 as 2.8, while 1.2, 2.5 and the resting value 0 are taken as they are. Otherwise the zeros
// between the events would themselves count as 9.8.
TEST(BodyAcceleration, UskorEventsPerThresholdPairWithGravityTakenOff)
{
    // Vertical: 10.0 m/s² over 100..102 (gravity included: 0.2) is no event; 1.2 over 110..115; a bump of 3 at 120
    // that ends 0.75 m after it starts; 7.0 over 130..133 (|7 - 9.8| = 2.8); 2.5 from 140 to the end of the ride.
    auto vert = [](double x) -> float
    {
        if (x < 102)
            return 10.0f;
        if (x >= 110 && x < 115)
            return 1.2f;
        if (x >= 120 && x < 120.7)
            return 3.0f;
        if (x >= 130 && x < 133)
            return 7.0f;
        if (x >= 140)
            return 2.5f;
        return 0;
    };
    Track t(201, vert, Zero);
    VUskorList list;
    ASSERT_TRUE(list.Load(t.coords, t.a, t.b, t.speed, nullptr));
    struct Event
    {
        double coord;
        double length;
        double max;
        double threshold;
    };
    // The events are copied into plain rows first, so that the whole sequence, including its
    // order, can be compared with the table below.
    std::vector<Event> events;
    for (std::size_t i = 0; i < list.GetCount(); ++i)
    {
        const VUskor& u = list.GetItem(i);
        EXPECT_FALSE(u.is_horizontal);
        EXPECT_EQ(u.speed_at_max, 72);
        events.push_back({u.max_coord, u.event_length, u.max_value, u.threshold});
    }
    // Per pass: 1.2 reaches 0.5 and 1.0; 2.8 and 2.5 reach all four.
    const std::vector<Event> expected{
        {110, 5, 1.2, 0.5}, {130, 3, 2.8, 0.5}, {140, 10, 2.5, 0.5}, {110, 5, 1.2, 1.0}, {130, 3, 2.8, 1.0},
        {140, 10, 2.5, 1.0}, {130, 3, 2.8, 1.5}, {140, 10, 2.5, 1.5}, {130, 3, 2.8, 2.0}, {140, 10, 2.5, 2.0}};
    ASSERT_EQ(events.size(), expected.size());
    for (std::size_t i = 0; i < events.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(events[i].coord, expected[i].coord);
        EXPECT_NEAR(events[i].length, expected[i].length, 1e-9);
        EXPECT_NEAR(events[i].max, expected[i].max, 1e-6);
        EXPECT_DOUBLE_EQ(events[i].threshold, expected[i].threshold);
    }
    // A second load adds nothing.
    ASSERT_TRUE(list.Load(t.coords, t.a, t.b, t.speed, nullptr));
    EXPECT_EQ(list.GetCount(), expected.size());
}

TEST(BodyAcceleration, HorizontalEventsAndMissingInput)
{
    // The reading is negative, so the events are found by magnitude: 0.8 reaches both 0.2 and 0.7
    // and gives one event for each. The silent vertical channel adds none.
    Track t(201, Zero, [](double x) { return x >= 110 && x < 112 ? -0.8f : 0.0f; });
    VUskorList list;
    ASSERT_TRUE(list.Load(t.coords, t.a, t.b, t.speed, nullptr));
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_TRUE(list.GetItem(0).is_horizontal);
    EXPECT_DOUBLE_EQ(list.GetItem(0).threshold, 0.2);
    EXPECT_DOUBLE_EQ(list.GetItem(1).threshold, 0.7);
    EXPECT_NEAR(list.GetItem(1).max_value, 0.8, 1e-6);

    VUskorList missing;
    // A parameter that was never created counts as not loaded, which makes the load fail with a
    // status text instead of giving an empty list.
    VParameter absent;
    EXPECT_FALSE(missing.Load(t.coords, t.a, absent, t.speed, nullptr));
    EXPECT_EQ(missing.message, L"Необходимый параметр не загружен");
}

TEST(BodyAcceleration, MagnitudesTiltAndCurvatureFromCourse)
{
    Track t(9, [](double) { return 3.0f; }, [](double) { return 4.0f; });
    VParameter summary;
    ASSERT_TRUE(CalcUskSummary(t.a, t.b, summary));
    // The channels 3 and 4 give √(9 + 16) = 5; with the linear acceleration of 12 added below,
    // √(25 + 144) = 13.
    EXPECT_FLOAT_EQ(summary.GetItem(4), 5.0f);
    VParameter linear;
    linear.Create(9, 0, 12.0f);
    VParameter integral;
    ASSERT_TRUE(CalcUskIntegral(t.a, t.b, linear, integral));
    EXPECT_FLOAT_EQ(integral.GetItem(4), 13.0f);
    VParameter absent;
    VParameter failed;
    EXPECT_FALSE(CalcUskIntegral(t.a, absent, linear, failed));
    EXPECT_EQ(failed.message, L"Необходимый параметр не загружен");

    VParameter level;
    VParameter width;
    level.Create(2, 0, 760.0f);
    width.Create(2, 0, 1520.0f);
    // The first point has the ratio 760 / 1520 = 0.5. A width of 0 at the second drives the ratio
    // beyond 1, where the arcsine has no value.
    width.GetItem(1) = 0;
    VParameter tilt;
    ASSERT_TRUE(CalcTilt(level, width, tilt));
    EXPECT_NEAR(tilt.GetItem(0), std::asin(0.5), 1e-6);
    // No angle for a ratio beyond 1.
    EXPECT_EQ(tilt.GetItem(1), 0.0f);
    EXPECT_TRUE(tilt.IsCorrupt(1));

    // A course rising by 0.001 a metre: curvature 50.
    Track course(400, [](double x) { return static_cast<float>(0.001 * x); }, Zero);
    VParameter curv;
    ASSERT_TRUE(CalcCurvFromKurs(course.a, course.coords, curv));
    // The slope of 0.001 is scaled by 50000. Index 200 lies in the middle of the ride, far from
    // both ends.
    EXPECT_NEAR(curv.GetItem(200), 50, 1e-2);
}

TEST(BodyAcceleration, ComfortIndicatorOverTwoSecondsOfTravel)
{
    // 36 km/h: 20 m in 2 s, a window of ±10 m (40 points on each side).
    Track t(400, [](double x) { return x >= 150 && x < 152 ? 2.0f : 1.0f; }, Zero, 36);
    VParameter comfort;
    ASSERT_TRUE(CalcComfortIndicator(t.a, t.speed, t.coords, comfort));
    // Far from the bump: r = 0, m = 1.
    EXPECT_NEAR(comfort.GetItem(40), 13.05, 1e-3);
    // Around it: r = 1 and the mean a little above 1.
    const std::uint64_t i = 200;
    // The mean comes from the parameter's own method, so the expected value follows its choice of
    // window and the test pins down the two weights.
    const double m = t.a.GetMeanAroundBySpeed(i, 2, t.coords, t.speed);
    EXPECT_GT(m, 1.0);
    EXPECT_NEAR(comfort.GetItem(i), (0.0846 * 1 + 0.1305 * m) * 100, 1e-3);
    // The window leaves the ride: no range.
    EXPECT_NEAR(comfort.GetItem(2), 0.1305 * t.a.GetMeanAroundBySpeed(2, 2, t.coords, t.speed) * 100, 1e-3);
}

TEST(BodyAcceleration, SummaryAccelerationRunsInEachBand)
{
    // A rise to 3.5 and back: each band forms its own run; the last band runs on to the end of the data.
    auto value = [](double x) -> float
    {
        if (x < 110)
            return 0.5f;
        if (x < 115)
            return 2.0f;
        if (x < 120)
            return 2.7f;
        if (x < 125)
            return 3.5f;
        if (x < 130)
            return 2.0f;
        if (x < 130.5)
            return 0.5f;
        return 3.2f;
    };
    Track t(161, value, Zero);
    VFixedSituation situation;
    VOverstepList list;
    ASSERT_TRUE(LoadSummaryAccelerationOversteps(list, t.coords.GetCount(), t.PointsOf(t.a), situation));
    EXPECT_TRUE(list.loaded);
    std::vector<std::pair<double, std::size_t>> found;
    for (const auto& o : list.oversteps)
    {
        EXPECT_EQ(o->GetKind(), SUMMARY_ACCELERATION_TYPE);
        found.emplace_back(o->GetValue(), o->GetDegree());
    }
    // Degree 2 finds 110..115 and 125..130, degree 3 finds 115..120, degree 4 finds 120..125 and the tail.
    std::sort(found.begin(), found.end());
    // A run belongs to a single band: the rise from 2.0 to 2.7 ends the run of degree 2 instead of
    // extending it, so the two stretches at 2.0 are reported apart.
    const std::vector<std::pair<double, std::size_t>> expected{{2.0, 2}, {2.0, 2}, {2.7, 3}, {3.2, 4}, {3.5, 4}};
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t k = 0; k < found.size(); ++k)
    {
        EXPECT_NEAR(found[k].first, expected[k].first, 1e-9);
        EXPECT_EQ(found[k].second, expected[k].second);
    }
    const VBasicOverstep& first = *list.oversteps.front();
    // The tail from 130.5 to 140 is 9.5 m long, so this also requires the first entry to be one of
    // the 5 m runs.
    EXPECT_NEAR(first.GetLength(), 5, 1);
}

TEST(BodyAcceleration, ComfortOverstepsAboveTenOnly)
{
    // 10.4 rounds to 10: not an overstep; 10.6 rounds to 11.
    Track t(161, [](double x) { return x >= 110 && x < 115 ? 10.4f : (x >= 120 && x < 125 ? 10.6f : 3.0f); }, Zero);
    VFixedSituation situation;
    VOverstepList list;
    ASSERT_TRUE(LoadComfortOversteps(list, t.coords.GetCount(), t.PointsOf(t.a), situation));
    ASSERT_EQ(list.GetCount(), 1u);
    const VBasicOverstep& o = *list.GetItem(0);
    // The reported value is the rounded one, 11, not the 10.6 of the data.
    EXPECT_EQ(o.GetValue(), 11);
    EXPECT_EQ(o.GetKind(), COMFORT_INDICATOR_DISCRETE_TYPE);
    // The run holds the points 120 to 124.75, whose middle is 122.375; the length of 5 counts one
    // step more than the distance between them.
    EXPECT_NEAR(o.GetExactCoord(), 122.375, 1e-9);
    EXPECT_EQ(o.GetLength(), 5);
}

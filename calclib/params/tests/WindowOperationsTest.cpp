#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

#include "baselib/numeric/VExactSum.h"
#include "calclib/params/SharedConstants.h"
#include "calclib/params/VParameter.h"

namespace
{

// Five points one metre apart with the values 1 to 5.
class WindowOperations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        coords.Create(5, 0, 0.0);
        for (std::uint64_t i = 0; i < 5; ++i)
            coords.GetItem(i) = static_cast<double>(i);
        Fill({1, 2, 3, 4, 5});
    }

    void Fill(const std::vector<float>& values)
    {
        p.Create(values.size(), 0, 0.0f);
        p.SetValues(values);
    }

    VAbsCoordData coords;
    VParameter p;
};

} // namespace

TEST_F(WindowOperations, WindowsPastTheRideEndGiveNoResultUnlessClamped)
{
    EXPECT_DOUBLE_EQ(p.GetMeanAround(2, 2, coords), 3);
    EXPECT_EQ(p.GetMeanAround(0, 2, coords), 0);
    EXPECT_EQ(p.GetMaxAround(0, 2, coords), 1);
    EXPECT_DOUBLE_EQ(p.GetRangeAround(2, 2, coords), 1);
    EXPECT_EQ(p.GetRangeAround(4, 2, coords), 0);
    EXPECT_DOUBLE_EQ(p.GetDeviationFromMeanAround(3, 2, coords), 0);
}

TEST_F(WindowOperations, SlopesDifferencesAndDeflection)
{
    EXPECT_DOUBLE_EQ(p.GetSlopeAround(2, 2, coords), 1);
    EXPECT_DOUBLE_EQ(p.GetSecondDifference(2, 1, coords), 0);
    EXPECT_DOUBLE_EQ(p.GetDeflection(2, 2, coords), 0);
    EXPECT_DOUBLE_EQ(p.GetMaxSlopeAround(1, 3, 2, coords), 1);
    p.SetCorrupt(2, true);
    // Every window of two metres around points 1 to 3 holds the corrupt point.
    EXPECT_EQ(p.GetMaxSlopeAround(1, 3, 2, coords), 0);
    EXPECT_EQ(p.GetCorruptCountAround(1, 2, coords), 1u);
    EXPECT_EQ(p.GetCorruptCountAround(4, 1, coords), 0u);
}

TEST_F(WindowOperations, DeflectionIsPositiveAboveTheChordWhateverItsSlope)
{
    VAbsCoordData x;
    x.Create(3, 0, 0.0);
    VParameter crest;
    crest.Create(3, 0, 0.0f);
    for (std::uint64_t i = 0; i < 3; ++i)
        x.GetItem(i) = static_cast<double>(i);
    // A level chord, then a rising one, each 1 below the middle point.
    for (float tilt : {0.0f, 0.5f})
    {
        SCOPED_TRACE(tilt);
        crest.GetItem(0) = 0;
        crest.GetItem(1) = 1 + tilt;
        crest.GetItem(2) = 2 * tilt;
        EXPECT_NEAR(crest.GetDeflection(1, 2, x), 1 / std::sqrt(1 + tilt * tilt), 1e-6);
    }
}

TEST_F(WindowOperations, SpeedFormsTakeTheirLengthFromTheSpeed)
{
    VAbsCoordData longCoords;
    longCoords.Create(41, 0, 0.0);
    VParameter values;
    values.Create(41, 0, 0.0f);
    VParameter speed;
    speed.Create(41, 0, 72.0f);
    for (std::uint64_t i = 0; i < 41; ++i)
    {
        longCoords.GetItem(i) = static_cast<double>(i);
        values.GetItem(i) = static_cast<float>(i + 1);
    }
    values.ResetCaches();
    // 72 km/h for 1 s is a window of 20 m: points 10 to 30 around point 20.
    EXPECT_DOUBLE_EQ(values.GetMeanAroundBySpeed(20, 1, longCoords, speed), 21);
    // The range leaves the window's last point out: values 11 to 30.
    EXPECT_DOUBLE_EQ(values.GetRangeAroundBySpeed(20, 1, longCoords, speed), 19);
    EXPECT_NEAR(values.GetSlopeAroundBySpeed(20, 1, longCoords, speed), 1, 1e-9);
    // The 20 m window reaches past the ride's start at point 5.
    EXPECT_EQ(values.GetMeanAroundBySpeed(5, 1, longCoords, speed), 0);
    speed.Create(41, 0, 0.0f);
    EXPECT_DOUBLE_EQ(values.GetMeanAroundBySpeed(20, 1, longCoords, speed), 0);
}

TEST_F(WindowOperations, StdDevNeedsTheWholeWindowInsideTheRide)
{
    EXPECT_DOUBLE_EQ(p.GetStdDevAround(2, 2, coords, 3), std::sqrt(2.0 / 3));
    EXPECT_EQ(p.GetStdDevAround(1, 4, coords, 3), 0);
    VAbsCoordData other;
    other.Create(4, 0, 0.0);
    EXPECT_EQ(p.GetStdDevAround(2, 2, other, 3), 0);
}

TEST_F(WindowOperations, CurvatureOfABendAndOfAStraightLine)
{
    Fill({4, 1, 0, 1, 4});
    // The half fits have slopes -2 and 2; moved through (2, 0) they reach (0, 4) and (4, 4): radius 2.5.
    EXPECT_NEAR(p.GetCurvature(2, 4, coords), 0.4, 1e-12);
    // Straight track, level or sloping: curvature 0.
    Fill({1, 2, 3, 4, 5});
    EXPECT_EQ(p.GetCurvature(2, 4, coords), 0);
    Fill({3, 3, 3, 3, 3});
    EXPECT_EQ(p.GetCurvature(2, 4, coords), 0);
}

TEST_F(WindowOperations, AdaptiveMeanWeighsByTheTableWindow)
{
    const VPoint middle = p.GetAdaptiveMeanPoint(2, 4, coords, AWMA_WINDOW_TABLE);
    EXPECT_EQ(middle.coord, 2);
    EXPECT_DOUBLE_EQ(middle.value, 3);
    EXPECT_EQ(middle.corrupt, 0);
    const VPoint edge = p.GetAdaptiveMeanPoint(4, 2, coords, AWMA_WINDOW_TABLE);
    EXPECT_EQ(edge.value, 0);
    EXPECT_EQ(edge.corrupt, 1);
    // Amplitude 4 lies inside the table, whose window (about 49 m) holds all five points.
    p.SetCorrupt(0, true);
    EXPECT_EQ(p.GetAdaptiveMeanPoint(2, 4, coords, AWMA_WINDOW_TABLE).corrupt, 1);
    // Amplitude 9: a table that ends below it falls back to 20 m (all five points); one that covers it with
    // half a metre keeps only the centre point.
    Fill({1, 2, 3, 4, 10});
    EXPECT_DOUBLE_EQ(p.GetAdaptiveMeanPoint(2, 4, coords, std::vector<double>{0, 0.5, 2, 0.5}).value, 4);
    EXPECT_DOUBLE_EQ(p.GetAdaptiveMeanPoint(2, 4, coords, std::vector<double>{0, 0.5, 20, 0.5}).value, 3);
}

TEST(LargestWave, TakesTheHighestWaveOfTheWindow)
{
    const std::vector<float> values{0, 1, 2, 5, 2, 1, 0, -1, -4, -1, 0, 0};
    VAbsCoordData coords;
    coords.Create(values.size(), 0, 0.0);
    VParameter p;
    p.Create(values.size(), 0, 0.0f);
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        coords.GetItem(i) = static_cast<double>(i);
        p.GetItem(i) = values[i];
    }
    const VWavePtr wave = p.GetLargestWaveAround(5, 12, coords, 2.5, 10);
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->first.coord, 3);
    EXPECT_EQ(wave->second.coord, 8);
    // A window too short for any extremum gives no wave.
    EXPECT_FALSE(p.GetLargestWaveAround(5, 2, coords, 2.5, 10));
}

namespace
{
// Values with NaN and corrupt points now and then over a coordinate that goes on, stands, steps back and jumps ahead.
struct VRandomRide
{
    VAbsCoordData coords;
    VParameter p;

    VRandomRide(std::mt19937& random, std::uint64_t n)
    {
        std::uniform_int_distribution<int> kind(0, 99);
        std::normal_distribution<float> noise(0, 3);
        coords.Create(n, 0, 0.0);
        p.Create(n, 0, 0.0f);
        double x = 0;
        for (std::uint64_t i = 0; i < n; ++i)
        {
            const int what = kind(random);
            x += what < 80 ? 0.25 : what < 90 ? 0 : what < 95 ? -7 : 30;
            coords.GetItem(i) = x;
            p.GetItem(i) = what == 0 ? std::numeric_limits<float>::quiet_NaN() : 1000 + noise(random);
            p.SetCorrupt(i, kind(random) < 3);
        }
        p.ResetCaches();
    }

    std::uint64_t CorruptIn(std::uint64_t a, std::uint64_t b) const
    {
        std::uint64_t count = 0;
        for (std::uint64_t k = a; k <= b && k < p.GetCount(); ++k)
            count += p.IsCorrupt(k) ? 1 : 0;
        return count;
    }
};
} // namespace

TEST(WindowOperationsOverAnyRide, EachAnswerIsThatOfThePointByPointComputation)
{
    // The mean of magnitudes (the exact sum rounded once), the greatest slope, whose windows skip those with a
    // corrupt point, and the adaptive mean, whose amplitude comes from the window's extremes, over windows around
    // every point of rides of 0, 1 and a few thousand points, of one point, short and past either end.
    const std::vector<double> table{0, 50, 30, 40, 60, 20, 500, 10};
    std::mt19937 random(8);
    for (const std::uint64_t n : {0, 1, 2, 3000})
    {
        VRandomRide ride(random, n);
        for (const double length : {0.0, 1.0, 20.0, 400.0})
        {
            SCOPED_TRACE(testing::Message() << n << " points, windows of " << length << " m");
            for (std::uint64_t i = 0; i < n && !HasFailure(); ++i)
            {
                const double x = ride.coords.GetItem(i);
                const std::uint64_t s = ride.coords.FindIndex(x - length / 2, VClamp::On);
                const std::uint64_t e = ride.coords.FindIndex(x + length / 2, VClamp::On);
                if (s < e && e < n)
                {
                    VExactSum magnitudes;
                    for (std::uint64_t k = s; k <= e; ++k)
                        magnitudes.Add(std::fabs(ride.p.GetItem(k)));
                    const double expected = magnitudes.Get() / static_cast<double>(e - s + 1);
                    const double got = ride.p.GetMeanAbs(s, e);
                    EXPECT_TRUE(got == expected || (std::isnan(got) && std::isnan(expected))) << got << " " << expected;
                }
                const VPoint point = ride.p.GetAdaptiveMeanPoint(i, length, ride.coords, table);
                const std::uint64_t us = ride.coords.FindIndex(x - length / 2, VClamp::Off);
                const std::uint64_t ue = ride.coords.FindIndex(x + length / 2, VClamp::Off);
                if (us < ue && ue < n)
                {
                    EXPECT_EQ(point.corrupt != 0, ride.CorruptIn(us, ue) > 0);
                    double smallest = ride.p.GetItem(us);
                    double largest = ride.p.GetItem(us);
                    for (std::uint64_t k = us; k <= ue; ++k)
                    {
                        smallest = std::min(smallest, static_cast<double>(ride.p.GetItem(k)));
                        largest = std::max(largest, static_cast<double>(ride.p.GetItem(k)));
                    }
                    EXPECT_EQ(std::isnan(largest - smallest),
                              std::isnan(ride.p.GetMin(us, ue + 1)) || std::isnan(ride.p.GetMax(us, ue + 1)));
                    if (!std::isnan(largest - smallest))
                    {
                        EXPECT_EQ(largest - smallest, ride.p.GetMax(us, ue + 1) - ride.p.GetMin(us, ue + 1));
                    }
                }
                else
                    EXPECT_NE(point.corrupt, 0);
            }
            if (n == 0)
                continue;
            double largest = 0;
            for (std::uint64_t k = 0; k < n; ++k)
            {
                const double x = ride.coords.GetItem(k);
                const std::uint64_t s = ride.coords.FindIndex(x - length / 2, VClamp::On);
                const std::uint64_t e = ride.coords.FindIndex(x + length / 2, VClamp::On);
                if (s < n && e < n && e >= s && ride.CorruptIn(s, e) > 0)
                    continue;
                largest = std::max(largest, std::fabs(ride.p.GetSlopeAround(k, length, ride.coords)));
            }
            const double got = ride.p.GetMaxSlopeAround(0, n - 1, length, ride.coords);
            EXPECT_TRUE(got == largest || (std::isnan(got) && std::isnan(largest))) << got << " " << largest;
        }
    }
}

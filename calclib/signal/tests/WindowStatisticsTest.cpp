/*
 * Compares the window statistics of a measured ride with slow reference values worked out directly
 * in the test. Most tests build a Ride from a fixed seed, let Naive or a loop in the test produce
 * one Expected per point, run the calculator into a zeroed result, and pass both to ExpectSeries,
 * which compares value and corrupt bit. CheckAgainst repeats this for a list of window lengths.
 * The remaining tests use small hand-made series whose answers can be worked out on paper,
 * covering values that are not finite, unmet preconditions, correlations and the mean outside
 * curves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/strlib/Strings.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VParameter.h"
#include "calclib/signal/VWindowStatistics.h"

namespace
{

// A ride of n points with uneven steps (0.15 to 0.35 m, and one 30 m gap), random values with runs of zeros
// at both ends, so that windows reach past the non-zero range and past the ride, and a few corrupt points.
struct Ride
{
    VAbsCoordData coords;
    VParameter p;
    VParameter speed;

    // The seed fixes the data, so a failing point can be reproduced. Tests that need another
    // series pass their own seed.
    explicit Ride(std::uint64_t n, unsigned seed = 7)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> step(0.15, 0.35);
        std::uniform_real_distribution<float> value(-40, 60);
        coords.Create(n, 0, 0.0);
        p.Create(n, 0, 0.0f);
        speed.Create(n, 0, 0.0f);
        double x = 1000;
        for (std::uint64_t i = 0; i < n; ++i)
        {
            coords.GetItem(i) = x;
            // x is stored before it advances, so the 30 m gap lies between points n / 2 and n / 2
            // + 1. For 1500 points that is between 750 and 751.
            x += (i == n / 2) ? 30 : step(random);
            // With 1500 points the zeros cover indexes 0 to 74 and 1440 to 1499. With 100 points
            // they cover 0 to 4 and 96 to 99.
            const bool zeroEnd = i < n / 20 || i >= n - n / 25;
            p.GetItem(i) = zeroEnd ? 0.0f : value(random);
            p.SetCorrupt(i, random() % 37 == 0);
            // The first 20 points of each 300 stand still, which gives the time based statistics a
            // window of zero length. Elsewhere integer division raises the speed by 1 every 100
            // points, for example 42 at point 250.
            speed.GetItem(i) = static_cast<float>(i % 300 < 20 ? 0 : 40 + (i / 100) % 120);
        }
        // The values were written through references after Create, so the caches are reset before
        // Naive asks for the non-zero bounds.
        p.ResetCaches();
    }
};

std::unique_ptr<VParameter> NewResult(std::uint64_t n)
{
    // The result starts as zeros, so a point the calculator leaves alone matches a default
    // Expected.
    auto result = std::make_unique<VParameter>();
    result->Create(n, 0, 0.0f);
    return result;
}

// What every naive reference produces per point: the value and the corrupt bit.
struct Expected
{
    double value = 0;
    bool corrupt = false;
};

// Stores the Part's value, or 0 with the bit where it has none.
Expected Valued(double value, bool corrupt)
{
    // The test is made on the float, the type the series stores, not on the wider double. A value
    // that is not finite sets the bit whatever the corrupt argument says: 10 * log10(5 / 0) is
    // infinite and becomes {0, true}.
    if (!std::isfinite(static_cast<float>(value)))
        return {0, true};
    return {value, corrupt};
}

void ExpectSeries(const VParameter& result, const std::vector<Expected>& expected, double tolerance)
{
    // A size mismatch leaves this function at once, which keeps the loop from reading past the
    // shorter series. The calling test goes on.
    ASSERT_EQ(result.GetCount(), expected.size());
    for (std::uint64_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE("point " + std::to_string(i));
        // The tolerance is relative above magnitude 1 and absolute below it. With 1e-5 an expected
        // 50 may differ by 5e-4 and an expected 0.2 by 1e-5. A tolerance of 0 demands exact
        // equality.
        EXPECT_NEAR(result.GetItem(i), expected[i].value, tolerance * std::max(1.0, std::fabs(expected[i].value)));
        EXPECT_EQ(result.IsCorrupt(i), expected[i].corrupt);
    }
}

// Direct statistics over index ranges, the reference of the streamed ones.
struct Naive
{
    // Only a reference is held, so the ride must outlive this object. The bounds are read once at
    // construction, so the values must be final by then.
    Ride& ride;
    std::uint64_t first;
    std::uint64_t last;

    explicit Naive(Ride& r) : ride(r), first(r.p.GetFirstNonZeroIndex()), last(r.p.GetLastNonZeroIndex()) {}

    float v(std::uint64_t k) const { return ride.p.GetValues()[k]; }
    std::uint64_t n() const { return ride.p.GetCount(); }
    // Index looks up without clamping, and an index at or beyond n() is treated as a coordinate
    // outside the ride. Callers that read values by index without their own bounds check must test
    // this first.
    bool Valid(std::uint64_t b, std::uint64_t e) const { return b < n() && e < n(); }
    std::uint64_t Index(double x) const { return ride.coords.FindIndex(x, VClamp::Off); }

    // Averages b to e with both ends included. It gives 0 for a single point, for an index outside
    // the ride, and for a window that reaches past the non-zero range. With 1500 points, the
    // window 74 to 80 starts before first = 75 and so has mean 0.
    double Mean(std::uint64_t b, std::uint64_t e) const
    {
        if (!(b < e && e < n()) || b < first || e > last)
            return 0;
        double sum = 0;
        for (std::uint64_t k = b; k <= e; ++k)
            sum += v(k);
        return sum / static_cast<double>(e - b + 1);
    }
    // The mean is passed in, and the non-zero bounds are not checked here. When Mean has refused a
    // window and returned 0, the result is the root mean square about 0: values 3 and 4 give
    // sqrt(25 / 2), about 3.54. The divisor is the number of points, not one less.
    double Deviation(std::uint64_t b, std::uint64_t e, double m) const
    {
        if (!(b < e && e < n()))
            return 0;
        double sum = 0;
        for (std::uint64_t k = b; k <= e; ++k)
            sum += (v(k) - m) * (v(k) - m);
        return std::sqrt(sum / static_cast<double>(e - b + 1));
    }
    // Includes e, even for the statistics that leave the last point out of their value. The k <
    // n() condition ends the scan when e lies outside the ride.
    bool AnyCorrupt(std::uint64_t b, std::uint64_t e) const
    {
        for (std::uint64_t k = b; k <= e && k < n(); ++k)
            if (ride.p.IsCorrupt(k))
                return true;
        return false;
    }
    // Here e is excluded, so it may equal n() but must not exceed it. An empty window gives 0, and
    // so does a window of one point.
    double Range(std::uint64_t b, std::uint64_t e) const
    {
        if (b >= e)
            return 0;
        const auto [lo, hi] = std::minmax_element(ride.p.GetValues().begin() + static_cast<std::ptrdiff_t>(b),
                                                  ride.p.GetValues().begin() + static_cast<std::ptrdiff_t>(e));
        return static_cast<double>(*hi) - *lo;
    }

    // Applies point(i, b, e) to the valid windows of [first, last); the rest stay 0 and clear.
    template <typename Point> std::vector<Expected> OverNonZeroRange(double w, Point point) const
    {
        std::vector<Expected> expected(n());
        // The point at last gets no value, although Mean accepts a window that ends there.
        for (std::uint64_t i = first; i < last; ++i)
        {
            const double x = ride.coords.GetItem(i);
            const std::uint64_t b = Index(x - w / 2);
            const std::uint64_t e = Index(x + w / 2);
            if (Valid(b, e))
                expected[i] = point(i, b, e);
        }
        return expected;
    }
};

// Window lengths from below one step to beyond the whole ride.
const std::vector<double> LENGTHS{0.1, 1, 7.5, 40, 200, 5000};

using Calc = void (*)(VParameter&, double, VParameter&, const VAbsCoordData&);

// The reference is a std::function because some callers pass a lambda with captures. The
// calculators are plain function pointers with one common signature.
void CheckAgainst(const std::string& name, Calc calc, std::uint64_t n,
                  const std::function<std::vector<Expected>(Naive&, double)>& reference, double tolerance = 1e-5)
{
    for (double w : LENGTHS)
    {
        SCOPED_TRACE(name + " over " + std::to_string(w) + " m");
        // Each length gets a fresh ride with identical data, and the reference is computed before
        // the calculator runs, so nothing the calculator does to its input can reach the expected
        // values.
        Ride ride(n);
        Naive naive(ride);
        const std::vector<Expected> expected = reference(naive, w);
        const auto resultOwner = NewResult(n);
        VParameter& result = *resultOwner;
        calc(ride.p, w, result, ride.coords);
        ExpectSeries(result, expected, tolerance);
    }
}

} // namespace

TEST(WindowStatistics, MeanIsTheHalfOpenWindowMeanAtEveryPoint)
{
    // Unlike the statistics built on OverNonZeroRange, the mean is expected at every point,
    // including the zero ends, and corrupt points inside the window do not flag it.
    CheckAgainst("MEAN", &VWindowStatistics::CalcMean, 1500,
                 [](Naive& naive, double w)
                 {
                     std::vector<Expected> expected(naive.n());
                     for (std::uint64_t i = 0; i < naive.n(); ++i)
                     {
                         const double x = naive.ride.coords.GetItem(i);
                         double sum = 0;
                         int count = 0;
                         for (std::uint64_t j = 0; j < naive.n(); ++j)
                         {
                             const double c = naive.ride.coords.GetItem(j);
                             // Membership goes by coordinate, not by index, so the 30 m gap needs
                             // no special case. A 0.1 m window is shorter than the smallest step
                             // and holds just the point itself, whose value is then the mean.
                             if (c >= x - w / 2 && c < x + w / 2)
                             {
                                 sum += naive.v(j);
                                 ++count;
                             }
                         }
                         expected[i] = count == 0 ? Expected{0, true} : Expected{sum / count, false};
                     }
                     return expected;
                 });
}

TEST(WindowStatistics, SkoSnrAndMedianMatchTheDirectWindowStatistics)
{
    CheckAgainst("SKO", &VWindowStatistics::CalcSko, 1500,
                 [](Naive& naive, double w)
                 {
                     // When both ends fall on one index, Mean and Deviation each return 0, so the
                     // expected value is 0 and only the corrupt bit of that point matters.
                     return naive.OverNonZeroRange(
                         w, [&](std::uint64_t, std::uint64_t b, std::uint64_t e)
                         { return Valued(naive.Deviation(b, e, naive.Mean(b, e)), naive.AnyCorrupt(b, e)); });
                 });
    CheckAgainst("SNR", &VWindowStatistics::CalcSnr, 1500,
                 [](Naive& naive, double w)
                 {
                     return naive.OverNonZeroRange(w,
                                                   [&](std::uint64_t, std::uint64_t b, std::uint64_t e)
                                                   {
                                                       // A mean of 20 with a deviation of 2 gives 10 *
                                                       // log10(10) = 10. A window past the non-zero range
                                                       // has mean 0, so the logarithm is minus infinity,
                                                       // and a one-point window gives 0 / 0. Valued turns
                                                       // both into a flagged 0.
                                                       const double m = naive.Mean(b, e);
                                                       return Valued(
                                                           10 * std::log10(std::fabs(m) / naive.Deviation(b, e, m)),
                                                           naive.AnyCorrupt(b, e));
                                                   });
                 });
    CheckAgainst(
        "MEDIAN", &VWindowStatistics::CalcMedian, 1500,
        [](Naive& naive, double w)
        {
            return naive.OverNonZeroRange(w,
                                          [&](std::uint64_t, std::uint64_t b, std::uint64_t e)
                                          {
                                              // The + 1 brings e into the window, as in Mean.
                                              std::vector<float> window(
                                                  naive.ride.p.GetValues().begin() + static_cast<long>(b),
                                                  naive.ride.p.GetValues().begin() + static_cast<long>(e) + 1);
                                              std::sort(window.begin(), window.end());
                                              // For an even number of points this takes the upper
                                              // of the two middle ones: 4 sorted values give index
                                              // 2. The median is therefore a stored value and can
                                              // be compared with tolerance 0.
                                              return Valued(window[window.size() / 2], naive.AnyCorrupt(b, e));
                                          });
        },
        0);
}

TEST(WindowStatistics, MinAndMinAbsLeaveOutTheLastPointOfTheWindow)
{
    CheckAgainst(
        "MIN", &VWindowStatistics::CalcMin, 1500,
        [](Naive& naive, double w)
        {
            return naive.OverNonZeroRange(w,
                                          [&](std::uint64_t, std::uint64_t b, std::uint64_t e)
                                          {
                                              // A window with b == e has no points once e is left
                                              // out, and its minimum is then 0. For b = 10 and e =
                                              // 14 the minimum covers 10 to 13, while the corrupt
                                              // bit covers 10 to 14.
                                              double smallest = 0;
                                              if (b < e)
                                                  smallest = *std::min_element(
                                                      naive.ride.p.GetValues().begin() + static_cast<long>(b),
                                                      naive.ride.p.GetValues().begin() + static_cast<long>(e));
                                              return Expected{smallest, naive.AnyCorrupt(b, e)};
                                          });
        },
        0);
    CheckAgainst(
        "MIN_ABS", &VWindowStatistics::CalcMinAbs, 1500,
        [](Naive& naive, double w)
        {
            return naive.OverNonZeroRange(w,
                                          [&](std::uint64_t, std::uint64_t b, std::uint64_t e)
                                          {
                                              // An empty window keeps this start value, so the
                                              // expected result is the largest float, not the 0
                                              // that MIN gives.
                                              double smallest = std::numeric_limits<float>::max();
                                              for (std::uint64_t k = b; k < e; ++k)
                                                  smallest = std::min(smallest, std::fabs(double{naive.v(k)}));
                                              return Expected{smallest, naive.AnyCorrupt(b, e)};
                                          });
        },
        0);
}

TEST(WindowStatistics, RangeIsTheTrailingWindowAtEveryPoint)
{
    CheckAgainst(
        "RANGE", &VWindowStatistics::CalcRange, 1500,
        [](Naive& naive, double w)
        {
            const VAbsCoordData& c = naive.ride.coords;
            std::vector<Expected> expected(naive.n());
            std::uint64_t head = 0;
            std::uint64_t tail = 0;
            for (std::uint64_t i = 0; i < naive.n(); ++i)
            {
                // Both indexes only move forward. The window takes points up to and including the
                // first one at least w / 2 ahead of point i. The head == tail test comes first so
                // that tail - 1 is not evaluated while tail is 0.
                while (tail < naive.n() && (head == tail || std::fabs(c.GetItem(tail - 1) - c.GetItem(i)) < w / 2))
                    ++tail;
                // The length is measured back from the newest point, not from point i. With 1 m
                // steps and w = 10, point 0 sees points 0 to 5, point 5 sees 0 to 10 and point 6
                // sees 1 to 11. Once tail reaches n, head stops too, so the last points share one
                // window.
                while (head < tail && c.GetItem(tail - 1) - c.GetItem(head) > w)
                    ++head;
                expected[i] = {naive.Range(head, tail), false};
            }
            return expected;
        },
        1e-7);
}

TEST(WindowStatistics, AwmaMatchesTheAdaptiveMeanOfEachWindow)
{
    const std::vector<double> table{0, 50, 30, 40, 60, 20, 500, 10};
    CheckAgainst("AWMA", &VWindowStatistics::CalcAwma, 1500,
                 [&table](Naive& naive, double w)
                 {
                     return naive.OverNonZeroRange(w,
                                                   [&](std::uint64_t i, std::uint64_t b, std::uint64_t e)
                                                   {
                                                       // A window with b == e is flagged here, whereas SKO
                                                       // gives such a window a plain 0.
                                                       if (!(b < e))
                                                           return Expected{0, true};
                                                       // The expected value comes from the single-point
                                                       // method of VParameter, so this test proves that the
                                                       // series agrees with it, not that the adaptive
                                                       // formula itself is right.
                                                       const VPoint point = naive.ride.p.GetAdaptiveMeanPoint(
                                                           i, w, naive.ride.coords, table);
                                                       return Valued(point.value, naive.AnyCorrupt(b, e));
                                                   });
                 });
}

TEST(WindowStatistics, AwmaLengthFollowsItsTable)
{
    // Between the fixed ranges the length is interpolated: 15 lies halfway between 0 and 30, so it
    // gets 45, halfway between 50 and 40. Outside 0 to 500 the length is 20, not that of the
    // nearest end.
    const std::vector<std::pair<double, double>> cases{{0, 50},  {15, 45},  {30, 40},  {45, 30},
                                                       {60, 20}, {500, 10}, {501, 20}, {-1, 20}};
    for (const auto& [range, length] : cases)
        EXPECT_DOUBLE_EQ(AwmaLengthTable(range), length) << range;
}

TEST(WindowStatistics, TimeFormsTakeTheWindowFromTheSpeed)
{
    const std::uint64_t n = 1500;
    for (double t : {0.5, 2.0, 30.0})
    {
        SCOPED_TRACE("t = " + std::to_string(t));
        Ride ride(n);
        Naive naive(ride);
        // The factor 1000 / 3600 turns km/h into m/s. A speed of 40 over 2 s gives a window of
        // about 22.2 m, and a speed of 0 gives a window of no length.
        auto length = [&](std::uint64_t i) { return std::fabs(ride.speed.GetItem(i) * t * 1000 / 3600); };
        std::vector<Expected> mean(n);
        std::vector<Expected> sko(n);
        std::vector<Expected> range(n);
        const VAbsCoordData& c = ride.coords;
        for (std::uint64_t i = naive.first; i < naive.last; ++i)
        {
            const double x = c.GetItem(i);
            const double h = length(i) / 2;
            const std::uint64_t b = naive.Index(x - h);
            const std::uint64_t e = naive.Index(x + h);
            // No validity check is needed because Mean returns 0 for an index outside the ride.
            // Range has no such check, so it is guarded below. None of the time forms is expected
            // to set the corrupt bit.
            mean[i] = {naive.Mean(b, e), false};
            if (naive.Valid(b, e))
                range[i] = {naive.Range(b, e), false};
            // The deviation is left at 0 where half the window reaches past either end of the
            // ride. Its bounds use the clamped lookup, while the mean passed to it uses the
            // unclamped indexes.
            if (!(h > x - c.GetItem(0) || h > c.GetLast() - x))
                sko[i] = {
                    naive.Deviation(c.FindIndex(x - h, VClamp::On), c.FindIndex(x + h, VClamp::On), naive.Mean(b, e)),
                    false};
        }
        const auto resultOwner = NewResult(n);
        VParameter& result = *resultOwner;
        VWindowStatistics::CalcTimeMean(ride.p, t, result, ride.coords, ride.speed);
        ExpectSeries(result, mean, 1e-5);
        const auto skoResult = NewResult(n);
        VWindowStatistics::CalcTimeSko(ride.p, t, *skoResult, ride.coords, ride.speed);
        ExpectSeries(*skoResult, sko, 1e-5);
        const auto rangeResult = NewResult(n);
        VWindowStatistics::CalcTimeRange(ride.p, t, *rangeResult, ride.coords, ride.speed);
        ExpectSeries(*rangeResult, range, 1e-7);
    }
}

TEST(WindowStatistics, PicketSkoIsTheDeviationOverThePicket)
{
    const std::uint64_t n = 3000;
    Ride ride(n);
    Naive naive(ride);
    int asked = 0;
    // Pickets of 100 m from 1000 m on; none before 1050 m.
    const VPicketAtCoord picketAt = [&asked](double x) -> std::optional<VPicketSpan>
    {
        ++asked;
        if (x < 1050)
            return std::nullopt;
        // A point at 1234 m gives 1000 + 100 * 2 = 1200, so its picket runs from 1200 to 1300.
        const double start = 1000 + 100 * std::floor((x - 1000) / 100);
        return VPicketSpan{start, start + 100};
    };
    std::vector<Expected> expected(n);
    for (std::uint64_t i = naive.first; i < naive.last; ++i)
    {
        const std::optional<VPicketSpan> picket = picketAt(ride.coords.GetItem(i));
        if (!picket)
            continue;
        const std::uint64_t b = naive.Index(picket->start);
        const std::uint64_t e = naive.Index(picket->end);
        // The picket from 1000 to 1100 starts in the zero run, so Mean gives 0 and the deviation
        // there is taken about 0. A picket whose end lies beyond the ride leaves its points at 0.
        if (naive.Valid(b, e))
            expected[i] = {naive.Deviation(b, e, naive.Mean(b, e)), false};
    }
    const auto resultOwner = NewResult(n);
    VParameter& result = *resultOwner;
    VWindowStatistics::CalcPicketSko(ride.p, result, ride.coords, picketAt);
    ExpectSeries(result, expected, 1e-5);
}

TEST(WindowStatistics, MeanOnAnpBaseFollowsTheSmoothedBase)
{
    const std::uint64_t n = 3000;
    Ride ride(n);
    Naive naive(ride);
    // 50 m base below 1300 m, 70 m from there on: the windows around 1290..1310 m are averaged.
    const VSpeedAtCoord speedAt = [](double x) { return x < 1300 ? VSpeed(100) : VSpeed(160); };
    std::vector<Expected> expected(n);
    for (std::uint64_t i = naive.first; i < naive.last; ++i)
    {
        const double x = ride.coords.GetItem(i);
        // The base comes from the same function and speed lookup that are available to the
        // calculator, so the comparison is about the window and its mean, not about how the base
        // is smoothed.
        const double base = SmoothedBase(ANP_BASE(), x, speedAt);
        const std::uint64_t b = naive.Index(x - base / 2);
        const std::uint64_t e = naive.Index(x + base / 2);
        if (naive.Valid(b, e))
            expected[i] = {naive.Mean(b, e), naive.AnyCorrupt(b, e)};
    }
    const auto resultOwner = NewResult(n);
    VParameter& result = *resultOwner;
    VWindowStatistics::CalcMeanOnAnpBase(ride.p, result, ride.coords, speedAt);
    ExpectSeries(result, expected, 1e-5);
}

TEST(WindowStatistics, PointsWithoutAValueAreFlaggedNotStoredAsInfinity)
{
    // A constant stretch has no noise (SNR would be +inf); a stretch whose every 11 points (one window)
    // sum to 0 has no signal (-inf).
    const std::uint64_t n = 200;
    VAbsCoordData coords;
    coords.Create(n, 0, 0.0);
    VParameter p;
    p.Create(n, 0, 0.0f);
    for (std::uint64_t i = 0; i < n; ++i)
    {
        coords.GetItem(i) = static_cast<double>(i);
        // With points 1 m apart, a 10 m window holds 11 points. From 100 on the values cycle
        // through -5 to 5, so any 11 in a row inside that stretch sum to exactly 0.
        p.GetItem(i) = i < 100 ? 5.0f : static_cast<float>(i % 11) - 5;
    }
    // This breaks the cycle only for windows that reach the last point, well away from the points
    // checked below.
    p.GetItem(n - 1) = 3;
    p.ResetCaches();
    const auto resultOwner = NewResult(n);
    VParameter& result = *resultOwner;
    VWindowStatistics::CalcSnr(p, 10, result, coords);
    for (std::uint64_t i : {20u, 50u, 150u})
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(std::isfinite(result.GetItem(i)));
        EXPECT_EQ(result.GetItem(i), 0.0f);
        EXPECT_TRUE(result.IsCorrupt(i));
    }
    // Where the window holds both kinds the ratio is finite and the point clear.
    EXPECT_FALSE(result.IsCorrupt(100));
    // The window 95 to 105 holds five values of 5 and then -4 to 1, which sum to 16. The mean is
    // about 1.45 and the deviation about 3.47, so the ratio is about -3.8.
    EXPECT_NE(result.GetItem(100), 0.0f);
}

TEST(WindowStatistics, ANotANumberSpoilsOnlyTheWindowsThatHoldIt)
{
    const std::uint64_t n = 400;
    VAbsCoordData coords;
    coords.Create(n, 0, 0.0);
    VParameter p;
    p.Create(n, 0, 0.0f);
    for (std::uint64_t i = 0; i < n; ++i)
    {
        coords.GetItem(i) = static_cast<double>(i);
        // The values run from 1 to 7 and are never 0, so the non-zero range spans the whole
        // series.
        p.GetItem(i) = static_cast<float>(i % 7) + 1;
    }
    p.GetItem(100) = std::numeric_limits<float>::quiet_NaN();
    // A spike far above the values: when it has left, the means carry all their digits again.
    p.GetItem(200) = 1e30f;
    p.ResetCaches();
    for (Calc calc : {&VWindowStatistics::CalcMean, &VWindowStatistics::CalcSko, &VWindowStatistics::CalcMin,
                      &VWindowStatistics::CalcRange})
    {
        const auto resultOwner = NewResult(n);
        VParameter& result = *resultOwner;
        calc(p, 10, result, coords);
        for (std::uint64_t i = 0; i < n; ++i)
            EXPECT_TRUE(std::isfinite(result.GetItem(i))) << i;
    }
    const auto meanOwner = NewResult(n);
    VParameter& mean = *meanOwner;
    VWindowStatistics::CalcMean(p, 10, mean, coords);
    EXPECT_TRUE(mean.IsCorrupt(100));
    // Point 150 lies after the NaN and point 300 after the spike as well. A running sum that
    // simply adds and subtracts would stay NaN after the first and lose the small values after the
    // second.
    for (std::uint64_t i : {150u, 300u})
    {
        double sum = 0;
        // Ten points, i - 5 to i + 4, because the mean leaves out the far edge of its window.
        for (std::uint64_t j = i - 5; j < i + 5; ++j)
            sum += p.GetItem(j);
        EXPECT_FLOAT_EQ(mean.GetItem(i), static_cast<float>(sum / 10)) << i;
        EXPECT_FALSE(mean.IsCorrupt(i));
    }
    const auto smallestOwner = NewResult(n);
    VParameter& smallest = *smallestOwner;
    VWindowStatistics::CalcMin(p, 10, smallest, coords);
    // The window covers 97 to 106 and holds the NaN at 100. The value 1 occurs at 98 and 105, on
    // both sides of it, so the NaN must be passed over without hiding the minimum.
    EXPECT_EQ(smallest.GetItem(102), 1.0f);
}

TEST(WindowStatistics, PreconditionsAreCheckedBeforeAnyPoint)
{
    Ride ride(100);
    VParameter notLoaded;
    const auto resultOwner = NewResult(100);
    VParameter& result = *resultOwner;
    const auto shorterOwner = NewResult(99);
    VParameter& shorter = *shorterOwner;
    const std::string notLoadedText =
        WStringToString(L"Не удалось выполнить расчет параметра. Исходные данные не загружены.");
    const std::string sizeText =
        WStringToString(L"Не удалось выполнить расчет параметра. Не совпадают размеры входного и выходного массивов.");
    // Returns the text of the runtime_error, or an empty string if nothing was thrown, which then
    // fails the prefix check. Other exception types are not caught here.
    auto message = [](auto call)
    {
        try
        {
            call();
        }
        catch (const std::runtime_error& error)
        {
            return std::string(error.what());
        }
        return std::string();
    };
    // rfind with position 0 can match only at the start, so 0 means the message begins with the
    // expected text. The added space shows that more text follows, which is not compared.
    EXPECT_EQ(
        message([&] { VWindowStatistics::CalcSko(notLoaded, 10, result, ride.coords); }).rfind(notLoadedText + " ", 0),
        0u);
    EXPECT_EQ(
        message([&] { VWindowStatistics::CalcMedian(ride.p, 10, shorter, ride.coords); }).rfind(sizeText + " ", 0), 0u);
    VAbsCoordData noCoords;
    EXPECT_EQ(message([&] { VWindowStatistics::CalcMean(ride.p, 10, result, noCoords); }).rfind(notLoadedText, 0), 0u);
    EXPECT_EQ(message([&] { CorrelationRange(ride.p, notLoaded, 0, 0, 10); }).rfind(notLoadedText, 0), 0u);
}

TEST(WindowStatistics, CorrelationsPairTheRightPoints)
{
    const std::uint64_t n = 500;
    Ride a(n, 1);
    VParameter b;
    b.Create(n, 0, 0.0f);
    // b is a shifted by 3 points and scaled: the coefficient over the shifted pairs is 1.
    for (std::uint64_t i = 0; i < n; ++i)
        b.GetItem(i) = i >= 3 ? 2 * a.p.GetItem(i - 3) + 1 : 0;
    // The two start indexes pair a[30 + k] with b[33 + k], which is 2 * a[30 + k] + 1. An exact
    // linear relation gives 1 whatever the scale and offset.
    EXPECT_NEAR(CorrelationRange(a.p, b, 30, 33, 400), 1.0, 1e-9);
    // Equal starts pair unrelated random values, so the coefficient stays low. This shows that the
    // shift really matters.
    EXPECT_LT(CorrelationRange(a.p, b, 30, 30, 400), 0.5);
    const auto shorterOwner = NewResult(n - 1);
    VParameter& shorter = *shorterOwner;
    // Series of different lengths give 0 here, not an exception.
    EXPECT_EQ(CorrelationWhole(a.p, shorter), 0);
    EXPECT_NEAR(CorrelationWhole(a.p, a.p), 1.0, 1e-9);

    // The same track measured by a second ride that started 3 points further on.
    VAbsCoordData x2;
    x2.Create(n - 3, 0, 0.0);
    VParameter later;
    later.Create(n - 3, 0, 0.0f);
    for (std::uint64_t i = 0; i + 3 < n; ++i)
    {
        x2.GetItem(i) = a.coords.GetItem(i + 3);
        later.GetItem(i) = a.p.GetItem(i + 3);
        later.SetCorrupt(i, a.p.IsCorrupt(i + 3));
    }
    later.ResetCaches();
    // Equal coordinates sit 3 indexes apart in the two rides, so pairing by index would not give
    // 1.
    EXPECT_NEAR(CorrelationByCoordinate(a.p, a.coords, later, x2), 1.0, 1e-9);
    VAbsCoordData far;
    far.Create(n, 0, 0.0);
    // Moved by 1e6 m, the second ride shares no stretch of track with the first, and the
    // coefficient is expected to be 0.
    for (std::uint64_t i = 0; i < n; ++i)
        far.GetItem(i) = a.coords.GetItem(i) + 1e6;
    EXPECT_EQ(CorrelationByCoordinate(a.p, a.coords, a.p, far), 0);
}

TEST(WindowStatistics, MeanOnStraightsTakesTheValidPointsOutsideCurves)
{
    Ride ride(100);
    const VRadiusAtIndex radiusAt = [](std::uint64_t i) { return i >= 40 && i < 60 ? 800.0 : 50000.0; };
    double sum = 0;
    int count = 0;
    for (std::uint64_t i = 0; i < 100; ++i)
    {
        // Only corrupt points and the curve from 40 to 59 are left out. The zeros at both ends of
        // the ride count as ordinary values and pull the mean down or up.
        if ((i >= 40 && i < 60) || ride.p.IsCorrupt(i))
            continue;
        sum += ride.p.GetItem(i);
        ++count;
    }
    EXPECT_NEAR(MeanOnStraights(ride.p, ride.coords, radiusAt), sum / count, 1e-9);
    VAbsCoordData other;
    // One coordinate fewer than there are values is answered with 0, without an exception.
    other.Create(99, 0, 0.0);
    EXPECT_EQ(MeanOnStraights(ride.p, other, radiusAt), 0);
}

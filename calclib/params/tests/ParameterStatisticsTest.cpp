/*
 * Checks the statistics of a value array: means, extremes, medians, variances, corrupt points,
 * distributions and line fits, on small inputs whose results can be worked out by hand. Fill gives
 * the array new values and FillCoords the matching coordinates. The functions do not share one
 * rule for ranges: the extremes leave out the right end, while the means and the predicate forms
 * include it. Means and the non-zero span are cached, so several tests ask first, change the
 * values and ask again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "baselib/strlib/Strings.h"
#include "calclib/params/VParameter.h"

namespace
{

class ParameterStatistics : public ::testing::Test
{
protected:
    void Fill(const std::vector<float>& values)
    {
        // Create sets the size and clears the corrupt marks, so a second Fill in one test does not
        // inherit those of the first. SetValues then puts the numbers in.
        p.Create(values.size(), 0, 0.0f);
        p.SetValues(values);
    }

    // Coordinates 0, 1, 2 m for the first three points.
    void FillCoords()
    {
        // The fill value leaves the first coordinate at 0, so only the other two are set.
        coords.Create(3, 0, 0.0);
        coords.GetItem(1) = 1;
        coords.GetItem(2) = 2;
    }

    VParameter p;
    VAbsCoordData coords;
};

} // namespace

TEST_F(ParameterStatistics, MeanNeedsARangeInsideTheNonZeroSpan)
{
    Fill({0, 0, 2, 4, 6, 0});
    // The non-zero span runs from index 2 to 4, and (2 + 4 + 6) / 3 = 4. The next three ranges
    // give 0: one starts before the span, one has a single point, one ends past the array. A mean
    // of 0 can therefore also mean a refused range.
    EXPECT_DOUBLE_EQ(p.GetMean(2, 4), 4);
    EXPECT_EQ(p.GetMean(1, 4), 0);
    EXPECT_EQ(p.GetMean(4, 4), 0);
    EXPECT_EQ(p.GetMean(2, 6), 0);
    EXPECT_EQ(p.GetFirstNonZeroIndex(), 2u);
    EXPECT_EQ(p.GetLastNonZeroIndex(), 4u);
    EXPECT_DOUBLE_EQ(p.GetMeanOfNonZeroRange(), 4);

    Fill({0, 0, 0});
    EXPECT_EQ(p.GetFirstNonZeroIndex(), BAD_INDEX);
    EXPECT_EQ(p.GetMeanOfNonZeroRange(), 0);
    EXPECT_EQ(p.GetMaxOfNonZeroRange(), 0);
}

TEST_F(ParameterStatistics, MeansFollowTheValuesAfterAReset)
{
    Fill({1, 2, 3, 4, 5, 6});
    // The windows move ahead, repeat and jump back, so the answers come from different states of
    // the cache: (3 + 4 + 5) / 3 = 4, then (4 + 5 + 6) / 3 = 5, then (1 + 2) / 2 = 1.5.
    EXPECT_DOUBLE_EQ(p.GetMean(2, 4), 4);
    EXPECT_DOUBLE_EQ(p.GetMean(3, 5), 5);
    EXPECT_DOUBLE_EQ(p.GetMean(3, 5), 5);
    EXPECT_DOUBLE_EQ(p.GetMean(0, 1), 1.5);
    // A new fill must go through ResetCaches, or the window index would answer for the old values.
    p.GetItem(0) = 11;
    p.ResetCaches();
    EXPECT_DOUBLE_EQ(p.GetMean(0, 1), 6.5);
}

TEST_F(ParameterStatistics, AMeanForgetsAValueOutsideItsWindow)
{
    // A window of four sliding over 1.5, 2.5, ... with one wild value: once the value has left, the mean is that
    // of a parameter asked once, and so is that of a window that moves back or jumps ahead.
    for (const float wild : {1e30f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        SCOPED_TRACE(wild);
        std::vector<float> values(40);
        for (std::size_t k = 0; k < values.size(); ++k)
            values[k] = 1.5f + static_cast<float>(k % 7);
        // Index 10 lies in the sliding windows that start at 7 to 10. A running sum that added
        // 1e30 and took it away again would have lost the small terms, and NaN or infinity would
        // leave NaN behind for good.
        values[10] = wild;
        Fill(values);
        VParameter fresh;
        fresh.Create(values.size(), 0, 0.0f);
        fresh.SetValues(values);
        std::vector<std::pair<std::uint64_t, std::uint64_t>> windows;
        for (std::uint64_t a = 0; a + 3 < values.size(); ++a)
            windows.emplace_back(a, a + 3);
        // After the slide come a step back, a jump ahead, a window that takes in the wild value
        // again and one that starts just behind it.
        windows.insert(windows.end(), {{20, 26}, {18, 24}, {30, 35}, {2, 12}, {11, 14}});
        for (const auto& [a, b] : windows)
        {
            const double expected = fresh.GetMean(a, b);
            // NaN is not equal to itself, so it needs a test of its own; infinity can be compared
            // directly.
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(p.GetMean(a, b))) << a;
            else
                EXPECT_EQ(p.GetMean(a, b), expected) << a;
        }
    }
}

TEST_F(ParameterStatistics, MovingTheValuesDropsTheCaches)
{
    struct Case
    {
        const char* name;
        void (*move)(VParameter&);
        std::uint64_t first;
        std::uint64_t last;
        double mean;
    };
    // (0, 0, 0, 1, 2), its non-zero span found before the values move.
    const std::vector<Case> cases{
        {"reverse", [](VParameter& q) { q.ReverseValues(); }, 0, 1, 0},
        {"shift toward the start", [](VParameter& q) { q.ShiftValues(-3); }, 0, 4, 1.8},
        {"shift toward the end", [](VParameter& q) { q.ShiftValues(1); }, 4, 4, 0},
    };
    // Reversed, the values are (2, 1, 0, 0, 0): the span is 0 to 1, and the mean over (0, 4) is 0
    // because the range leaves it. Shifted by -3 they are (1, 2, 2, 2, 2), the last value filling
    // the gap, with a mean of 9 / 5 = 1.8. Shifted by 1 they are (0, 0, 0, 0, 1), and the range
    // starts before the span.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fill({0, 0, 0, 1, 2});
        EXPECT_EQ(p.GetFirstNonZeroIndex(), 3u);
        EXPECT_EQ(p.GetLastNonZeroIndex(), 4u);
        c.move(p);
        EXPECT_EQ(p.GetFirstNonZeroIndex(), c.first);
        EXPECT_EQ(p.GetLastNonZeroIndex(), c.last);
        EXPECT_DOUBLE_EQ(p.GetMean(0, 4), c.mean);
    }
}

TEST_F(ParameterStatistics, ExtremesExcludeTheRightEnd)
{
    Fill({1, 9, 3});
    EXPECT_EQ(p.GetMax(0, 2), 9);
    // The 9 at index 1 is the right end here and does not count. To cover the whole array the
    // right end has to be the count, 3.
    EXPECT_EQ(p.GetMax(0, 1), 1);
    EXPECT_EQ(p.GetMin(1, 3), 3);
    EXPECT_EQ(p.GetMax(1, 1), 0);
    // For an empty range the absolute extremes return their starting values. The float min() is
    // the smallest positive normal number, not a negative one, so neither result is 0.
    EXPECT_EQ(p.GetMaxAbs(1, 1), std::numeric_limits<float>::min());
    EXPECT_EQ(p.GetMinAbs(1, 1), std::numeric_limits<float>::max());
    EXPECT_EQ(p.GetMaxAbsIndex(0, 3), 1u);
    // An empty range answers with its left index.
    EXPECT_EQ(p.GetMaxAbsIndex(2, 2), 2u);
    EXPECT_EQ(p.GetRange(0, 2), 8);
    // GetRange takes the count as a right end outside the array and gives 0, although
    // GetMaxAbsIndex accepts the same bounds.
    EXPECT_EQ(p.GetRange(0, 3), 0);
    EXPECT_EQ(p.GetDifference(0, 1), 8);
}

TEST_F(ParameterStatistics, MedianVarianceAndStatistics)
{
    Fill({5, 1, 4, 2});
    // Sorted, the values are 1, 2, 4, 5; with an even number the upper of the two middle ones is
    // taken, not their average. The right end is included, so 4 is already out of range.
    EXPECT_EQ(p.GetMedian(0, 3), 4);
    EXPECT_EQ(p.GetMedian(2, 2), 4);
    EXPECT_THROW(p.GetMedian(0, 4), std::out_of_range);

    Fill({1, 3});
    // The third argument is the centre of the deviations, not computed from the values: (1 + 9) /
    // 2 = 5 about 0.
    EXPECT_DOUBLE_EQ(p.GetVariance(0, 1, 0), 5);
    EXPECT_DOUBLE_EQ(p.GetStdDev(0, 1, 0), std::sqrt(5.0));
    EXPECT_DOUBLE_EQ(p.GetStdDev(0), std::sqrt(5.0));

    Fill({1, 2, 3});
    // The right end counts here, so all three points take part: the variance is (1 + 0 + 1) / 3.
    const VParameterStatistics s = p.GetStatistics(0, 2, [](std::uint64_t) { return true; });
    EXPECT_EQ(s.count, 3u);
    EXPECT_DOUBLE_EQ(s.mean, 2);
    EXPECT_DOUBLE_EQ(s.median, 3);
    EXPECT_DOUBLE_EQ(s.max, 3);
    EXPECT_DOUBLE_EQ(s.min, 1);
    EXPECT_DOUBLE_EQ(s.variance, 2.0 / 3);
    EXPECT_DOUBLE_EQ(p.GetVarianceIf(0, 2, [](std::uint64_t) { return true; }), 2.0 / 3);
    // When the predicate admits no point, the count and the minimum are both 0, so the count has
    // to be looked at first.
    const VParameterStatistics none = p.GetStatistics(0, 2, [](std::uint64_t) { return false; });
    EXPECT_EQ(none.count, 0u);
    EXPECT_EQ(none.min, 0);
}

TEST_F(ParameterStatistics, PredicatesAndCorruptPoints)
{
    Fill({1, 2, 3, 4});
    // The predicate receives the index, not the value: it picks points 0 and 2, which hold 1 and
    // 3.
    auto even = [](std::uint64_t i) { return i % 2 == 0; };
    EXPECT_DOUBLE_EQ(p.GetPercentIf(0, 3, even), 50);
    EXPECT_DOUBLE_EQ(p.GetCountIf(0, 3, even), 2);
    EXPECT_DOUBLE_EQ(p.GetMaxIf(0, 3, even), 3);
    EXPECT_DOUBLE_EQ(p.GetMinIf(0, 3, even), 1);
    EXPECT_DOUBLE_EQ(p.GetMeanIf(0, 3, even), 2);
    EXPECT_EQ(p.GetMaxIf(0, 3, [](std::uint64_t) { return false; }), 0);

    p.SetCorrupt(1, true);
    p.SetCorrupt(2, true);
    EXPECT_EQ(p.GetCorruptCount(0, 3), 2u);
    // A range turned round counts no points, and the one-point range below gives 0 percent
    // although point 2 is marked.
    EXPECT_EQ(p.GetCorruptCount(3, 2), 0u);
    EXPECT_DOUBLE_EQ(p.GetCorruptPercent(0, 3), 50);
    EXPECT_EQ(p.GetCorruptPercent(2, 2), 0);
    // Points 0 and 3 are left, so the mean is (1 + 4) / 2 = 2.5, and each lies 1.5 from it.
    EXPECT_DOUBLE_EQ(p.GetMeanOfValid(0, 3), 2.5);
    EXPECT_FLOAT_EQ(p.GetMeanOfValidFloat(0, 3), 2.5f);
    EXPECT_DOUBLE_EQ(p.GetStdDevOfValid(0, 3, 2.5), 1.5);
    EXPECT_FLOAT_EQ(p.GetMaxOfValidFloat(0, 3), 4);
    const zel::interval<double> upToThree(0, 3, false, true);
    EXPECT_DOUBLE_EQ(p.GetPercentInIntervalIf(0, 3, upToThree, [](std::uint64_t) { return true; }), 50);

    Fill({-3, -1});
    p.SetCorrupt(0, true);
    std::uint64_t index = 99;
    // The valid point holds -1, yet the maximum is 0 and the index keeps its 99. A caller that
    // needs the index has to preset it to tell whether a point was found.
    EXPECT_EQ(p.GetMaxOfValid(0, 1, &index), 0);
    EXPECT_EQ(index, 99u);
}

TEST_F(ParameterStatistics, SignOfSampledValues)
{
    Fill({-1, -2, 5});
    // Two of the three values are negative, so the result is not the sign of the majority. It is 0
    // both for all zeros and for an array that is not loaded.
    EXPECT_EQ(p.GetSign(), 1);
    Fill({0, 0});
    EXPECT_EQ(p.GetSign(), 0);
    p.Unload();
    EXPECT_EQ(p.GetSign(), 0);
}

TEST_F(ParameterStatistics, DistributionAddsEachPointStep)
{
    Fill({0.2f, 0.7f, 1.5f});
    FillCoords();
    // With bins of width 1, the values 0.2 and 0.7 fall into the first and 1.5 into the second.
    // Each point adds 1, the distance between coordinates; the last one does so too, which makes 3
    // in all over a stretch of 2 m.
    const VDistribution bins = p.GetDistribution(0, 2, 1, coords, -1);
    ASSERT_EQ(bins.size(), 2u);
    auto it = bins.begin();
    EXPECT_EQ(it->first, zel::interval<double>(0, 1, false, true));
    EXPECT_DOUBLE_EQ(it->second, 2);
    ++it;
    EXPECT_EQ(it->first, zel::interval<double>(1, 2, false, true));
    EXPECT_DOUBLE_EQ(it->second, 1);
}

TEST_F(ParameterStatistics, LineEquationNeedsTwoPoints)
{
    Fill({1, 3, 5});
    FillCoords();
    // The points (0, 1), (1, 3) and (2, 5) lie on one line, so the fit and the chord between the
    // end points must agree on a slope of 2.
    EXPECT_DOUBLE_EQ(LineSlope(p.GetLineEquation(0, 2, coords)), 2);
    EXPECT_DOUBLE_EQ(LineSlope(p.GetChord(0, 2, coords)), 2);
    try
    {
        p.GetLineEquation(1, 1, coords);
        FAIL() << "no error for a one-point fit";
    }
    catch (const std::runtime_error& e)
    {
        const std::string expected =
            WStringToString(L"Невозможно получить уравнение прямой") + " ParameterStatistics.cpp:";
        // Searching from position 0 only makes this a test for a prefix, so whatever follows the
        // colon after the file name is free to change.
        EXPECT_EQ(std::string(e.what()).rfind(expected, 0), 0u) << e.what();
    }
}

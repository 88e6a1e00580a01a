/*
 * Checks the searches and arithmetic on coordinate, counter and parameter arrays with small
 * hand-computed inputs. The Fill helpers create an array and load its values; the tests then look
 * up indices, shift and scale values, or derive timestamps from speed and coordinate. Several
 * tests edit one array step by step, so an expected value there depends on the edits before it.
 * Lookups report a failure as BAD_INDEX, while a clamped lookup falls back to the nearest end of a
 * non-empty array.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VParameter.h"

namespace
{

void Fill(VAbsCoordData& coords, const std::vector<double>& values)
{
    // The third argument of Create is the value the new items start with; the loop then overwrites
    // each one.
    coords.Create(values.size(), 0, 0.0);
    for (std::size_t i = 0; i < values.size(); ++i)
        coords.GetItem(i) = values[i];
}

void Fill(VParameter& parameter, const std::vector<float>& values)
{
    parameter.Create(values.size(), 0, 0.0f);
    parameter.SetValues(values);
}

std::vector<float> Values(const VParameter& parameter)
{
    return {parameter.GetValues().begin(), parameter.GetValues().end()};
}

} // namespace

TEST(CoordinateLookup, FindIndexByInterpolation)
{
    VAbsCoordData even;
    Fill(even, {0, 1, 2, 3});
    VAbsCoordData uneven;
    Fill(uneven, {0, 10, 11, 12});
    struct Case
    {
        const VAbsCoordData* coords;
        double x;
        VClamp clamp;
        std::uint64_t index;
    };
    // Between two points the result may be either neighbour: 1.5 in the even array gives the lower
    // index 1, while 5, halfway between 0 and 10 in the uneven one, gives the upper index 1.
    // Callers must not take the result for the lower bound.
    const std::vector<Case> cases{
        {&even, 1.5, VClamp::Off, 1}, {&even, -1, VClamp::Off, BAD_INDEX}, {&even, -1, VClamp::On, 0},
        {&even, 5, VClamp::On, 3},    {&even, 5, VClamp::Off, BAD_INDEX},  {&even, 2, VClamp::Off, 2},
        {&even, 3, VClamp::Off, 3},   {&uneven, 5, VClamp::Off, 1},        {&even, NAN, VClamp::Off, BAD_INDEX},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(c.coords->FindIndex(c.x, c.clamp), c.index);
    }
    VAbsCoordData empty;
    // Clamping has no end to fall back on in an empty array, so the result is still BAD_INDEX.
    EXPECT_EQ(empty.FindIndex(0, VClamp::On), BAD_INDEX);
}

// Coordinates that grow geometrically defeat interpolation alone: every coordinate between two points still
// finds one of them, and every point itself.
TEST(CoordinateLookup, FindIndexOnUnevenCoordinates)
{
    std::vector<double> values;
    for (int i = 0; i < 200; ++i)
        values.push_back(std::pow(1.2, i));
    VAbsCoordData coords;
    Fill(coords, values);
    for (std::uint64_t i = 0; i + 1 < values.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(coords.FindIndex(values[i], VClamp::Off), i);
        const std::uint64_t found = coords.FindIndex((values[i] + values[i + 1]) / 2, VClamp::Off);
        EXPECT_TRUE(found == i || found == i + 1) << found;
    }
    VAbsCoordData infinite;
    // With infinite ends the proportion (x - first) / (last - first) is infinity over infinity,
    // not a number, so the search has to manage without it.
    Fill(infinite, {-INFINITY, 0, 1, INFINITY});
    const std::uint64_t between = infinite.FindIndex(0.5, VClamp::Off);
    EXPECT_TRUE(between == 1 || between == 2) << between;
}

TEST(CoordinateLookup, NeighboursAndRanges)
{
    VAbsCoordData c;
    Fill(c, {0, 1, 2, 3});
    // Before and After are strict: an exact hit on 2 gives its neighbours 1 and 3, not index 2
    // itself.
    EXPECT_EQ(c.FindIndexBefore(2, VClamp::Off), 1u);
    EXPECT_EQ(c.FindIndexAfter(2, VClamp::Off), 3u);
    EXPECT_EQ(c.FindIndexBefore(0, VClamp::On), 0u);
    EXPECT_EQ(c.FindIndexBefore(0, VClamp::Off), BAD_INDEX);
    EXPECT_EQ(c.FindIndexAfter(3, VClamp::On), 3u);
    EXPECT_EQ(c.FindIndexAfter(3, VClamp::Off), BAD_INDEX);
    // The window is 1.5 ± 1, from 0.5 to 2.5; both returned indices are inside it, so the range is
    // inclusive.
    const auto range = c.GetIndexRange(1.5, 1, VClamp::Off);
    EXPECT_EQ(range.left, 1u);
    EXPECT_EQ(range.right, 2u);

    VAbsCoordData other;
    Fill(other, {0.5, 2.5, 7});
    // The index belongs to the other array and is translated into this one: other[1] is 2.5, which
    // lies between items 2 and 3 here.
    std::uint64_t index = 1;
    EXPECT_TRUE(c.MapIndex(index, other));
    EXPECT_TRUE(index == 2 || index == 3);
    // other[2] is 7, beyond the last coordinate 3, so mapping fails and the index keeps its old
    // value.
    index = 2;
    EXPECT_FALSE(c.MapIndex(index, other));
    EXPECT_EQ(index, 2u);
    index = 5;
    EXPECT_FALSE(c.MapIndex(index, other));
}

TEST(CoordinateLookup, MeanStepsAndCorrections)
{
    VAbsCoordData c;
    Fill(c, {0, 1, 2});
    EXPECT_DOUBLE_EQ(c.GetMeanStep(), 1);
    EXPECT_DOUBLE_EQ(c.GetMeanStepOfDifferences(), 1);
    EXPECT_DOUBLE_EQ(c.GetMeanStepBetween(1, 2), 1);
    EXPECT_EQ(c.GetMeanStepBetween(2, 2), 0);
    // The first argument shifts all items by 1; the second adds 10 thousandths per step, so item 2
    // becomes 2 + 1 + 0.02.
    c.CorrectLinear(1, 10);
    EXPECT_DOUBLE_EQ(c.GetItem(0), 1);
    EXPECT_DOUBLE_EQ(c.GetItem(1), 2.01);
    EXPECT_DOUBLE_EQ(c.GetItem(2), 3.02);
    // Offset returns the number of items it moved; the array is now 0, 1.01, 2.02.
    EXPECT_EQ(c.Offset(-1), 3u);
    c.Stretch(10);
    // Item 2 gains two steps of 0.01, from 2.02 to 2.04. One percent of its coordinate would give
    // 2.0402 and fail here.
    EXPECT_DOUBLE_EQ(c.GetItem(2), 2.04);
    c.SubtractLine(HorizontalLine(0.5));
    EXPECT_DOUBLE_EQ(c.GetItem(0), -0.5);
    VPiecewise correction;
    // The correction rises by 0.1 per unit from 0 at -10, so at -0.5 it is 9.5 * 0.1 = 0.95.
    correction.FitSamples({{-10, 0}, {10, 2}}, VPiecewiseBounds::Bounded);
    c.SubtractPiecewise(correction);
    EXPECT_DOUBLE_EQ(c.GetItem(0), -0.5 - 0.95);

    VAbsCoordData one;
    Fill(one, {5});
    // One point has no step, so the mean is not a number and the linear correction leaves the
    // point alone; an empty array throws instead.
    EXPECT_TRUE(std::isnan(one.GetMeanStep()));
    one.CorrectLinear(1, 10);
    EXPECT_EQ(one.GetItem(0), 5);
    VAbsCoordData none;
    EXPECT_THROW(none.GetMeanStep(), std::out_of_range);
}

TEST(CoordinateLookup, StepStatisticsText)
{
    VAbsCoordData c;
    Fill(c, {0, 0.25, 0.5, 0.75});
    // Steps are printed multiplied by 100: 0.25 appears as 25.
    EXPECT_EQ(c.GetStepStatisticsText(), L"мин.: 25 макс.: 25  ср.: 25 мед.: 25 дисп.: 0");
}

TEST(CounterLookup, FindValueInAscendingAndDescendingCounters)
{
    VDPPData up;
    up.Create(3, 0, 0);
    up.GetItem(0) = 10;
    up.GetItem(1) = 20;
    up.GetItem(2) = 30;
    EXPECT_EQ(up.FindValue(20), 1u);
    // A value between two counters gives the first one that has reached or passed it in the
    // direction of counting: 25 gives 30 when ascending, and 20 when descending.
    EXPECT_EQ(up.FindValue(25), 2u);
    EXPECT_EQ(up.FindValue(5), BAD_INDEX);
    EXPECT_EQ(up.FindValue(31), BAD_INDEX);
    VDPPData down;
    down.Create(3, 0, 0);
    down.GetItem(0) = 30;
    down.GetItem(1) = 20;
    down.GetItem(2) = 10;
    EXPECT_EQ(down.FindValue(25), 1u);
    EXPECT_EQ(down.FindValue(10), 2u);
    VDPPData empty;
    EXPECT_EQ(empty.FindValue(1), BAD_INDEX);
}

TEST(ValueEdits, ShiftsAndScales)
{
    VParameter p;
    Fill(p, {1, 2, 3, 4});
    // A positive shift moves values towards the end and repeats the first one in the gap; a
    // negative shift repeats the last.
    p.ShiftValues(2);
    EXPECT_EQ(Values(p), (std::vector<float>{1, 1, 1, 2}));
    Fill(p, {1, 2, 3, 4});
    p.ShiftValues(-1);
    EXPECT_EQ(Values(p), (std::vector<float>{2, 3, 4, 4}));
    // A shift by the whole length or more changes nothing, rather than filling the array with the
    // edge value.
    p.ShiftValues(4);
    EXPECT_EQ(Values(p), (std::vector<float>{2, 3, 4, 4}));

    Fill(p, {1, 2, 3});
    p.ShiftValuesPadded(-1, VShiftPadding::MinusOne);
    EXPECT_EQ(Values(p), (std::vector<float>{2, 3, -1}));
    p.ShiftValuesPadded(1, VShiftPadding::EdgeValue);
    EXPECT_EQ(Values(p), (std::vector<float>{2, 2, 3}));
    p.ShiftValuesPadded(4, VShiftPadding::EdgeValue);
    EXPECT_EQ(Values(p), (std::vector<float>{2, 2, 3}));
    // The edits run in turn: 2, 2, 3 becomes 4, 4, 6, then 5, 5, 7, and is then reversed.
    p.MultiplyValues(2);
    p.AddToValues(1);
    p.ReverseValues();
    EXPECT_EQ(Values(p), (std::vector<float>{7, 5, 5}));

    VDPPData counter;
    counter.Create(3, 0, 7);
    counter.GetItem(0) = 1;
    counter.ShiftValues(1);
    EXPECT_EQ(counter.GetValues(), (VParameterValues<std::uint32_t>{1, 1, 7}));
}

TEST(ValueEdits, EditsResetTheNonZeroCache)
{
    VParameter p;
    Fill(p, {0, 1, 1});
    // This call fills the cache with index 1. After the shift the values are 1, 1, 1, and a stale
    // cache would still answer 1.
    EXPECT_EQ(p.GetFirstNonZeroIndex(), 1u);
    p.ShiftValuesPadded(-1, VShiftPadding::EdgeValue);
    EXPECT_EQ(p.GetFirstNonZeroIndex(), 0u);
}

TEST(Timestamps, CalculatedFromSpeedAndCoordinate)
{
    VParameter speed;
    Fill(speed, {36, 36, 72});
    VAbsCoordData coords;
    Fill(coords, {0, 10, 25});
    VTimestampData stamps;
    ASSERT_TRUE(stamps.Calculate(speed, coords));
    // 36 km/h is 10 m/s, so the first 10 m take 1 s. The next 15 m are driven at the mean of 10
    // and 20 m/s, again 1 s.
    EXPECT_EQ(Values(stamps), (std::vector<float>{0, 1, 2}));
    EXPECT_TRUE(stamps.message.empty());

    // A stop: the car stands at 10 m, then moves on; the time of the stop is not known, the stamps stay
    // finite and go on from the last one.
    VParameter stopping;
    Fill(stopping, {36, 0, 0, 36});
    VAbsCoordData stopCoords;
    Fill(stopCoords, {0, 10, 10, 20});
    VTimestampData stopStamps;
    ASSERT_TRUE(stopStamps.Calculate(stopping, stopCoords));
    // 10 m at the mean of 10 and 0 m/s take 2 s. The standing step would be 0 / 0, so it adds no
    // time, and the last 10 m add 2 s more.
    EXPECT_EQ(Values(stopStamps), (std::vector<float>{0, 2, 2, 4}));

    VTimestampData mismatched;
    VParameter shortSpeed;
    Fill(shortSpeed, {36});
    // One speed against three coordinates: arrays of different length are refused, with a message
    // and loaded left false.
    EXPECT_FALSE(mismatched.Calculate(shortSpeed, coords));
    EXPECT_EQ(mismatched.message, L"Необходимый параметр не загружен");
    EXPECT_FALSE(mismatched.loaded);
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"

#include "calclib/signal/VFindExtremum.h"
#include "calclib/signal/VFindWave.h"
#include "calclib/signal/VWaveFilter.h"
#include "calclib/signal/tests/RunStage.h"

namespace
{

// Points one metre apart from coordinate 0, with the corrupt flag at the given indices.
VPointSequence Points(const std::vector<double>& values, const std::vector<std::size_t>& corrupt = {})
{
    VPointSequence points;
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        VPoint point;
        point.coord = static_cast<double>(i);
        point.value = values[i];
        for (std::size_t c : corrupt)
            point.corrupt = point.corrupt != 0 || c == i ? 1 : 0;
        points.push_back(point);
    }
    return points;
}

// Puts every input into the finder, ends the stream (Clear, then Flush) and takes all it gives out.
std::vector<VExtremumPtr> Extremums(const VPointSequence& points, double halfWindow, double bufferLength)
{
    VFindExtremum finder(halfWindow, bufferLength);
    return RunStage(finder, points);
}

const std::vector<double> ONE_WAVE{0, 1, 2, 5, 2, 1, 0, -1, -4, -1, 0, 0};

} // namespace

TEST(FindExtremum, FindsStrictPeaksAndTroughs)
{
    const auto found = Extremums(Points(ONE_WAVE), 2.5, 5);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->point.coord, 3);
    EXPECT_EQ(found[0]->sign, 1);
    EXPECT_EQ(found[1]->point.coord, 8);
    EXPECT_EQ(found[1]->sign, -1);
    EXPECT_FALSE(found[0]->points.empty());
}

TEST(FindExtremum, PlateausCorruptWindowsAndShortStreams)
{
    // Two equal tops side by side are both maxima; three in a row leave the middle one out. The zeros at
    // the foot of the bump are minima: strictly below the bump on one side.
    const auto pair = Extremums(Points({0, 0, 0, 1, 3, 3, 2, 1, 0, 0, 0, 0, 0, 0}), 2.5, 5);
    ASSERT_EQ(pair.size(), 4u);
    EXPECT_EQ(pair[0]->point.coord, 2);
    EXPECT_EQ(pair[0]->sign, -1);
    EXPECT_EQ(pair[1]->point.coord, 4);
    EXPECT_EQ(pair[1]->sign, 1);
    EXPECT_EQ(pair[2]->point.coord, 5);
    EXPECT_EQ(pair[2]->sign, 1);
    EXPECT_EQ(pair[3]->point.coord, 8);
    const auto triple = Extremums(Points({0, 0, 0, 1, 3, 3, 3, 1, 0, 0, 0, 0, 0, 0}), 2.5, 5);
    ASSERT_EQ(triple.size(), 4u);
    EXPECT_EQ(triple[1]->point.coord, 4);
    EXPECT_EQ(triple[2]->point.coord, 6);
    // A corrupt point in the window keeps the peak out.
    const auto corrupt = Extremums(Points(ONE_WAVE, {4}), 2.5, 5);
    ASSERT_EQ(corrupt.size(), 1u);
    EXPECT_EQ(corrupt[0]->point.coord, 8);
    // A stream whose span never exceeds the buffer length yields nothing.
    EXPECT_TRUE(Extremums(Points(ONE_WAVE), 2.5, 20).empty());
}

namespace
{

// The classification of point i over the whole series, straight from its definition: 2 or more points on
// each side within the half-window (before: at most, after: less than), none corrupt, and the value
// strictly beyond one side and not behind the other.
std::int32_t ClassifyDirectly(const VPointSequence& points, std::size_t i, double halfWindow)
{
    std::vector<double> left;
    std::vector<double> right;
    bool corrupt = points[i].corrupt != 0;
    for (std::size_t k = i; k-- > 0 && points[i].coord - points[k].coord <= halfWindow;)
    {
        left.push_back(points[k].value);
        corrupt = corrupt || points[k].corrupt != 0;
    }
    for (std::size_t k = i + 1; k < points.size() && points[k].coord - points[i].coord < halfWindow; ++k)
    {
        right.push_back(points[k].value);
        corrupt = corrupt || points[k].corrupt != 0;
    }
    if (left.size() < 2 || right.size() < 2 || corrupt)
        return 0;
    const double v = points[i].value;
    auto all = [](const std::vector<double>& side, auto test) { return std::all_of(side.begin(), side.end(), test); };
    auto ge = [v](double w) { return w >= v; };
    auto gt = [v](double w) { return w > v; };
    auto le = [v](double w) { return w <= v; };
    auto lt = [v](double w) { return w < v; };
    if ((all(left, ge) && all(right, gt)) || (all(left, gt) && all(right, ge)))
        return -1;
    if ((all(left, le) && all(right, lt)) || (all(left, lt) && all(right, le)))
        return 1;
    return 0;
}

} // namespace

TEST(FindExtremum, AgreesWithTheDefinitionOnRandomSeries)
{
    // Small integer values make plateaus and ties common; some points corrupt, some not a number.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> level(0, 4);
    std::uniform_int_distribution<int> percent(0, 99);
    for (int series = 0; series < 20; ++series)
    {
        std::vector<double> values(300);
        std::vector<std::size_t> corrupt;
        for (std::size_t i = 0; i < values.size(); ++i)
        {
            values[i] = percent(random) < 2 ? NAN : level(random);
            if (percent(random) < 3)
                corrupt.push_back(i);
        }
        const VPointSequence points = Points(values, corrupt);
        std::vector<std::pair<double, std::int32_t>> expected;
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            if (const std::int32_t sign = ClassifyDirectly(points, i, 2.5); sign != 0)
                expected.emplace_back(points[i].coord, sign);
        }
        std::vector<std::pair<double, std::int32_t>> found;
        for (const VExtremumPtr& extremum : Extremums(points, 2.5, 10))
            found.emplace_back(extremum->point.coord, extremum->sign);
        ASSERT_EQ(found, expected) << series;
    }
}

TEST(FindWave, PairsTheNewExtremumWithTheRecentOnes)
{
    VFindWave finder(10, 0, VFindWave::CHECK_INTERMEDIATE);
    const std::vector<VWavePtr> waves = RunStage(finder, Extremums(Points(ONE_WAVE), 2.5, 5));
    // One zero-length wave per extremum, newest first, then the wave from the peak to the trough.
    ASSERT_EQ(waves.size(), 3u);
    EXPECT_EQ(waves[0]->first.coord, waves[0]->second.coord);
    EXPECT_EQ(waves[1]->first.coord, 8);
    EXPECT_EQ(waves[2]->first.coord, 3);
    EXPECT_EQ(waves[2]->second.coord, 8);
    // The wave's points come from the trough's buffer (which by then starts at the peak), up to 1 m past
    // the wave's end.
    EXPECT_EQ(waves[2]->points.front().coord, 3);
    EXPECT_EQ(waves[2]->points.back().coord, 9);
}

namespace
{

VExtremumPtr Extremum(double coord, double value, std::int32_t sign, std::int32_t skip = 0)
{
    auto extremum = std::make_shared<VExtremum>();
    extremum->point.Init(coord, value);
    extremum->sign = sign;
    extremum->skip = skip;
    extremum->points = Points({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    return extremum;
}

std::vector<std::pair<double, double>> Ends(const std::vector<VWavePtr>& waves)
{
    std::vector<std::pair<double, double>> ends;
    for (const VWavePtr& wave : waves)
        ends.emplace_back(wave->first.coord, wave->second.coord);
    return ends;
}

VWavePtr Wave(double x1, double y1, double x2, double y2)
{
    VPoint a;
    a.Init(x1, y1);
    VPoint b;
    b.Init(x2, y2);
    return MakeWave(a, b, {});
}

} // namespace

TEST(FindWave, TheIntermediateCheckAndSkippedExtremums)
{
    // max 10 @0, min 0 @2, max 5 @4, min 8 @6 (above the first minimum), max 12 @8.
    const std::vector<VExtremumPtr> extremums{Extremum(0, 10, 1), Extremum(2, 0, -1),    Extremum(4, 5, 1),
                                              Extremum(6, 8, -1), Extremum(7, 99, 1, 1), Extremum(8, 12, 1)};
    using Pairs = std::vector<std::pair<double, double>>;
    VFindWave checked(10, 0, VFindWave::CHECK_INTERMEDIATE);
    // For the minimum at 6 the pair (4, 6) is not proper (5 is not above 8) and comes out, (0, 6) is crossed
    // by the minimum 0 at 2 and is dropped. For the maximum at 8 nothing crosses (2, 8) (5 and 8 lie within
    // 0..12); the same-sign pairs (0, 8) and (4, 8) are not proper and always come out.
    EXPECT_EQ(Ends(RunStage(checked, extremums)), (Pairs{{0, 0},
                                                         {2, 2},
                                                         {0, 2},
                                                         {4, 4},
                                                         {2, 4},
                                                         {0, 4},
                                                         {6, 6},
                                                         {4, 6},
                                                         {2, 6},
                                                         {8, 8},
                                                         {6, 8},
                                                         {4, 8},
                                                         {2, 8},
                                                         {0, 8}}));
    VFindWave strict(10, 0, VFindWave::CHECK_INTERMEDIATE);
    const auto noCross =
        Ends(RunStage(strict, std::vector<VExtremumPtr>{Extremum(0, 10, 1), Extremum(2, 0, -1), Extremum(6, 8, -1)}));
    EXPECT_EQ(noCross, (Pairs{{0, 0}, {2, 2}, {0, 2}, {6, 6}, {2, 6}}));
    VFindWave unchecked(10, 0, 0);
    EXPECT_EQ(RunStage(unchecked, std::vector<VExtremumPtr>{Extremum(0, 10, 1), Extremum(2, 0, -1), Extremum(6, 8, -1)})
                  .size(),
              6u);
    // Height below the minimum or length above the maximum: not checked, so emitted.
    VFindWave high(10, 20, VFindWave::CHECK_INTERMEDIATE);
    EXPECT_EQ(
        RunStage(high, std::vector<VExtremumPtr>{Extremum(0, 10, 1), Extremum(2, 0, -1), Extremum(6, 8, -1)}).size(),
        6u);
    // A proper pair longer than the maximal length is not checked and comes out; then the window drops the
    // extremums more than 3 m behind the newest.
    VFindWave shortWindow(3, 0, VFindWave::CHECK_INTERMEDIATE);
    EXPECT_EQ(Ends(RunStage(shortWindow, std::vector<VExtremumPtr>{Extremum(0, 10, 1), Extremum(2, 0, -1),
                                                                   Extremum(6, 8, -1), Extremum(7, 9, 1)})),
              (Pairs{{0, 0}, {2, 2}, {0, 2}, {6, 6}, {2, 6}, {0, 6}, {7, 7}, {6, 7}}));
}

TEST(FindWave, AWaveEndingNearTheLastPointComesOutAtTheEndOfData)
{
    // Peaks of 10 at 4 and 20, troughs at 12 (-10) and 26 (-20). The trough at 26 lies within the buffer
    // length of the end, so it is only examined when the extremum finder is cleared; the waves ending there
    // come out then, and the filter holds its last cluster until it is cleared in turn.
    std::vector<double> values;
    for (int i = 0; i < 30; ++i)
        values.push_back(std::round(10 * std::sin(i * 3.14159265358979 / 8)));
    values[26] = -20;
    VFindExtremum extremums(2.5, 5);
    VFindWave waves(30, 5, VFindWave::CHECK_INTERMEDIATE);
    VWaveFilter filter(VWaveFilterMode::Enabled, 100, 100);
    VDummyProcessor<VWavePtr> out;
    for (const VPoint& point : Points(values))
    {
        extremums.Put(point);
        PumpTo(PumpTo(PumpTo(extremums, waves), filter), out);
    }
    using Pairs = std::vector<std::pair<double, double>>;
    const Pairs beforeEnd{{4, 4}, {12, 12}, {4, 12}, {20, 20}};
    EXPECT_EQ(Ends(RunStage(out, std::vector<VWavePtr>{})), beforeEnd);

    extremums.Clear();
    FlushAndPump(extremums, waves);
    waves.Clear();
    FlushAndPump(waves, filter);
    filter.Clear();
    const Pairs atEnd{{12, 20}, {4, 20}, {26, 26}, {20, 26}, {12, 26}, {4, 26}};
    const auto last = RunStage(filter, std::vector<VWavePtr>{});
    EXPECT_EQ(Ends(last), atEnd);
    EXPECT_EQ(last[3]->second.value, -20);
    // The wave's points reach 1 m past both ends within the trough's buffer.
    EXPECT_EQ(last[3]->points.front().coord, 21);
    EXPECT_EQ(last[3]->points.back().coord, 27);
}

TEST(WaveFilter, ClustersOfOverlappingWavesAndOppositeWavesInside)
{
    using Pairs = std::vector<std::pair<double, double>>;
    // A falling wave 0..10 holding a rising one 3..5 of height 4; a wave 10..20 that only touches it.
    const std::vector<VWavePtr> input{Wave(0, 10, 10, 0), Wave(3, 0, 5, 4), Wave(10, 0, 20, 0), Wave(10, 0, 20, 5)};
    VWaveFilter disabled(VWaveFilterMode::Disabled, 1, 1);
    disabled.Put(input[0]);
    EXPECT_TRUE(disabled.HasData());
    EXPECT_EQ(Ends(RunStage(disabled, input)), (Pairs{{0, 10}, {0, 10}, {3, 5}, {10, 20}, {10, 20}}));

    struct Case
    {
        double minHeight;
        double minLength;
        Pairs expected;
    };
    // Significant by height (4 ≥ 4) or by length (2 ≥ 2): the outer wave is dropped. Equal ranges (10..20
    // twice) do not overlap, so each closes the cluster before it.
    const std::vector<Case> cases{
        {4, 100, {{3, 5}, {10, 20}, {10, 20}}},
        {100, 2, {{3, 5}, {10, 20}, {10, 20}}},
        {4.5, 2.5, {{0, 10}, {3, 5}, {10, 20}, {10, 20}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.minHeight);
        VWaveFilter filter(VWaveFilterMode::Enabled, c.minHeight, c.minLength);
        filter.Put(input[0]);
        filter.Put(input[1]);
        EXPECT_FALSE(filter.HasData());
        EXPECT_EQ(Ends(RunStage(filter, std::vector<VWavePtr>(input.begin() + 2, input.end()))), c.expected);
    }
}

TEST(WaveFilter, TheHistoryForgetsWavesMoreThan100MetresBack)
{
    // A significant rising wave at 0..2 lies inside the long falling wave that comes last; it is forgotten
    // only when a wave more than 100 m further on (by mid coordinates) has been through a cluster.
    struct Case
    {
        double later;
        std::size_t expected;
    };
    for (const Case& c : std::vector<Case>{{200, 4}, {50, 3}})
    {
        SCOPED_TRACE(c.later);
        VWaveFilter filter(VWaveFilterMode::Enabled, 1, 100);
        const std::vector<VWavePtr> input{Wave(0, 0, 2, 5), Wave(c.later, 0, c.later + 0.5, 0), Wave(95, 0, 95, 0),
                                          Wave(-1, 5, 90, 0)};
        const auto out = RunStage(filter, input);
        ASSERT_EQ(out.size(), c.expected);
        EXPECT_EQ(out.back() == input.back(), c.expected == 4);
    }
}

TEST(WaveFilter, PendingWavesAreReportedOnDestruction)
{
    VLogCapture capture;
    {
        VWaveFilter filter(VWaveFilterMode::Enabled, 1, 1);
        filter.Put(Wave(0, 0, 1, 1));
    }
    {
        VFindWave finder(10, 0, 0);
        finder.Put(Extremum(0, 1, 1));
    }
    EXPECT_EQ(capture.Texts(LogLevelError), (std::vector<std::string>{"VWaveFilter: input buffer is not empty",
                                                                      "VFindWave: input buffer is not empty",
                                                                      "VFindWave: output buffer is not empty"}));
}

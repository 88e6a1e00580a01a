/*
 * Checks the stages that take points one at a time and hand results on through an output queue,
 * along with the point, the point sequences and the range condition they work with. A typical test
 * puts points in, calls Clear and Flush to end the data, then drains the queue and compares what
 * came out. Several expectations depend on when a result appears: a run or window is finished by
 * the point that no longer fits, and what is still open at the end is treated differently by the
 * different stages.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/numeric/RunningStatistics.h"
#include "calclib/signal/VConstantFilter.h"
#include "calclib/signal/VExcess.h"
#include "calclib/signal/VFindLSQ.h"
#include "calclib/signal/VRangeCondition.h"

namespace
{

// Flags default to a sound point on the main track. The sideway flag is set after the
// initialisation, so that call cannot overwrite it.
VPoint At(double coord, double value, std::uint8_t corrupt = 0, std::uint8_t sideway = 0)
{
    VPoint point;
    point.InitFlagged(coord, value, corrupt);
    point.sideway = sideway;
    return point;
}

VPointSequence Sequence(const std::vector<VPoint>& points)
{
    return VPointSequence(points.begin(), points.end());
}

// Takes results in the order they were found and leaves the queue empty. A stage destroyed with
// results still in it may log an error, as the last test shows.
template <typename Out> std::vector<Out> Drain(VDataOut<Out>& stage)
{
    std::vector<Out> found;
    for (; !stage.IsEmpty(); stage.Pop())
        found.push_back(stage.Front());
    return found;
}

// Feeds the points and ends the data. Clear comes before Flush and discards neither finished
// results nor an open run; Flush then lets a stage release what it still holds. With an empty list
// it just ends data that was put in earlier.
std::vector<VPoint> RunStage(VDataProcessor<VPoint, VPoint>& stage, const std::vector<VPoint>& points)
{
    for (const VPoint& point : points)
        stage.Put(point);
    stage.Clear();
    stage.Flush();
    return Drain(stage);
}

// |value| at least the threshold, and the run no longer than the given length (both ends closed).
VRangeCondition Above(double threshold, double maxLength = 1e9)
{
    return VRangeCondition(zel::interval<double>(threshold, 1e9), zel::interval<double>(0, maxLength));
}

} // namespace

TEST(PointSequence, OperationsPickTheEarlierOnTiesAndSkipCorruptValues)
{
    // Coordinates run downward; the middle coordinate 2 lies between points 3 and 1 at equal distance.
    const VPointSequence points = Sequence({At(4, 5), At(3, -7), At(1, 5, 1), At(0, -7)});
    EXPECT_EQ(PointDequeSpan(points), 4);
    EXPECT_EQ(PointDequeMidCoord(points), 2);
    EXPECT_EQ(PointDequeMiddlePoint(points).coord, 3);
    EXPECT_EQ(PointDequeRange(points), zel::interval<double>(0, 4, true, true));
    // The value 5 occurs at 4 and at 1; the earlier one in the sequence wins, not the one with the
    // smaller coordinate.
    EXPECT_EQ(PointDequeMaxPoint(points).coord, 4);
    EXPECT_EQ(PointDequeMinPoint(points).coord, 3);
    EXPECT_EQ(PointDequeMaxCoord(points), 4);
    EXPECT_EQ(PointDequeMaxAbsValue(points), 7);
    // Mean and population deviation of 5, -7, -7: the corrupt 5 is left out.
    EXPECT_DOUBLE_EQ(PointDequeMeanValid(points), -3);
    // The deviations from -3 are 8, -4 and -4: (64 + 16 + 16) / 3 = 32.
    EXPECT_DOUBLE_EQ(PointDequeRmsValid(points), std::sqrt(32.0));
    EXPECT_TRUE(PointDequeHasCorrupt(points));
    EXPECT_FALSE(PointDequeAllValid(points));
    EXPECT_TRUE(PointDequeAllValid(Sequence({At(0, 1)})));
    // A side-track point is not valid either, even without a corrupt mark.
    EXPECT_FALSE(PointDequeAllValid(Sequence({At(0, 1, 0, 1)})));
    EXPECT_TRUE(PointDequeAllValid({}));
    EXPECT_FALSE(PointDequeHasCorrupt({}));

    const VPointSequence corrupt = Sequence({At(0, 1, 1), At(1, 2, 1)});
    // Without a sound value there is no mean, so it is not a number, while the deviation is 0.
    // Callers have to expect this difference.
    EXPECT_TRUE(std::isnan(PointDequeMeanValid(corrupt)));
    EXPECT_EQ(PointDequeRmsValid(corrupt), 0);
    EXPECT_EQ(PointDequeRmsValid(Sequence({At(0, 3)})), 0);
}

TEST(PointSequence, AppendOrderedFollowsTheDirectionOfTheSource)
{
    struct Case
    {
        std::vector<VPoint> source;
        std::vector<double> expected;
    };
    // A rising source goes behind the target, another one in front of it. In both cases the source
    // keeps its own order and the target is not turned round.
    const std::vector<Case> cases{
        {{At(5, 0), At(6, 0)}, {1, 2, 5, 6}},
        {{At(6, 0), At(5, 0)}, {6, 5, 1, 2}},
        // Equal end coordinates count as not rising.
        {{At(7, 0), At(8, 0), At(7, 0)}, {7, 8, 7, 1, 2}},
        {{}, {1, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected.size());
        // Built anew for each case, because the call changes it.
        VPointSequence target = Sequence({At(1, 0), At(2, 0)});
        PointDequeAppendOrdered(target, Sequence(c.source));
        std::vector<double> coords;
        for (const VPoint& point : target)
            coords.push_back(point.coord);
        EXPECT_EQ(coords, c.expected);
    }
}

TEST(Point, InitClearsTheFieldsAfterTheValue)
{
    VPoint point;
    point.InitFull(1, 2, 1, 1, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(point.dpp, 3);
    EXPECT_EQ(point.GetTime(), 9);
    EXPECT_EQ(point.GetSideway(), 1);
    EXPECT_FALSE(point.IsValid());
    // The same point is used again on purpose: flags and extra fields of the earlier InitFull must
    // not survive.
    point.Init(10, 11);
    EXPECT_EQ(point.CopyXY().x, 10);
    EXPECT_EQ(point.CopyXY().y, 11);
    EXPECT_TRUE(point.IsValid());
    EXPECT_EQ(point.dpp, 0);
    EXPECT_EQ(point.time, 0);
}

TEST(RangeCondition, EndsCountAsTheirFlagsSay)
{
    struct Case
    {
        zel::interval<double> values;
        double value;
        bool expected;
    };
    // Reversed ends contain nothing even when both are closed, and an interval of one value needs
    // both ends closed to contain it.
    const std::vector<Case> cases{
        {{1, 2, true, true}, 1, true},   {{1, 2, false, true}, 1, false},   {{1, 2, true, false}, 2, false},
        {{1, 2, true, true}, 2, true},   {{1, 2, false, false}, 1.5, true}, {{2, 1, true, true}, 1.5, false},
        {{1, 1, false, true}, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        // The length 5 lies well inside 0 to 10, so the value interval alone decides; the second
        // check swaps the roles.
        EXPECT_EQ(VRangeCondition(c.values, zel::interval<double>(0, 10)).Test(c.value, 5), c.expected);
        // The same interval as the length interval.
        EXPECT_EQ(VRangeCondition(zel::interval<double>(-10, 10), c.values).Test(0, c.value), c.expected);
    }
}

TEST(FindExcess, RunsEndOnARejectedPointAndAtTheEndOfData)
{
    VFindExcess finder;
    const VRangeCondition condition = Above(3);
    // 4 5 | 1 | 6 | 0 0 | 7 8 9 — the last run is still open when the data ends.
    const std::vector<double> values{4, 5, 1, 6, 0, 0, 7, 8, 9};
    // The coordinate equals the index, so the runs cover 0 to 1, 3 alone, and 6 to 8. The corrupt
    // mark falls on the middle point of the last run.
    for (std::size_t i = 0; i < values.size(); ++i)
        finder.PutChecked(At(static_cast<double>(i), values[i], i == 7 ? 1 : 0), condition);
    EXPECT_TRUE(finder.HasData());
    finder.Clear();
    finder.Flush();
    // A second Flush must not deliver the last run again.
    finder.Flush();
    const auto excesses = Drain(finder);
    ASSERT_EQ(excesses.size(), 3u);
    EXPECT_EQ(excesses[0]->points.size(), 2u);
    EXPECT_EQ(excesses[1]->points.front().coord, 3);
    ASSERT_EQ(excesses[2]->points.size(), 3u);
    EXPECT_EQ(excesses[2]->points.back().coord, 8);
    // A corrupt point whose value passes joins the run.
    EXPECT_EQ(excesses[2]->points[1].corrupt, 1);
    EXPECT_TRUE(excesses[2]->companions.empty());
}

TEST(FindExcess, TheConditionSeesTheLengthFromTheFirstPointOfTheRun)
{
    VFindExcess finder;
    // Runs of at most 2 m: the point at 3 m ends the run 0..2 and is itself lost; 4 starts a new run.
    const VRangeCondition condition = Above(0, 2);
    // The companion lies at 100 m, far from the run; the lengths below show that its coordinate
    // plays no part in the condition.
    VPoint companion = At(100, 1);
    for (int i = 0; i < 6; ++i)
        finder.PutAcceleration(At(i, 1), condition, companion);
    finder.Flush();
    const auto excesses = Drain(finder);
    ASSERT_EQ(excesses.size(), 2u);
    EXPECT_EQ(excesses[0]->points.size(), 3u);
    // One companion is stored for each accepted point, so the two sequences stay equal in length.
    EXPECT_EQ(excesses[0]->companions.size(), 3u);
    EXPECT_EQ(excesses[1]->points.front().coord, 4);
    EXPECT_EQ(excesses[1]->points.back().coord, 5);
    EXPECT_EQ(VExcess::FromPoints(Sequence({At(0, 1)}))->points.size(), 1u);
}

TEST(ConstantFilter, EqualValuesCollapseToTheirMiddlePoint)
{
    VConstantFilter filter(10, VConstantFilterState::Active);
    filter.Put(At(0, 1));
    filter.Put(At(1, 1));
    filter.Put(At(2, 1));
    // A run of equal values gives nothing until a different value ends it, since its middle is not
    // known before.
    EXPECT_FALSE(filter.HasData());
    filter.Put(At(3, 2));
    ASSERT_TRUE(filter.HasData());
    EXPECT_EQ(filter.Front().coord, 1);
    filter.Pop();
    filter.Put(At(4, NAN));
    filter.Put(At(5, NAN));
    // No new points: this ends the data, so the last NaN is released by Flush.
    const auto rest = RunStage(filter, {});
    // 2 comes out when the first NaN arrives; NaN never equals NaN, so each NaN is a run of its own.
    ASSERT_EQ(rest.size(), 3u);
    EXPECT_EQ(rest[0].coord, 3);
    EXPECT_EQ(rest[2].coord, 5);
}

TEST(ConstantFilter, AStretchLongerThanTheLimitWarnsOnceAndSwitchesTheFilterOff)
{
    VLogCapture capture;
    VConstantFilter filter(2.5, VConstantFilterState::Active);
    std::vector<VPoint> points;
    for (int i = 0; i < 8; ++i)
        points.push_back(At(i, 0));
    // After switching itself off the filter no longer joins equal values, and the warning is not
    // repeated.
    const auto out = RunStage(filter, points);
    // 0..3 m exceeds 2.5 m: its middle point (1, the earlier of 1 and 2) comes out, then 4..7 pass as they are.
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0].coord, 1);
    EXPECT_EQ(out[1].coord, 4);
    EXPECT_FALSE(filter.IsActive());
    EXPECT_EQ(capture.Texts(LogLevelWarn), std::vector<std::string>{"Значение параметра не менялось на длине 3.00 м"});

    // An inactive filter passes the same eight equal points one by one.
    VConstantFilter off(2.5, VConstantFilterState::Inactive);
    EXPECT_EQ(RunStage(off, points).size(), points.size());
}

TEST(FindLSQ, SlopeOfTheWindowAtItsUpperMiddlePoint)
{
    // value = 2·coord + 1 with one corrupt and one side-track point.
    std::vector<VPoint> points;
    for (int i = 0; i < 8; ++i)
        points.push_back(At(i, 2 * i + 1, i == 1 ? 1 : 0, i == 6 ? 1 : 0));
    points[3].dpp = 33;
    VFindLSQ lsq(3);
    // The window is 3 m and the points are 1 m apart, so it holds four points: 0 to 3, then 1 to
    // 4, 2 to 5 and 3 to 6. The window 4 to 7 is never left and gives nothing.
    const auto out = RunStage(lsq, points);
    // Windows of four points, one per point that leaves; the last window stays in the finder.
    ASSERT_EQ(out.size(), 4u);
    for (const VPoint& point : out)
        EXPECT_DOUBLE_EQ(point.value, 2);
    // Of the points 0, 1, 2 and 3 the upper middle one is 2. The next result sits at 3 and takes
    // over its dpp of 33.
    EXPECT_EQ(out[0].coord, 2);
    EXPECT_EQ(out[1].dpp, 33);
    // Marks come from the whole window, not just from the middle point: window 0 to 3 holds the
    // corrupt point 1, window 2 to 5 does not. The side-track point 6 first appears in window 3 to
    // 6.
    EXPECT_EQ(out[0].corrupt, 1);
    EXPECT_EQ(out[2].corrupt, 0);
    EXPECT_EQ(out[2].sideway, 0);
    EXPECT_EQ(out[3].sideway, 1);

    VFindOtvod otvod(3);
    const auto ramps = RunStage(otvod, points);
    ASSERT_EQ(ramps.size(), 4u);
    // From 7 at point 3 to 13 at point 6: 6 / 3 = 2.
    EXPECT_DOUBLE_EQ(ramps[3].value, 2);
}

TEST(FindLSQ, SlopeIsTheRegressionLineOfEachWindow)
{
    // Rides far from the origin, forwards and backwards, with uneven steps and a stretch that turns back: each
    // slope is exactly the least-squares line of the window that the plain regression window gives.
    struct Ride
    {
        double start;
        double step;
        double window;
    };
    for (const Ride& ride : {Ride{512345.25, 0.25, 25}, Ride{812000.5, -0.2, 25}, Ride{1000, 0.5, 3}})
    {
        std::vector<VPoint> points;
        unsigned seed = 7;
        double coord = ride.start;
        for (int i = 0; i < 600; ++i)
        {
            // Unsigned arithmetic wraps without error, so the sequence is the same on each run.
            // The jitter taken from it stays below 0.25.
            seed = seed * 1103515245u + 12345u;
            const double jitter = static_cast<double>(seed >> 16 & 0xff) / 1024;
            // Points 300 to 449 run against the direction of the ride, which is why the window
            // test below uses the absolute distance.
            coord += (i / 150 == 2 ? -ride.step : ride.step) * (1 + jitter);
            points.push_back(At(coord, 1520 + 8 * std::sin(i / 17.0) + jitter, 0, 0));
        }
        std::vector<double> expected;
        VPointSequence window;
        for (const VPoint& point : points)
        {
            // The new point joins only after the points too far behind it have left, and each
            // leaving point yields one slope of the window as it stood before.
            while (!window.empty() && std::fabs(point.coord - window.front().coord) > ride.window)
            {
                // The sums are built from nothing for each window, so no rounding error is carried
                // along from the windows before it.
                VRegressionWindow sums;
                for (const VPoint& inside : window)
                    sums.Add(inside.CopyXY());
                const VLineEquation line = LinearRegressionLine(sums);
                // The line is a·x + b·y + c = 0, so its slope is -a / b.
                expected.push_back(line.a / -line.b);
                window.pop_front();
            }
            window.push_back(point);
        }
        VFindLSQ lsq(ride.window);
        const auto out = RunStage(lsq, points);
        ASSERT_EQ(out.size(), expected.size());
        // Exact equality, not a tolerance: a finder that updates its sums in a way that rounds
        // differently fails here, even far from the origin.
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i].value, expected[i]) << ride.start << " at " << i;
    }
}

TEST(FindLSQ, DegenerateWindows)
{
    // One point per window: LSQ gives 0, the ramp 0/0. Two points at one coordinate: epsilon denominator.
    VFindLSQ lsq(0.5);
    // With points 1 m apart and a window of 0.5 m each new point pushes out the one before, and
    // the last point stays inside.
    const auto single = RunStage(lsq, {At(0, 5), At(1, 7), At(2, 9)});
    ASSERT_EQ(single.size(), 2u);
    EXPECT_EQ(single[0].value, 0);
    VFindOtvod otvod(0.5);
    const auto ramps = RunStage(otvod, {At(0, 5), At(1, 7)});
    ASSERT_EQ(ramps.size(), 1u);
    EXPECT_TRUE(std::isnan(ramps[0].value));
    VFindLSQ same(0.5);
    // The point at 1 pushes out both points at 0: first the pair is measured, then the single
    // point left over.
    const auto flat = RunStage(same, {At(0, 5), At(0, 7), At(1, 7)});
    ASSERT_EQ(flat.size(), 2u);
    EXPECT_TRUE(std::isfinite(flat[0].value));
    EXPECT_EQ(flat[1].value, 0);
}

TEST(FindLSQ, UndrainedOutputIsReportedOnDestruction)
{
    VLogCapture capture;
    {
        // The inner block ends before the log is read, so the destructor has already run. The
        // second point pushes out the first, which leaves one result in the queue.
        VFindOtvod otvod(0.5);
        otvod.Put(At(0, 1));
        otvod.Put(At(1, 1));
    }
    {
        // One point alone completes no window, so the queue is empty and nothing is logged.
        VFindLSQ lsq(0.5);
        lsq.Put(At(0, 1));
    }
    EXPECT_EQ(capture.Texts(LogLevelError), std::vector<std::string>{"VFindOtvod: output buffer is not empty"});
}

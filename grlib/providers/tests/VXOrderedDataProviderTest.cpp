/*
 * Checks the data providers behind the graphs, first the ordered one and then the base behaviour
 * and the selection state. The ordered provider rests on two searches for the neighbours of an x;
 * the visible range, the reduction to screen columns and the value at an x are all checked against
 * the neighbours they should find. The searches presume ascending x and do not verify it. Small
 * tables pin the edge cases, and long rides are compared with conditions or a plain scan that do
 * not depend on the search. The last tests cover the current point, the selected run, the change
 * action and the dragged selection.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "grlib/drawing/VAction.h"
#include "grlib/drawing/VEvent.h"
#include "grlib/providers/VSelectionInfo.h"
#include "grlib/providers/VXOrderedDataProvider.h"

namespace
{
// A sizeX of 0 marks a plain point, a positive one a section that holds its value, and NaN a
// section of unknown length.
struct TestPoint
{
    double x;
    double y;
    double sizeX = 0;
};

// Points held in the order given; the ordered tests give them in ascending x.
class VTestOrderedProvider : public VXOrderedDataProvider
{
public:
    explicit VTestOrderedProvider(std::vector<TestPoint> points = {}) : points(std::move(points)) {}
    std::uint64_t GetCount() const override { return points.size(); }
    // at() throws for a bad index, so a search that steps past either end fails its test and does
    // not read stray memory.
    double GetX(std::uint64_t index) const override { return points.at(index).x; }
    double GetY(std::uint64_t index) const override { return points.at(index).y; }
    double GetSizeX(std::uint64_t index) const override { return points.at(index).sizeX; }

    // Public so that tests can change values in place and the editing provider can erase points.
    std::vector<TestPoint> points;
};

// The same points through the plain interface, without the ordered search.
class VTestPlainProvider : public VDataProvider
{
public:
    // Has x equal to the index, but overrides none of the base answers for the x range, the
    // visible range or the value at an x.
    explicit VTestPlainProvider(std::uint64_t count) : count(count) {}
    std::uint64_t GetCount() const override { return count; }
    double GetX(std::uint64_t index) const override { return static_cast<double>(index); }
    double GetY(std::uint64_t) const override { return 0; }

private:
    std::uint64_t count;
};

class VCountingAction : public VAction
{
public:
    void Execute() override { ++runs; }
    bool IsEnabled() const override { return enabled; }

    int runs = 0;
    bool enabled = true;
};

// Points at 0, step, 2·step, ... with y = 2·x.
std::vector<TestPoint> Evenly(int count, double step)
{
    std::vector<TestPoint> points;
    for (int i = 0; i < count; ++i)
        points.push_back({i * step, 2 * i * step});
    return points;
}

using Range = std::vector<std::uint64_t>;
} // namespace

// Between the ends an exact hit is skipped on both sides: 10 answers points 0 and 2. At or beyond
// an end both searches answer that end point, so 0 gives 0 and 0, and 40 gives 4 and 4. Callers
// can therefore use the result as an index without a check, provided there are points.
TEST(OrderedProvider, SearchesAnswerTheNeighboursStrictlyBelowAndAbove)
{
    struct Case
    {
        double x;
        std::uint64_t before, after;
    };
    // Points at 0, 10, 20, 30, 40.
    const VTestOrderedProvider provider(Evenly(5, 10));
    const Case cases[] = {
        {15, 1, 2}, {10, 0, 2}, {20, 1, 3}, {30, 2, 4}, {0.5, 0, 1},
        {39, 3, 4}, {0, 0, 0},  {-5, 0, 0}, {40, 4, 4}, {99, 4, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(provider.FindBefore(c.x), c.before);
        EXPECT_EQ(provider.FindAfter(c.x), c.after);
    }
}

TEST(OrderedProvider, SearchesStepOverRepeatedX)
{
    const VTestOrderedProvider provider({{0, 0}, {10, 1}, {10, 2}, {10, 3}, {20, 4}, {30, 5}});
    // The three points at 10 are passed as one run, from index 1 to 3, leaving 0 below and 4
    // above.
    EXPECT_EQ(provider.FindBefore(10), 0u);
    EXPECT_EQ(provider.FindAfter(10), 4u);
}

TEST(OrderedProvider, SearchesOnALongRideMatchTheFirstAndLastPointAroundX)
{
    const VTestOrderedProvider provider(Evenly(100001, 0.25));
    // 1234.5 is exactly point 4938, while 1234.625 falls between two points. The values stay clear
    // of both ends, because the checks read the points at before + 1 and after - 1.
    for (const double x : {0.1, 1234.5, 1234.625, 17777.0, 24999.9})
    {
        SCOPED_TRACE(x);
        const std::uint64_t before = provider.FindBefore(x);
        const std::uint64_t after = provider.FindAfter(x);
        // The two conditions of a pair admit a single index when x ascends strictly: the last
        // point below x, and likewise the first one above it.
        EXPECT_LT(provider.GetX(before), x);
        EXPECT_GE(provider.GetX(before + 1), x);
        EXPECT_GT(provider.GetX(after), x);
        EXPECT_LE(provider.GetX(after - 1), x);
    }
}

// With no points there is no end to fall back on, so the searches answer PROVIDER_NO_INDEX and the
// range is an empty list, not a pair of indices.
TEST(OrderedProvider, WithoutPointsAnswersNothing)
{
    const VTestOrderedProvider provider;
    EXPECT_EQ(provider.FindBefore(1), PROVIDER_NO_INDEX);
    EXPECT_EQ(provider.FindAfter(1), PROVIDER_NO_INDEX);
    EXPECT_EQ(provider.GetMinX(), 0);
    EXPECT_EQ(provider.GetMaxX(), 0);
    EXPECT_TRUE(provider.GetVisibleRange(-1e9, 1, 1e9, -1).empty());
    EXPECT_EQ(provider.GetYAt(5), PROVIDER_NO_VALUE);
}

TEST(OrderedProvider, ExtremesOfXComeFromTheEndPoints)
{
    struct Case
    {
        std::vector<TestPoint> points;
        double minX, maxX;
    };
    // The smaller and the larger of the first and last x are taken, so a descending list still
    // gives 0 and 20. The 99 inside the last list goes unseen.
    const Case cases[] = {
        {{{5, 0}}, 5, 5},
        {{{-20, 0}, {7, 0}, {300, 0}}, -20, 300},
        // Only the end points are compared.
        {{{20, 0}, {10, 0}, {0, 0}}, 0, 20},
        {{{10, 0}, {99, 0}, {20, 0}}, 10, 20},
    };
    for (const Case& c : cases)
    {
        const VTestOrderedProvider provider(c.points);
        SCOPED_TRACE(c.points.size());
        EXPECT_EQ(provider.GetMinX(), c.minX);
        EXPECT_EQ(provider.GetMaxX(), c.maxX);
    }
}

TEST(OrderedProvider, VisibleRangeReachesOnePointBeyondEachEdgeOfTheWindow)
{
    struct Case
    {
        double left, right;
        // Holds the first and the last index, not a list of the points between.
        Range range;
    };
    // Points at 0, 50, ..., 500.
    const VTestOrderedProvider provider(Evenly(11, 50));
    // The window 100..200 reaches from point 1 at 50 to point 5 at 250, because points exactly on
    // an edge count as inside. With 101..199 the neighbours are the points at 100 and 200. A
    // window beyond the data gives the nearest end point twice.
    const Case cases[] = {
        {100, 200, {1, 5}},   {101, 199, {2, 4}}, {-300, -100, {0, 0}}, {600, 900, {10, 10}},
        {-1e9, 1e9, {0, 10}}, {0, 500, {0, 10}},  {120, 120, {2, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.left << ".." << c.right);
        // The y bounds play no part.
        EXPECT_EQ(provider.GetVisibleRange(c.left, 1e6, c.right, -1e6), c.range);
        EXPECT_EQ(provider.GetVisibleRange(c.left, 0, c.right, 0), c.range);
    }
}

TEST(OrderedProvider, VisibleRangeIsNarrowedToTheXLimits)
{
    VTestOrderedProvider provider(Evenly(11, 50));
    EXPECT_EQ(provider.GetXLimits(),
              zel::interval<double>(std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max()));

    // Limits from the drawing's smallest x plus 50 to its largest minus 50; the open ends are not looked at.
    provider.SetXLimits(zel::interval<double>(120, 380, false, false));
    // The limits cut the window to 120..380, and the outer neighbours are then the points at 100
    // and 400. So points just outside the limits are still returned.
    EXPECT_EQ(provider.GetVisibleRange(-1e9, 0, 1e9, 0), Range({2, 8}));
    EXPECT_EQ(provider.GetVisibleRange(200, 0, 300, 0), Range({3, 7}));
    // Only the left edge is cut, from 0 to 120; the right one stays at 150 and reaches point 4 at
    // 200.
    EXPECT_EQ(provider.GetVisibleRange(0, 0, 150, 0), Range({2, 4}));
}

TEST(OrderedProvider, ColumnPointsKeepEveryPointWhileThereAreNoMoreThanTwoAColumn)
{
    struct Case
    {
        double left, right;
        std::uint32_t columns;
        Range indices;
    };
    // Points at 0, 50, ..., 500.
    const VTestOrderedProvider provider(Evenly(11, 50));
    // In the first case five points exceed two a column, yet none is lost: 1 and 5 are the edges,
    // the first column holds point 2 and the second holds 3 and 4. Eleven points fit into six
    // columns (12) but not into five (10); then the shared column keeps its lowest and highest
    // inner points, 1 and 9, between the edges.
    const Case cases[] = {
        {100, 200, 2, {1, 2, 3, 4, 5}},
        {-1e9, 1e9, 6, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        // The columns share out the window, not the data: here every point lies in one column.
        {-1e9, 1e9, 5, {0, 1, 9, 10}},
        {600, 900, 1, {10}},
        // A window of no width has no columns to share out.
        {120, 120, 1, {2, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.left << ".." << c.right << " in " << c.columns);
        EXPECT_EQ(provider.GetColumnPoints(c.left, 0, c.right, 0, c.columns), c.indices);
    }
    EXPECT_TRUE(VTestOrderedProvider().GetColumnPoints(0, 0, 100, 0, 10).empty());
}

TEST(OrderedProvider, ColumnPointsReduceEachColumnToItsLowestAndHighestPoint)
{
    // Two columns of the window 0.5..10.5: points 1 to 5 and 6 to 10; 0 and 11 lie beyond the edges.
    const std::vector<double> ys = {0, 5, -3, 2, 9, 1, 4, 4, -7, 8, 0, 3};
    std::vector<TestPoint> points;
    for (std::size_t i = 0; i < ys.size(); ++i)
        points.push_back({static_cast<double>(i), ys[i]});
    VTestOrderedProvider provider(points);
    // The first column has -3 at point 2 and 9 at point 4, the second -7 at point 8 and 8 at point
    // 9. Points 0 and 11 are kept as edges, so that a line can run out of the window.
    EXPECT_EQ(provider.GetColumnPoints(0.5, 0, 10.5, 0, 2), Range({0, 2, 4, 8, 9, 11}));

    // The x limits narrow the range as for the visible range (points 3 to 8) and leave the columns as they are;
    // points 6 and 7 have the same y, the first of them stands for both.
    provider.SetXLimits(zel::interval<double>(3.5, 7.5));
    // Inside the edges 3 and 8, the first column keeps 4 and 5. They come in index order although
    // the higher point is first.
    EXPECT_EQ(provider.GetColumnPoints(0.5, 0, 10.5, 0, 2), Range({3, 4, 5, 6, 8}));
    provider.SetXLimits(zel::interval<double>(1.5, 9.5));
    EXPECT_EQ(provider.GetColumnPoints(0.5, 0, 10.5, 0, 1), Range({1, 4, 8, 10}));

    // An unmeasured (NaN) value is no extreme, even first in its column, unless the column holds nothing else.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    provider.points[1].y = nan;
    provider.points[8].y = nan;
    // Opens the limits again, since the provider still carries those of the previous check.
    provider.SetXLimits(zel::interval<double>(std::numeric_limits<double>::lowest(), 1e300));
    // Without point 8 the lowest value of the second column is the 0 at point 10.
    EXPECT_EQ(provider.GetColumnPoints(0.5, 0, 10.5, 0, 2), Range({0, 2, 4, 9, 10, 11}));
    for (std::size_t i = 6; i <= 10; ++i)
        provider.points[i].y = nan;
    // The second column now holds nothing but NaN and is still represented by one point, its last,
    // 10.
    EXPECT_EQ(provider.GetColumnPoints(0.5, 0, 10.5, 0, 2), Range({0, 2, 4, 10, 11}));
}

TEST(OrderedProvider, ColumnPointsOfALongRideKeepEverySpikeAndStayWithinTwoAColumn)
{
    // 400 000 flat points a metre apart with a spike, a trough and a spike in the last column.
    std::vector<TestPoint> points = Evenly(400000, 1);
    // Evenly gives a rising y, which would make the end of each column an extreme. Flattened, the
    // three changed points are the sole extremes.
    for (TestPoint& point : points)
        point.y = 0;
    points[123457].y = 40;
    points[300001].y = -25;
    points[399998].y = 7;
    const VTestOrderedProvider provider(points);
    struct Case
    {
        double left, right;
    };
    // The first two windows span the whole ride, just outside and exactly on its end points. The
    // third starts and ends inside it and leaves out the spike at 399998.
    const Case cases[] = {{-0.5, 399999.5}, {0, 399999}, {100000.5, 350000.5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.left << ".." << c.right);
        const Range indices = provider.GetColumnPoints(c.left, 0, c.right, 0, 1920);
        ASSERT_FALSE(indices.empty());
        // Two points for each of the 1920 columns plus the two edges.
        EXPECT_LE(indices.size(), 2 * 1920 + 2);
        EXPECT_TRUE(std::is_sorted(indices.begin(), indices.end()));
        // Together with the sorting check this means strictly ascending indices, so no point is
        // drawn twice.
        EXPECT_TRUE(std::adjacent_find(indices.begin(), indices.end()) == indices.end());
        const Range visible = provider.GetVisibleRange(c.left, 0, c.right, 0);
        EXPECT_EQ(indices.front(), visible[0]);
        EXPECT_EQ(indices.back(), visible[1]);
        // The edge points are compared separately above, so a spike is looked for strictly between
        // them.
        for (std::uint64_t spike : {123457, 300001, 399998})
            if (spike > visible[0] && spike < visible[1])
            {
                EXPECT_NE(std::find(indices.begin(), indices.end(), spike), indices.end()) << spike;
            }
    }
}

TEST(OrderedProvider, ColumnsOfUnevenlySpacedPointsHoldTheExtremesOfTheirOwnPoints)
{
    // Points ever further apart (x = i² / 100), so that the columns hold from hundreds of points down to none, with
    // distinct values; each column's lowest and highest point found by reading every point must be what is kept.
    std::vector<TestPoint> points;
    // 7919 is prime and does not divide 20011, so the remainders differ for all i below 20011. No
    // two points share a y and the result does not depend on how ties are settled.
    for (std::uint64_t i = 0; i < 20000; ++i)
        points.push_back({static_cast<double>(i * i) / 100, static_cast<double>(i * 7919 % 20011)});
    const VTestOrderedProvider provider(points);
    const double left = 1000.5;
    const double right = 3000000.5;
    const std::uint32_t columns = 700;
    const Range visible = provider.GetVisibleRange(left, 0, right, 0);
    Range expected = {visible[0]};
    const double width = (right - left) / columns;
    for (std::uint32_t c = 0; c < columns; ++c)
    {
        const double from = left + width * c;
        const double to = left + width * (c + 1);
        std::optional<std::uint64_t> low, high;
        // The edge points are left out of the columns because they are kept whatever their value.
        for (std::uint64_t i = visible[0] + 1; i < visible[1]; ++i)
            if (points[i].x >= from && (points[i].x < to || (c + 1 == columns && points[i].x <= right)))
            {
                if (!low || points[i].y < points[*low].y)
                    low = i;
                if (!high || points[i].y > points[*high].y)
                    high = i;
            }
        if (!low)
            continue;
        // Lowest and highest are added in index order. The comparison with the last entry drops
        // the second one when both are the same point.
        for (std::uint64_t i : {std::min(*low, *high), std::max(*low, *high)})
            if (expected.back() != i)
                expected.push_back(i);
    }
    if (expected.back() != visible[1])
        expected.push_back(visible[1]);
    EXPECT_EQ(provider.GetColumnPoints(left, 0, right, 0, columns), expected);
}

TEST(OrderedProvider, ValueAtXInterpolatesBetweenNeighboursAndHoldsTheEndsOutside)
{
    struct Case
    {
        double x, y;
    };
    const VTestOrderedProvider provider({{0, 0}, {10, 100}, {20, 0}, {40, 40}});
    // At 10 the value comes from the points at 0 and 20, both 0, and not from the point's own 100.
    // At 20 it runs from 100 at x 10 to 40 at x 40: 100 - 60 * 10 / 30 = 80. At the two ends the
    // point's own value is given.
    const Case cases[] = {
        {5, 50},
        {2.5, 25},
        {15, 50},
        {30, 20},
        // An exact interior hit runs between the point's two neighbours.
        {10, 0},
        {20, 80},
        {-7, 0},
        {0, 0},
        {40, 40},
        {1e9, 40},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        EXPECT_DOUBLE_EQ(provider.GetYAt(c.x), c.y);
    }

    const VTestOrderedProvider single({{3, 7}});
    // A single point is both ends at once, so its value holds everywhere.
    for (const double x : {-1.0, 3.0, 8.0})
        EXPECT_EQ(single.GetYAt(x), 7) << x;
}

TEST(OrderedProvider, ValueAtXOfAPointWithExtentHoldsOverTheExtent)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Sections from 0 and from 100, a plain point at 200, a section of unknown length from 300, a plain point at 400.
    const VTestOrderedProvider provider({{0, 5, 100}, {100, 9, 100}, {200, 1, 0}, {300, 3, nan}, {400, 11, 0}});
    struct Case
    {
        double x, y;
    };
    // At 100 the first section still answers, because the search takes the point strictly below x.
    // 250 lies past a plain point and is interpolated between 1 and 3. The section of unknown
    // length holds its 3 at 350, where interpolation would give 7.
    const Case cases[] = {{50, 5}, {100, 5}, {150, 9}, {199, 9}, {250, 2}, {350, 3}, {500, 11}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        EXPECT_DOUBLE_EQ(provider.GetYAt(c.x), c.y);
    }
}

TEST(DataProvider, CurrentPointIsStoredUncheckedAndCleared)
{
    VTestOrderedProvider provider(Evenly(3, 1));
    EXPECT_EQ(provider.GetCurrent(), PROVIDER_NO_INDEX);
    provider.SetCurrent(2);
    EXPECT_EQ(provider.GetCurrent(), 2u);
    // There are three points; the index is kept as given, so whoever reads it has to compare it
    // with the count.
    provider.SetCurrent(77);
    EXPECT_EQ(provider.GetCurrent(), 77u);
    provider.ClearCurrent();
    EXPECT_EQ(provider.GetCurrent(), PROVIDER_NO_INDEX);
}

TEST(DataProvider, SelectRangeReplacesTheSelectionWithTheRun)
{
    struct Case
    {
        std::uint64_t first, last;
        Range selection;
    };
    const std::uint64_t top = PROVIDER_NO_INDEX;
    // A run whose last index is below its first selects nothing. Indices past the ten points are
    // accepted, and PROVIDER_NO_INDEX is taken as an ordinary end of a run.
    const Case cases[] = {
        {2, 4, {2, 3, 4}}, {3, 3, {3}}, {3, 1, {}}, {40, 42, {40, 41, 42}}, {top - 1, top, {top - 1, top}},
    };
    VTestOrderedProvider provider(Evenly(10, 1));
    EXPECT_TRUE(provider.GetSelection().empty());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        // Selects something first, so that a case fails if the old selection is added to or left
        // in place.
        provider.SelectRange(0, 1);
        provider.SelectRange(c.first, c.last);
        EXPECT_EQ(provider.GetSelection(), c.selection);
    }
    provider.ClearSelection();
    EXPECT_TRUE(provider.GetSelection().empty());
}

TEST(DataProvider, BaseAnswersEveryPointAndHandlesNothing)
{
    VTestPlainProvider provider(4);
    EXPECT_TRUE(provider.IsActive());
    // The base ignores the window and answers the first and last index of the whole data.
    EXPECT_EQ(provider.GetVisibleRange(2, 0, 3, 0), Range({0, 3}));
    EXPECT_TRUE(VTestPlainProvider(0).GetVisibleRange(2, 0, 3, 0).empty());
    EXPECT_EQ(provider.GetYAt(1), PROVIDER_NO_VALUE);
    // The x values run from 0 to 3, but the base does not look at them.
    EXPECT_EQ(provider.GetMinX(), 0);
    EXPECT_EQ(provider.GetMaxX(), 0);
    VMouseEvent motion(EVENT_MOUSE_MOTION, 1, 1);
    EXPECT_FALSE(provider.ProcessEvent(motion));
    EXPECT_FALSE(provider.DeleteAll());
    EXPECT_TRUE(provider.IsEditable(0));
    EXPECT_FALSE(provider.CanSaveAsCSV() || provider.CanSaveSpectre() || provider.CanSaveStatistics());

    provider.SetActive(false);
    EXPECT_FALSE(provider.IsActive());
}

TEST(DataProvider, NameIsReplacedAndKeptOnSelfAssignment)
{
    VTestPlainProvider provider(1);
    EXPECT_TRUE(provider.GetName().empty());
    provider.SetName(L"Уровень");
    // The argument comes from the provider's own name, so the setter must not lose the text while
    // replacing it.
    provider.SetName(provider.GetName());
    EXPECT_EQ(provider.GetName(), L"Уровень");
}

namespace
{
// An editing provider whose edits change stored data.
class VTestEditingProvider : public VTestOrderedProvider
{
public:
    VTestEditingProvider() : VTestOrderedProvider(Evenly(3, 1)) {}
    // The action runs after the erase, so it finds the data already changed.
    void DeletePoint(std::uint64_t index) override
    {
        points.erase(points.begin() + static_cast<std::ptrdiff_t>(index));
        RunChangeAction();
    }
};
} // namespace

TEST(DataProvider, ChangeActionRunsAfterAnEditOnlyWhileEnabled)
{
    VTestEditingProvider provider;
    // No action has been set yet; the edit must work without one.
    provider.DeletePoint(0);

    auto first = std::make_shared<VCountingAction>();
    auto second = std::make_shared<VCountingAction>();
    provider.SetChangeAction(first);
    // The second action replaces the first, which is released: its use count is back to the one
    // held by the test.
    provider.SetChangeAction(second);
    provider.DeletePoint(0);
    EXPECT_EQ(first->runs, 0);
    EXPECT_EQ(second->runs, 1);
    EXPECT_EQ(first.use_count(), 1);

    second->enabled = false;
    // Disabling the action suppresses the run and not the edit: this third deletion empties the
    // provider.
    provider.DeletePoint(0);
    EXPECT_EQ(second->runs, 1);
    EXPECT_EQ(provider.GetCount(), 0u);
}

TEST(DataProvider, DeletingThroughTheActiveSideReleasesTheChangeAction)
{
    auto action = std::make_shared<VCountingAction>();
    VActiveObject* side = new VTestEditingProvider;
    static_cast<VTestEditingProvider*>(side)->SetChangeAction(action);
    EXPECT_EQ(action.use_count(), 2);
    // The object is deleted through a pointer to its base, so the destructor of the full provider
    // has to run for the shared action to be released. The count falls from 2 to the test's own 1.
    delete side;
    EXPECT_EQ(action.use_count(), 1);
}

TEST(SelectionInfo, StartsEmptyAndInactive)
{
    const VSelectionInfo selection;
    EXPECT_FALSE(selection.IsActive());
    EXPECT_FALSE(selection.IsDragging());
    EXPECT_FALSE(selection.IsBorderHighlighted());
    EXPECT_EQ(selection.GetStartX(), 0);
    EXPECT_EQ(selection.GetEndX(), 0);
    EXPECT_FALSE(selection.SpanAtLeastOne());
}

TEST(SelectionInfo, SpansAtLeastOneMetreEitherWay)
{
    struct Case
    {
        double start, end;
        bool span;
    };
    // The distance counts in either direction and exactly 1 is enough: 101 to 100 spans, 100 to
    // 100.5 does not. Start and end are kept as set and not swapped into ascending order.
    const Case cases[] = {{100, 100.5, false}, {100, 101, true}, {101, 100, true},
                          {100.5, 100, false}, {-3, 250, true},  {7, 7, false}};
    for (const Case& c : cases)
    {
        VSelectionInfo selection;
        selection.SetStart(c.start, 4);
        selection.SetEnd(c.end, 9);
        EXPECT_EQ(selection.SpanAtLeastOne(), c.span) << c.start << ".." << c.end;
        EXPECT_EQ(selection.GetStartX(), c.start);
        EXPECT_EQ(selection.GetEndX(), c.end);
    }
}

TEST(SelectionInfo, ClearEmptiesTheRangeAndKeepsTheFlags)
{
    VSelectionInfo selection;
    selection.SetActive(true);
    selection.SetStart(100, 1);
    selection.SetEnd(300, 2);
    selection.SetDragging(true);
    selection.SetBorderHighlight(true);
    // The three flags are switched on beforehand, so a Clear that reset one of them would show.
    // Ending a drag or the activity is a separate call.
    selection.Clear();
    EXPECT_EQ(selection.GetStartX(), 0);
    EXPECT_EQ(selection.GetEndX(), 0);
    EXPECT_TRUE(selection.IsDragging());
    EXPECT_TRUE(selection.IsBorderHighlighted());
    EXPECT_TRUE(selection.IsActive());
}

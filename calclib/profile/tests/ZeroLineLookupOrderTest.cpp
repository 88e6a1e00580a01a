// Segment lookups of a zero line give the same answer whatever the lookups before them were: along the way,
// back against it, in jumps, on the points themselves and off both ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "calclib/profile/VZeroLine.h"

namespace
{
// A repeated point makes a zero-length segment; the ends lie on whole and half metres. Points out of the order of
// x, or with an x that is not a number, get the answers of a search over all of them.
std::vector<std::pair<const char*, VPointList>> Lines()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {
        {"ordered", {{0, 0}, {10, 0}, {20, 50}, {20, 50}, {30, 50}, {40, 0}, {41, 5}}},
        {"out of order", {{0, 0}, {10, 0}, {2, 5}, {20, 0}, {30, 1}}},
        {"not a number", {{0, 0}, {10, 0}, {nan, 5}, {20, 0}, {30, 1}}},
    };
}

// Every half metre over the lines and off both ends, along the way, back against it and in jumps.
std::vector<double> LookupOrder()
{
    std::vector<double> xs;
    for (double x = -2; x <= 43; x += 0.5)
        xs.push_back(x);
    std::vector<double> order = xs;
    order.insert(order.end(), xs.rbegin(), xs.rend());
    for (std::size_t i = 0; i < xs.size(); ++i)
        order.push_back(xs[(i * 37) % xs.size()]);
    return order;
}
} // namespace

TEST(ZeroLineLookupOrder, EveryOrderGivesTheSegmentsOfAFreshLine)
{
    const std::vector<std::pair<const char*, VPointList>> lines = Lines();
    const std::vector<double> order = LookupOrder();

    for (const auto& [name, points] : lines)
    {
        SCOPED_TRACE(name);
        const VZeroLine line(points);
        for (const double x : order)
        {
            SCOPED_TRACE(x);
            const VZeroLine fresh(points);
            const VZeroLineSegment expected = fresh.FindSegment(x);
            const VZeroLineSegment found = line.FindSegment(x);
            EXPECT_EQ(found.left, expected.left);
            EXPECT_EQ(found.right, expected.right);
            const double value = line.GetValue(x);
            const double plain = VZeroLine(points).GetValue(x);
            EXPECT_TRUE(value == plain || (std::isnan(value) && std::isnan(plain))) << value << " " << plain;
        }
    }
    // A copy and the line after its points change answer for their own points.
    const VZeroLine source(lines[0].second);
    source.FindSegment(35);
    VZeroLine changed = source;
    changed.GetPoints() = VPointList{{0, 0}, {5, 10}};
    EXPECT_EQ(changed.FindSegment(3).right, 1u);
    EXPECT_EQ(changed.GetValue(2.5), 5);
    EXPECT_EQ(changed.FindSegment(41).right, 2u);
}

namespace
{
std::size_t PlainLowerBound(const VPointList& points, double x)
{
    return static_cast<std::size_t>(
        std::lower_bound(points.begin(), points.end(), x, [](const point_t& p, double v) { return p.x < v; }) -
        points.begin());
}
} // namespace

TEST(ZeroLineLookupOrder, RangeLookupsGiveThePlainLowerBoundAfterAnyLookups)
{
    const std::vector<std::pair<const char*, VPointList>> lines = Lines();
    std::vector<double> order = LookupOrder();
    order.push_back(std::numeric_limits<double>::quiet_NaN());

    for (const auto& [name, points] : lines)
    {
        SCOPED_TRACE(name);
        const VZeroLine line(points);
        for (std::size_t i = 0; i < order.size(); ++i)
        {
            const double x = order[i];
            SCOPED_TRACE(x);
            // Segment lookups elsewhere move the hint between the range lookups.
            line.FindSegment(order[(i * 11) % order.size()]);
            const zel::interval<double> range(x, x + 3);
            EXPECT_EQ(line.LowerBound(range), PlainLowerBound(points, x));
            EXPECT_EQ(line.CountPointsInRange(range), VZeroLine(points).CountPointsInRange(range));
        }
    }

    // An ordered line put out of order after lookups answers for its new points.
    const VZeroLine source(lines[0].second);
    source.FindSegment(35);
    VZeroLine changed = source;
    EXPECT_EQ(changed.LowerBound(zel::interval<double>(15, 16)), 2u);
    changed.GetPoints()[1].x = 25;
    EXPECT_EQ(changed.LowerBound(zel::interval<double>(15, 16)), PlainLowerBound(changed.GetPoints(), 15));
    EXPECT_EQ(changed.LowerBound(zel::interval<double>(22, 23)), PlainLowerBound(changed.GetPoints(), 22));
}

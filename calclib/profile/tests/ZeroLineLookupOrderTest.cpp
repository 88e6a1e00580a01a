// Segment lookups of a zero line give the same answer whatever the lookups before them were: along the way,
// back against it, in jumps, on the points themselves and off both ends.

#include <gtest/gtest.h>

#include <vector>

#include "calclib/profile/VZeroLine.h"

TEST(ZeroLineLookupOrder, EveryOrderGivesTheSegmentsOfAFreshLine)
{
    // A repeated point makes a zero-length segment; the ends lie on whole and half metres.
    const VPointList points{{0, 0}, {10, 0}, {20, 50}, {20, 50}, {30, 50}, {40, 0}, {41, 5}};
    std::vector<double> xs;
    for (double x = -2; x <= 43; x += 0.5)
        xs.push_back(x);
    std::vector<double> order = xs;
    order.insert(order.end(), xs.rbegin(), xs.rend());
    for (std::size_t i = 0; i < xs.size(); ++i)
        order.push_back(xs[(i * 37) % xs.size()]);

    const VZeroLine line(points);
    for (const double x : order)
    {
        SCOPED_TRACE(x);
        const VZeroLine fresh(points);
        const VZeroLineSegment expected = fresh.FindSegment(x);
        const VZeroLineSegment found = line.FindSegment(x);
        EXPECT_EQ(found.left, expected.left);
        EXPECT_EQ(found.right, expected.right);
        EXPECT_EQ(line.GetValue(x), fresh.GetValue(x));
    }
    // A copy and the line after its points change answer for their own points.
    VZeroLine changed = line;
    changed.GetPoints() = VPointList{{0, 0}, {5, 10}};
    EXPECT_EQ(changed.FindSegment(3).right, 1u);
    EXPECT_EQ(changed.GetValue(2.5), 5);
    EXPECT_EQ(changed.FindSegment(41).right, 2u);
}

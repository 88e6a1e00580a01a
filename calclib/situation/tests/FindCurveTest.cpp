/*
 * Feeds points to the run finder and checks which runs come out, and when. The finder collects
 * neighbouring points that lie beyond the threshold on one side, and hands over the run once a
 * point arrives that ends it. Callers must drain the queue with HasData, Front and Pop.
 */
#include "calclib/situation/VFindCurve.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Feeds the values at 1 m apart; after each point, the sizes and means of what came out.
struct Emitted
{
    std::size_t afterPoint; // 1-based
    std::size_t size;
    double mean;
};

// Drains the finder after every point, so the point number stored with a run is that of the point
// that closed it. Points past the end of the flag list count as valid.
std::vector<Emitted> Feed(VFindCurve& finder, const std::vector<double>& values,
                          const std::vector<std::uint8_t>& corrupt = {})
{
    std::vector<Emitted> out;
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        VPoint point;
        point.InitFlagged(static_cast<double>(i), values[i], i < corrupt.size() ? corrupt[i] : 0);
        finder.Put(point);
        while (finder.HasData())
        {
            out.push_back({i + 1, finder.Front().points.size(), finder.Front().GetMean()});
            EXPECT_TRUE(finder.Front().paired.empty());
            finder.Pop();
        }
    }
    return out;
}

} // namespace

TEST(FindCurve, OneSideRunIsEmittedAtTheFirstPointInside)
{
    VFindCurve finder(2.0);
    const auto out = Feed(finder, {0, 3, 3, 3, 0});
    ASSERT_EQ(1u, out.size());
    // The run covers points 2 to 4; point 5, back inside the threshold, closes it.
    EXPECT_EQ(5u, out[0].afterPoint);
    EXPECT_EQ(3u, out[0].size);
    EXPECT_GT(out[0].mean, 0);
}

TEST(FindCurve, ChangeOfSideClosesTheFirstRun)
{
    VFindCurve finder(2.0);
    const auto out = Feed(finder, {0, -3, -3, 3, 3, 0});
    ASSERT_EQ(2u, out.size());
    // Point 4 does two things: it ends the negative run and is the first point of the positive
    // one.
    EXPECT_EQ(4u, out[0].afterPoint);
    EXPECT_EQ(2u, out[0].size);
    EXPECT_LT(out[0].mean, 0);
    EXPECT_EQ(6u, out[1].afterPoint);
    EXPECT_EQ(2u, out[1].size);
    EXPECT_GT(out[1].mean, 0);
}

TEST(FindCurve, OpenRunAtTheEndAndThresholdValuesGiveNothing)
{
    VFindCurve finder(2.0);
    // No point has closed this run, so nothing is handed over yet.
    EXPECT_TRUE(Feed(finder, {0, 3, 3}).empty());
    finder.Flush();
    finder.Clear();
    EXPECT_TRUE(finder.IsEmpty());

    VFindCurve exact(2.0);
    // A value equal to the threshold is still inside it.
    EXPECT_TRUE(Feed(exact, {0, 2.0, -2.0, 2.0, 0}).empty());
}

TEST(FindCurve, CorruptPointsJoinRunsButNotTheMean)
{
    VFindCurve finder(1.0);
    const auto out = Feed(finder, {0, 5, 9, 3, 0}, {0, 0, 1, 0, 0});
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(3u, out[0].size);
    // The flagged 9 counts in the size but not in the mean: (5 + 3) / 2 = 4.
    EXPECT_DOUBLE_EQ(4, out[0].mean);
}

TEST(FindCurve, ProtoCurveExtent)
{
    VFindCurve finder(1.0);
    for (double x : {10.0, 11.0, 12.0, 13.0})
    {
        VPoint point;
        point.Init(x, x == 13.0 ? 0.0 : -4.0);
        finder.Put(point);
    }
    ASSERT_TRUE(finder.HasData());
    // The point at 13 m closes the run without belonging to it.
    EXPECT_DOUBLE_EQ(10, finder.Front().GetStart());
    EXPECT_DOUBLE_EQ(12, finder.Front().GetEnd());
    EXPECT_DOUBLE_EQ(2, finder.Front().GetSpan());
}

TEST(CurveCondition, BoundsClosedOrOpen)
{
    const VCurveCondition condition(-3, false, 3, true);
    // The upper bound includes 3 and the open lower one excludes -3. The second argument, even
    // 100, does not affect the answer here.
    EXPECT_TRUE(condition.Test(3, 0));
    EXPECT_FALSE(condition.Test(-3, 0));
    EXPECT_TRUE(condition.Test(0, 100));
    EXPECT_FALSE(condition.Test(3.0001, 0));
}

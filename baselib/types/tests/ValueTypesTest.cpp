#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "baselib/strlib/Strings.h"
#include "baselib/types/Directions.h"
#include "baselib/types/VRange.h"
#include "baselib/types/VWayCoord.h"

using Interval = zel::interval<double>;

TEST(Range, BoundsAndCombinations)
{
    VRange range(10, 20);
    EXPECT_TRUE(range.Contains(10));
    EXPECT_FALSE(range.Contains(20));
    EXPECT_EQ(range.Middle(), 15);
    EXPECT_EQ(range.Length(), 10);
    EXPECT_FALSE(range.Intersection(VRange(25, 30)).IsValid());
    EXPECT_EQ(range.Intersection(VRange(15, 30)), VRange(15, 20));
    EXPECT_EQ(range.Union(VRange(25, 30)), VRange(10, 30));
    EXPECT_TRUE(VRange().IsZero());
}

TEST(Interval, EmptinessFollowsTheClosedEnds)
{
    EXPECT_FALSE(Interval(5, 5, true, true).empty());
    EXPECT_TRUE(Interval(5, 5, true, false).empty());
    EXPECT_TRUE(Interval(6, 5, true, true).empty());
    EXPECT_TRUE(Interval(0, 1, false, true).contains(1));
    EXPECT_FALSE(Interval(0, 1, false, true).contains(0));
}

TEST(Interval, TwoBoundsMakeAClosedInterval)
{
    constexpr Interval closed(10, 11);
    EXPECT_EQ(closed, Interval(10, 11, true, true));
    EXPECT_TRUE(closed.contains(10));
    EXPECT_TRUE(closed.contains(11));
    EXPECT_FALSE(closed.contains(std::nan("")));
}

TEST(Interval, ExtendGrowsFromEmpty)
{
    Interval interval(1, 0, false, false);
    EXPECT_TRUE(interval.Extend(3));
    EXPECT_EQ(interval, Interval(3, 3, true, true));
    EXPECT_TRUE(interval.Extend(7));
    EXPECT_FALSE(interval.Extend(5));
    EXPECT_EQ(interval, Interval(3, 7, true, true));
}

TEST(Interval, CompareHasFourResults)
{
    EXPECT_EQ(CompareIntervals(Interval(0, 1, true, true), Interval(1, 2, true, true)), std::partial_ordering::less);
    EXPECT_EQ(CompareIntervals(Interval(0, 2, true, true), Interval(1, 3, true, true)),
              std::partial_ordering::unordered);
    EXPECT_EQ(CompareIntervals(Interval(2, 3, true, true), Interval(0, 1, true, true)), std::partial_ordering::greater);
    EXPECT_EQ(CompareIntervals(Interval(0, 1, true, false), Interval(0, 1, true, false)),
              std::partial_ordering::equivalent);
}

TEST(WayCoord, OrderAndTexts)
{
    VWayCoord a(12, 500);
    EXPECT_TRUE(VWayCoord::IsNotAfter(a, a));
    EXPECT_TRUE(VWayCoord::IsNotBefore(a, a));
    EXPECT_FALSE(VWayCoord::IsNotAfter(VWayCoord(13, 0), a));
    EXPECT_LT(a, VWayCoord(12, 501));

    EXPECT_EQ(KmPosText(VWayCoord(12, 345.6f)), L"12 км 346 м");
    EXPECT_EQ(KmPosText(VWayCoord(12, 2.5f)), L"12 км 3 м");
    EXPECT_EQ(FormatWaySection(VWaySection({12, 345.6f}, {13, 20})), L"12 км 346 м - 13 км 20 м");
    EXPECT_EQ(KmRangeText(L"1", {12, 345.5f}, {13, 20}), L"1: 12 км 345.5 м - 13 км 20 м");
    std::wostringstream out;
    WriteKmPos(out, a);
    EXPECT_EQ(out.str(), L"12 км 500 м");
}

TEST(Directions, TextsAndSigns)
{
    EXPECT_EQ(CoordDirectionText(1), L"на нарастание");
    EXPECT_EQ(CoordDirectionText(-1), L"на убывание");
    EXPECT_EQ(MoveDirectionText(0), L"не определено");
    EXPECT_EQ(SideText(-1), L"левая");
    EXPECT_EQ(SideShortText(2), L"неопр.");
    EXPECT_EQ(RideKindText(2), L"Сверочный");
    EXPECT_EQ(RideKindShortText(4), L"Отл.");
    EXPECT_EQ(RideKindText(5), L"Неизвестно");
    EXPECT_EQ(RideKindShortText(-1), L"Неизв.");
    EXPECT_TRUE(IsOppositeDirection(1, -1));
    EXPECT_FALSE(IsOppositeDirection(1, 0));
    EXPECT_EQ(SignByDirection(2.5, -1, 1), -2.5);
    EXPECT_EQ(SignByDirection(2.5, 1, 1), 2.5);
    EXPECT_TRUE(SameDirection(-1, -1));
    EXPECT_FALSE(SameDirection(0, 0));
}
